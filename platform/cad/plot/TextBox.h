// The measurement behind the host's text box: the box of a string as the
// plot draws it, so a plug-in that measures a text sees what is printed.
#pragma once

#include "platform/cad/plot/Point2.h"

#include <optional>
#include <string_view>

class AcDbDatabase;

namespace cad::plot {

class FontRegistry;

struct TextBox {
    Point2 lowerLeft;
    Point2 upperRight;
};

/// The box of `text` drawn in the font of a style whose font file name is
/// `fontFile`, with the given height, width factor and oblique angle
/// (radians), relative to the text's insertion point and axes: x along the
/// baseline from the insertion point, y up from the baseline. Position,
/// rotation and justification do not enter. An empty string gives the empty
/// box at the origin; a string of blanks a box of its advance on the
/// baseline. Nothing when the height or the width factor is not a positive
/// finite number or the angle is not finite. Fonts come from `fonts`, or
/// the shared registry when null; an unknown font measures with the default
/// one, as it is drawn.
std::optional<TextBox> textBox(std::string_view fontFile, std::string_view text, double height,
                               double widthFactor, double obliqueAngle,
                               FontRegistry* fonts = nullptr);

/// As above in the font of the drawing's text style `styleName` (compared
/// without regard to case): what the host's text box answers for a text
/// entity description. Nothing, besides the cases above, when the drawing
/// has no such style or it cannot be read.
std::optional<TextBox> textBox(const AcDbDatabase& db, std::string_view styleName,
                               std::string_view text, double height, double widthFactor,
                               double obliqueAngle, FontRegistry* fonts = nullptr);

} // namespace cad::plot
