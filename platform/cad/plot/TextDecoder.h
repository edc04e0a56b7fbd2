// Turns the string of a text entity into the characters it shows: UTF-8,
// the "%%" control codes of CAD texts and "\U+XXXX" escapes.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace cad::plot {

/// Lines drawn along a run of characters, switched by "%%u" and "%%o".
enum class Decoration : std::uint8_t {
    None = 0,
    Underline = 1,
    Overline = 2,
};

inline Decoration operator|(Decoration a, Decoration b) {
    return static_cast<Decoration>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
inline Decoration operator^(Decoration a, Decoration b) {
    return static_cast<Decoration>(static_cast<std::uint8_t>(a) ^ static_cast<std::uint8_t>(b));
}
inline bool has(Decoration set, Decoration flag) {
    return (static_cast<std::uint8_t>(set) & static_cast<std::uint8_t>(flag)) != 0;
}

struct TextChar {
    char32_t code = 0;
    Decoration decoration = Decoration::None;
};

/// Decodes a text string. Control codes, without regard to case: "%%d" the
/// degree sign, "%%p" plus/minus, "%%c" the diameter sign, "%%%" a percent
/// sign, "%%nnn" the character of decimal code nnn (one to three digits),
/// "%%u" and "%%o" switch underline and overline. Any other "%%" stays as
/// written. "\U+XXXX" (four hex digits) is that code point. Bytes that are
/// not valid UTF-8 become U+FFFD, which no font has, so they show as the
/// replacement glyph.
std::vector<TextChar> decodeText(std::string_view text);

/// Decodes one UTF-8 sequence at `pos`, advancing it; U+FFFD for a byte that
/// does not start a valid, shortest-form sequence (one byte is consumed).
char32_t decodeUtf8(std::string_view text, std::size_t& pos);

} // namespace cad::plot
