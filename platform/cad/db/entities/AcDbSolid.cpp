// Solids: corners, transform, extents and filing.
#include "platform/cad/db/entities/AcDbSolid.h"

#include "platform/cad/db/AcDbDwgFiler.h"
#include "platform/cad/db/AcDbExtents.h"

ACRX_DXF_DEFINE_MEMBERS(AcDbSolid, AcDbEntity, 0, SOLID, "ObjectDBX Classes")
static const cad::rx::LoadRegistration kRegisterSolid(&AcDbSolid::rxInit);

AcDbSolid::AcDbSolid() = default;

AcDbSolid::AcDbSolid(const AcGePoint3d& pt0, const AcGePoint3d& pt1, const AcGePoint3d& pt2,
                     const AcGePoint3d& pt3) {
    m_corners.points = {pt0, pt1, pt2, pt3};
}

AcDbSolid::AcDbSolid(const AcGePoint3d& pt0, const AcGePoint3d& pt1, const AcGePoint3d& pt2)
    : AcDbSolid(pt0, pt1, pt2, pt2) {}

AcDbSolid::~AcDbSolid() = default;

Acad::ErrorStatus AcDbSolid::getPointAt(Adesk::UInt16 idx, AcGePoint3d& pntRes) const {
    if (Acad::ErrorStatus es = assertReadEnabled(); es != Acad::eOk)
        return es;
    if (idx > 3)
        return Acad::eInvalidIndex;
    pntRes = m_corners.points[idx];
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSolid::setPointAt(Adesk::UInt16 idx, const AcGePoint3d& pntVal) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    if (idx > 3)
        return Acad::eInvalidIndex;
    m_corners.points[idx] = pntVal;
    return Acad::eOk;
}

double AcDbSolid::thickness() const {
    assertReadEnabled();
    return m_corners.thickness;
}

Acad::ErrorStatus AcDbSolid::setThickness(double thickness) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_corners.thickness = thickness;
    return Acad::eOk;
}

AcGeVector3d AcDbSolid::normal() const {
    assertReadEnabled();
    return m_corners.normal;
}

Acad::ErrorStatus AcDbSolid::setNormal(const AcGeVector3d& normal) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    if (normal.isZeroLength())
        return Acad::eInvalidInput;
    m_corners.normal = normal.normal();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSolid::transformBy(const AcGeMatrix3d& xform) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_corners.transformBy(xform);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSolid::getGeomExtents(AcDbExtents& extents) const {
    if (Acad::ErrorStatus es = assertReadEnabled(); es != Acad::eOk)
        return es;
    extents = m_corners.extents();
    return Acad::eOk;
}

// DWG, after AcDbEntity: the corners (cad::Corners).
Acad::ErrorStatus AcDbSolid::dwgOutFields(AcDbDwgFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbEntity::dwgOutFields(filer); es != Acad::eOk)
        return es;
    return m_corners.dwgOut(filer);
}

Acad::ErrorStatus AcDbSolid::dwgInFields(AcDbDwgFiler* filer) {
    if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(filer); es != Acad::eOk)
        return es;
    return m_corners.dwgIn(filer);
}

// DXF subclass "AcDbTrace" (solids file under it too): 39 thickness, 10-13
// corners in object coordinates, 210 normal.
Acad::ErrorStatus AcDbSolid::dxfOutFields(AcDbDxfFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer); es != Acad::eOk)
        return es;
    filer->writeItem(AcDb::kDxfSubclass, "AcDbTrace");
    return m_corners.dxfOut(filer, cad::Corners::Coordinates::kObject);
}

Acad::ErrorStatus AcDbSolid::dxfInFields(AcDbDxfFiler* filer) {
    if (Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer); es != Acad::eOk)
        return es;
    if (!cad::dxf_fields::enterSubclass(filer, "AcDbTrace"))
        return Acad::eBadDxfSequence;
    return m_corners.dxfIn(filer, cad::Corners::Coordinates::kObject, [](const resbuf&) {});
}
