// Debian's Hershey set has Cyrillic in the complex weight only; texts in the
// simplex fonts get a simplex Cyrillic made on the Roman simplex grid, from
// its own Latin letters, the simplex Greek ones and strokes drawn to the
// same metrics, so Russian set in romans matches the Latin beside it.
#pragma once

#include "platform/cad/plot/StrokeFont.h"

#include <memory>

namespace cad::plot {

/// The Russian alphabet (А..я, Ё ё) from Roman simplex (`roman`, rowmans)
/// and Greek simplex (`greek`, greeks): letters that look like Latin or
/// Greek ones are those glyphs; И, Я, Э and Ь are N, R, C and P mirrored or
/// turned; the rest are drawn in strokes to the grid; most small letters
/// are their capitals at the x-height, as Cyrillic writes them.
std::shared_ptr<const StrokeFont> makeSimplexCyrillic(const StrokeFont& roman,
                                                      const StrokeFont& greek);

} // namespace cad::plot
