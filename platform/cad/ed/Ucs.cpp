// The current user coordinate system.
#include "platform/cad/ed/Ucs.h"

#include <cmath>

namespace cad::ed {

Ucs::Ucs() : m_origin(0, 0, 0), m_x(1, 0, 0), m_y(0, 1, 0) {}

bool Ucs::set(const AcGePoint3d& origin, const AcGeVector3d& xAxis, const AcGeVector3d& yAxis) {
    AcGeVector3d x = xAxis;
    if (x.length() < 1e-12)
        return false;
    x = x * (1.0 / x.length());
    // Subtracting y's projection on the unit x leaves the perpendicular part: x (2,0,0) and y
    // (1,1,0) give (1,0,0) and (0,1,0). Members are assigned after both length tests, so a refusal
    // changes nothing.
    AcGeVector3d y = yAxis - x * yAxis.dotProduct(x);
    if (y.length() < 1e-12)
        return false;
    y = y * (1.0 / y.length());
    m_origin = origin;
    m_x = x;
    m_y = y;
    return true;
}

void Ucs::setWorld() {
    *this = Ucs();
}

bool Ucs::isWorld() const {
    // Exact comparison: an axis off by one rounding step already counts as not world.
    return m_origin.x == 0 && m_origin.y == 0 && m_origin.z == 0 && m_x.x == 1 && m_x.y == 0 &&
           m_x.z == 0 && m_y.x == 0 && m_y.y == 1 && m_y.z == 0;
}

AcGeVector3d Ucs::toWorld(const AcGeVector3d& v) const {
    AcGeVector3d z = zAxis();
    return m_x * v.x + m_y * v.y + z * v.z;
}

AcGeVector3d Ucs::fromWorld(const AcGeVector3d& v) const {
    AcGeVector3d z = zAxis();
    // Dot products undo toWorld only because the axes are unit and perpendicular, which set
    // guarantees.
    return AcGeVector3d(v.dotProduct(m_x), v.dotProduct(m_y), v.dotProduct(z));
}

AcGePoint3d Ucs::toWorld(const AcGePoint3d& p) const {
    return m_origin + toWorld(AcGeVector3d(p.x, p.y, p.z));
}

AcGePoint3d Ucs::fromWorld(const AcGePoint3d& p) const {
    // Points shift by the origin before the rotation; vectors have no position and skip it.
    AcGeVector3d v = fromWorld(p - m_origin);
    return AcGePoint3d(v.x, v.y, v.z);
}

AcGeMatrix3d Ucs::matrix() const {
    AcGeMatrix3d m;
    m.setCoordSystem(m_origin, m_x, m_y, zAxis());
    return m;
}

} // namespace cad::ed
