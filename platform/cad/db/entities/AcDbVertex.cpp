// Vertices of old-style polylines and the end of a run of owned entities.
#include "platform/cad/db/entities/AcDbVertex.h"

#include "platform/cad/db/AcDbDwgFiler.h"
#include "platform/cad/db/AcDbExtents.h"
#include "platform/cad/db/entities/DxfFields.h"
#include "platform/cad/ge/AcGeMatrix3d.h"

#include <cmath>

// Stores the points of old-style polylines as separate entities and files them in DWG and DXF. The
// 2D kind carries a bulge, widths and a tangent beside its position; the 3D kind holds a point and
// flags. Both read DXF through readVertexFields, which walks two subclass sections and passes each
// group code to the caller's lambda. DWG values carry no codes, so the out and in methods of a
// class must keep the same field order.
ACRX_NO_CONS_DEFINE_MEMBERS(AcDbVertex, AcDbEntity)
ACRX_DXF_DEFINE_MEMBERS(AcDb2dVertex, AcDbVertex, 0, VERTEX, "ObjectDBX Classes")
static const cad::rx::LoadRegistration kRegister2dVertex(&AcDb2dVertex::rxInit);
// Both kinds of vertex use the DXF name VERTEX, so the name alone does not tell them apart; the
// second subclass marker they write does.
ACRX_DXF_DEFINE_MEMBERS(AcDb3dPolylineVertex, AcDbVertex, 0, VERTEX, "ObjectDBX Classes")
static const cad::rx::LoadRegistration kRegister3dVertex(&AcDb3dPolylineVertex::rxInit);
ACRX_DXF_DEFINE_MEMBERS(AcDbSequenceEnd, AcDbEntity, 0, SEQEND, "ObjectDBX Classes")
static const cad::rx::LoadRegistration kRegisterSequenceEnd(&AcDbSequenceEnd::rxInit);

namespace fields = cad::dxf_fields;

namespace {

// Flags of VERTEX that mark points the curve does not pass through: the
// frame of a spline fit, and the face records of a polyface mesh.
constexpr Adesk::Int16 kFrameFlags = 16 | 128;

} // namespace

AcDbVertex::AcDbVertex() = default;
AcDbVertex::~AcDbVertex() = default;

// --- AcDb2dVertex ------------------------------------------------------------

AcDb2dVertex::AcDb2dVertex() = default;
// A bulge that is infinite or NaN becomes 0, a straight segment, because a constructor has no
// status to return.
AcDb2dVertex::AcDb2dVertex(const AcGePoint3d& position, double bulge, double startWidth,
                           double endWidth)
    : m_position(position), m_bulge(std::isfinite(bulge) ? bulge : 0.0), m_startWidth(startWidth),
      m_endWidth(endWidth) {}
AcDb2dVertex::~AcDb2dVertex() = default;

AcGePoint3d AcDb2dVertex::position() const {
    assertReadEnabled();
    return m_position;
}

Acad::ErrorStatus AcDb2dVertex::setPosition(const AcGePoint3d& position) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_position = position;
    return Acad::eOk;
}

double AcDb2dVertex::bulge() const {
    assertReadEnabled();
    return m_bulge;
}

Acad::ErrorStatus AcDb2dVertex::setBulge(double bulge) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    // Refuses what the constructor would turn into 0, and the old bulge stays.
    if (!std::isfinite(bulge))
        return Acad::eInvalidInput;
    m_bulge = bulge;
    return Acad::eOk;
}

double AcDb2dVertex::startWidth() const {
    assertReadEnabled();
    return m_startWidth;
}

Acad::ErrorStatus AcDb2dVertex::setStartWidth(double width) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    // Zero is a valid width. The negated comparison also refuses NaN, which width < 0.0 would let
    // through.
    if (!(width >= 0.0))
        return Acad::eInvalidInput;
    m_startWidth = width;
    return Acad::eOk;
}

double AcDb2dVertex::endWidth() const {
    assertReadEnabled();
    return m_endWidth;
}

Acad::ErrorStatus AcDb2dVertex::setEndWidth(double width) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    if (!(width >= 0.0))
        return Acad::eInvalidInput;
    m_endWidth = width;
    return Acad::eOk;
}

Adesk::Int16 AcDb2dVertex::flags() const {
    assertReadEnabled();
    return m_flags;
}

// The flags are kept whole, with no mask, so bits that this class does not interpret survive
// filing.
Acad::ErrorStatus AcDb2dVertex::setFlags(Adesk::Int16 flags) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_flags = flags;
    return Acad::eOk;
}

bool AcDb2dVertex::isFrameOnly() const {
    assertReadEnabled();
    // The mask is 16 + 128 = 144. Flags of 17 give 17 & 144 = 16, a frame point; flags of 1 give
    // 0, a point on the curve.
    return (m_flags & kFrameFlags) != 0;
}

// DWG, after AcDbEntity: position, bulge, start and end width, tangent,
// flags (Int16).
Acad::ErrorStatus AcDb2dVertex::dwgOutFields(AcDbDwgFiler* filer) const {
    // Calls AcDbEntity's method directly, so a field filed at the AcDbVertex level would be
    // skipped here. dwgInFields does the same, and the two must change together.
    if (Acad::ErrorStatus es = AcDbEntity::dwgOutFields(filer); es != Acad::eOk)
        return es;
    filer->writePoint3d(m_position);
    filer->writeDouble(m_bulge);
    filer->writeDouble(m_startWidth);
    filer->writeDouble(m_endWidth);
    filer->writeDouble(m_tangent);
    filer->writeInt16(m_flags);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDb2dVertex::dwgInFields(AcDbDwgFiler* filer) {
    if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(filer); es != Acad::eOk)
        return es;
    // Reads in the order dwgOutFields writes; a swap among the four doubles would raise no error
    // and only mix up their values.
    filer->readPoint3d(&m_position);
    filer->readDouble(&m_bulge);
    filer->readDouble(&m_startWidth);
    filer->readDouble(&m_endWidth);
    filer->readDouble(&m_tangent);
    filer->readInt16(&m_flags);
    return filer->filerStatus();
}

// DXF: "AcDbVertex" (no groups), then "AcDb2dVertex": 10 position (object
// coordinates), 40/41 widths, 42 bulge, 70 flags, 50 tangent (degrees).
Acad::ErrorStatus AcDb2dVertex::dxfOutFields(AcDbDxfFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer); es != Acad::eOk)
        return es;
    // Both markers are written here, since the call above goes straight to AcDbEntity.
    filer->writeItem(AcDb::kDxfSubclass, "AcDbVertex");
    filer->writeItem(AcDb::kDxfSubclass, "AcDb2dVertex");
    // The position is already in object coordinates, so it is written without the conversion that
    // text points need.
    filer->writeItem(AcDb::kDxfXCoord, m_position);
    if (m_startWidth != 0.0)
        filer->writeItem(AcDb::kDxfReal, m_startWidth);
    if (m_endWidth != 0.0)
        filer->writeItem(static_cast<AcDb::DxfCode>(41), m_endWidth);
    if (m_bulge != 0.0)
        filer->writeItem(static_cast<AcDb::DxfCode>(42), m_bulge);
    // Written even when 0, unlike the widths, the bulge and the tangent.
    filer->writeItem(AcDb::kDxfInt16, m_flags);
    if (m_tangent != 0.0)
        filer->writeItem(AcDb::kDxfAngle, fields::degrees(m_tangent));
    return filer->filerStatus();
}

/// Reads the vertex subclasses of either kind: "AcDbVertex" and the kind's
/// own marker, each optional (R12 files have none).
template <class Take>
static Acad::ErrorStatus readVertexFields(AcDbDxfFiler* filer, const char* own, Take take) {
    // Both sections feed the same take, so a group is accepted under either marker. The order is
    // fixed: the AcDbVertex section is read to its end before the kind's own marker is looked for.
    if (!fields::enterSubclass(filer, "AcDbVertex"))
        return Acad::eBadDxfSequence;
    auto each = [&](int code) { take(code); };
    if (Acad::ErrorStatus es = fields::readSubclassGroups(filer, each); es != Acad::eOk)
        return es;
    if (!fields::enterSubclass(filer, own))
        return Acad::eBadDxfSequence;
    return fields::readSubclassGroups(filer, each);
}

// Values that the setters would refuse are skipped, not reported, and the member keeps what it
// had. A damaged width or bulge therefore does not cost the whole vertex.
Acad::ErrorStatus AcDb2dVertex::dxfInFields(AcDbDxfFiler* filer) {
    if (Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer); es != Acad::eOk)
        return es;
    return readVertexFields(filer, "AcDb2dVertex", [&](int code) {
        switch (code) {
        case 10:
            m_position = fields::pointOf(filer);
            break;
        case 40:
            // NaN fails this comparison as well and is skipped.
            if (const double width = fields::realOf(filer); width >= 0.0)
                m_startWidth = width;
            break;
        case 41:
            if (const double width = fields::realOf(filer); width >= 0.0)
                m_endWidth = width;
            break;
        case 42:
            if (const double bulge = fields::realOf(filer); std::isfinite(bulge))
                m_bulge = bulge;
            break;
        case 50:
            // Checked while still in degrees, then stored in radians: 180 becomes about 3.1416.
            if (const double tangent = fields::realOf(filer); std::isfinite(tangent))
                m_tangent = fields::radians(tangent);
            break;
        case 70:
            m_flags = fields::shortOf(filer);
            break;
        default:
            break;
        }
    });
}

// --- AcDb3dPolylineVertex ------------------------------------------------------

AcDb3dPolylineVertex::AcDb3dPolylineVertex() = default;
AcDb3dPolylineVertex::AcDb3dPolylineVertex(const AcGePoint3d& position) : m_position(position) {}
AcDb3dPolylineVertex::~AcDb3dPolylineVertex() = default;

AcGePoint3d AcDb3dPolylineVertex::position() const {
    assertReadEnabled();
    return m_position;
}

Acad::ErrorStatus AcDb3dPolylineVertex::setPosition(const AcGePoint3d& position) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_position = position;
    return Acad::eOk;
}

Adesk::Int16 AcDb3dPolylineVertex::flags() const {
    assertReadEnabled();
    return m_flags;
}

Acad::ErrorStatus AcDb3dPolylineVertex::setFlags(Adesk::Int16 flags) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_flags = flags;
    return Acad::eOk;
}

bool AcDb3dPolylineVertex::isFrameOnly() const {
    assertReadEnabled();
    return (m_flags & kFrameFlags) != 0;
}

// Only the point is mapped; the flags do not depend on where the vertex lies.
Acad::ErrorStatus AcDb3dPolylineVertex::transformBy(const AcGeMatrix3d& xform) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_position = xform * m_position;
    return Acad::eOk;
}

Acad::ErrorStatus AcDb3dPolylineVertex::getGeomExtents(AcDbExtents& extents) const {
    if (Acad::ErrorStatus es = assertReadEnabled(); es != Acad::eOk)
        return es;
    // A single point gives a box whose two corners coincide, not an empty one.
    extents = AcDbExtents(m_position, m_position);
    return Acad::eOk;
}

// DWG, after AcDbEntity: position, flags (Int16).
Acad::ErrorStatus AcDb3dPolylineVertex::dwgOutFields(AcDbDwgFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbEntity::dwgOutFields(filer); es != Acad::eOk)
        return es;
    filer->writePoint3d(m_position);
    // DWG keeps the flags exactly as stored. Bit 32 is added for DXF only.
    filer->writeInt16(m_flags);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDb3dPolylineVertex::dwgInFields(AcDbDwgFiler* filer) {
    if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(filer); es != Acad::eOk)
        return es;
    filer->readPoint3d(&m_position);
    filer->readInt16(&m_flags);
    return filer->filerStatus();
}

// DXF: "AcDbVertex", then "AcDb3dPolylineVertex": 10 position (world), 70
// flags (32 set).
Acad::ErrorStatus AcDb3dPolylineVertex::dxfOutFields(AcDbDxfFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer); es != Acad::eOk)
        return es;
    filer->writeItem(AcDb::kDxfSubclass, "AcDbVertex");
    filer->writeItem(AcDb::kDxfSubclass, "AcDb3dPolylineVertex");
    filer->writeItem(AcDb::kDxfXCoord, m_position);
    // Bit 32 marks the vertex as one of a 3D polyline and is added on the way out, not stored:
    // flags of 16 are written as 48.
    filer->writeItem(AcDb::kDxfInt16, static_cast<Adesk::Int16>(m_flags | 32));
    return filer->filerStatus();
}

Acad::ErrorStatus AcDb3dPolylineVertex::dxfInFields(AcDbDxfFiler* filer) {
    if (Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer); es != Acad::eOk)
        return es;
    // Takes bit 32 off again, so 48 from the file is stored as 16. Without this, flags would come
    // back from a DXF round trip with a bit they did not have before.
    return readVertexFields(filer, "AcDb3dPolylineVertex", [&](int code) {
        if (code == 10)
            m_position = fields::pointOf(filer);
        else if (code == 70)
            m_flags = static_cast<Adesk::Int16>(fields::shortOf(filer) & ~32);
    });
}

// --- AcDbSequenceEnd -----------------------------------------------------------

AcDbSequenceEnd::AcDbSequenceEnd() = default;
AcDbSequenceEnd::~AcDbSequenceEnd() = default;
