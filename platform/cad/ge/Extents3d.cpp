// Growing and transforming world-aligned boxes.
#include "platform/cad/ge/Extents3d.h"

#include <algorithm>
#include <cassert>

namespace cad {

// Maintains a world-aligned box that grows to enclose what is added to it. The constructor, addExt
// and transformBy all go through addPoint, so corners may be given in any order. An empty box adds
// nothing to another and stays empty when transformed.
Extents3d::Extents3d(const AcGePoint3d& corner1, const AcGePoint3d& corner2) {
    addPoint(corner1);
    addPoint(corner2);
}

const AcGePoint3d& Extents3d::minPoint() const {
    assert(!m_empty && "Extents3d: an empty box has no corners");
    return m_min;
}

const AcGePoint3d& Extents3d::maxPoint() const {
    assert(!m_empty && "Extents3d: an empty box has no corners");
    return m_max;
}

void Extents3d::addPoint(const AcGePoint3d& p) {
    // The first point becomes both corners, so the values stored while empty never influence the
    // box.
    if (m_empty) {
        m_min = m_max = p;
        m_empty = false;
        return;
    }
    for (int i = 0; i < 3; ++i) {
        m_min[i] = std::min(m_min[i], p[i]);
        m_max[i] = std::max(m_max[i], p[i]);
    }
}

void Extents3d::addExt(const Extents3d& other) {
    if (other.m_empty)
        return;
    addPoint(other.m_min);
    addPoint(other.m_max);
}

void Extents3d::transformBy(const AcGeMatrix3d& m) {
    if (m_empty)
        return;
    Extents3d out;
    for (int corner = 0; corner < 8; ++corner) {
        // Each bit of corner picks the maximum on one axis: 5 is binary 101, giving max x, min y,
        // max z. All eight are needed, since a rotation can make any of them an extreme.
        const AcGePoint3d p{(corner & 1) ? m_max.x : m_min.x, (corner & 2) ? m_max.y : m_min.y,
                            (corner & 4) ? m_max.z : m_min.z};
        out.addPoint(m * p);
    }
    *this = out;
}

} // namespace cad
