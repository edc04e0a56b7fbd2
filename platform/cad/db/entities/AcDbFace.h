// A 3D face: a triangle or quadrilateral with its corners anywhere in space
// (drawn as its outline), each edge visible or not.
#pragma once

#include "platform/cad/db/AcDbEntity.h"
#include "platform/cad/db/entities/Corners.h"

class AcDbFace : public AcDbEntity {
    ACRX_DECLARE_MEMBERS(AcDbFace);

public:
    AcDbFace();
    /// Corners in world coordinates; three points make a triangle.
    AcDbFace(const AcGePoint3d& pt0, const AcGePoint3d& pt1, const AcGePoint3d& pt2,
             const AcGePoint3d& pt3);
    AcDbFace(const AcGePoint3d& pt0, const AcGePoint3d& pt1, const AcGePoint3d& pt2);
    ~AcDbFace() override;

    /// Corner 0..3; eInvalidIndex for others.
    Acad::ErrorStatus getVertexAt(Adesk::UInt16 idx, AcGePoint3d& pntRes) const;
    Acad::ErrorStatus setVertexAt(Adesk::UInt16 idx, const AcGePoint3d& pntVal);
    /// The edge from corner idx to the next; eInvalidIndex beyond 3.
    Acad::ErrorStatus isEdgeVisibleAt(Adesk::UInt16 idx, Adesk::Boolean& visible) const;
    Acad::ErrorStatus makeEdgeVisibleAt(Adesk::UInt16 idx);
    Acad::ErrorStatus makeEdgeInvisibleAt(Adesk::UInt16 idx);

    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

private:
    Acad::ErrorStatus setEdgeVisibility(Adesk::UInt16 idx, bool visible);

    cad::Corners m_corners;
    /// Bit i set: the edge from corner i is invisible (DXF group 70).
    Adesk::UInt16 m_invisibleEdges = 0;
};
