// Old-style polylines: a chain of vertex entities the polyline owns (the
// POLYLINE, VERTEX ... SEQEND of files). A 2D polyline lies in the plane of
// its normal at an elevation, its segments straight or bulged, with
// widths; a 3D polyline joins world points with straight segments.
#pragma once

#include "platform/cad/db/entities/AcDbCurve.h"
#include "platform/cad/ge/AcGeVector3d.h"

#include <vector>

class AcDb2dVertex;
class AcDb3dPolylineVertex;
class AcDbObjectIterator;
class AcDbPolyline;

namespace AcDb {
enum Poly2dType { k2dSimplePoly = 0, k2dFitCurvePoly = 1, k2dQuadSplinePoly = 2,
                  k2dCubicSplinePoly = 3 };
enum Poly3dType { k3dSimplePoly = 0, k3dQuadSplinePoly = 1, k3dCubicSplinePoly = 2 };
} // namespace AcDb

class AcDb2dPolyline : public AcDbCurve {
    ACRX_DECLARE_MEMBERS(AcDb2dPolyline);

public:
    AcDb2dPolyline();
    ~AcDb2dPolyline() override;

    /// Appends a vertex (position in object coordinates) owned by this
    /// polyline, which must be in a database; the vertex is added to it
    /// and left open for write, for the caller to close.
    Acad::ErrorStatus appendVertex(AcDbObjectId& vertexId, AcDb2dVertex* vertex);
    Acad::ErrorStatus appendVertex(AcDb2dVertex* vertex);
    /// The vertices in order (the caller deletes the iterator).
    AcDbObjectIterator* vertexIterator() const;
    const std::vector<AcDbObjectId>& vertexIds() const;

    Adesk::Boolean isClosed() const override;
    Acad::ErrorStatus makeClosed();
    Acad::ErrorStatus makeOpen();
    AcDb::Poly2dType polyType() const;
    double elevation() const;
    Acad::ErrorStatus setElevation(double elevation);
    AcGeVector3d normal() const;
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    double thickness() const;
    Acad::ErrorStatus setThickness(double thickness);
    double defaultStartWidth() const;
    double defaultEndWidth() const;
    Acad::ErrorStatus setDefaultStartWidth(double width);
    Acad::ErrorStatus setDefaultEndWidth(double width);
    /// The same curve as a lightweight polyline (not in a database): the
    /// vertices the curve passes through, their bulges and widths (the
    /// defaults where a vertex has none). eInvalidInput when a vertex cannot
    /// be read.
    Acad::ErrorStatus getLightweight(AcDbPolyline& out) const;

    /// Bulged segments need an even scale (eCannotScaleNonUniformly); the
    /// vertices move with the polyline.
    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    /// Lines and arcs of the segments the curve passes through; widths are
    /// lost.
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;

    /// After AcDbEntity's: flags, curve type, elevation, thickness, widths,
    /// normal; last the Int32 vertex count and the vertices as hard owners.
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

protected:
    Acad::ErrorStatus subErase(Adesk::Boolean erasing) override;

private:
    std::vector<AcDbObjectId> m_vertices;
    Adesk::Int16 m_flags = 0; ///< DXF 70: 1 closed, 2 curve fit, 4 spline fit, 128 linetype
    Adesk::Int16 m_curveType = 0;
    double m_elevation = 0.0;
    double m_thickness = 0.0;
    double m_startWidth = 0.0;
    double m_endWidth = 0.0;
    AcGeVector3d m_normal = AcGeVector3d::kZAxis;
};

class AcDb3dPolyline : public AcDbCurve {
    ACRX_DECLARE_MEMBERS(AcDb3dPolyline);

public:
    AcDb3dPolyline();
    ~AcDb3dPolyline() override;

    /// As AcDb2dPolyline::appendVertex, with a world position.
    Acad::ErrorStatus appendVertex(AcDbObjectId& vertexId, AcDb3dPolylineVertex* vertex);
    Acad::ErrorStatus appendVertex(AcDb3dPolylineVertex* vertex);
    AcDbObjectIterator* vertexIterator() const;
    const std::vector<AcDbObjectId>& vertexIds() const;

    Adesk::Boolean isClosed() const override;
    Acad::ErrorStatus makeClosed();
    Acad::ErrorStatus makeOpen();
    AcDb::Poly3dType polyType() const;

    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    /// Lines between the vertices the curve passes through.
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;

    /// After AcDbEntity's: flags and curve type; last the Int32 vertex count
    /// and the vertices as hard owners.
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

protected:
    Acad::ErrorStatus subErase(Adesk::Boolean erasing) override;

private:
    std::vector<AcDbObjectId> m_vertices;
    Adesk::Int16 m_flags = 8; ///< DXF 70: 8 always, 1 closed, 4 spline fit
    Adesk::Int16 m_curveType = 0;
};
