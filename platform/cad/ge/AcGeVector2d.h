// A direction and length in a plane.
#pragma once

#include "platform/cad/ge/AcGeContext.h"

class AcGeVector2d {
public:
    static const AcGeVector2d kIdentity; ///< the zero vector
    static const AcGeVector2d kXAxis;
    static const AcGeVector2d kYAxis;

    constexpr AcGeVector2d() = default;
    constexpr AcGeVector2d(double x_, double y_) : x(x_), y(y_) {}

    /// Component 0 or 1; any other index is a programming error (asserted).
    double operator[](int i) const;
    double& operator[](int i);

    AcGeVector2d operator-() const { return {-x, -y}; }
    AcGeVector2d operator+(const AcGeVector2d& v) const { return {x + v.x, y + v.y}; }
    AcGeVector2d operator-(const AcGeVector2d& v) const { return {x - v.x, y - v.y}; }
    AcGeVector2d operator*(double s) const { return {x * s, y * s}; }
    AcGeVector2d operator/(double s) const { return {x / s, y / s}; }
    AcGeVector2d& operator+=(const AcGeVector2d& v);
    AcGeVector2d& operator-=(const AcGeVector2d& v);
    AcGeVector2d& operator*=(double s);
    /// Equality under AcGeContext::gTol.
    bool operator==(const AcGeVector2d& v) const { return isEqualTo(v); }

    double length() const;
    double lengthSqrd() const { return x * x + y * y; }
    double dotProduct(const AcGeVector2d& v) const { return x * v.x + y * v.y; }
    /// The Z component of the cross product of the vectors lifted into space.
    double crossProduct(const AcGeVector2d& v) const { return x * v.y - y * v.x; }

    /// The unit vector; the zero vector when this is of zero length.
    AcGeVector2d normal(const AcGeTol& tol = AcGeContext::gTol) const;
    AcGeVector2d& normalize(const AcGeTol& tol = AcGeContext::gTol);

    /// The direction from the X axis, counter-clockwise, in [0, 2*pi);
    /// 0 for the zero vector.
    double angle() const;
    /// The angle to v in [0, pi]; 0 when either vector is of zero length.
    double angleTo(const AcGeVector2d& v) const;
    /// This turned counter-clockwise by a right angle.
    AcGeVector2d perpVector() const { return {-y, x}; }
    AcGeVector2d& rotateBy(double angle);

    bool isZeroLength(const AcGeTol& tol = AcGeContext::gTol) const;
    bool isEqualTo(const AcGeVector2d& v, const AcGeTol& tol = AcGeContext::gTol) const;
    /// False when either vector is of zero length.
    bool isParallelTo(const AcGeVector2d& v, const AcGeTol& tol = AcGeContext::gTol) const;
    /// False when either vector is of zero length.
    bool isPerpendicularTo(const AcGeVector2d& v, const AcGeTol& tol = AcGeContext::gTol) const;

    double x = 0.0;
    double y = 0.0;
};

inline AcGeVector2d operator*(double s, const AcGeVector2d& v) {
    return v * s;
}
