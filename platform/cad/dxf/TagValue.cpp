// Number and handle parsing for DXF values, on std::from_chars so no value
// allocates and the C locale's decimal point always applies.
#include "platform/cad/dxf/TagValue.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace cad::dxf {

bool parseInteger(std::string_view value, std::int64_t& out) {
    std::string_view v = trimBlanks(value);
    // The usual flags and counts: a sign and up to 18 digits, which cannot
    // overflow, without from_chars.
    {
        const bool negative = !v.empty() && v.front() == '-';
        const std::size_t first = negative ? 1 : 0;
        const std::size_t count = v.size() - first;
        if (count > 0 && count <= 18) {
            std::int64_t n = 0;
            std::size_t i = first;
            while (i < v.size() && static_cast<unsigned>(v[i] - '0') <= 9) {
                n = n * 10 + (v[i] - '0');
                ++i;
            }
            if (i == v.size()) {
                out = negative ? -n : n;
                return true;
            }
        }
    }
    if (!v.empty() && v.front() == '+') {
        v.remove_prefix(1);
    }
    if (v.empty()) {
        return false;
    }
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    return ec == std::errc() && end == v.data() + v.size();
}

namespace {

/// Plain decimals ("-12.375", "0.5", "7", "4166.666666666667") whose digits
/// make an integer of at most 2^53 and that have at most 22 digits after
/// the point, as most files write them: the digits as an integer divided by
/// a power of ten. Both are exact doubles, so the one rounding of the
/// division gives the nearest double, the same as from_chars. False
/// (nothing read) for any other form, which from_chars then reads.
/// True when the eight bytes of `chunk` are all decimal digits.
bool eightDigits(std::uint64_t chunk) {
    return (chunk & 0xF0F0F0F0F0F0F0F0ull) == 0x3030303030303030ull &&
           ((chunk + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) == 0x3030303030303030ull;
}

/// The number eight digits make, the first (lowest byte) the most
/// significant: pairs, then fours, then the eight combined.
std::uint64_t eightDigitsValue(std::uint64_t chunk) {
    chunk -= 0x3030303030303030ull;
    chunk = (chunk * 10 + (chunk >> 8)) & 0x00FF00FF00FF00FFull;
    chunk = (chunk * 100 + (chunk >> 16)) & 0x0000FFFF0000FFFFull;
    return (chunk * 10000 + (chunk >> 32)) & 0xFFFFFFFFull;
}

bool plainDecimal(const char* p, const char* end, double& out) {
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr std::uint64_t kExact = std::uint64_t{1} << 53;
    const auto digit = [](char c) { return static_cast<unsigned>(c) - '0'; };
    const bool negative = p < end && *p == '-';
    p += negative ? 1 : 0;
    // Up to 19 digits always fit in 64 bits; more (leading zeros included)
    // are left to from_chars, and so is the rare value the sum overflowed.
    std::uint64_t digits = 0;
    const char* const whole = p;
    while (p < end && digit(*p) <= 9) {
        digits = digits * 10 + digit(*p);
        ++p;
    }
    std::ptrdiff_t count = p - whole;
    std::ptrdiff_t fraction = 0;
    if (p < end && *p == '.') {
        const char* const part = ++p;
        // Long fractions (most reals a writer puts out in full) eight
        // digits at a time.
        while (end - p >= 8) {
            std::uint64_t chunk = 0;
            std::memcpy(&chunk, p, 8);
            if (!eightDigits(chunk)) {
                break;
            }
            digits = digits * 100000000 + eightDigitsValue(chunk);
            p += 8;
        }
        while (p < end && digit(*p) <= 9) {
            digits = digits * 10 + digit(*p);
            ++p;
        }
        fraction = p - part;
        count += fraction;
    }
    if (p != end || count == 0 || count > 19 || digits > kExact || fraction > 22) {
        return false;
    }
    double v = static_cast<double>(digits);
    if (fraction > 0) {
        v /= kPowers[fraction];
    }
    out = negative ? -v : v;
    return true;
}

} // namespace

bool parseReal(std::string_view value, double& out) {
    std::string_view v = trimBlanks(value);
    if (plainDecimal(v.data(), v.data() + v.size(), out)) {
        return true;
    }
    if (!v.empty() && v.front() == '+') {
        v.remove_prefix(1);
    }
    if (v.empty()) {
        return false;
    }
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    return ec == std::errc() && end == v.data() + v.size() && std::isfinite(out);
}

bool parseHandle(std::string_view value, std::uint64_t& out) {
    std::string_view v = trimBlanks(value);
    if (v.empty() || v.size() > 16) {
        return false;
    }
    // Sixteen digits at most, so the value always fits.
    std::uint64_t handle = 0;
    for (const char c : v) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else {
            return false;
        }
        handle = handle << 4 | digit;
    }
    out = handle;
    return true;
}

namespace {

// The length of the well-formed UTF-8 character at the start of `text`, or
// 0 when it is not one (a stray continuation byte, a cut or overlong
// sequence, a surrogate or a code point beyond U+10FFFF).
std::size_t utf8CharacterLength(std::string_view text, char32_t& code) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t n = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < n)
        return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return n;
}

} // namespace

std::string quoteForMessage(std::string_view value) {
    constexpr std::size_t kMaxCharacters = 40;
    std::string out = "\"";
    std::size_t shown = 0;
    while (!value.empty() && shown < kMaxCharacters) {
        char32_t code = 0;
        std::size_t n = utf8CharacterLength(value, code);
        // The message goes to a terminal: control characters (C0, DEL, C1)
        // and bytes that are no character could drive or garble it.
        bool control = code < 0x20 || (code >= 0x7F && code <= 0x9F);
        if (n == 0 || control)
            out.push_back('?');
        else
            out.append(value.substr(0, n));
        value.remove_prefix(n == 0 ? 1 : n);
        ++shown;
    }
    if (!value.empty()) {
        out.append("...");
    }
    out.push_back('"');
    return out;
}

} // namespace cad::dxf
