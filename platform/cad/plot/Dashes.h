// Dash patterns along straight pieces: what hatch pattern lines and the
// linetypes of entities are drawn with.
#pragma once

#include "platform/cad/plot/Point2.h"

#include <cstddef>
#include <functional>
#include <span>

namespace cad::plot {

/// Calls `draw(a, b)` for the drawn pieces of the segment from `from` to
/// `to` under the pattern `dashes` (positive lengths drawn, negative gaps,
/// zero a dot, drawn as a = b), the pattern being at `phase` (a length into
/// it) where the segment starts. An empty pattern, or one without length,
/// draws the whole segment. At most `budget` pieces are drawn (the budget
/// is decreased); beyond it the rest of the segment is drawn whole, so a
/// pattern far too fine for the drawing cannot stall the plot. Answers the
/// phase at the segment's end.
double dashSegment(Point2 from, Point2 to, std::span<const double> dashes, double phase,
                   std::size_t& budget, const std::function<void(Point2, Point2)>& draw);

/// One family of hatch lines in the plane of the loops: through `base` in
/// the direction of `angle` (radians), repeated every `offset`.
struct HatchFamily {
    double angle = 0.0;
    Point2 base;
    Point2 offset;
    std::span<const double> dashes;
};

/// Draws the family inside the loops (the even-odd rule: a point is inside
/// when a ray from it crosses the loops an odd number of times). At most
/// `budget` pieces in all; a family whose lines would be more than that
/// many apart-steps across the loops is drawn with none (the budget is
/// then zero), for the caller to fill instead.
void hatchFamily(std::span<const std::span<const Point2>> loops, const HatchFamily& family,
                 std::size_t& budget, const std::function<void(Point2, Point2)>& draw);

} // namespace cad::plot
