// Text measurement from the plot's own layout.
#include "platform/cad/plot/TextBox.h"

#include "platform/cad/plot/FontRegistry.h"
#include "platform/cad/plot/TextLayout.h"

#include <cmath>

namespace cad::plot {

// Checks the shape values, lays the string out with TextLayout and returns the corners of the
// layout's box. Because the checks come before the test for empty text, an empty string with
// height 0 gives nothing, not an empty box.
std::optional<TextBox> textBox(std::string_view fontFile, std::string_view text, double height,
                               double widthFactor, double obliqueAngle, FontRegistry* fonts) {
    auto positive = [](double v) { return std::isfinite(v) && v > 0.0; };
    if (!positive(height) || !positive(widthFactor) || !std::isfinite(obliqueAngle))
        return std::nullopt;
    if (text.empty())
        return TextBox{};
    FontRegistry& registry = fonts ? *fonts : FontRegistry::shared();
    // Held until the function returns, because the layout keeps pointers to the font's glyphs.
    std::shared_ptr<const StrokeFont> font = registry.font(fontFile);
    TextLayout layout(*font, text, TextShape{height, widthFactor, obliqueAngle});
    return TextBox{layout.box().lowerLeft(), layout.box().upperRight()};
}

} // namespace cad::plot
