// Point arithmetic, transforms and projections of AcGePoint3d.
#include "platform/cad/ge/AcGePoint3d.h"

#include "platform/cad/ge/AcGeMatrix3d.h"
#include "platform/cad/ge/AcGePlane.h"
#include "platform/cad/ge/AcGePoint2d.h"

#include <cassert>
#include <cmath>

// Implements a position in space. Rotation and mirroring build a matrix and hand it to
// transformBy, while scaling works directly on the offset from the reference point. The plane
// constructor and convert2d carry coordinates out of and into a plane, both measuring from
// pointOnPlane along uAxis and vAxis.
const AcGePoint3d AcGePoint3d::kOrigin{0.0, 0.0, 0.0};

AcGePoint3d::AcGePoint3d(const AcGePlane& plane, const AcGePoint2d& p) {
    *this = plane.pointOnPlane() + plane.uAxis() * p.x + plane.vAxis() * p.y;
}

double AcGePoint3d::operator[](int i) const {
    assert(i >= 0 && i < 3 && "AcGePoint3d: component index out of range");
    return i == 0 ? x : (i == 1 ? y : z);
}

double& AcGePoint3d::operator[](int i) {
    assert(i >= 0 && i < 3 && "AcGePoint3d: component index out of range");
    return i == 0 ? x : (i == 1 ? y : z);
}

AcGePoint3d& AcGePoint3d::operator+=(const AcGeVector3d& v) {
    return *this = *this + v;
}

AcGePoint3d& AcGePoint3d::operator-=(const AcGeVector3d& v) {
    return *this = *this - v;
}

double AcGePoint3d::distanceTo(const AcGePoint3d& p) const {
    return (*this - p).length();
}

bool AcGePoint3d::isEqualTo(const AcGePoint3d& p, const AcGeTol& tol) const {
    return distanceTo(p) <= tol.equalPoint();
}

AcGePoint3d& AcGePoint3d::transformBy(const AcGeMatrix3d& m) {
    return *this = m * *this;
}

AcGePoint3d& AcGePoint3d::rotateBy(double angle, const AcGeVector3d& axis,
                                   const AcGePoint3d& wrtPoint) {
    return transformBy(AcGeMatrix3d::rotation(angle, axis, wrtPoint));
}

AcGePoint3d& AcGePoint3d::mirror(const AcGePlane& plane) {
    return transformBy(AcGeMatrix3d::mirroring(plane));
}

AcGePoint3d& AcGePoint3d::scaleBy(double factor, const AcGePoint3d& wrtPoint) {
    // The offset is taken from the old value, so scaling a point about itself leaves it in place.
    // A factor of -1 about (1, 0, 0) takes (3, 0, 0) to (-1, 0, 0).
    return *this = wrtPoint + (*this - wrtPoint) * factor;
}

AcGePoint3d AcGePoint3d::orthoProject(const AcGePlane& plane) const {
    return plane.closestPointTo(*this);
}

AcGePoint2d AcGePoint3d::convert2d(const AcGePlane& plane) const {
    const AcGeVector3d d = *this - plane.pointOnPlane();
    // The dot products discard the part of d that is perpendicular to both axes, so points at
    // different heights above one spot give the same pair.
    return {d.dotProduct(plane.uAxis()), d.dotProduct(plane.vAxis())};
}
