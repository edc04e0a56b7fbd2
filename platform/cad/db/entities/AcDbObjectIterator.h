// Walks a list of object ids an entity owns (the attributes of a block
// reference), skipping erased ones. The iterator holds a copy of the ids, so
// changing the owner meanwhile does not disturb it.
#pragma once

#include "platform/cad/db/AcDbObjectId.h"

#include <cstddef>
#include <vector>

class AcDbObjectIterator {
public:
    explicit AcDbObjectIterator(std::vector<AcDbObjectId> ids);

    void start();
    /// True past the last live id.
    bool done() const;
    void step();
    AcDbObjectId objectId() const;

private:
    void skipErased();

    std::vector<AcDbObjectId> m_ids;
    std::size_t m_at = 0;
};
