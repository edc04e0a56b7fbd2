// An ellipse or elliptical arc: centre, major axis (a vector from the centre
// to the end of the major axis), the ratio of minor to major, and the
// parameters where the arc starts and ends. The point of parameter t is
// centre + major cos t + minor sin t, with minor = ratio (normal x major),
// so parameters run counter-clockwise about the normal; 0 to 2 pi is the
// whole ellipse.
#pragma once

#include "platform/cad/db/entities/AcDbCurve.h"
#include "platform/cad/ge/AcGePoint3d.h"
#include "platform/cad/ge/AcGeVector3d.h"

class AcDbEllipse : public AcDbCurve {
    ACRX_DECLARE_MEMBERS(AcDbEllipse);

public:
    AcDbEllipse();
    /// A unit circle about the origin when the axes do not make an ellipse
    /// (zero major axis, major not perpendicular to the normal, ratio
    /// outside (0, 1]).
    AcDbEllipse(const AcGePoint3d& center, const AcGeVector3d& unitNormal,
                const AcGeVector3d& majorAxis, double radiusRatio, double startAngle = 0.0,
                double endAngle = 6.28318530717958647692);
    ~AcDbEllipse() override;

    AcGePoint3d center() const;
    Acad::ErrorStatus setCenter(const AcGePoint3d& center);
    AcGeVector3d normal() const;
    AcGeVector3d majorAxis() const;
    /// The minor axis vector: ratio times the normal crossed with major.
    AcGeVector3d minorAxis() const;
    double radiusRatio() const;
    /// eInvalidInput unless the ratio is in (0, 1].
    Acad::ErrorStatus setRadiusRatio(double ratio);
    /// eInvalidInput when the vectors do not make an ellipse (see the
    /// constructor).
    Acad::ErrorStatus set(const AcGePoint3d& center, const AcGeVector3d& unitNormal,
                          const AcGeVector3d& majorAxis, double radiusRatio,
                          double startAngle = 0.0, double endAngle = 6.28318530717958647692);
    /// Parameters (radians) where the arc starts and ends.
    double startParam() const;
    double endParam() const;
    Acad::ErrorStatus setStartParam(double param);
    Acad::ErrorStatus setEndParam(double param);
    /// The point of parameter t.
    AcGePoint3d pointAtParam(double param) const;
    /// The counter-clockwise sweep from start to end, in (0, 2 pi].
    double sweep() const;
    Adesk::Boolean isClosed() const override;

    /// Any affine map that keeps the plane a plane: uneven scales and
    /// shears give the ellipse they map it to.
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

private:
    AcGePoint3d m_center;
    AcGeVector3d m_normal = AcGeVector3d::kZAxis;
    AcGeVector3d m_major = AcGeVector3d::kXAxis;
    double m_ratio = 1.0;
    double m_start = 0.0;
    double m_end = 6.28318530717958647692;
};
