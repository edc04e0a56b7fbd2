// A map from object ids to record indexes, in an array by the ids' numbers
// (asOldId(), dense within a drawing): recording a million entities neither
// allocates a node for each nor hashes, and entities recorded in drawing
// order touch the array in order. Ids of another drawing whose number is
// taken go to a small hash map beside it.
#pragma once

#include "platform/cad/db/AcDbObjectId.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace cad::view {

class IdSlots {
public:
    using Value = std::uint32_t;

    std::size_t size() const { return m_size + m_others.size(); }
    void clear() {
        m_slots.clear();
        m_others.clear();
        m_size = 0;
    }
    /// Room for ids numbered below `n` without growing.
    void reserve(std::size_t n) {
        if (n > m_slots.size() && n <= kMaxSlots)
            m_slots.resize(n);
    }
    const Value* find(AcDbObjectId id) const {
        const std::size_t n = number(id);
        if (n < m_slots.size() && m_slots[n].id == id)
            return &m_slots[n].value;
        if (m_others.empty())
            return nullptr;
        auto found = m_others.find(id);
        return found == m_others.end() ? nullptr : &found->second;
    }
    Value* find(AcDbObjectId id) {
        return const_cast<Value*>(static_cast<const IdSlots*>(this)->find(id));
    }
    /// The value of `id` (not null), added as `value` when it had none;
    /// true when added.
    std::pair<Value*, bool> tryEmplace(AcDbObjectId id, Value value) {
        const std::size_t n = number(id);
        if (n >= m_slots.size() && n < kMaxSlots)
            m_slots.resize(std::max(n + 1, m_slots.size() * 2));
        if (n < m_slots.size()) {
            Slot& s = m_slots[n];
            if (s.id == id)
                return {&s.value, false};
            if (s.id.isNull()) {
                s = {id, value};
                ++m_size;
                return {&s.value, true};
            }
        }
        auto [at, added] = m_others.try_emplace(id, value);
        return {&at->second, added};
    }
    /// Sets the value of `id`, adding it when it had none.
    void set(AcDbObjectId id, Value value) { *tryEmplace(id, value).first = value; }
    /// True when `id` was there.
    bool erase(AcDbObjectId id) {
        const std::size_t n = number(id);
        if (n < m_slots.size() && m_slots[n].id == id) {
            m_slots[n] = Slot{};
            --m_size;
            return true;
        }
        return m_others.erase(id) != 0;
    }

private:
    /// Numbers beyond this go to the hash map (a damaged or huge drawing
    /// must not make the array enormous).
    static constexpr std::size_t kMaxSlots = std::size_t(1) << 28;
    struct Slot {
        AcDbObjectId id;
        Value value = 0;
    };
    static std::size_t number(AcDbObjectId id) {
        return id.isNull() ? kMaxSlots : static_cast<std::size_t>(id.asOldId());
    }

    std::vector<Slot> m_slots;
    std::size_t m_size = 0;
    std::unordered_map<AcDbObjectId, Value> m_others;
};

} // namespace cad::view
