// The geometry the editor needs of an entity for picking and object snap:
// the nearest point to a given point in the view plane (the world XY plane;
// the host shows the plan view), and whether the entity crosses a box.
#pragma once

#include "platform/cad/ed/SpatialIndex.h"
#include "platform/cad/ge/AcGePoint3d.h"

#include <optional>

class AcDbEntity;

namespace cad::ed {

/// The point of the entity nearest to p, measured in the XY plane: on the
/// curve of lines, circles and arcs, on the nearest entity of a block
/// reference's block (transformed), and on the extents box for the others
/// (a point inside the box is its own nearest point). nullopt when the
/// entity has no extents.
std::optional<AcGePoint3d> nearestPointOn(const AcDbEntity& entity, const AcGePoint3d& p);

/// Whether a part of the entity lies inside the box (the crossing test of a
/// crossing window for an entity whose extents overlap the box but are not
/// inside it).
bool crossesBox(const AcDbEntity& entity, const Box2& box);

} // namespace cad::ed
