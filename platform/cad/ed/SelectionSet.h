// A selection set: entities of a drawing in the order they were selected,
// each at most once.
#pragma once

#include "platform/cad/db/AcDbObjectId.h"

#include <unordered_set>
#include <vector>

namespace cad::ed {

class SelectionSet {
public:
    /// False when the entity is already in the set (or null).
    bool add(AcDbObjectId id);
    /// False when it was not in the set.
    bool remove(AcDbObjectId id);
    bool contains(AcDbObjectId id) const { return m_members.count(id) != 0; }
    std::size_t size() const { return m_ids.size(); }
    bool empty() const { return m_ids.empty(); }
    const std::vector<AcDbObjectId>& ids() const { return m_ids; }
    void clear();

private:
    std::vector<AcDbObjectId> m_ids;
    std::unordered_set<AcDbObjectId> m_members;
};

} // namespace cad::ed
