// An infinite plane with its own orthonormal coordinate system: an origin,
// two axes in the plane and the unit normal (u x v).
#pragma once

#include "platform/cad/ge/AcGePoint3d.h"

class AcGePlane {
public:
    static const AcGePlane kXYPlane;
    static const AcGePlane kYZPlane;
    static const AcGePlane kZXPlane;

    /// The XY plane of the world.
    AcGePlane();
    /// The axes follow the arbitrary-axis rule of the normal. A zero normal
    /// is a programming error (asserted).
    AcGePlane(const AcGePoint3d& origin, const AcGeVector3d& normal);
    /// u is normalised; v is made perpendicular to it within the plane they
    /// span. Parallel or zero axes are programming errors (asserted).
    AcGePlane(const AcGePoint3d& origin, const AcGeVector3d& uAxis, const AcGeVector3d& vAxis);

    const AcGePoint3d& pointOnPlane() const { return m_origin; }
    const AcGeVector3d& normal() const { return m_normal; }
    const AcGeVector3d& uAxis() const { return m_uAxis; }
    const AcGeVector3d& vAxis() const { return m_vAxis; }
    void getCoordSystem(AcGePoint3d& origin, AcGeVector3d& uAxis, AcGeVector3d& vAxis) const;

    /// Positive on the side the normal points to.
    double signedDistanceTo(const AcGePoint3d& p) const;
    double distanceTo(const AcGePoint3d& p) const;
    bool isOn(const AcGePoint3d& p, const AcGeTol& tol = AcGeContext::gTol) const;
    /// The foot of the perpendicular from p.
    AcGePoint3d closestPointTo(const AcGePoint3d& p) const;

private:
    AcGePoint3d m_origin;
    AcGeVector3d m_uAxis;
    AcGeVector3d m_vAxis;
    AcGeVector3d m_normal;
};
