// The object coordinate system of a normal, by the arbitrary-axis rule of
// drawing files, and conversions between world and object coordinates.
// Planar entities (text, circles, arcs, block references) store their
// points in the system of their normal, so every reader and writer of
// drawings must derive the same axes from the same normal.
#pragma once

#include "platform/cad/ge/AcGeMatrix3d.h"
#include "platform/cad/ge/AcGePoint3d.h"

#include <optional>

namespace cad {

/// Below this, both X and Y of a unit normal count as "near the Z axis".
inline constexpr double kArbitraryAxisLimit = 1.0 / 64.0;

/// Orthonormal, right-handed axes of an object coordinate system.
struct OcsAxes {
    AcGeVector3d xAxis;
    AcGeVector3d yAxis;
    AcGeVector3d zAxis; ///< the unit normal
};

/// The axes of normal N (normalised first): X = Wy x N when |Nx| and |Ny|
/// are both below 1/64, otherwise X = Wz x N, normalised; Y = N x X.
/// Nothing when the normal is of zero length under AcGeContext::gTol.
std::optional<OcsAxes> ocsAxes(const AcGeVector3d& normal);

/// The matrix from object to world coordinates of the normal (no
/// translation: the object system shares the world origin). Nothing for a
/// zero normal.
std::optional<AcGeMatrix3d> ocsMatrix(const AcGeVector3d& normal);

/// World to object coordinates of normal. Points and vectors convert
/// alike, as the systems share their origin. Nothing for a zero normal.
std::optional<AcGePoint3d> wcsToEcs(const AcGePoint3d& p, const AcGeVector3d& normal);
std::optional<AcGeVector3d> wcsToEcs(const AcGeVector3d& v, const AcGeVector3d& normal);

/// Object coordinates of normal to world. Nothing for a zero normal.
std::optional<AcGePoint3d> ecsToWcs(const AcGePoint3d& p, const AcGeVector3d& normal);
std::optional<AcGeVector3d> ecsToWcs(const AcGeVector3d& v, const AcGeVector3d& normal);

} // namespace cad
