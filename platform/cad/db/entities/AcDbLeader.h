// A leader: a polyline of vertices from an arrow head to its annotation,
// drawn straight or as a spline, sized by the drawing's dimension variables.
#pragma once

#include "platform/cad/db/entities/AcDbCurve.h"
#include "platform/cad/ge/AcGePoint3d.h"
#include "platform/cad/ge/AcGeVector3d.h"

#include <vector>

class AcDbLeader : public AcDbCurve {
    ACRX_DECLARE_MEMBERS(AcDbLeader);

public:
    /// What the leader points from (DXF 73).
    enum AnnoType { kMText = 0, kFcf = 1, kBlockRef = 2, kNoAnno = 3 };

    AcDbLeader();
    ~AcDbLeader() override;

    int numVertices() const;
    /// Appends a vertex (world); eInvalidInput for a non-finite point.
    Acad::ErrorStatus appendVertex(const AcGePoint3d& point);
    /// Removes the last vertex; eInvalidIndex when there is none.
    Acad::ErrorStatus removeLastVertex();
    /// eInvalidIndex outside 0..numVertices()-1.
    Acad::ErrorStatus setVertexAt(int index, const AcGePoint3d& point);
    AcGePoint3d vertexAt(int index) const;
    AcGePoint3d firstVertex() const;
    AcGePoint3d lastVertex() const;

    Adesk::Boolean isSplined() const;
    Acad::ErrorStatus setToSplineLeader();
    Acad::ErrorStatus setToStraightLeader();
    Adesk::Boolean hasArrowHead() const;
    Acad::ErrorStatus enableArrowHead();
    Acad::ErrorStatus disableArrowHead();
    AcGeVector3d normal() const;
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);

    /// Ties the leader to its annotation (a multiline text); the leader
    /// then files it as a hard pointer. A multiline text that can be opened
    /// for write is moved along its own vertical so that the middle of its
    /// block is level with the last vertex (side and gap stay), and its
    /// block's height and width become annoHeight() and annoWidth().
    Acad::ErrorStatus attachAnnotation(AcDbObjectId annotationId);
    Acad::ErrorStatus detachAnnotation();
    AcDbObjectId annotationObjId() const;
    AnnoType annoType() const;
    /// Text height and width the annotation had when attached (DXF 40, 41).
    double annoHeight() const;
    double annoWidth() const;
    Acad::ErrorStatus setAnnoSize(double height, double width);

    /// The arrow size the leader is drawn with: DIMASZ times DIMSCALE of
    /// its database (DIMSCALE 0 counts as 1).
    double arrowSize() const;
    /// Recomputes what depends on the annotation; the leader keeps no
    /// derived geometry, so this only checks the state.
    Acad::ErrorStatus evaluateLeader();

    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

private:
    std::vector<AcGePoint3d> m_vertices;
    AcGeVector3d m_normal = AcGeVector3d::kZAxis;
    bool m_splined = false;
    bool m_arrowHead = true;
    AcDbObjectId m_annotation;
    double m_annoHeight = 0.0;
    double m_annoWidth = 0.0;
};
