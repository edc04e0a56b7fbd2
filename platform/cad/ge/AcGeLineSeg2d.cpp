// Queries and intersection of AcGeLineSeg2d.
#include "platform/cad/ge/AcGeLineSeg2d.h"

#include <algorithm>

// Treats a 2D segment as its two stored end points and derives everything else on demand.
// Parametric positions come from evalPoint. closestPointTo projects and clamps to the segment, and
// distanceTo, isOn and finally intersectWith rest on that clamped projection.
AcGeLineSeg2d::AcGeLineSeg2d() : m_end(1.0, 0.0) {}

AcGeLineSeg2d::AcGeLineSeg2d(const AcGePoint2d& start, const AcGePoint2d& end)
    : m_start(start), m_end(end) {}

AcGeLineSeg2d& AcGeLineSeg2d::set(const AcGePoint2d& start, const AcGePoint2d& end) {
    m_start = start;
    m_end = end;
    return *this;
}

AcGePoint2d AcGeLineSeg2d::midPoint() const {
    return evalPoint(0.5);
}

double AcGeLineSeg2d::length() const {
    return m_start.distanceTo(m_end);
}

AcGeVector2d AcGeLineSeg2d::direction() const {
    return (m_end - m_start).normal();
}

AcGePoint2d AcGeLineSeg2d::evalPoint(double t) const {
    return m_start + (m_end - m_start) * t;
}

AcGePoint2d AcGeLineSeg2d::closestPointTo(const AcGePoint2d& p) const {
    const AcGeVector2d d = m_end - m_start;
    const double len2 = d.lengthSqrd();
    if (len2 == 0.0)
        return m_start;
    // The clamp turns a projection onto the carrier line into one onto the segment. For
    // (0,0)-(4,0) and p = (6,3), 24 / 16 = 1.5 becomes 1, giving the end (4,0).
    return evalPoint(std::clamp((p - m_start).dotProduct(d) / len2, 0.0, 1.0));
}

double AcGeLineSeg2d::distanceTo(const AcGePoint2d& p) const {
    return p.distanceTo(closestPointTo(p));
}

bool AcGeLineSeg2d::isOn(const AcGePoint2d& p, const AcGeTol& tol) const {
    return distanceTo(p) <= tol.equalPoint();
}

bool AcGeLineSeg2d::intersectWith(const AcGeLineSeg2d& other, AcGePoint2d& result,
                                  const AcGeTol& tol) const {
    const AcGeVector2d d1 = m_end - m_start;
    const AcGeVector2d d2 = other.m_end - other.m_start;
    if (d1.isZeroLength(tol) || d2.isZeroLength(tol) || d1.isParallelTo(d2, tol))
        return false;
    const AcGeVector2d r = other.m_start - m_start;
    // Crossing both line equations with d2 removes the other segment's parameter; the parallel
    // test above guards the divisor.
    const AcGePoint2d p = evalPoint(r.crossProduct(d2) / d1.crossProduct(d2));
    // The parameter is not clamped, so these checks reject crossings beyond either end.
    if (!isOn(p, tol) || !other.isOn(p, tol))
        return false;
    result = p;
    return true;
}
