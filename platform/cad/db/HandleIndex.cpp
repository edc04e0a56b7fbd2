// Linear probing with backward-shift removal, so the table never holds
// tombstones and a lookup stops at the first empty slot.
#include "platform/cad/db/HandleIndex.h"

#include "platform/cad/db/DatabaseImpl.h"

#include <cassert>

namespace cad {

ObjectStub* HandleIndex::find(std::uint64_t handle) const {
    if (m_size == 0)
        return nullptr;
    for (std::size_t i = slotOf(handle);; i = (i + 1) & m_mask) {
        ObjectStub* stub = m_slots[i];
        if (stub == nullptr || stub->handle == handle)
            return stub;
    }
}

void HandleIndex::insert(ObjectStub* stub) {
    assert(stub != nullptr && find(stub->handle) == nullptr && "one stub per handle");
    if (2 * (m_size + 1) > m_mask + 1)
        rebuild(m_mask == 0 ? 64 : 2 * (m_mask + 1));
    std::size_t i = slotOf(stub->handle);
    while (m_slots[i] != nullptr)
        i = (i + 1) & m_mask;
    m_slots[i] = stub;
    ++m_size;
}

bool HandleIndex::erase(std::uint64_t handle) {
    if (m_size == 0)
        return false;
    std::size_t hole = slotOf(handle);
    while (m_slots[hole] != nullptr && m_slots[hole]->handle != handle)
        hole = (hole + 1) & m_mask;
    if (m_slots[hole] == nullptr)
        return false;
    // Each later stub of the run moves into the hole unless its own slot
    // lies cyclically after the hole (then it is reachable where it is).
    for (std::size_t j = (hole + 1) & m_mask; m_slots[j] != nullptr; j = (j + 1) & m_mask) {
        const std::size_t home = slotOf(m_slots[j]->handle);
        const bool reachable = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
        if (!reachable) {
            m_slots[hole] = m_slots[j];
            hole = j;
        }
    }
    m_slots[hole] = nullptr;
    --m_size;
    return true;
}

void HandleIndex::reserve(std::size_t count) {
    std::size_t capacity = 64;
    while (capacity < 2 * count)
        capacity *= 2;
    if (capacity > m_mask + 1)
        rebuild(capacity);
}

void HandleIndex::rebuild(std::size_t capacity) {
    BulkMemory oldMemory = std::move(m_memory);
    ObjectStub** old = m_slots;
    const std::size_t oldCapacity = old != nullptr ? m_mask + 1 : 0;
    m_memory = BulkMemory(capacity * sizeof(ObjectStub*)); // all null
    m_slots = static_cast<ObjectStub**>(m_memory.data());
    m_mask = capacity - 1;
    m_shift = 64;
    for (std::size_t c = capacity; c > 1; c >>= 1)
        --m_shift;
    for (std::size_t i = 0; i < oldCapacity; ++i) {
        if (ObjectStub* stub = old[i]) {
            std::size_t j = slotOf(stub->handle);
            while (m_slots[j] != nullptr)
                j = (j + 1) & m_mask;
            m_slots[j] = stub;
        }
    }
}

} // namespace cad
