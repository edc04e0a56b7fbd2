// Reading pixels of device-independent bitmaps.
#include "platform/ui/Dib.h"

namespace ui {

bool DibView::isValid() const {
    if (width <= 0 || height == 0)
        return false;
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24)
        return false;
    // The product is taken in long long because stride times rows can pass the int range. A
    // 5-pixel row at 4 bits takes (20 + 31) / 32 * 4 = 4 bytes, so height -3 needs 12.
    long long needed = static_cast<long long>(stride()) * pixelHeight();
    return static_cast<long long>(pixels.size()) >= needed;
}

namespace {

Color colorAt(const DibView& dib, const std::uint8_t* line, int x) {
    int index = 0;
    switch (dib.bitsPerPixel) {
    case 1:
        // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
        index = (line[x / 8] >> (7 - x % 8)) & 1;
        break;
    case 4:
        // Even x takes the high half of the byte, odd x the low half.
        index = (line[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xf;
        break;
    case 8:
        index = line[x];
        break;
    case 24: {
        const std::uint8_t* p = line + x * 3;
        return Color::rgb(p[2], p[1], p[0]);
    }
    }
    // The table may be shorter than the depth allows, so the index is checked before use.
    if (index >= static_cast<int>(dib.palette.size()))
        return {};
    return dib.palette[static_cast<std::size_t>(index)];
}

const std::uint8_t* rowStart(const DibView& dib, int y) {
    // Bottom-up pictures store the top row last: with height 10, y = 0 reads stored row 9.
    const int row = dib.height > 0 ? dib.pixelHeight() - 1 - y : y;
    return dib.pixels.data() + static_cast<std::size_t>(row) * dib.stride();
}

} // namespace

Color DibView::pixel(int x, int y) const {
    if (!isValid() || x < 0 || y < 0 || x >= width || y >= pixelHeight())
        return {};
    return colorAt(*this, rowStart(*this, y), x);
}

bool DibView::rowColors(int y, std::span<Color> out) const {
    if (!isValid() || y < 0 || y >= pixelHeight() || out.size() < static_cast<std::size_t>(width))
        return false;
    // The checks above cover the whole row, so the loop calls colorAt directly instead of pixel().
    const std::uint8_t* line = rowStart(*this, y);
    for (int x = 0; x < width; ++x)
        out[static_cast<std::size_t>(x)] = colorAt(*this, line, x);
    return true;
}

std::vector<Color> paletteFromRgbQuads(std::span<const std::uint8_t> bytes, int count) {
    std::vector<Color> colors;
    // An entry needs all four of its bytes: 10 bytes give two colours, and a count of zero or less
    // gives none.
    for (int i = 0; i < count && static_cast<std::size_t>(i) * 4 + 3 < bytes.size(); ++i) {
        const std::uint8_t* q = bytes.data() + static_cast<std::size_t>(i) * 4;
        colors.push_back(Color::rgb(q[2], q[1], q[0]));
    }
    return colors;
}

} // namespace ui
