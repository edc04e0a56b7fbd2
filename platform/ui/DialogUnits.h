// Conversion from dialog units to pixels, from the metrics of a dialog's font.
//
// The base units are the font's average width of the 52 letters A-Z and a-z
// (baseX, rounded to the nearest pixel) and its line height (baseY). A dialog
// unit is a quarter of baseX horizontally and an eighth of baseY vertically:
//     px = (du * baseX + 2) / 4        py = (du * baseY + 4) / 8
// rounded to the nearest pixel, halves away from zero for positive values.
// With 8-point "MS Sans Serif" at 96 dpi (baseX 6, baseY 13) 4 x 8 dialog
// units are 6 x 13 pixels.
#pragma once

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace ui {

class DialogUnits {
public:
    DialogUnits(int baseX, int baseY) : m_baseX(baseX), m_baseY(baseY) {}
    static DialogUnits fromMetrics(const FontMetrics& metrics) {
        return {metrics.averageCharWidth, metrics.height};
    }

    int baseX() const { return m_baseX; }
    int baseY() const { return m_baseY; }
    int toPixelsX(int du) const { return scale(du, m_baseX, 4); }
    int toPixelsY(int du) const { return scale(du, m_baseY, 8); }
    /// The pixel rectangle of a place in dialog units. Left and right are
    /// converted separately (as are top and bottom), so adjacent places stay
    /// adjacent in pixels.
    Rect toPixels(const DialogRect& r) const {
        return {toPixelsX(r.x), toPixelsY(r.y), toPixelsX(r.x + r.width),
                toPixelsY(r.y + r.height)};
    }
    Size toPixels(int widthDu, int heightDu) const {
        return {toPixelsX(widthDu), toPixelsY(heightDu)};
    }

private:
    static int scale(int value, int base, int divisor) {
        long long product = static_cast<long long>(value) * base;
        long long half = divisor / 2;
        return static_cast<int>(product >= 0 ? (product + half) / divisor
                                             : -((-product + half) / divisor));
    }

    int m_baseX;
    int m_baseY;
};

} // namespace ui
