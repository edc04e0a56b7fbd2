// Object snap for points given with the pointer: the end, middle or centre
// of the entity under the target box, or the nearest point on it (the same
// geometry as ads_osnap's "NEA"). The plan view is the world XY plane.
#pragma once

#include "platform/cad/ge/AcGePoint3d.h"

#include <optional>
#include <string_view>

namespace cad::ed {

class Selection;

/// The snap modes, as the bits of OSMODE.
enum SnapMode : int {
    kSnapEnd = 1,
    kSnapMid = 2,
    kSnapCen = 4,
    kSnapNea = 512,
};

/// The modes one typed override names ("end", "MID", "_cen", "nearest"):
/// the first three letters count; 0 when it names none.
int snapModeNamed(std::string_view word);

struct SnapHit {
    AcGePoint3d point; ///< world
    SnapMode mode = kSnapNea;
};

/// The snap point for p (world) among the entities of the current space
/// within `box` drawing units of it (half the side of the target box): of
/// the end, middle and centre points the modes ask for, the one nearest to
/// p inside the box; else, with kSnapNea, the nearest point on the entity
/// nearest to p. nullopt when nothing is in reach.
std::optional<SnapHit> snapPoint(const Selection& selection, const AcGePoint3d& p, int modes,
                                 double box);

} // namespace cad::ed
