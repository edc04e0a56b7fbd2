// A trace: a filled quadrilateral in the plane of its normal, what the old
// TRACE command drew for a wide line segment. Filed like a solid.
#pragma once

#include "platform/cad/db/AcDbEntity.h"
#include "platform/cad/db/entities/Corners.h"

class AcDbTrace : public AcDbEntity {
    ACRX_DECLARE_MEMBERS(AcDbTrace);

public:
    AcDbTrace();
    /// Corners in world coordinates, in the order the format keeps (see
    /// cad::Corners); three points make a triangle.
    AcDbTrace(const AcGePoint3d& pt0, const AcGePoint3d& pt1, const AcGePoint3d& pt2,
              const AcGePoint3d& pt3);
    AcDbTrace(const AcGePoint3d& pt0, const AcGePoint3d& pt1, const AcGePoint3d& pt2);
    ~AcDbTrace() override;

    /// Corner 0..3 (world); eInvalidIndex for others.
    Acad::ErrorStatus getPointAt(Adesk::UInt16 idx, AcGePoint3d& pntRes) const;
    Acad::ErrorStatus setPointAt(Adesk::UInt16 idx, const AcGePoint3d& pntVal);
    double thickness() const;
    Acad::ErrorStatus setThickness(double thickness);
    AcGeVector3d normal() const;
    /// eInvalidInput for a zero vector.
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);

    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

private:
    cad::Corners m_corners;
};
