// A lightweight polyline: a chain of vertices in the plane of its normal at
// an elevation, each segment straight or a circular arc given by its bulge
// (the tangent of a quarter of the included angle, positive counter-
// clockwise), with optional widths.
#pragma once

#include "platform/cad/db/entities/AcDbCurve.h"
#include "platform/cad/ge/AcGePoint2d.h"
#include "platform/cad/ge/AcGePoint3d.h"
#include "platform/cad/ge/AcGeVector3d.h"

#include <vector>

class AcDbPolyline : public AcDbCurve {
    ACRX_DECLARE_MEMBERS(AcDbPolyline);

public:
    AcDbPolyline();
    ~AcDbPolyline() override;

    unsigned int numVerts() const;
    /// Inserts a vertex (object coordinates) before index; index may be the
    /// count, to append. eInvalidIndex beyond it.
    Acad::ErrorStatus addVertexAt(unsigned int index, const AcGePoint2d& point, double bulge = 0.0,
                                  double startWidth = -1.0, double endWidth = -1.0);
    Acad::ErrorStatus removeVertexAt(unsigned int index);
    /// The vertex in object coordinates / in world coordinates.
    Acad::ErrorStatus getPointAt(unsigned int index, AcGePoint2d& point) const;
    Acad::ErrorStatus getPointAt(unsigned int index, AcGePoint3d& point) const;
    Acad::ErrorStatus setPointAt(unsigned int index, const AcGePoint2d& point);
    Acad::ErrorStatus getBulgeAt(unsigned int index, double& bulge) const;
    Acad::ErrorStatus setBulgeAt(unsigned int index, double bulge);
    /// Widths of the segment starting at index; -1 means the constant width.
    Acad::ErrorStatus getWidthsAt(unsigned int index, double& startWidth, double& endWidth) const;
    Acad::ErrorStatus setWidthsAt(unsigned int index, double startWidth, double endWidth);

    Adesk::Boolean isClosed() const override;
    Acad::ErrorStatus setClosed(Adesk::Boolean closed);
    double elevation() const;
    Acad::ErrorStatus setElevation(double elevation);
    AcGeVector3d normal() const;
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    double thickness() const;
    Acad::ErrorStatus setThickness(double thickness);
    double constantWidth() const;
    Acad::ErrorStatus setConstantWidth(double width);

    /// Bulged segments need an even scale (eCannotScaleNonUniformly).
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    /// Lines for straight segments, arcs for bulged ones; widths are lost.
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

private:
    struct Vertex {
        AcGePoint2d point;
        double bulge = 0.0;
        double startWidth = -1.0;
        double endWidth = -1.0;
    };
    AcGePoint3d worldPoint(const AcGePoint2d& point) const;
    unsigned int segmentCount() const;

    std::vector<Vertex> m_vertices;
    bool m_closed = false;
    double m_elevation = 0.0;
    double m_thickness = 0.0;
    double m_constantWidth = 0.0;
    AcGeVector3d m_normal = AcGeVector3d::kZAxis;
};
