// A circular arc or full circle in a plane, running counter-clockwise from
// its start angle to its end angle, angles measured from a reference
// direction.
#pragma once

#include "platform/cad/ge/AcGeLineSeg2d.h"

class AcGeCircArc2d {
public:
    /// The unit circle about the origin.
    AcGeCircArc2d();
    /// A full circle. A negative radius is a programming error (asserted).
    AcGeCircArc2d(const AcGePoint2d& center, double radius);
    /// The arc from startAng to endAng counter-clockwise, from refVec (made
    /// unit; zero is asserted). An end below the start wraps through the
    /// reference direction (start 3*pi/2, end pi/2 is the right half); a
    /// sweep of 2*pi or more is the full circle, equal angles a single point.
    AcGeCircArc2d(const AcGePoint2d& center, double radius, double startAng, double endAng,
                  const AcGeVector2d& refVec = AcGeVector2d::kXAxis);

    const AcGePoint2d& center() const { return m_center; }
    double radius() const { return m_radius; }
    const AcGeVector2d& refVec() const { return m_refVec; }
    /// In [0, 2*pi).
    double startAng() const { return m_startAng; }
    /// startAng() plus the sweep, so it may exceed 2*pi.
    double endAng() const { return m_startAng + m_sweep; }
    bool isClosed() const;
    AcGePoint2d startPoint() const { return evalPoint(m_startAng); }
    AcGePoint2d endPoint() const { return evalPoint(endAng()); }
    /// The point of the circle at angle a from the reference direction.
    AcGePoint2d evalPoint(double a) const;

    /// Within tol.equalPoint() of the circle and inside the angular range
    /// (its ends widened by the same length along the circle).
    bool isOn(const AcGePoint2d& p, const AcGeTol& tol = AcGeContext::gTol) const;
    /// The nearest point of the arc; the start point when p is the centre.
    AcGePoint2d closestPointTo(const AcGePoint2d& p) const;

    /// The points where the segment meets the arc: count is 0, 1 or 2 and
    /// p1, p2 follow the segment from its start. A segment whose distance
    /// from the centre is within tol.equalPoint() of the radius touches the
    /// circle at one point (the foot of the perpendicular from the centre,
    /// put onto the circle). True when count > 0.
    bool intersectWith(const AcGeLineSeg2d& seg, int& count, AcGePoint2d& p1, AcGePoint2d& p2,
                       const AcGeTol& tol = AcGeContext::gTol) const;

private:
    /// Angle of the direction d from the reference direction, in [0, 2*pi).
    double angleOf(const AcGeVector2d& d) const;
    bool containsAngle(double a, double angularTol) const;

    AcGePoint2d m_center;
    double m_radius = 1.0;
    AcGeVector2d m_refVec = AcGeVector2d::kXAxis;
    double m_startAng = 0.0;
    double m_sweep = 0.0;
};
