// Selection sets.
#include "platform/cad/ed/SelectionSet.h"

#include <algorithm>

namespace cad::ed {

// Keeps ids in the order they were added, beside a membership container that refuses duplicates;
// both change together, so remove() can count on finding the id in the list.
bool SelectionSet::add(AcDbObjectId id) {
    if (id.isNull() || !m_members.insert(id).second)
        return false;
    m_ids.push_back(id);
    return true;
}

bool SelectionSet::remove(AcDbObjectId id) {
    if (m_members.erase(id) == 0)
        return false;
    m_ids.erase(std::find(m_ids.begin(), m_ids.end(), id));
    return true;
}

void SelectionSet::clear() {
    m_ids.clear();
    m_members.clear();
}

} // namespace cad::ed
