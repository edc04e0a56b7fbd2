// A circle: centre (world), radius, and the normal of its plane. The base of
// arcs.
#pragma once

#include "platform/cad/db/entities/AcDbCurve.h"
#include "platform/cad/ge/AcGePoint3d.h"
#include "platform/cad/ge/AcGeVector3d.h"

class AcDbCircle : public AcDbCurve {
    ACRX_DECLARE_MEMBERS(AcDbCircle);

public:
    AcDbCircle();
    AcDbCircle(const AcGePoint3d& center, const AcGeVector3d& normal, double radius);
    ~AcDbCircle() override;

    AcGePoint3d center() const;
    Acad::ErrorStatus setCenter(const AcGePoint3d& center);
    double radius() const;
    /// eInvalidInput unless positive and finite.
    Acad::ErrorStatus setRadius(double radius);
    AcGeVector3d normal() const;
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    double thickness() const;
    Acad::ErrorStatus setThickness(double thickness);
    Adesk::Boolean isClosed() const override { return true; }

    /// Uniform scales, rotations, moves and mirrors; a circle cannot take an
    /// uneven scale (eCannotScaleNonUniformly).
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

protected:
    /// The "AcDbCircle" subclass data, shared with arcs.
    Acad::ErrorStatus dxfOutCircleFields(AcDbDxfFiler* filer) const;
    Acad::ErrorStatus dxfInCircleFields(AcDbDxfFiler* filer);
    /// Applies a similarity transform to centre, radius and normal; answers
    /// whether it mirrored the plane (the arc then swaps its angles).
    Acad::ErrorStatus transformCircle(const AcGeMatrix3d& xform, bool& mirrored, AcGeVector3d& oldX,
                                      AcGeVector3d& newX);

private:
    AcGePoint3d m_center;
    double m_radius = 1.0;
    AcGeVector3d m_normal = AcGeVector3d::kZAxis;
    double m_thickness = 0.0;
};
