// An axis-aligned box in world coordinates: the geometric extents of
// entities. It starts empty and grows by the points and boxes added.
#pragma once

#include "platform/cad/ge/AcGeMatrix3d.h"

namespace cad {

class Extents3d {
public:
    /// Empty: holds no point.
    Extents3d() = default;
    /// The box spanned by two corners, in any order.
    Extents3d(const AcGePoint3d& corner1, const AcGePoint3d& corner2);

    bool isEmpty() const { return m_empty; }
    /// The corners of a non-empty box; asking an empty one is a programming
    /// error (asserted).
    const AcGePoint3d& minPoint() const;
    const AcGePoint3d& maxPoint() const;

    void addPoint(const AcGePoint3d& p);
    /// Adding an empty box changes nothing.
    void addExt(const Extents3d& other);
    /// Replaces the box by the box of its eight transformed corners (which
    /// encloses the transformed contents). An empty box stays empty.
    void transformBy(const AcGeMatrix3d& m);

private:
    bool m_empty = true;
    AcGePoint3d m_min;
    AcGePoint3d m_max;
};

} // namespace cad
