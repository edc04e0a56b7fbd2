// The geometry the editor needs of an entity for picking and object snap:
// the nearest point to a given point in the view plane (the world XY plane;
// the host shows the plan view), and whether the entity crosses a box.
#pragma once

#include "platform/cad/ed/SpatialIndex.h"
#include "platform/cad/ge/AcGePoint3d.h"

#include <optional>

class AcDbEntity;

namespace cad::ed {

class BlockContentsCache;

/// The point of the entity nearest to p, measured in the XY plane: on the
/// curve of lines, circles and arcs, on the nearest entity of a block
/// reference's block (transformed), and on the extents box for the others
/// (a point inside the box is its own nearest point). nullopt when the
/// entity has no extents.
std::optional<AcGePoint3d> nearestPointOn(const AcDbEntity& entity, const AcGePoint3d& p);

/// nearestPointOn for a point within `reach` of p (in the XY plane) only:
/// nullopt when nothing of the entity is that near. A block reference looks
/// only at the entities of its block near p, through `blocks` when given.
std::optional<AcGePoint3d> nearestPointWithin(const AcDbEntity& entity, const AcGePoint3d& p,
                                              double reach,
                                              const BlockContentsCache* blocks = nullptr);

/// The entity's extents seen in plan (x and y); nullopt when it has none
/// or they are not finite.
std::optional<Box2> planBox(const AcDbEntity& entity);

/// Whether a part of the entity lies inside the box (the crossing test of a
/// crossing window for an entity whose extents overlap the box but are not
/// inside it). A block reference's entities are found through `blocks`
/// when given.
bool crossesBox(const AcDbEntity& entity, const Box2& box,
                const BlockContentsCache* blocks = nullptr);

} // namespace cad::ed
