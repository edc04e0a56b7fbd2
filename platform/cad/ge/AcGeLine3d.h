// An infinite straight line in space: a point on it and a unit direction.
#pragma once

#include "platform/cad/ge/AcGePoint3d.h"

class AcGeLine3d {
public:
    /// The world X axis.
    AcGeLine3d();
    /// A zero direction is a programming error (asserted).
    AcGeLine3d(const AcGePoint3d& point, const AcGeVector3d& direction);
    /// The line through two points; coincident points are a programming
    /// error (asserted).
    AcGeLine3d(const AcGePoint3d& p1, const AcGePoint3d& p2);

    const AcGePoint3d& pointOnLine() const { return m_point; }
    /// Unit length.
    const AcGeVector3d& direction() const { return m_direction; }

    AcGePoint3d closestPointTo(const AcGePoint3d& p) const;
    double distanceTo(const AcGePoint3d& p) const;
    bool isOn(const AcGePoint3d& p, const AcGeTol& tol = AcGeContext::gTol) const;

private:
    AcGePoint3d m_point;
    AcGeVector3d m_direction;
};
