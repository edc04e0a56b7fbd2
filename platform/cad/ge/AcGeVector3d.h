// A direction and length in space. Comparisons take a tolerance, defaulting
// to AcGeContext::gTol.
#pragma once

#include "platform/cad/ge/AcGeContext.h"

class AcGeMatrix3d;

class AcGeVector3d {
public:
    static const AcGeVector3d kIdentity; ///< the zero vector
    static const AcGeVector3d kXAxis;
    static const AcGeVector3d kYAxis;
    static const AcGeVector3d kZAxis;

    constexpr AcGeVector3d() = default;
    constexpr AcGeVector3d(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    /// Component 0, 1 or 2; any other index is a programming error (asserted).
    double operator[](int i) const;
    double& operator[](int i);

    AcGeVector3d operator-() const { return {-x, -y, -z}; }
    AcGeVector3d operator+(const AcGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
    AcGeVector3d operator-(const AcGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
    AcGeVector3d operator*(double s) const { return {x * s, y * s, z * s}; }
    /// Division by zero is the caller's fault (gives infinities).
    AcGeVector3d operator/(double s) const { return {x / s, y / s, z / s}; }
    AcGeVector3d& operator+=(const AcGeVector3d& v);
    AcGeVector3d& operator-=(const AcGeVector3d& v);
    AcGeVector3d& operator*=(double s);
    AcGeVector3d& operator/=(double s);
    /// Equality under AcGeContext::gTol.
    bool operator==(const AcGeVector3d& v) const { return isEqualTo(v); }

    double length() const;
    double lengthSqrd() const { return x * x + y * y + z * z; }
    double dotProduct(const AcGeVector3d& v) const { return x * v.x + y * v.y + z * v.z; }
    AcGeVector3d crossProduct(const AcGeVector3d& v) const;

    /// The unit vector of the same direction; the zero vector when this is
    /// of zero length under tol.equalVector().
    AcGeVector3d normal(const AcGeTol& tol = AcGeContext::gTol) const;
    /// Makes this its normal(); a zero-length vector becomes exactly zero.
    AcGeVector3d& normalize(const AcGeTol& tol = AcGeContext::gTol);

    /// The angle to v in [0, pi]; 0 when either vector is of zero length.
    double angleTo(const AcGeVector3d& v) const;
    /// The angle that turns this into v counter-clockwise seen from the tip
    /// of refVec looking back, in [0, 2*pi). When refVec is perpendicular
    /// to both, it decides the sense; otherwise only the sign of
    /// refVec . (this x v) does.
    double angleTo(const AcGeVector3d& v, const AcGeVector3d& refVec) const;

    bool isZeroLength(const AcGeTol& tol = AcGeContext::gTol) const;
    bool isUnitLength(const AcGeTol& tol = AcGeContext::gTol) const;
    bool isEqualTo(const AcGeVector3d& v, const AcGeTol& tol = AcGeContext::gTol) const;
    /// Same or opposite direction. False when either vector is of zero length.
    bool isParallelTo(const AcGeVector3d& v, const AcGeTol& tol = AcGeContext::gTol) const;
    /// Same direction. False when either vector is of zero length.
    bool isCodirectionalTo(const AcGeVector3d& v, const AcGeTol& tol = AcGeContext::gTol) const;
    /// False when either vector is of zero length.
    bool isPerpendicularTo(const AcGeVector3d& v, const AcGeTol& tol = AcGeContext::gTol) const;

    /// A unit vector perpendicular to this: the X axis that the
    /// arbitrary-axis rule gives this as normal. Zero for a zero vector.
    AcGeVector3d perpVector() const;

    /// Turns this by angle (radians, right hand) about axis. A zero axis is
    /// a programming error (asserted).
    AcGeVector3d& rotateBy(double angle, const AcGeVector3d& axis);
    /// Reflects this in the plane through the origin with that normal.
    AcGeVector3d& mirror(const AcGeVector3d& normalToPlane);
    /// Applies the linear part of m (translation does not move vectors).
    AcGeVector3d& transformBy(const AcGeMatrix3d& m);

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

inline AcGeVector3d operator*(double s, const AcGeVector3d& v) {
    return v * s;
}
