// Point arithmetic of AcGePoint2d.
#include "platform/cad/ge/AcGePoint2d.h"

#include <cassert>

// Implements a planar position on top of the point and vector operators in the header. The
// mutators compute a complete new value, assign it and return the object, so calls can be chained.
// Rotation and scaling both act on the offset from a reference point.
const AcGePoint2d AcGePoint2d::kOrigin{0.0, 0.0};

double AcGePoint2d::operator[](int i) const {
    assert(i >= 0 && i < 2 && "AcGePoint2d: component index out of range");
    return i == 0 ? x : y;
}

double& AcGePoint2d::operator[](int i) {
    assert(i >= 0 && i < 2 && "AcGePoint2d: component index out of range");
    return i == 0 ? x : y;
}

AcGePoint2d& AcGePoint2d::operator+=(const AcGeVector2d& v) {
    return *this = *this + v;
}

AcGePoint2d& AcGePoint2d::operator-=(const AcGeVector2d& v) {
    return *this = *this - v;
}

double AcGePoint2d::distanceTo(const AcGePoint2d& p) const {
    return (*this - p).length();
}

bool AcGePoint2d::isEqualTo(const AcGePoint2d& p, const AcGeTol& tol) const {
    return distanceTo(p) <= tol.equalPoint();
}

AcGePoint2d& AcGePoint2d::rotateBy(double angle, const AcGePoint2d& wrtPoint) {
    // The right side is finished before the assignment, so wrtPoint may be this very point.
    // Turning (2, 0) by pi/2 about (1, 0) rotates the offset (1, 0) to (0, 1) and gives (1, 1), up
    // to rounding.
    return *this = wrtPoint + (*this - wrtPoint).rotateBy(angle);
}

AcGePoint2d& AcGePoint2d::scaleBy(double factor, const AcGePoint2d& wrtPoint) {
    return *this = wrtPoint + (*this - wrtPoint) * factor;
}
