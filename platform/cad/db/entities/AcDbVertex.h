// Vertices of old-style polylines: entities of their own, owned by their
// polyline, which lists them in order. AcDb2dVertex has its position in
// the object coordinates of the polyline (z the elevation), a bulge and
// widths; AcDb3dPolylineVertex a world position.
#pragma once

#include "platform/cad/db/AcDbEntity.h"
#include "platform/cad/ge/AcGePoint3d.h"

class AcDbVertex : public AcDbEntity {
    ACRX_DECLARE_MEMBERS(AcDbVertex);

public:
    ~AcDbVertex() override;

protected:
    AcDbVertex();
};

namespace AcDb {
/// What a vertex is to its polyline (DXF 70 of VERTEX).
enum Vertex2dType { k2dVertex = 0, k2dSplineCtlVertex = 16, k2dSplineFitVertex = 8,
                    k2dCurveFitVertex = 1 };
enum Vertex3dType { k3dSimpleVertex = 0, k3dControlVertex = 16, k3dFitVertex = 8 };
} // namespace AcDb

class AcDb2dVertex : public AcDbVertex {
    ACRX_DECLARE_MEMBERS(AcDb2dVertex);

public:
    AcDb2dVertex();
    /// Position in the object coordinates of the polyline.
    explicit AcDb2dVertex(const AcGePoint3d& position, double bulge = 0.0, double startWidth = 0.0,
                          double endWidth = 0.0);
    ~AcDb2dVertex() override;

    AcGePoint3d position() const;
    Acad::ErrorStatus setPosition(const AcGePoint3d& position);
    double bulge() const;
    Acad::ErrorStatus setBulge(double bulge);
    double startWidth() const;
    Acad::ErrorStatus setStartWidth(double width);
    double endWidth() const;
    Acad::ErrorStatus setEndWidth(double width);
    /// The DXF 70 flags (AcDb::Vertex2dType and the others the format has).
    Adesk::Int16 flags() const;
    Acad::ErrorStatus setFlags(Adesk::Int16 flags);
    /// A frame point of a spline-fit polyline or a face record, which the
    /// polyline's curve does not pass through.
    bool isFrameOnly() const;

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

private:
    AcGePoint3d m_position;
    double m_bulge = 0.0;
    double m_startWidth = 0.0;
    double m_endWidth = 0.0;
    double m_tangent = 0.0;
    Adesk::Int16 m_flags = 0;
};

class AcDb3dPolylineVertex : public AcDbVertex {
    ACRX_DECLARE_MEMBERS(AcDb3dPolylineVertex);

public:
    AcDb3dPolylineVertex();
    explicit AcDb3dPolylineVertex(const AcGePoint3d& position);
    ~AcDb3dPolylineVertex() override;

    AcGePoint3d position() const;
    Acad::ErrorStatus setPosition(const AcGePoint3d& position);
    /// The DXF 70 flags; 32 (a 3D vertex) is always among them in a file.
    Adesk::Int16 flags() const;
    Acad::ErrorStatus setFlags(Adesk::Int16 flags);
    bool isFrameOnly() const;

    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

private:
    AcGePoint3d m_position;
    Adesk::Int16 m_flags = 0;
};

/// The entity that closes the run of vertices or attributes in a file. The
/// DXF writer makes it and the reader takes it as the end of the run; the
/// class exists so that code asking for it by name finds it.
class AcDbSequenceEnd : public AcDbEntity {
    ACRX_DECLARE_MEMBERS(AcDbSequenceEnd);

public:
    AcDbSequenceEnd();
    ~AcDbSequenceEnd() override;
};
