// The ids a change scope knows, each with its position (the order it was
// first heard of). Recording a million additions must stay cheap: open
// addressing with 4-byte slots that hold positions, the ids themselves kept
// in order beside them, so neither inserting nor growing allocates per id
// and the table stays small enough for the cache.
#pragma once

#include "platform/cad/db/AcDbObjectId.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cad {

class IdIndex {
public:
    static constexpr std::size_t kNone = ~std::size_t{0};

    /// The position of id, or kNone.
    std::size_t find(AcDbObjectId id) const {
        if (m_slots.empty() || id.isNull())
            return kNone;
        for (std::size_t i = home(id.stub());; i = (i + 1) & mask()) {
            const std::uint32_t s = m_slots[i];
            if (s == kEmpty)
                return kNone;
            if (s != kErased && m_keys[s - 1] == id.stub())
                return s - 1;
        }
    }
    bool contains(AcDbObjectId id) const { return find(id) != kNone; }
    /// Gives id the next position (the number of ids inserted before) unless
    /// it has one; false then, and for the null id.
    bool insert(AcDbObjectId id) {
        if (id.isNull() || contains(id))
            return false;
        if ((m_used + 1) * 2 > m_slots.size())
            grow();
        m_keys.push_back(id.stub());
        place(id.stub(), static_cast<std::uint32_t>(m_keys.size()));
        ++m_size;
        return true;
    }
    /// Forgets id; its position is not given again.
    void erase(AcDbObjectId id) {
        if (m_slots.empty() || id.isNull())
            return;
        for (std::size_t i = home(id.stub());; i = (i + 1) & mask()) {
            const std::uint32_t s = m_slots[i];
            if (s == kEmpty)
                return;
            if (s != kErased && m_keys[s - 1] == id.stub()) {
                m_slots[i] = kErased;
                m_keys[s - 1] = nullptr;
                --m_size;
                return;
            }
        }
    }
    bool empty() const { return m_size == 0; }
    std::size_t size() const { return m_size; }

private:
    static constexpr std::uint32_t kEmpty = 0;
    static constexpr std::uint32_t kErased = ~std::uint32_t{0};

    std::size_t mask() const { return m_slots.size() - 1; }
    std::size_t home(const ObjectStub* key) const {
        // Fibonacci hashing: the top bits of the product spread the
        // consecutive addresses of stubs evenly.
        const std::uint64_t x = reinterpret_cast<std::uintptr_t>(key) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(x >> m_shift);
    }
    /// Puts position + 1 in the first free slot of key's run.
    void place(const ObjectStub* key, std::uint32_t slot) {
        std::size_t i = home(key);
        while (m_slots[i] != kEmpty)
            i = (i + 1) & mask();
        m_slots[i] = slot;
        ++m_used;
    }
    void grow() {
        std::size_t capacity = 16;
        unsigned bits = 4;
        while (capacity < (m_size + 1) * 4) {
            capacity *= 2;
            ++bits;
        }
        m_slots.assign(capacity, kEmpty);
        m_shift = 64 - bits;
        m_used = 0;
        for (std::size_t p = 0; p < m_keys.size(); ++p) {
            if (m_keys[p] != nullptr)
                place(m_keys[p], static_cast<std::uint32_t>(p + 1));
        }
    }

    std::vector<std::uint32_t> m_slots;
    std::vector<const ObjectStub*> m_keys;
    std::size_t m_size = 0;
    std::size_t m_used = 0; // slots not empty, erased ones included
    unsigned m_shift = 60;
};

} // namespace cad
