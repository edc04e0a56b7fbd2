// The arbitrary-axis rule and the object coordinate conversions.
#include "platform/cad/ge/Ocs.h"

#include <cmath>

namespace cad {

// Builds an orthonormal frame from a normal and converts points and vectors through it. ocsAxes
// alone holds the rule; the matrix and the conversions take their axes from it, so they agree with
// each other. A normal of zero length gives an empty result, which each caller passes on. The
// point overloads reuse the vector ones.
std::optional<OcsAxes> ocsAxes(const AcGeVector3d& normal) {
    if (normal.isZeroLength())
        return std::nullopt;
    const AcGeVector3d n = normal / normal.length();
    // The limit applies to the unit normal; a long normal such as (0.03, 0, 2)
    // is near the Z axis although its raw X is above 1/64.
    const bool nearZ = std::fabs(n.x) < kArbitraryAxisLimit && std::fabs(n.y) < kArbitraryAxisLimit;
    // The chosen world axis is never nearly parallel to n, so the cross product cannot vanish. For
    // n = (0, 0, 1) it is Y, giving ax = (1, 0, 0) and ay = (0, 1, 0).
    const AcGeVector3d& world = nearZ ? AcGeVector3d::kYAxis : AcGeVector3d::kZAxis;
    AcGeVector3d ax = world.crossProduct(n);
    ax /= ax.length();
    const AcGeVector3d ay = n.crossProduct(ax);
    return OcsAxes{ax, ay, n};
}

std::optional<AcGeMatrix3d> ocsMatrix(const AcGeVector3d& normal) {
    const auto axes = ocsAxes(normal);
    if (!axes)
        return std::nullopt;
    AcGeMatrix3d m;
    m.setCoordSystem(AcGePoint3d::kOrigin, axes->xAxis, axes->yAxis, axes->zAxis);
    return m;
}

std::optional<AcGeVector3d> wcsToEcs(const AcGeVector3d& v, const AcGeVector3d& normal) {
    const auto axes = ocsAxes(normal);
    if (!axes)
        return std::nullopt;
    // The axes are orthonormal, so dot products invert the sum in ecsToWcs without a matrix
    // inversion.
    return AcGeVector3d{v.dotProduct(axes->xAxis), v.dotProduct(axes->yAxis),
                        v.dotProduct(axes->zAxis)};
}

std::optional<AcGePoint3d> wcsToEcs(const AcGePoint3d& p, const AcGeVector3d& normal) {
    const auto v = wcsToEcs(p.asVector(), normal);
    if (!v)
        return std::nullopt;
    return AcGePoint3d::kOrigin + *v;
}

std::optional<AcGeVector3d> ecsToWcs(const AcGeVector3d& v, const AcGeVector3d& normal) {
    const auto axes = ocsAxes(normal);
    if (!axes)
        return std::nullopt;
    return axes->xAxis * v.x + axes->yAxis * v.y + axes->zAxis * v.z;
}

std::optional<AcGePoint3d> ecsToWcs(const AcGePoint3d& p, const AcGeVector3d& normal) {
    const auto v = ecsToWcs(p.asVector(), normal);
    if (!v)
        return std::nullopt;
    return AcGePoint3d::kOrigin + *v;
}

} // namespace cad
