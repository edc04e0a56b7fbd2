// Corners of solids, traces and 3D faces.
#include "platform/cad/db/entities/Corners.h"

#include "platform/cad/db/AcDbDwgFiler.h"
#include "platform/cad/db/AcDbExtents.h"
#include "platform/cad/ge/AcGeMatrix3d.h"

namespace cad {

// Holds the geometry and filing of four corners, a normal and a thickness. DWG data goes by
// position, so dwgOut and dwgIn must keep the same order. DXF data goes by group code: take stores
// each value as it comes, and finish turns the corners into world coordinates once the whole
// subclass has been read.
void Corners::transformBy(const AcGeMatrix3d& xform) {
    for (AcGePoint3d& p : points)
        p = xform * p;
    AcGeVector3d n = xform * normal;
    // A transform that flattens the normal to nothing leaves the old normal and thickness.
    // Otherwise the stretch goes into the thickness: scaling by 2 turns normal (0, 0, 1) with
    // thickness 3 into thickness 6, the normal again of unit length.
    if (!n.isZeroLength()) {
        thickness *= n.length();
        normal = n.normal();
    }
}

AcDbExtents Corners::extents() const {
    AcDbExtents result;
    for (const AcGePoint3d& p : points) {
        result.addPoint(p);
        // The extruded copy of each corner counts too; a negative thickness extends the box the
        // other way.
        if (thickness != 0.0)
            result.addPoint(p + normal * thickness);
    }
    return result;
}

Acad::ErrorStatus Corners::dwgOut(AcDbDwgFiler* filer) const {
    for (const AcGePoint3d& p : points)
        filer->writePoint3d(p);
    filer->writeVector3d(normal);
    filer->writeDouble(thickness);
    return filer->filerStatus();
}

Acad::ErrorStatus Corners::dwgIn(AcDbDwgFiler* filer) {
    for (AcGePoint3d& p : points)
        filer->readPoint3d(&p);
    filer->readVector3d(&normal);
    filer->readDouble(&thickness);
    // Repaired only after a good read; on failure the filer's status goes back to the caller.
    if (filer->filerStatus() == Acad::eOk)
        normal = dxf_fields::sanitizedNormal(normal);
    return filer->filerStatus();
}

Acad::ErrorStatus Corners::dxfOut(AcDbDxfFiler* filer, Coordinates coordinates) const {
    if (coordinates == Coordinates::kObject && thickness != 0.0)
        filer->writeItem(AcDb::kDxfThickness, thickness);
    for (int i = 0; i < 4; ++i) {
        AcGePoint3d p = coordinates == Coordinates::kObject
                            ? dxf_fields::toOcs(points[static_cast<std::size_t>(i)], normal)
                            : points[static_cast<std::size_t>(i)];
        filer->writeItem(static_cast<AcDb::DxfCode>(10 + i), p);
    }
    if (coordinates == Coordinates::kObject)
        dxf_fields::writeNormal(filer, normal);
    return filer->filerStatus();
}

bool Corners::take(AcDbDxfFiler* filer, int code) {
    switch (code) {
    case 10:
    case 11:
    case 12:
    case 13:
        // Codes 10 to 13 map to indexes 0 to 3. The point is still in file coordinates here.
        points[static_cast<std::size_t>(code - 10)] = dxf_fields::pointOf(filer);
        return true;
    case 39:
        thickness = dxf_fields::realOf(filer);
        return true;
    case 210:
        normal = dxf_fields::sanitizedNormal(dxf_fields::vectorOf(filer));
        return true;
    default:
        return false;
    }
}

void Corners::finish(Coordinates coordinates) {
    if (coordinates != Coordinates::kObject)
        return;
    // Must wait for the last group, because 210 may follow the corners and converting earlier
    // would use the wrong normal.
    for (AcGePoint3d& p : points)
        p = dxf_fields::toWcs(p, normal);
}

} // namespace cad
