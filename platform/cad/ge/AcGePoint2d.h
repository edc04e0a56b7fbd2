// A position in a plane.
#pragma once

#include "platform/cad/ge/AcGeVector2d.h"

class AcGePoint2d {
public:
    static const AcGePoint2d kOrigin;

    constexpr AcGePoint2d() = default;
    constexpr AcGePoint2d(double x_, double y_) : x(x_), y(y_) {}

    /// Component 0 or 1; any other index is a programming error (asserted).
    double operator[](int i) const;
    double& operator[](int i);

    AcGePoint2d operator+(const AcGeVector2d& v) const { return {x + v.x, y + v.y}; }
    AcGePoint2d operator-(const AcGeVector2d& v) const { return {x - v.x, y - v.y}; }
    AcGeVector2d operator-(const AcGePoint2d& p) const { return {x - p.x, y - p.y}; }
    AcGePoint2d& operator+=(const AcGeVector2d& v);
    AcGePoint2d& operator-=(const AcGeVector2d& v);
    /// Equality under AcGeContext::gTol.
    bool operator==(const AcGePoint2d& p) const { return isEqualTo(p); }

    AcGeVector2d asVector() const { return {x, y}; }
    double distanceTo(const AcGePoint2d& p) const;
    bool isEqualTo(const AcGePoint2d& p, const AcGeTol& tol = AcGeContext::gTol) const;

    /// Turns this counter-clockwise by angle (radians) about wrtPoint.
    AcGePoint2d& rotateBy(double angle, const AcGePoint2d& wrtPoint = kOrigin);
    AcGePoint2d& scaleBy(double factor, const AcGePoint2d& wrtPoint = kOrigin);

    double x = 0.0;
    double y = 0.0;
};
