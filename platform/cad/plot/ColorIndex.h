// The 255 colours of the CAD colour index as printed on white paper.
#pragma once

#include <cstdint>

namespace cad::plot {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    friend bool operator==(Rgb, Rgb) = default;
};

/// The colour index values that do not name a colour.
inline constexpr int kColorByBlock = 0;
inline constexpr int kColorByLayer = 256;
/// White on screen; it plots black, because white ink does not show on paper.
inline constexpr int kColorForeground = 7;

/// The colour of index 1..255: 1..6 red, yellow, green, cyan, blue, magenta;
/// 7 black (see kColorForeground); 8 and 9 dark and light grey; 10..249 24
/// hues 15 degrees apart, each in five shades from full to dark, every
/// other one at half saturation; 250..255 greys from dark to white. Other
/// values (ByBlock, ByLayer, out of range) give black.
Rgb colorOfIndex(int index);

} // namespace cad::plot
