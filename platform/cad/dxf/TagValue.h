// Reading the value text of a group as a number or handle. DXF writers pad
// numbers with blanks, so surrounding blanks and tabs are ignored; anything
// else around the number makes the value invalid.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cad::dxf {

/// The value without leading and trailing blanks and tabs. Inline: nearly
/// every group passes here.
[[gnu::always_inline]] inline std::string_view trimBlanks(std::string_view value) {
    // Most values have no blank at either end: two tests.
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    if (value.empty() || (!blank(value.front()) && !blank(value.back()))) {
        return value;
    }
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

/// An integer in decimal ("  42", "-7", "+3"). False when the text is not one
/// or does not fit. A real written where an integer belongs ("1.0") is refused.
bool parseInteger(std::string_view value, std::int64_t& out);

/// A real in decimal or exponent form ("1.5", "1e+20", "-.5", "7"). False when
/// the text is not one; out-of-range magnitudes are refused, not clamped.
bool parseReal(std::string_view value, double& out);

/// A handle: 1 to 16 hexadecimal digits, either case. "0" is the null handle.
bool parseHandle(std::string_view value, std::uint64_t& out);

/// The value quoted for a message, cut to a readable length (40
/// characters): "\"abc\"". Control characters and bytes that are not UTF-8
/// show as "?", so a hostile file cannot drive the terminal.
std::string quoteForMessage(std::string_view value);

} // namespace cad::dxf
