// Dash patterns along straight pieces, and hatch pattern lines clipped to
// loops: what the linetypes of entities and hatch patterns are made of,
// for the plot that draws them and the hatch that explodes into them.
#pragma once

#include "platform/cad/ge/AcGePoint2d.h"
#include "platform/cad/ge/AcGeVector2d.h"

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

namespace cad {

/// Calls `draw(a, b)` for the drawn pieces of the segment from `from` to
/// `to` under the pattern `dashes` (positive lengths drawn, negative gaps,
/// zero a dot, drawn as a = b), the pattern being at `phase` (a length into
/// it) where the segment starts. An empty pattern, or one without length,
/// draws the whole segment. At most `budget` pieces are drawn (the budget
/// is decreased); beyond it the rest of the segment is drawn whole, so a
/// pattern far too fine for the drawing cannot stall the plot. Answers the
/// phase at the segment's end.
double dashSegment(const AcGePoint2d& from, const AcGePoint2d& to, std::span<const double> dashes,
                   double phase, std::size_t& budget,
                   const std::function<void(const AcGePoint2d&, const AcGePoint2d&)>& draw);

/// One family of hatch lines in the plane of the loops: through `base` in
/// the direction of `angle` (radians), repeated every `offset`.
struct HatchFamily {
    double angle = 0.0;
    AcGePoint2d base;
    AcGeVector2d offset;
    std::span<const double> dashes;
};

/// Draws the family inside the loops (the even-odd rule: a point is inside
/// when a ray from it crosses the loops an odd number of times). At most
/// `budget` pieces in all; a family whose lines would be more than that
/// many apart-steps across the loops is drawn with none (the budget is
/// then zero), for the caller to fill instead.
void hatchFamily(std::span<const std::vector<AcGePoint2d>> loops, const HatchFamily& family,
                 std::size_t& budget,
                 const std::function<void(const AcGePoint2d&, const AcGePoint2d&)>& draw);

} // namespace cad
