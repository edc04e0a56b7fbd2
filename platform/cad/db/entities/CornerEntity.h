// What solids and traces share: a filled triangle or quadrilateral of four
// corners in the plane of its normal, with a thickness, filed alike (in DXF
// under the subclass "AcDbTrace" for both). The host's own base class, not
// an rx class: AcDbSolid and AcDbTrace stay direct kinds of AcDbEntity.
#pragma once

#include "platform/cad/db/AcDbEntity.h"
#include "platform/cad/db/entities/Corners.h"

namespace cad {

class CornerEntity : public AcDbEntity {
public:
    ~CornerEntity() override;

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

protected:
    CornerEntity();
    /// Corners in world coordinates, in the order the format keeps (see
    /// Corners).
    CornerEntity(const AcGePoint3d& pt0, const AcGePoint3d& pt1, const AcGePoint3d& pt2,
                 const AcGePoint3d& pt3);

private:
    Corners m_corners;
};

} // namespace cad
