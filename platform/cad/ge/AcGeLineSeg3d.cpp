// Queries and intersection of AcGeLineSeg3d.
#include "platform/cad/ge/AcGeLineSeg3d.h"

#include <algorithm>

// Handles a segment in space held as two end points, with lengths, directions and positions
// computed from them on each call. Point queries go through the clamped projection in
// closestPointTo. intersectWith works on the unbounded carrier lines first and uses isOn to bring
// the bounds back.
AcGeLineSeg3d::AcGeLineSeg3d() : m_end(1.0, 0.0, 0.0) {}

AcGeLineSeg3d::AcGeLineSeg3d(const AcGePoint3d& start, const AcGePoint3d& end)
    : m_start(start), m_end(end) {}

AcGeLineSeg3d::AcGeLineSeg3d(const AcGePoint3d& start, const AcGeVector3d& v)
    : m_start(start), m_end(start + v) {}

AcGeLineSeg3d& AcGeLineSeg3d::set(const AcGePoint3d& start, const AcGePoint3d& end) {
    m_start = start;
    m_end = end;
    return *this;
}

AcGePoint3d AcGeLineSeg3d::midPoint() const {
    return evalPoint(0.5);
}

double AcGeLineSeg3d::length() const {
    return m_start.distanceTo(m_end);
}

AcGeVector3d AcGeLineSeg3d::direction() const {
    return (m_end - m_start).normal();
}

AcGePoint3d AcGeLineSeg3d::evalPoint(double t) const {
    return m_start + (m_end - m_start) * t;
}

AcGePoint3d AcGeLineSeg3d::closestPointTo(const AcGePoint3d& p) const {
    const AcGeVector3d d = m_end - m_start;
    const double len2 = d.lengthSqrd();
    // Only an exact zero would break the division below; very short segments still project
    // normally.
    if (len2 == 0.0)
        return m_start;
    return evalPoint(std::clamp((p - m_start).dotProduct(d) / len2, 0.0, 1.0));
}

double AcGeLineSeg3d::distanceTo(const AcGePoint3d& p) const {
    return p.distanceTo(closestPointTo(p));
}

bool AcGeLineSeg3d::isOn(const AcGePoint3d& p, const AcGeTol& tol) const {
    return distanceTo(p) <= tol.equalPoint();
}

bool AcGeLineSeg3d::intersectWith(const AcGeLineSeg3d& other, AcGePoint3d& result,
                                  const AcGeTol& tol) const {
    const AcGeVector3d d1 = m_end - m_start;
    const AcGeVector3d d2 = other.m_end - other.m_start;
    if (d1.isZeroLength(tol) || d2.isZeroLength(tol) || d1.isParallelTo(d2, tol))
        return false;
    // Closest points of the two carrier lines, then both must lie on both
    // segments within the tolerance.
    const AcGeVector3d r = m_start - other.m_start;
    const double a = d1.dotProduct(d1), b = d1.dotProduct(d2), c = d2.dotProduct(d2);
    const double d = d1.dotProduct(r), e = d2.dotProduct(r);
    const double denom = a * c - b * b;
    // For (0,0,0)-(4,0,0) against (1,-1,0)-(1,1,0), a = 16, b = 0, c = 4, d = -4, e = 2 and denom
    // = 64. The parameters are 0.25 and 0.5, and both points are (1,0,0).
    const AcGePoint3d p1 = evalPoint((b * e - c * d) / denom);
    const AcGePoint3d p2 = other.evalPoint((a * e - b * d) / denom);
    // Skew lines give two points separated by the gap between the lines, so the first test rejects
    // them.
    if (!p1.isEqualTo(p2, tol) || !isOn(p1, tol) || !other.isOn(p2, tol))
        return false;
    // The reported point lies on this segment's line, so swapping the segments may move it within
    // the tolerance.
    result = p1;
    return true;
}
