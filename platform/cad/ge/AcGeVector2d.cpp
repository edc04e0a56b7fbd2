// Vector arithmetic and comparisons of AcGeVector2d.
#include "platform/cad/ge/AcGeVector2d.h"

#include "platform/cad/ge/Angles.h"

#include <cassert>
#include <cmath>

// Implements a planar vector with its unit vectors, angles and tolerance tests. A length of at
// most tol.equalVector() counts as zero, and normal() answers kIdentity for it instead of dividing
// by a tiny number. The parallel and perpendicular tests turn such vectors away first and then
// compare unit vectors, so the lengths of the operands do not sway the result.
const AcGeVector2d AcGeVector2d::kIdentity{0.0, 0.0};
const AcGeVector2d AcGeVector2d::kXAxis{1.0, 0.0};
const AcGeVector2d AcGeVector2d::kYAxis{0.0, 1.0};

double AcGeVector2d::operator[](int i) const {
    assert(i >= 0 && i < 2 && "AcGeVector2d: component index out of range");
    return i == 0 ? x : y;
}

double& AcGeVector2d::operator[](int i) {
    assert(i >= 0 && i < 2 && "AcGeVector2d: component index out of range");
    return i == 0 ? x : y;
}

AcGeVector2d& AcGeVector2d::operator+=(const AcGeVector2d& v) {
    return *this = *this + v;
}

AcGeVector2d& AcGeVector2d::operator-=(const AcGeVector2d& v) {
    return *this = *this - v;
}

AcGeVector2d& AcGeVector2d::operator*=(double s) {
    return *this = *this * s;
}

double AcGeVector2d::length() const {
    // hypot avoids the overflow and underflow that squaring very large or very small components
    // would bring.
    return std::hypot(x, y);
}

AcGeVector2d AcGeVector2d::normal(const AcGeTol& tol) const {
    const double len = length();
    if (len <= tol.equalVector())
        return kIdentity;
    return *this / len;
}

AcGeVector2d& AcGeVector2d::normalize(const AcGeTol& tol) {
    return *this = normal(tol);
}

double AcGeVector2d::angle() const {
    // atan2 answers in [-pi, pi]; (0, -1) gives -pi/2, which normalizeAngle moves to 3*pi/2.
    return cad::normalizeAngle(std::atan2(y, x));
}

double AcGeVector2d::angleTo(const AcGeVector2d& v) const {
    // fabs drops the sense of the turn: from (1, 0), both (0, 1) and (0, -1) are at pi/2.
    return std::atan2(std::fabs(crossProduct(v)), dotProduct(v));
}

AcGeVector2d& AcGeVector2d::rotateBy(double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // Both components are computed from the old x and y before either is replaced.
    return *this = {c * x - s * y, s * x + c * y};
}

bool AcGeVector2d::isZeroLength(const AcGeTol& tol) const {
    return length() <= tol.equalVector();
}

bool AcGeVector2d::isEqualTo(const AcGeVector2d& v, const AcGeTol& tol) const {
    return (*this - v).length() <= tol.equalVector();
}

bool AcGeVector2d::isParallelTo(const AcGeVector2d& v, const AcGeTol& tol) const {
    if (isZeroLength(tol) || v.isZeroLength(tol))
        return false;
    return std::fabs(normal(tol).crossProduct(v.normal(tol))) <= tol.equalVector();
}

bool AcGeVector2d::isPerpendicularTo(const AcGeVector2d& v, const AcGeTol& tol) const {
    // Without this test a zero vector would normalise to kIdentity, whose dot product of 0 would
    // pass as perpendicular.
    if (isZeroLength(tol) || v.isZeroLength(tol))
        return false;
    return std::fabs(normal(tol).dotProduct(v.normal(tol))) <= tol.equalVector();
}
