// What solids and traces share: corners, transform, extents and filing.
#include "platform/cad/db/entities/CornerEntity.h"

#include "platform/cad/db/AcDbDwgFiler.h"
#include "platform/cad/db/AcDbExtents.h"

namespace cad {

// Guards one set of corners with the object's open state and hands the geometry and filing on to
// it. Setters and the transform check write access before they touch anything, so a refused call
// leaves the entity as it was. Filing runs the AcDbEntity part first and stops at its error; only
// then do the corners read or write theirs. Corners stay in world coordinates in memory, and only
// the DXF side converts them to and from the plane of the normal.
CornerEntity::CornerEntity() = default;

CornerEntity::CornerEntity(const AcGePoint3d& pt0, const AcGePoint3d& pt1, const AcGePoint3d& pt2,
                           const AcGePoint3d& pt3) {
    m_corners.points = {pt0, pt1, pt2, pt3};
}

CornerEntity::~CornerEntity() = default;

Acad::ErrorStatus CornerEntity::getPointAt(Adesk::UInt16 idx, AcGePoint3d& pntRes) const {
    if (Acad::ErrorStatus es = assertReadEnabled(); es != Acad::eOk)
        return es;
    // The index is unsigned, so this one test covers the whole range, and pntRes stays untouched
    // when it fails.
    if (idx > 3)
        return Acad::eInvalidIndex;
    pntRes = m_corners.points[idx];
    return Acad::eOk;
}

Acad::ErrorStatus CornerEntity::setPointAt(Adesk::UInt16 idx, const AcGePoint3d& pntVal) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    if (idx > 3)
        return Acad::eInvalidIndex;
    // The point is stored as given: it is not projected onto the plane of the other corners, and
    // the normal is not worked out again.
    m_corners.points[idx] = pntVal;
    return Acad::eOk;
}

double CornerEntity::thickness() const {
    // A plain double has no room for a status, so the value is returned whatever the check
    // answers.
    assertReadEnabled();
    return m_corners.thickness;
}

Acad::ErrorStatus CornerEntity::setThickness(double thickness) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_corners.thickness = thickness;
    return Acad::eOk;
}

AcGeVector3d CornerEntity::normal() const {
    assertReadEnabled();
    return m_corners.normal;
}

Acad::ErrorStatus CornerEntity::setNormal(const AcGeVector3d& normal) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    if (normal.isZeroLength())
        return Acad::eInvalidInput;
    // Kept at unit length because the extents add normal * thickness to each corner: (0, 0, 2) is
    // stored as (0, 0, 1), and thickness stays a true distance.
    m_corners.normal = normal.normal();
    return Acad::eOk;
}

Acad::ErrorStatus CornerEntity::transformBy(const AcGeMatrix3d& xform) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_corners.transformBy(xform);
    return Acad::eOk;
}

Acad::ErrorStatus CornerEntity::getGeomExtents(AcDbExtents& extents) const {
    if (Acad::ErrorStatus es = assertReadEnabled(); es != Acad::eOk)
        return es;
    extents = m_corners.extents();
    return Acad::eOk;
}

// DWG, after AcDbEntity: the corners (cad::Corners).
Acad::ErrorStatus CornerEntity::dwgOutFields(AcDbDwgFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbEntity::dwgOutFields(filer); es != Acad::eOk)
        return es;
    return m_corners.dwgOut(filer);
}

Acad::ErrorStatus CornerEntity::dwgInFields(AcDbDwgFiler* filer) {
    if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(filer); es != Acad::eOk)
        return es;
    return m_corners.dwgIn(filer);
}

// DXF subclass "AcDbTrace" (solids file under it too): 39 thickness, 10-13
// corners in object coordinates, 210 normal.
Acad::ErrorStatus CornerEntity::dxfOutFields(AcDbDxfFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer); es != Acad::eOk)
        return es;
    // The marker has to come before the corner groups, since dxfInFields looks for it under this
    // same name.
    filer->writeItem(AcDb::kDxfSubclass, "AcDbTrace");
    return m_corners.dxfOut(filer, Corners::Coordinates::kObject);
}

Acad::ErrorStatus CornerEntity::dxfInFields(AcDbDxfFiler* filer) {
    if (Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer); es != Acad::eOk)
        return es;
    if (!dxf_fields::enterSubclass(filer, "AcDbTrace"))
        return Acad::eBadDxfSequence;
    // The empty callback passes over groups that are not corners, thickness or normal.
    return m_corners.dxfIn(filer, Corners::Coordinates::kObject, [](int) {});
}

} // namespace cad
