// 3D faces: corners, edge visibility, transform, extents and filing.
#include "platform/cad/db/entities/AcDbFace.h"

#include "platform/cad/db/AcDbDwgFiler.h"
#include "platform/cad/db/AcDbExtents.h"

// Keeps a face as four corners plus a four-bit mask of hidden edges, and registers the class under
// the DXF name 3DFACE. The geometry and filing of the corners are left to the shared corners
// object; the code here adds the mask, the index checks and the read or write guard in front of
// them. Edge changes meet in one helper that sets or clears a bit. Both readers cut the mask to
// its low four bits, and the DWG reader must take the fields in the order the writer puts them.
ACRX_DXF_DEFINE_MEMBERS(AcDbFace, AcDbEntity, 0, 3DFACE, "ObjectDBX Classes")
static const cad::rx::LoadRegistration kRegisterFace(&AcDbFace::rxInit);

AcDbFace::AcDbFace() = default;

AcDbFace::AcDbFace(const AcGePoint3d& pt0, const AcGePoint3d& pt1, const AcGePoint3d& pt2,
                   const AcGePoint3d& pt3) {
    m_corners.points = {pt0, pt1, pt2, pt3};
}

// A triangle is stored as a quadrilateral whose third point is repeated as the fourth, so edge 2
// has no length and edge 3 runs from pt2 back to pt0.
AcDbFace::AcDbFace(const AcGePoint3d& pt0, const AcGePoint3d& pt1, const AcGePoint3d& pt2)
    : AcDbFace(pt0, pt1, pt2, pt2) {}

AcDbFace::~AcDbFace() = default;

Acad::ErrorStatus AcDbFace::getVertexAt(Adesk::UInt16 idx, AcGePoint3d& pntRes) const {
    if (Acad::ErrorStatus es = assertReadEnabled(); es != Acad::eOk)
        return es;
    if (idx > 3)
        return Acad::eInvalidIndex;
    pntRes = m_corners.points[idx];
    return Acad::eOk;
}

Acad::ErrorStatus AcDbFace::setVertexAt(Adesk::UInt16 idx, const AcGePoint3d& pntVal) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    if (idx > 3)
        return Acad::eInvalidIndex;
    m_corners.points[idx] = pntVal;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbFace::isEdgeVisibleAt(Adesk::UInt16 idx, Adesk::Boolean& visible) const {
    if (Acad::ErrorStatus es = assertReadEnabled(); es != Acad::eOk)
        return es;
    if (idx > 3)
        return Acad::eInvalidIndex;
    // The mask marks hidden edges, so a clear bit means visible: with mask 4, edge 2 is hidden and
    // edges 0, 1 and 3 are visible.
    visible = (m_invisibleEdges & (1u << idx)) == 0;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbFace::setEdgeVisibility(Adesk::UInt16 idx, bool visible) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    if (idx > 3)
        return Acad::eInvalidIndex;
    const auto bit = static_cast<Adesk::UInt16>(1u << idx);
    // The operators work on int, hence the cast back to 16 bits. With mask 5, hiding edge 1 gives
    // 7 and showing edge 0 gives 4.
    m_invisibleEdges =
        static_cast<Adesk::UInt16>(visible ? m_invisibleEdges & ~bit : m_invisibleEdges | bit);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbFace::makeEdgeVisibleAt(Adesk::UInt16 idx) {
    return setEdgeVisibility(idx, true);
}

Acad::ErrorStatus AcDbFace::makeEdgeInvisibleAt(Adesk::UInt16 idx) {
    return setEdgeVisibility(idx, false);
}

Acad::ErrorStatus AcDbFace::transformBy(const AcGeMatrix3d& xform) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    // The mask needs no change, because its bits name edges by corner index and not by position.
    m_corners.transformBy(xform);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbFace::getGeomExtents(AcDbExtents& extents) const {
    if (Acad::ErrorStatus es = assertReadEnabled(); es != Acad::eOk)
        return es;
    extents = m_corners.extents();
    return Acad::eOk;
}

// DWG, after AcDbEntity: the corners (cad::Corners), the invisible edges
// (UInt16 bits).
Acad::ErrorStatus AcDbFace::dwgOutFields(AcDbDwgFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbEntity::dwgOutFields(filer); es != Acad::eOk)
        return es;
    m_corners.dwgOut(filer);
    filer->writeUInt16(m_invisibleEdges);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbFace::dwgInFields(AcDbDwgFiler* filer) {
    if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(filer); es != Acad::eOk)
        return es;
    m_corners.dwgIn(filer);
    Adesk::UInt16 edges = 0;
    filer->readUInt16(&edges);
    // Bits beyond the four edges are dropped: a stored 0x1F becomes 0xF.
    m_invisibleEdges = static_cast<Adesk::UInt16>(edges & 0xF);
    return filer->filerStatus();
}

// DXF subclass "AcDbFace": 10-13 corners (world), 70 invisible edges (bit
// i: the edge from corner i).
Acad::ErrorStatus AcDbFace::dxfOutFields(AcDbDxfFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer); es != Acad::eOk)
        return es;
    filer->writeItem(AcDb::kDxfSubclass, "AcDbFace");
    m_corners.dxfOut(filer, cad::Corners::Coordinates::kWorld);
    // Group 70 is left out when no edge is hidden; a newly made face starts with mask 0, so its
    // absence reads back as four visible edges.
    if (m_invisibleEdges != 0)
        filer->writeItem(AcDb::kDxfInt16, static_cast<Adesk::Int16>(m_invisibleEdges));
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbFace::dxfInFields(AcDbDxfFiler* filer) {
    if (Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer); es != Acad::eOk)
        return es;
    if (!cad::dxf_fields::enterSubclass(filer, "AcDbFace"))
        return Acad::eBadDxfSequence;
    return m_corners.dxfIn(filer, cad::Corners::Coordinates::kWorld, [&](int code) {
        if (code == 70)
            m_invisibleEdges = static_cast<Adesk::UInt16>(cad::dxf_fields::shortOf(filer) & 0xF);
    });
}
