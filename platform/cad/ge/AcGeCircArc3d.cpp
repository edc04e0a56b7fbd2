// Circular arcs in space, answered through the same arc in its own plane.
#include "platform/cad/ge/AcGeCircArc3d.h"

#include "platform/cad/ge/Angles.h"

#include <cassert>
#include <cmath>

// Answers queries on an arc in space by holding it as a planar arc about the origin and changing
// coordinates. toLocal expresses a world point along m_refVec, m_perp and m_normal, the planar arc
// does the angular work, and fromLocal lifts the result back. The three axes must stay unit and
// mutually perpendicular, because toLocal undoes fromLocal with dot products alone.
AcGeCircArc3d::AcGeCircArc3d() = default;

AcGeCircArc3d::AcGeCircArc3d(const AcGePoint3d& center, const AcGeVector3d& normal, double radius)
    : AcGeCircArc3d(center, normal, normal.perpVector(), radius, 0.0, cad::kTwoPi) {}

AcGeCircArc3d::AcGeCircArc3d(const AcGePoint3d& center, const AcGeVector3d& normal,
                             const AcGeVector3d& refVec, double radius, double startAng,
                             double endAng)
    : m_center(center), m_normal(normal.normal()),
      m_planar(AcGePoint2d::kOrigin, radius, startAng, endAng) {
    assert(!m_normal.isZeroLength() && "AcGeCircArc3d: the normal is of zero length");
    // Removes the part along the normal, which must already be unit: normal (0,0,1) and refVec
    // (3,0,4) leave (3,0,0), then (1,0,0).
    m_refVec = (refVec - m_normal * refVec.dotProduct(m_normal)).normal();
    assert(!m_refVec.isZeroLength() && "AcGeCircArc3d: the reference vector is along the normal");
    // This operand order makes angles run counter-clockwise about the normal; swapping it would
    // mirror the arc.
    m_perp = m_normal.crossProduct(m_refVec);
}

AcGePoint3d AcGeCircArc3d::evalPoint(double a) const {
    return fromLocal(m_planar.evalPoint(a));
}

AcGePoint3d AcGeCircArc3d::toLocal(const AcGePoint3d& p) const {
    const AcGeVector3d d = p - m_center;
    return {d.dotProduct(m_refVec), d.dotProduct(m_perp), d.dotProduct(m_normal)};
}

AcGePoint3d AcGeCircArc3d::fromLocal(const AcGePoint2d& p) const {
    return m_center + m_refVec * p.x + m_perp * p.y;
}

bool AcGeCircArc3d::isOn(const AcGePoint3d& p, const AcGeTol& tol) const {
    const AcGePoint3d q = toLocal(p);
    return std::fabs(q.z) <= tol.equalPoint() && m_planar.isOn({q.x, q.y}, tol);
}

AcGePoint3d AcGeCircArc3d::closestPointTo(const AcGePoint3d& p) const {
    const AcGePoint3d q = toLocal(p);
    const AcGePoint2d inPlane{q.x, q.y};
    if (inPlane.asVector().isZeroLength())
        return startPoint();
    // The nearest point of the circle to p is the nearest to p's projection;
    // off the arc, the nearer end wins in space as in the plane.
    return fromLocal(m_planar.closestPointTo(inPlane));
}

bool AcGeCircArc3d::intersectWith(const AcGeLineSeg3d& seg, int& count, AcGePoint3d& p1,
                                  AcGePoint3d& p2, const AcGeTol& tol) const {
    count = 0;
    const double eps = tol.equalPoint();
    const AcGePoint3d a = toLocal(seg.startPoint());
    const AcGePoint3d b = toLocal(seg.endPoint());
    // Dropping the heights puts the returned points exactly in the arc's plane, even when the ends
    // lie slightly off it.
    if (std::fabs(a.z) <= eps && std::fabs(b.z) <= eps) {
        AcGePoint2d q1, q2;
        m_planar.intersectWith(AcGeLineSeg2d({a.x, a.y}, {b.x, b.y}), count, q1, q2, tol);
        if (count >= 1)
            p1 = fromLocal(q1);
        if (count == 2)
            p2 = fromLocal(q2);
        return count > 0;
    }
    if ((a.z > eps && b.z > eps) || (a.z < -eps && b.z < -eps))
        return false;
    // One end is off the plane, so the crossing is a single well-defined point.
    const double t = a.z / (a.z - b.z);
    // The heights cannot be equal here, so the division is defined; heights 3 and -1 give t =
    // 0.75, three quarters along the segment.
    const AcGePoint3d crossing = seg.evalPoint(t);
    if (!isOn(crossing, tol))
        return false;
    p1 = crossing;
    count = 1;
    return true;
}
