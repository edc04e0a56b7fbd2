// A set of enumerators of one scoped enum, so style and option sets stay typed
// instead of decaying to loose integers.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <type_traits>

namespace ui {

/// A bit set over a scoped enum whose enumerators are single bits.
template <class E>
class Flags {
public:
    using Bits = std::underlying_type_t<E>;

    constexpr Flags() = default;
    constexpr Flags(E e) : m_bits(static_cast<Bits>(e)) {}
    constexpr Flags(std::initializer_list<E> list) {
        for (E e : list)
            m_bits |= static_cast<Bits>(e);
    }

    constexpr bool has(E e) const {
        return (m_bits & static_cast<Bits>(e)) == static_cast<Bits>(e);
    }
    constexpr bool any() const { return m_bits != 0; }
    constexpr Flags& set(E e) {
        m_bits |= static_cast<Bits>(e);
        return *this;
    }
    constexpr Flags& clear(E e) {
        m_bits &= ~static_cast<Bits>(e);
        return *this;
    }
    constexpr Flags& set(E e, bool on) { return on ? set(e) : clear(e); }
    constexpr Bits bits() const { return m_bits; }

    constexpr Flags operator|(Flags other) const { return fromBits(m_bits | other.m_bits); }
    constexpr Flags operator&(Flags other) const { return fromBits(m_bits & other.m_bits); }
    constexpr Flags& operator|=(Flags other) {
        m_bits |= other.m_bits;
        return *this;
    }
    friend constexpr bool operator==(Flags, Flags) = default;

    static constexpr Flags fromBits(Bits bits) {
        Flags f;
        f.m_bits = bits;
        return f;
    }

private:
    Bits m_bits = 0;
};

} // namespace ui
