// Number and handle parsing for DXF values, on std::from_chars so no value
// allocates and the C locale's decimal point always applies.
#include "platform/cad/dxf/TagValue.h"

#include <charconv>
#include <cmath>

namespace cad::dxf {

std::string_view trimBlanks(std::string_view value) {
    std::size_t b = 0;
    std::size_t e = value.size();
    while (b < e && (value[b] == ' ' || value[b] == '\t')) {
        ++b;
    }
    while (e > b && (value[e - 1] == ' ' || value[e - 1] == '\t')) {
        --e;
    }
    return value.substr(b, e - b);
}

bool parseInteger(std::string_view value, std::int64_t& out) {
    std::string_view v = trimBlanks(value);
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

/// Plain decimals ("-12.375", "0.5", "7") of at most 15 significant digits,
/// as most files write them: the digits as an integer divided by a power of
/// ten. Both are exact doubles, so the one rounding of the division gives
/// the nearest double, the same as from_chars. False (nothing read) for any
/// other form, which from_chars then reads.
bool plainDecimal(const char* p, const char* end, double& out) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool negative = p < end && *p == '-';
    p += negative ? 1 : 0;
    std::uint64_t digits = 0;
    int count = 0;
    int fraction = -1; // digits after the point; -1 before one
    bool any = false;
    for (; p < end; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            any = true;
            if (fraction >= 0) {
                ++fraction;
            }
            if (digits != 0 || c != '0') {
                if (++count > 15) {
                    return false;
                }
            }
            digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
            if (fraction > 15) {
                return false;
            }
        } else if (c == '.' && fraction < 0) {
            fraction = 0;
        } else {
            return false;
        }
    }
    if (!any) {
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
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out, 16);
    return ec == std::errc() && end == v.data() + v.size();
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
