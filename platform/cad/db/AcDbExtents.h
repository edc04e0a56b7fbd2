// An axis-aligned box in world coordinates, as entities report their
// geometric extents. A default box is empty (invalid) until a point is added.
#pragma once

#include "platform/cad/db/ErrorStatus.h"
#include "platform/cad/ge/AcGePoint3d.h"

class AcDbExtents {
public:
    AcDbExtents();
    /// A box from two corners; any order of coordinates is accepted.
    AcDbExtents(const AcGePoint3d& min, const AcGePoint3d& max);

    AcGePoint3d minPoint() const { return m_min; }
    AcGePoint3d maxPoint() const { return m_max; }
    /// eInvalidExtents (box unchanged) when min exceeds max in a coordinate.
    Acad::ErrorStatus set(const AcGePoint3d& min, const AcGePoint3d& max);
    void addPoint(const AcGePoint3d& pt);
    /// Adding an empty box changes nothing.
    void addExt(const AcDbExtents& src);
    /// False for an empty box.
    bool isValid() const;

private:
    AcGePoint3d m_min;
    AcGePoint3d m_max;
};
