// Construction and distance queries of AcGeLine3d.
#include "platform/cad/ge/AcGeLine3d.h"

#include <cassert>

// Holds an infinite line as a point and a unit direction, so closestPointTo projects with one dot
// product and no division by a length. distanceTo measures to that projection, and isOn compares
// the distance with the tolerance.
AcGeLine3d::AcGeLine3d() : m_direction(AcGeVector3d::kXAxis) {}

AcGeLine3d::AcGeLine3d(const AcGePoint3d& point, const AcGeVector3d& direction)
    : m_point(point), m_direction(direction.normal()) {
    assert(!m_direction.isZeroLength() && "AcGeLine3d: the direction is of zero length");
}

// Coinciding points give a zero direction and trip the assertion above.
AcGeLine3d::AcGeLine3d(const AcGePoint3d& p1, const AcGePoint3d& p2) : AcGeLine3d(p1, p2 - p1) {}

AcGePoint3d AcGeLine3d::closestPointTo(const AcGePoint3d& p) const {
    return m_point + m_direction * (p - m_point).dotProduct(m_direction);
}

double AcGeLine3d::distanceTo(const AcGePoint3d& p) const {
    return p.distanceTo(closestPointTo(p));
}

bool AcGeLine3d::isOn(const AcGePoint3d& p, const AcGeTol& tol) const {
    return distanceTo(p) <= tol.equalPoint();
}
