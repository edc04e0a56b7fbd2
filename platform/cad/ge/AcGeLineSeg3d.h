// A bounded straight segment in space between a start and an end point.
#pragma once

#include "platform/cad/ge/AcGePoint3d.h"

class AcGeLineSeg3d {
public:
    /// From the origin to (1, 0, 0).
    AcGeLineSeg3d();
    /// The points may coincide: a degenerate segment behaves as its point.
    AcGeLineSeg3d(const AcGePoint3d& start, const AcGePoint3d& end);
    /// From start to start + v.
    AcGeLineSeg3d(const AcGePoint3d& start, const AcGeVector3d& v);

    AcGeLineSeg3d& set(const AcGePoint3d& start, const AcGePoint3d& end);

    const AcGePoint3d& startPoint() const { return m_start; }
    const AcGePoint3d& endPoint() const { return m_end; }
    AcGePoint3d midPoint() const;
    double length() const;
    /// Unit direction from start to end; zero for a degenerate segment.
    AcGeVector3d direction() const;
    /// The point at t in [0, 1] from start to end (not clamped).
    AcGePoint3d evalPoint(double t) const;

    AcGePoint3d closestPointTo(const AcGePoint3d& p) const;
    double distanceTo(const AcGePoint3d& p) const;
    bool isOn(const AcGePoint3d& p, const AcGeTol& tol = AcGeContext::gTol) const;

    /// The single point the two segments share (within tol.equalPoint()).
    /// Parallel segments have none, even when they overlap or touch.
    bool intersectWith(const AcGeLineSeg3d& other, AcGePoint3d& result,
                       const AcGeTol& tol = AcGeContext::gTol) const;

private:
    AcGePoint3d m_start;
    AcGePoint3d m_end;
};
