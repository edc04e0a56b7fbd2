// Vector arithmetic and the tolerance-based comparisons of AcGeVector3d.
#include "platform/cad/ge/AcGeVector3d.h"

#include "platform/cad/ge/AcGeMatrix3d.h"
#include "platform/cad/ge/Ocs.h"

#include <cassert>
#include <cmath>
#include <numbers>

// Implements a vector in space: arithmetic, angles, tolerance tests and transforms. The direction
// tests share one pattern, which is to reject zero-length input, normalise both sides and compare
// against tol.equalVector(). Rotation goes through a matrix and transformBy, whereas mirroring is
// computed directly from the plane's normal. The mutators return the object, so calls can be
// chained.
const AcGeVector3d AcGeVector3d::kIdentity{0.0, 0.0, 0.0};
const AcGeVector3d AcGeVector3d::kXAxis{1.0, 0.0, 0.0};
const AcGeVector3d AcGeVector3d::kYAxis{0.0, 1.0, 0.0};
const AcGeVector3d AcGeVector3d::kZAxis{0.0, 0.0, 1.0};

double AcGeVector3d::operator[](int i) const {
    assert(i >= 0 && i < 3 && "AcGeVector3d: component index out of range");
    return i == 0 ? x : (i == 1 ? y : z);
}

double& AcGeVector3d::operator[](int i) {
    assert(i >= 0 && i < 3 && "AcGeVector3d: component index out of range");
    return i == 0 ? x : (i == 1 ? y : z);
}

AcGeVector3d& AcGeVector3d::operator+=(const AcGeVector3d& v) {
    return *this = *this + v;
}

AcGeVector3d& AcGeVector3d::operator-=(const AcGeVector3d& v) {
    return *this = *this - v;
}

AcGeVector3d& AcGeVector3d::operator*=(double s) {
    return *this = *this * s;
}

AcGeVector3d& AcGeVector3d::operator/=(double s) {
    return *this = *this / s;
}

double AcGeVector3d::length() const {
    return std::hypot(x, y, z);
}

AcGeVector3d AcGeVector3d::crossProduct(const AcGeVector3d& v) const {
    return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
}

AcGeVector3d AcGeVector3d::normal(const AcGeTol& tol) const {
    const double len = length();
    if (len <= tol.equalVector())
        return kIdentity;
    return *this / len;
}

AcGeVector3d& AcGeVector3d::normalize(const AcGeTol& tol) {
    return *this = normal(tol);
}

double AcGeVector3d::angleTo(const AcGeVector3d& v) const {
    // atan2 of sine and cosine stays accurate near 0 and pi, where acos of
    // the dot product loses half its digits.
    return std::atan2(crossProduct(v).length(), dotProduct(v));
}

double AcGeVector3d::angleTo(const AcGeVector3d& v, const AcGeVector3d& refVec) const {
    const double a = angleTo(v);
    // The sign of the triple product picks the sense of the turn. From X to Y with refVec = -Z it
    // is -1, so pi/2 becomes 3*pi/2. A product of zero, as for opposite vectors, keeps the plain
    // angle.
    if (refVec.dotProduct(crossProduct(v)) >= 0.0)
        return a;
    // A tiny clockwise angle would round to 2*pi, outside the range.
    const double b = 2.0 * std::numbers::pi - a;
    return b < 2.0 * std::numbers::pi ? b : 0.0;
}

bool AcGeVector3d::isZeroLength(const AcGeTol& tol) const {
    return length() <= tol.equalVector();
}

bool AcGeVector3d::isUnitLength(const AcGeTol& tol) const {
    return std::fabs(length() - 1.0) <= tol.equalVector();
}

bool AcGeVector3d::isEqualTo(const AcGeVector3d& v, const AcGeTol& tol) const {
    return (*this - v).length() <= tol.equalVector();
}

bool AcGeVector3d::isParallelTo(const AcGeVector3d& v, const AcGeTol& tol) const {
    // A zero vector would normalise to kIdentity and give a zero cross product with anything,
    // which would pass as parallel.
    if (isZeroLength(tol) || v.isZeroLength(tol))
        return false;
    return normal(tol).crossProduct(v.normal(tol)).length() <= tol.equalVector();
}

bool AcGeVector3d::isCodirectionalTo(const AcGeVector3d& v, const AcGeTol& tol) const {
    if (isZeroLength(tol) || v.isZeroLength(tol))
        return false;
    // Comparing the unit vectors themselves, not their cross product, is what rules out opposite
    // directions: their difference has length 2.
    return normal(tol).isEqualTo(v.normal(tol), tol);
}

bool AcGeVector3d::isPerpendicularTo(const AcGeVector3d& v, const AcGeTol& tol) const {
    if (isZeroLength(tol) || v.isZeroLength(tol))
        return false;
    return std::fabs(normal(tol).dotProduct(v.normal(tol))) <= tol.equalVector();
}

AcGeVector3d AcGeVector3d::perpVector() const {
    const auto axes = cad::ocsAxes(*this);
    // The result of ocsAxes is tested before it is dereferenced; when it holds no axes, the answer
    // is the zero vector.
    return axes ? axes->xAxis : kIdentity;
}

AcGeVector3d& AcGeVector3d::rotateBy(double angle, const AcGeVector3d& axis) {
    // A vector has no position, so the axis can be taken through the origin.
    return transformBy(AcGeMatrix3d::rotation(angle, axis, AcGePoint3d::kOrigin));
}

AcGeVector3d& AcGeVector3d::mirror(const AcGeVector3d& normalToPlane) {
    // The reflection formula below holds only for a unit normal. A normal too short under the
    // default tolerance becomes kIdentity here, which the assert then catches.
    const AcGeVector3d n = normalToPlane.normal();
    assert(!n.isZeroLength() && "AcGeVector3d::mirror: the plane normal is of zero length");
    // Subtracting the part along n once reaches the plane, and twice reaches the other side. With
    // normal (0, 0, 5), n is (0, 0, 1) and (1, 2, 3) becomes (1, 2, -3). Reversing the normal
    // changes nothing, since n enters twice.
    return *this -= n * (2.0 * dotProduct(n));
}

AcGeVector3d& AcGeVector3d::transformBy(const AcGeMatrix3d& m) {
    return *this = m * *this;
}
