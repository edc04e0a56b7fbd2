// Object snap for points given with the pointer: the end, middle, centre,
// quadrant, node or insertion point of the entity under the target box
// (inside block references too, nested or not), or the nearest point on it
// (the same geometry as ads_osnap's "NEA"). The plan view is the world XY
// plane.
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
    /// A point entity.
    kSnapNod = 8,
    /// 0, 90, 180 and 270 degrees on circles, arcs and ellipses.
    kSnapQua = 16,
    /// Where two lines, arcs, circles or polyline segments cross.
    kSnapInt = 32,
    /// Texts, attributes and block references: their insertion point.
    kSnapIns = 64,
    /// The foot of the perpendicular from the request's base point.
    kSnapPer = 128,
    /// Where a line from the request's base point touches a circle or arc.
    kSnapTan = 256,
    kSnapNea = 512,
};

/// Every mode snapPoint finds.
constexpr int kSnapModesFound = kSnapEnd | kSnapMid | kSnapCen | kSnapNod | kSnapQua | kSnapInt |
                                kSnapIns | kSnapPer | kSnapTan | kSnapNea;

/// The modes one typed override names ("end", "MID", "_cen", "qua", "nod",
/// "int", "ins", "per", "tan", "nearest"):
/// the first three letters count; 0 when it names none.
int snapModeNamed(std::string_view word);

struct SnapHit {
    AcGePoint3d point; ///< world
    SnapMode mode = kSnapNea;
};

/// The snap point for p (world) among the entities of the current space
/// within `box` drawing units of it (half the side of the target box): of
/// the points of the modes asked for (entities in block references count
/// with their points taken to the world by the references), the one nearest to
/// p inside the box; else, with kSnapNea, the nearest point on the entity
/// nearest to p. `from` (world) is the base point perpendiculars and
/// tangents start from; without one kSnapPer and kSnapTan find nothing. nullopt when nothing is in
/// reach.
std::optional<SnapHit> snapPoint(const Selection& selection, const AcGePoint3d& p, int modes,
                                 double box, std::optional<AcGePoint3d> from = std::nullopt);

} // namespace cad::ed
