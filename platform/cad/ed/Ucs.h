// The current user coordinate system: an origin and axes in world
// coordinates. Input points are in it, entities are stored in world
// coordinates; UCSORG, UCSXDIR and UCSYDIR show it.
#pragma once

#include "platform/cad/ge/AcGeMatrix3d.h"
#include "platform/cad/ge/AcGePoint3d.h"
#include "platform/cad/ge/AcGeVector3d.h"

namespace cad::ed {

class Ucs {
public:
    /// The world coordinate system.
    Ucs();

    /// Sets origin and axes (world). xAxis and yAxis need not be unit or
    /// exactly perpendicular: y is made perpendicular to x in their plane.
    /// False (nothing changed) when they are parallel or zero.
    bool set(const AcGePoint3d& origin, const AcGeVector3d& xAxis, const AcGeVector3d& yAxis);
    void setWorld();
    bool isWorld() const;

    const AcGePoint3d& origin() const { return m_origin; }
    const AcGeVector3d& xAxis() const { return m_x; }
    const AcGeVector3d& yAxis() const { return m_y; }
    AcGeVector3d zAxis() const { return m_x.crossProduct(m_y); }

    AcGePoint3d toWorld(const AcGePoint3d& ucs) const;
    AcGePoint3d fromWorld(const AcGePoint3d& wcs) const;
    AcGeVector3d toWorld(const AcGeVector3d& ucs) const;
    AcGeVector3d fromWorld(const AcGeVector3d& wcs) const;
    /// UCS to world.
    AcGeMatrix3d matrix() const;

private:
    AcGePoint3d m_origin;
    AcGeVector3d m_x;
    AcGeVector3d m_y;
};

} // namespace cad::ed
