// The id map of clone operations.
#include "platform/cad/db/AcDbIdMapping.h"

// Stores clone pairs in a vector, in the order they were first assigned, and maps each key to its
// position there through a hash index. Adding or removing a pair must update both, because lookups
// use the indexed position without checking it. The iterator holds just a map pointer and a
// position, so it reads the live vector and the map must outlive it.
ACRX_CONS_DEFINE_MEMBERS(AcDbIdMapping, AcRxObject)
ACRX_NO_CONS_DEFINE_MEMBERS(AcDbIdMappingIter, AcRxObject)

AcDbIdMapping::AcDbIdMapping() = default;
AcDbIdMapping::~AcDbIdMapping() = default;

Acad::ErrorStatus AcDbIdMapping::assign(const AcDbIdPair& pair) {
    if (pair.key().isNull())
        return Acad::eNullObjectId;
    auto [it, inserted] = m_index.try_emplace(pair.key(), m_pairs.size());
    if (inserted)
        m_pairs.push_back(pair);
    else
        m_pairs[it->second] = pair;
    return Acad::eOk;
}

bool AcDbIdMapping::compute(AcDbIdPair& pair) const {
    auto it = m_index.find(pair.key());
    if (it == m_index.end())
        return false;
    pair = m_pairs[it->second];
    return true;
}

bool AcDbIdMapping::change(const AcDbIdPair& pair) {
    auto it = m_index.find(pair.key());
    if (it == m_index.end())
        return false;
    m_pairs[it->second] = pair;
    return true;
}

bool AcDbIdMapping::del(AcDbObjectId key) {
    auto it = m_index.find(key);
    if (it == m_index.end())
        return false;
    // Copied before the erase below, which invalidates the iterator it came from.
    const std::size_t pos = it->second;
    m_index.erase(it);
    m_pairs.erase(m_pairs.begin() + static_cast<std::ptrdiff_t>(pos));
    // Erasing from the vector moves the later pairs down by one, so their positions follow: after
    // deleting position 1 of four pairs, 2 and 3 become 1 and 2. Deletion therefore costs time
    // linear in the size of the map.
    for (auto& entry : m_index) {
        if (entry.second > pos)
            --entry.second;
    }
    return true;
}

Acad::ErrorStatus AcDbIdMapping::destDb(AcDbDatabase*& db) const {
    db = m_dest;
    return db != nullptr ? Acad::eOk : Acad::eNoDatabase;
}

Acad::ErrorStatus AcDbIdMapping::setDestDb(AcDbDatabase* db) {
    m_dest = db;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbIdMapping::origDb(AcDbDatabase*& db) const {
    db = m_orig;
    return db != nullptr ? Acad::eOk : Acad::eNoDatabase;
}

Acad::ErrorStatus AcDbIdMapping::setOrigDb(AcDbDatabase* db) {
    m_orig = db;
    return Acad::eOk;
}

AcDbIdMappingIter::AcDbIdMappingIter(const AcDbIdMapping& map) : m_map(&map) {}

Acad::ErrorStatus AcDbIdMappingIter::iterateOn(const AcDbIdMapping& map) {
    m_map = &map;
    m_pos = 0;
    return Acad::eOk;
}

Adesk::Boolean AcDbIdMappingIter::getMap(AcDbIdPair& pair) {
    if (done())
        return false;
    pair = m_map->m_pairs[m_pos];
    return true;
}

Adesk::Boolean AcDbIdMappingIter::next() {
    if (done())
        return false;
    ++m_pos;
    return !done();
}

Adesk::Boolean AcDbIdMappingIter::done() {
    return m_pos >= m_map->m_pairs.size();
}
