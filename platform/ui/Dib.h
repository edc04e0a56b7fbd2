// A view of device-independent bitmap pixels with their colour table, the
// form in which .BMP resources hold pictures. The pixels are not copied.
#pragma once

#include "platform/ui/Color.h"

#include <cstdint>
#include <span>
#include <vector>

namespace ui {

struct DibView {
    int width = 0;
    /// Positive: rows are stored bottom-up, as in a .BMP file; negative:
    /// top-down. The picture is |height| rows high.
    int height = 0;
    int bitsPerPixel = 8;                 ///< 1, 4 or 8 (palette indexes) or 24 (blue, green, red)
    std::span<const std::uint8_t> pixels; ///< rows padded to 4 bytes
    std::span<const Color> palette;       ///< used for 1, 4 and 8 bits per pixel

    int pixelWidth() const { return width; }
    int pixelHeight() const { return height < 0 ? -height : height; }
    /// Bytes per stored row, padded to a multiple of 4.
    int stride() const { return ((width * bitsPerPixel + 31) / 32) * 4; }
    /// Whether sizes, depth and the pixel span agree.
    bool isValid() const;
    /// The colour at (x, y), y counted from the top. Out-of-range positions
    /// and palette indexes beyond the table give black.
    Color pixel(int x, int y) const;
    /// The colours of row y (from the top) into out, as pixel() gives them,
    /// checking the view once for the row; false (out untouched) when the
    /// view is invalid, y is out of range or out is shorter than the width.
    bool rowColors(int y, std::span<Color> out) const;
};

/// A colour table from a .BMP file's RGBQUAD entries (blue, green, red,
/// reserved); `count` entries are read, fewer when the bytes run out.
std::vector<Color> paletteFromRgbQuads(std::span<const std::uint8_t> bytes, int count);

} // namespace ui
