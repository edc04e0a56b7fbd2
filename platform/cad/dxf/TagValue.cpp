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

std::string quoteForMessage(std::string_view value) {
    constexpr std::size_t kMax = 40;
    std::string out = "\"";
    for (char c : value.substr(0, kMax)) {
        auto u = static_cast<unsigned char>(c);
        out.push_back(u < 0x20 ? '?' : c);
    }
    if (value.size() > kMax) {
        out.append("...");
    }
    out.push_back('"');
    return out;
}

} // namespace cad::dxf
