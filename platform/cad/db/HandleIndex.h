// The database's stubs by handle: an open-addressing table of stub pointers
// (the stub holds its handle), probed linearly, at most half full. One
// allocation for the whole table instead of a node per object, so filling it
// with a drawing's objects neither allocates per object nor rehashes when
// room was reserved, and the table frees in one piece.
#pragma once

#include "platform/cad/db/BulkMemory.h"

#include <cstddef>
#include <cstdint>

namespace cad {

struct ObjectStub;

class HandleIndex {
public:
    /// The stub with that handle, or null.
    ObjectStub* find(std::uint64_t handle) const;
    /// Adds the stub under its handle, which no stub in the table has.
    void insert(ObjectStub* stub);
    /// Removes the stub of that handle; false when there is none.
    bool erase(std::uint64_t handle);
    std::size_t size() const { return m_size; }
    /// Room for `count` stubs in all without growing.
    void reserve(std::size_t count);

private:
    std::size_t slotOf(std::uint64_t handle) const {
        // Handles are mostly consecutive numbers, met in order while a file
        // is read: sixteen in a row keep sixteen slots in a row (two cache
        // lines), and the runs are spread over the table by the multiply
        // (its top bits), so no pattern of handles piles up in one place.
        const std::uint64_t run = ((handle >> 4) * 0x9E3779B97F4A7C15ull) >> (m_shift + 4);
        return static_cast<std::size_t>((run << 4) | (handle & 15));
    }
    void rebuild(std::size_t capacity);

    BulkMemory m_memory;
    ObjectStub** m_slots = nullptr;
    std::size_t m_mask = 0; ///< capacity - 1; capacity is 0 or a power of two from 64
    unsigned m_shift = 64;  ///< 64 - log2(capacity)
    std::size_t m_size = 0;
};

} // namespace cad
