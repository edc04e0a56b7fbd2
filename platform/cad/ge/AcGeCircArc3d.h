// A circular arc or full circle in space: a centre, a unit normal, a
// reference direction in the arc's plane, a radius and the angles from
// the reference direction, counter-clockwise about the normal.
#pragma once

#include "platform/cad/ge/AcGeCircArc2d.h"
#include "platform/cad/ge/AcGeLineSeg3d.h"

class AcGeCircArc3d {
public:
    /// The unit circle about the origin in the XY plane.
    AcGeCircArc3d();
    /// A full circle; the reference direction is the arbitrary-axis X of
    /// the normal. Zero normals and negative radii are programming errors
    /// (asserted).
    AcGeCircArc3d(const AcGePoint3d& center, const AcGeVector3d& normal, double radius);
    /// refVec is projected into the plane and made unit; one parallel to
    /// the normal is a programming error (asserted). The angles follow
    /// AcGeCircArc2d: an end below the start wraps, 2*pi or more is full.
    AcGeCircArc3d(const AcGePoint3d& center, const AcGeVector3d& normal, const AcGeVector3d& refVec,
                  double radius, double startAng, double endAng);

    const AcGePoint3d& center() const { return m_center; }
    const AcGeVector3d& normal() const { return m_normal; }
    const AcGeVector3d& refVec() const { return m_refVec; }
    double radius() const { return m_planar.radius(); }
    /// In [0, 2*pi).
    double startAng() const { return m_planar.startAng(); }
    /// startAng() plus the sweep, so it may exceed 2*pi.
    double endAng() const { return m_planar.endAng(); }
    bool isClosed() const { return m_planar.isClosed(); }
    AcGePoint3d startPoint() const { return evalPoint(startAng()); }
    AcGePoint3d endPoint() const { return evalPoint(endAng()); }
    AcGePoint3d evalPoint(double a) const;

    /// In the arc's plane and on the arc, both within tol.equalPoint().
    bool isOn(const AcGePoint3d& p, const AcGeTol& tol = AcGeContext::gTol) const;
    /// The nearest point of the arc; the start point when p is on the axis.
    AcGePoint3d closestPointTo(const AcGePoint3d& p) const;

    /// The points where the segment meets the arc, count 0, 1 or 2, in the
    /// segment's order. A segment in the arc's plane (both ends within
    /// tol.equalPoint() of it) meets it as in AcGeCircArc2d, tangency under
    /// the tolerance included. Any other segment meets it at most where it
    /// crosses the plane. True when count > 0.
    bool intersectWith(const AcGeLineSeg3d& seg, int& count, AcGePoint3d& p1, AcGePoint3d& p2,
                       const AcGeTol& tol = AcGeContext::gTol) const;

private:
    /// Coordinates along refVec, the in-plane perpendicular and the normal,
    /// from the centre.
    AcGePoint3d toLocal(const AcGePoint3d& p) const;
    AcGePoint3d fromLocal(const AcGePoint2d& p) const;

    AcGePoint3d m_center;
    AcGeVector3d m_normal = AcGeVector3d::kZAxis;
    AcGeVector3d m_refVec = AcGeVector3d::kXAxis;
    AcGeVector3d m_perp = AcGeVector3d::kYAxis;
    AcGeCircArc2d m_planar; ///< the arc in local coordinates, centred at the origin
};
