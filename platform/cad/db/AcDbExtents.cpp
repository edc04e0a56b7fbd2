// Axis-aligned boxes.
#include "platform/cad/db/AcDbExtents.h"

#include <algorithm>

namespace {
// Keeps the smallest and largest coordinate met on each axis. An empty box has crossed limits,
// 1e300 below and -1e300 above, so the first point of ordinary size replaces both and no separate
// flag is needed.
constexpr double kEmpty = 1e300;
}

AcDbExtents::AcDbExtents() : m_min(kEmpty, kEmpty, kEmpty), m_max(-kEmpty, -kEmpty, -kEmpty) {}

// Adding the corners one by one sorts each axis: (5, 0, 0) and (1, 2, 0) give (1, 0, 0) to (5, 2,
// 0).
AcDbExtents::AcDbExtents(const AcGePoint3d& min, const AcGePoint3d& max) : AcDbExtents() {
    addPoint(min);
    addPoint(max);
}

Acad::ErrorStatus AcDbExtents::set(const AcGePoint3d& min, const AcGePoint3d& max) {
    if (min.x > max.x || min.y > max.y || min.z > max.z)
        return Acad::eInvalidExtents;
    m_min = min;
    m_max = max;
    return Acad::eOk;
}

void AcDbExtents::addPoint(const AcGePoint3d& pt) {
    m_min = AcGePoint3d(std::min(m_min.x, pt.x), std::min(m_min.y, pt.y), std::min(m_min.z, pt.z));
    m_max = AcGePoint3d(std::max(m_max.x, pt.x), std::max(m_max.y, pt.y), std::max(m_max.z, pt.z));
}

void AcDbExtents::addExt(const AcDbExtents& src) {
    // Without this test the crossed limits of an empty box would stretch this one to 1e300 both
    // ways.
    if (!src.isValid())
        return;
    addPoint(src.m_min);
    addPoint(src.m_max);
}

bool AcDbExtents::isValid() const {
    return m_min.x <= m_max.x && m_min.y <= m_max.y && m_min.z <= m_max.z;
}
