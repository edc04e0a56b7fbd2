// Construction and distance queries of AcGePlane.
#include "platform/cad/ge/AcGePlane.h"

#include "platform/cad/ge/Ocs.h"

#include <cassert>
#include <cmath>

// Sets up planes with a unit, right-handed set of axes and measures points against them. The
// constructors establish that frame, from a normal through cad::ocsAxes or from two spanning
// vectors, and the distance and projection queries depend on the normal having unit length.
// signedDistanceTo is the base that the other point queries build on.
const AcGePlane AcGePlane::kXYPlane{AcGePoint3d::kOrigin, AcGeVector3d::kXAxis,
                                    AcGeVector3d::kYAxis};
const AcGePlane AcGePlane::kYZPlane{AcGePoint3d::kOrigin, AcGeVector3d::kYAxis,
                                    AcGeVector3d::kZAxis};
const AcGePlane AcGePlane::kZXPlane{AcGePoint3d::kOrigin, AcGeVector3d::kZAxis,
                                    AcGeVector3d::kXAxis};

AcGePlane::AcGePlane()
    : m_uAxis(AcGeVector3d::kXAxis), m_vAxis(AcGeVector3d::kYAxis), m_normal(AcGeVector3d::kZAxis) {
}

AcGePlane::AcGePlane(const AcGePoint3d& origin, const AcGeVector3d& normal) : m_origin(origin) {
    const auto axes = cad::ocsAxes(normal);
    assert(axes && "AcGePlane: the normal is of zero length");
    if (!axes) {
        *this = AcGePlane();
        // Assigning the default plane also resets the origin, so the caller's point is put back.
        m_origin = origin;
        return;
    }
    m_uAxis = axes->xAxis;
    m_vAxis = axes->yAxis;
    m_normal = axes->zAxis;
}

AcGePlane::AcGePlane(const AcGePoint3d& origin, const AcGeVector3d& uAxis,
                     const AcGeVector3d& vAxis)
    : m_origin(origin) {
    // The cross product vanishes for parallel axes, so one length test on it covers that case.
    const AcGeVector3d n = uAxis.crossProduct(vAxis);
    assert(!uAxis.isZeroLength() && !n.isZeroLength() &&
           "AcGePlane: the axes are zero or parallel");
    if (uAxis.isZeroLength() || n.isZeroLength()) {
        *this = AcGePlane();
        m_origin = origin;
        return;
    }
    m_uAxis = uAxis / uAxis.length();
    m_normal = n / n.length();
    // Needs the two unit vectors above; being perpendicular, they give a unit v with no further
    // division. Axes (2,0,0) and (1,3,0) give n = (0,0,6), normal (0,0,1) and v = (0,1,0).
    m_vAxis = m_normal.crossProduct(m_uAxis);
}

void AcGePlane::getCoordSystem(AcGePoint3d& origin, AcGeVector3d& uAxis,
                               AcGeVector3d& vAxis) const {
    origin = m_origin;
    uAxis = m_uAxis;
    vAxis = m_vAxis;
}

double AcGePlane::signedDistanceTo(const AcGePoint3d& p) const {
    return (p - m_origin).dotProduct(m_normal);
}

double AcGePlane::distanceTo(const AcGePoint3d& p) const {
    return std::fabs(signedDistanceTo(p));
}

bool AcGePlane::isOn(const AcGePoint3d& p, const AcGeTol& tol) const {
    return distanceTo(p) <= tol.equalPoint();
}

AcGePoint3d AcGePlane::closestPointTo(const AcGePoint3d& p) const {
    // The sign moves the point towards the plane from either side: at signed distance -3 it shifts
    // 3 along the normal.
    return p - m_normal * signedDistanceTo(p);
}
