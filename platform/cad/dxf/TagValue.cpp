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

bool parseReal(std::string_view value, double& out) {
    std::string_view v = trimBlanks(value);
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
