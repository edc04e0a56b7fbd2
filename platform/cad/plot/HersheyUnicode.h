// Debian's Hershey Cyrillic and Greek fonts keep their letters where the
// Latin ones stand in ASCII (a transliteration, as the shape fonts of CAD
// systems do); this tells which letter each position holds, so a text
// written in Unicode finds them.
#pragma once

#include <span>
#include <string_view>

namespace cad::plot {

struct UnicodeLetter {
    /// The letter's code point.
    char32_t code;
    /// The ASCII position that holds its glyph in the font.
    char position;
    /// The font has the capital only: the small letter is it made smaller,
    /// to the font's x-height.
    bool fromCapital = false;
};

/// The letters of the Hershey font with this stem ("cyrilc_1", "cyrillic",
/// "greeks", "greekc", "greek"); empty for any other font.
std::span<const UnicodeLetter> hersheyUnicodeLetters(std::string_view stem);

} // namespace cad::plot
