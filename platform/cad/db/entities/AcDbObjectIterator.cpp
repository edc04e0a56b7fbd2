// Iteration over owned object ids.
#include "platform/cad/db/entities/AcDbObjectIterator.h"

// Walks a list of object ids with a cursor that construction, start and step each finish by moving
// past null or erased ids, so done needs only a bounds check. An id erased while the cursor rests
// on it is still returned until the next move.
AcDbObjectIterator::AcDbObjectIterator(std::vector<AcDbObjectId> ids) : m_ids(std::move(ids)) {
    skipErased();
}

void AcDbObjectIterator::start() {
    m_at = 0;
    skipErased();
}

bool AcDbObjectIterator::done() const {
    return m_at >= m_ids.size();
}

void AcDbObjectIterator::step() {
    if (m_at < m_ids.size())
        ++m_at;
    skipErased();
}

AcDbObjectId AcDbObjectIterator::objectId() const {
    return done() ? AcDbObjectId::kNull : m_ids[m_at];
}

void AcDbObjectIterator::skipErased() {
    while (m_at < m_ids.size() && (m_ids[m_at].isNull() || m_ids[m_at].isErased()))
        ++m_at;
}
