// A bounded straight segment in a plane between a start and an end point.
#pragma once

#include "platform/cad/ge/AcGePoint2d.h"

class AcGeLineSeg2d {
public:
    /// From the origin to (1, 0).
    AcGeLineSeg2d();
    /// The points may coincide: a degenerate segment behaves as its point.
    AcGeLineSeg2d(const AcGePoint2d& start, const AcGePoint2d& end);

    AcGeLineSeg2d& set(const AcGePoint2d& start, const AcGePoint2d& end);

    const AcGePoint2d& startPoint() const { return m_start; }
    const AcGePoint2d& endPoint() const { return m_end; }
    AcGePoint2d midPoint() const;
    double length() const;
    /// Unit direction from start to end; zero for a degenerate segment.
    AcGeVector2d direction() const;
    /// The point at t in [0, 1] from start to end (not clamped).
    AcGePoint2d evalPoint(double t) const;

    AcGePoint2d closestPointTo(const AcGePoint2d& p) const;
    double distanceTo(const AcGePoint2d& p) const;
    bool isOn(const AcGePoint2d& p, const AcGeTol& tol = AcGeContext::gTol) const;

    /// The single point the two segments share (within tol.equalPoint()).
    /// Parallel segments have none, even when they overlap or touch.
    bool intersectWith(const AcGeLineSeg2d& other, AcGePoint2d& result,
                       const AcGeTol& tol = AcGeContext::gTol) const;

private:
    AcGePoint2d m_start;
    AcGePoint2d m_end;
};
