// Right-to-left scripts in a text drawn from left to right: Hebrew and Arabic
// runs are put in the order their glyphs stand on the line, and Arabic
// letters take the forms that join them to their neighbours.
#pragma once

#include "platform/cad/plot/TextDecoder.h"

#include <span>
#include <vector>

namespace cad::plot {

/// One character as drawn.
struct ShapedChar {
    /// What is drawn: the character, an Arabic letter's joined form, a
    /// bracket mirrored in a right-to-left run, or 0 for nothing (the alef
    /// that a lam-alef ligature has taken in).
    TextChar shown;
    /// The character of the text it stands for.
    char32_t source = 0;
};

/// Whether the text holds a Hebrew or Arabic character, which
/// `shapeForDisplay` would change; texts without one are drawn as they
/// stand.
bool needsShaping(std::span<const TextChar> chars);

/// The characters in drawing order, left to right. The line runs left to
/// right; a run of right-to-left characters (with the blanks, signs and
/// numbers between them) is reversed, numbers in it still read left to
/// right, combining marks stay after their letter, and brackets in it are
/// mirrored. Arabic letters take their isolated, initial, medial or final
/// presentation form by the joining of their neighbours, and lam with alef
/// becomes its ligature.
std::vector<ShapedChar> shapeForDisplay(std::span<const TextChar> chars);

} // namespace cad::plot
