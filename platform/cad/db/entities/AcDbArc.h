// A circular arc: a circle's centre, radius and normal, with start and end
// angles measured counter-clockwise about the normal from the object x axis.
#pragma once

#include "platform/cad/db/entities/AcDbCircle.h"

// Narrows a circle to the part between two angles, which are the only data it adds; the rest of
// the shape stays with the base class. Mapping, extents and both kinds of filing are overridden
// alongside the angles. The angles start at 0 unless a constructor sets them. It reports itself as
// open whatever the angles are, so equal angles do not make it closed.
class AcDbArc : public AcDbCircle {
    ACRX_DECLARE_MEMBERS(AcDbArc);

public:
    AcDbArc();
    AcDbArc(const AcGePoint3d& center, double radius, double startAngle, double endAngle);
    AcDbArc(const AcGePoint3d& center, const AcGeVector3d& normal, double radius, double startAngle,
            double endAngle);
    ~AcDbArc() override;

    double startAngle() const;
    Acad::ErrorStatus setStartAngle(double angle);
    double endAngle() const;
    Acad::ErrorStatus setEndAngle(double angle);
    AcGePoint3d startPoint() const;
    AcGePoint3d endPoint() const;
    Adesk::Boolean isClosed() const override { return false; }

    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

private:
    AcGePoint3d pointAt(double angle) const;

    double m_start = 0.0;
    double m_end = 0.0;
};
