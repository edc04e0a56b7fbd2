// Reading pixels of device-independent bitmaps.
#include "platform/ui/Dib.h"

namespace ui {

bool DibView::isValid() const {
    if (width <= 0 || height == 0)
        return false;
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24)
        return false;
    long long needed = static_cast<long long>(stride()) * pixelHeight();
    return static_cast<long long>(pixels.size()) >= needed;
}

Color DibView::pixel(int x, int y) const {
    if (!isValid() || x < 0 || y < 0 || x >= width || y >= pixelHeight())
        return {};
    int row = height > 0 ? pixelHeight() - 1 - y : y;
    const std::uint8_t* line = pixels.data() + static_cast<std::size_t>(row) * stride();
    int index = 0;
    switch (bitsPerPixel) {
    case 1:
        index = (line[x / 8] >> (7 - x % 8)) & 1;
        break;
    case 4:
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
    if (index >= static_cast<int>(palette.size()))
        return {};
    return palette[static_cast<std::size_t>(index)];
}

std::vector<Color> paletteFromRgbQuads(std::span<const std::uint8_t> bytes, int count) {
    std::vector<Color> colors;
    for (int i = 0; i < count && static_cast<std::size_t>(i) * 4 + 3 < bytes.size(); ++i) {
        const std::uint8_t* q = bytes.data() + static_cast<std::size_t>(i) * 4;
        colors.push_back(Color::rgb(q[2], q[1], q[0]));
    }
    return colors;
}

} // namespace ui
