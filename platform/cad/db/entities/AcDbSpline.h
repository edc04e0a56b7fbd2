// A spline: a NURBS curve (degree, knots, control points, weights when
// rational) and/or the fit points it was drawn through. A spline that came
// with fit points only is drawn through them as a cubic that meets each
// fit point (tangents at the ends when given, else from the neighbours).
#pragma once

#include "platform/cad/db/entities/AcDbCurve.h"
#include "platform/cad/ge/AcGePoint3d.h"
#include "platform/cad/ge/AcGeVector3d.h"

#include <vector>

class AcDbSpline : public AcDbCurve {
    ACRX_DECLARE_MEMBERS(AcDbSpline);

public:
    AcDbSpline();
    ~AcDbSpline() override;

    /// The NURBS data: degree 1..25, knots n + degree + 1 non-decreasing
    /// values, weights empty (not rational) or n positive values.
    /// eInvalidInput otherwise, the spline unchanged. Keeps fit data.
    Acad::ErrorStatus setNurbsData(int degree, const std::vector<AcGePoint3d>& controlPoints,
                                   const std::vector<double>& knots,
                                   const std::vector<double>& weights = {});
    /// Fit points and end tangents (zero: none given); at least two points.
    Acad::ErrorStatus setFitData(const std::vector<AcGePoint3d>& fitPoints,
                                 const AcGeVector3d& startTangent = AcGeVector3d(),
                                 const AcGeVector3d& endTangent = AcGeVector3d());

    int degree() const;
    bool isRational() const;
    bool hasFitData() const;
    int numControlPoints() const;
    Acad::ErrorStatus getControlPointAt(int index, AcGePoint3d& point) const;
    int numFitPoints() const;
    Acad::ErrorStatus getFitPointAt(int index, AcGePoint3d& point) const;
    const std::vector<double>& knots() const;
    const std::vector<double>& weights() const;
    Adesk::Boolean isClosed() const override;
    /// Kept as the file said (DXF 70 bits 1 closed, 2 periodic).
    bool isPeriodic() const;
    AcGeVector3d normal() const;

    /// The curve as points along it: `perSpan` per knot span (per fit
    /// segment for a fit-only spline), the ends included. Empty when the
    /// spline has no curve.
    std::vector<AcGePoint3d> sample(int perSpan) const;

    /// NURBS curves and fit points follow any affine map.
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

private:
    /// The curve that is drawn: the NURBS data, or for fit points only the
    /// cubic through them as Bezier spans.
    struct Nurbs {
        int degree = 0;
        std::vector<AcGePoint3d> points;
        std::vector<double> knots;
        std::vector<double> weights;
    };
    Nurbs drawnCurve() const;

    int m_degree = 3;
    std::vector<AcGePoint3d> m_controlPoints;
    std::vector<double> m_knots;
    std::vector<double> m_weights;
    std::vector<AcGePoint3d> m_fitPoints;
    AcGeVector3d m_startTangent;
    AcGeVector3d m_endTangent;
    AcGeVector3d m_normal;     ///< of a planar spline; zero when none was given
    Adesk::Int16 m_flags = 0;  ///< DXF 70: 1 closed, 2 periodic, 4 rational, 8 planar, 16 linear
    double m_knotTolerance = 1e-10;
    double m_controlTolerance = 1e-10;
    double m_fitTolerance = 1e-10;
};
