// A position in space. The difference of two points is a vector; a point
// plus a vector is a point.
#pragma once

#include "platform/cad/ge/AcGeVector3d.h"

class AcGePlane;
class AcGePoint2d;

class AcGePoint3d {
public:
    static const AcGePoint3d kOrigin;

    constexpr AcGePoint3d() = default;
    constexpr AcGePoint3d(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    /// The point of the plane at the coordinates p of its own axes.
    AcGePoint3d(const AcGePlane& plane, const AcGePoint2d& p);

    /// Component 0, 1 or 2; any other index is a programming error (asserted).
    double operator[](int i) const;
    double& operator[](int i);

    AcGePoint3d operator+(const AcGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
    AcGePoint3d operator-(const AcGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
    AcGeVector3d operator-(const AcGePoint3d& p) const { return {x - p.x, y - p.y, z - p.z}; }
    AcGePoint3d& operator+=(const AcGeVector3d& v);
    AcGePoint3d& operator-=(const AcGeVector3d& v);
    /// Equality under AcGeContext::gTol.
    bool operator==(const AcGePoint3d& p) const { return isEqualTo(p); }

    AcGeVector3d asVector() const { return {x, y, z}; }
    double distanceTo(const AcGePoint3d& p) const;
    bool isEqualTo(const AcGePoint3d& p, const AcGeTol& tol = AcGeContext::gTol) const;

    AcGePoint3d& transformBy(const AcGeMatrix3d& m);
    /// Turns this by angle (radians, right hand) about the axis through
    /// wrtPoint. A zero axis is a programming error (asserted).
    AcGePoint3d& rotateBy(double angle, const AcGeVector3d& axis,
                          const AcGePoint3d& wrtPoint = kOrigin);
    AcGePoint3d& mirror(const AcGePlane& plane);
    AcGePoint3d& scaleBy(double factor, const AcGePoint3d& wrtPoint = kOrigin);

    /// The foot of the perpendicular from this onto the plane.
    AcGePoint3d orthoProject(const AcGePlane& plane) const;
    /// The coordinates of this, projected onto the plane, along the plane's
    /// own axes (the inverse of the plane constructor).
    AcGePoint2d convert2d(const AcGePlane& plane) const;

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};
