// Dimensions: the shared base and rotated linear dimensions.
#include "platform/cad/db/entities/AcDbDimension.h"

#include "platform/cad/db/AcDbDwgFiler.h"
#include "platform/cad/db/AcDbExtents.h"
#include "platform/cad/db/entities/DxfFields.h"
#include "platform/cad/ge/AcGeMatrix3d.h"
#include "platform/cad/ge/Angles.h"
#include "platform/cad/ge/Ocs.h"

#include <cmath>

// Holds what dimensions share (line point, text position and override, drawn block, normal) and
// adds a linear dimension that measures either along a fixed rotation or straight between its two
// extension line points. In the second mode the rotation is derived, so changes to the points or
// the mode go through followPoints to keep it in step. Readers and writers run the base part first
// and then their own. DXF tells the modes apart by a closing subclass marker, DWG by a byte that
// depends on the format version.
ACRX_NO_CONS_DEFINE_MEMBERS(AcDbDimension, AcDbEntity)
static const cad::rx::LoadRegistration kRegisterDimension(&AcDbDimension::rxInit);
// Registers the concrete class under the DXF name DIMENSION for both modes, so an aligned
// dimension is also an AcDbRotatedDimension object here; callers tell them apart with measured().
ACRX_DXF_DEFINE_MEMBERS(AcDbRotatedDimension, AcDbDimension, 0, DIMENSION, "ObjectDBX Classes")
static const cad::rx::LoadRegistration kRegisterRotated(&AcDbRotatedDimension::rxInit);

namespace fields = cad::dxf_fields;

AcDbDimension::AcDbDimension() = default;
AcDbDimension::~AcDbDimension() = default;

AcGePoint3d AcDbDimension::textPosition() const {
    assertReadEnabled();
    return m_textPosition;
}

Acad::ErrorStatus AcDbDimension::setTextPosition(const AcGePoint3d& point) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_textPosition = point;
    return Acad::eOk;
}

const char* AcDbDimension::dimensionTextConst() const {
    assertReadEnabled();
    // The pointer refers to m_text's own buffer, so it must not be kept past a change to the text
    // or the life of the dimension.
    return m_text.c_str();
}

Acad::ErrorStatus AcDbDimension::setDimensionText(const char* text) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    // Null counts as empty text, and empty means no override: dxfOutFields then writes no group 1.
    m_text = text ? text : "";
    return Acad::eOk;
}

AcDbObjectId AcDbDimension::dimBlockId() const {
    assertReadEnabled();
    return m_block;
}

Acad::ErrorStatus AcDbDimension::setDimBlockId(AcDbObjectId blockId) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_block = blockId;
    // The remembered name has to go with the old reference. Otherwise setting a null id after a
    // DXF read would make dxfOutFields write the earlier block name again.
    m_unresolvedBlockName.clear();
    return Acad::eOk;
}

AcGeVector3d AcDbDimension::normal() const {
    assertReadEnabled();
    return m_normal;
}

Acad::ErrorStatus AcDbDimension::setNormal(const AcGeVector3d& normal) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    // A zero vector cannot be normalised, and the object coordinates used for the DXF text
    // position need a real direction.
    if (normal.isZeroLength())
        return Acad::eInvalidInput;
    m_normal = normal.normal();
    return Acad::eOk;
}

// DWG, after AcDbEntity: dimension line point, text position, normal, text,
// block (hard pointer).
Acad::ErrorStatus AcDbDimension::dwgOutFields(AcDbDwgFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbEntity::dwgOutFields(filer); es != Acad::eOk)
        return es;
    // DWG data has no field tags, so this order is the format; dwgInFields and derived classes
    // depend on it.
    filer->writePoint3d(m_dimLinePoint);
    filer->writePoint3d(m_textPosition);
    filer->writeVector3d(m_normal);
    filer->writeString(m_text);
    filer->writeHardPointerId(m_block);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbDimension::dwgInFields(AcDbDwgFiler* filer) {
    if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(filer); es != Acad::eOk)
        return es;
    AcDbHardPointerId block;
    filer->readPoint3d(&m_dimLinePoint);
    filer->readPoint3d(&m_textPosition);
    filer->readVector3d(&m_normal);
    filer->readString(m_text);
    filer->readHardPointerId(&block);
    m_block = block;
    return filer->filerStatus();
}

// DXF subclass "AcDbDimension": 2 block name, 10 dimension line point
// (world), 11 text position (object coordinates), 70 type (0 rotated), 1
// text override, 3 dimension style, 210 normal.
Acad::ErrorStatus AcDbDimension::dxfOutFields(AcDbDxfFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer); es != Acad::eOk)
        return es;
    filer->writeItem(AcDb::kDxfSubclass, "AcDbDimension");
    // A block that could not be found while reading is written back by the name it had; a resolved
    // one takes its name from the record, so a rename is picked up.
    std::string block = m_block.isNull() ? m_unresolvedBlockName : fields::recordName(m_block);
    if (!block.empty())
        filer->writeItem(AcDb::kDxfBlockName, block.c_str());
    filer->writeItem(AcDb::kDxfXCoord, m_dimLinePoint);
    // Only the text position is converted to object coordinates; the dimension line point above
    // stays in world coordinates, and the reader makes the same distinction.
    fields::writeOcsPoint(filer, static_cast<AcDb::DxfCode>(11), m_textPosition, m_normal);
    // A virtual call: the derived class supplies the number, although the group belongs to this
    // subclass's data.
    filer->writeItem(AcDb::kDxfInt16, dxfDimensionType());
    if (!m_text.empty())
        filer->writeItem(AcDb::kDxfText, m_text.c_str());
    filer->writeItem(AcDb::kDxfDimStyleName, "STANDARD");
    fields::writeNormal(filer, m_normal);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbDimension::dxfInFields(AcDbDxfFiler* filer) {
    if (Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer); es != Acad::eOk)
        return es;
    if (!filer->atSubclassData("AcDbDimension"))
        return Acad::eBadDxfSequence;
    // Held back until the groups are read, because converting it needs the normal and group 210
    // may come after 11, as it does in dxfOutFields.
    AcGePoint3d text;
    Acad::ErrorStatus es = fields::readSubclassGroups(filer, [&](int code) {
        switch (code) {
        case 1:
            m_text = fields::textOf(filer);
            break;
        case 2: {
            std::string name = fields::textOf(filer);
            // Keeps either the id or the name, not both: a name found in the database becomes an
            // id and clears the stored text, an unknown one leaves a null id and is remembered for
            // writing.
            m_block = fields::blockId(filer->database(), name);
            m_unresolvedBlockName = m_block.isNull() ? name : std::string();
            break;
        }
        case 10:
            m_dimLinePoint = fields::pointOf(filer);
            break;
        case 11:
            text = fields::pointOf(filer);
            break;
        case 210:
            m_normal = fields::sanitizedNormal(fields::vectorOf(filer));
            break;
        default:
            break;
        }
    });
    m_textPosition = fields::toWcs(text, m_normal);
    return es;
}

// --- AcDbRotatedDimension ---------------------------------------------------

AcDbRotatedDimension::AcDbRotatedDimension() = default;

AcDbRotatedDimension::AcDbRotatedDimension(double rotation, const AcGePoint3d& xLine1Point,
                                           const AcGePoint3d& xLine2Point,
                                           const AcGePoint3d& dimLinePoint, const char* dimText)
    : m_xLine1(xLine1Point), m_xLine2(xLine2Point), m_rotation(rotation) {
    // These belong to the base class, so they cannot stand in the initialiser list above. The text
    // starts on the dimension line point until it is moved.
    m_dimLinePoint = dimLinePoint;
    m_textPosition = dimLinePoint;
    if (dimText)
        setDimensionText(dimText);
}

AcDbRotatedDimension::~AcDbRotatedDimension() = default;

AcGePoint3d AcDbRotatedDimension::xLine1Point() const {
    assertReadEnabled();
    return m_xLine1;
}

Acad::ErrorStatus AcDbRotatedDimension::setXLine1Point(const AcGePoint3d& point) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_xLine1 = point;
    // Must come after the assignment, since the direction is computed from the stored points.
    followPoints();
    return Acad::eOk;
}

AcGePoint3d AcDbRotatedDimension::xLine2Point() const {
    assertReadEnabled();
    return m_xLine2;
}

Acad::ErrorStatus AcDbRotatedDimension::setXLine2Point(const AcGePoint3d& point) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_xLine2 = point;
    followPoints();
    return Acad::eOk;
}

AcGePoint3d AcDbRotatedDimension::dimLinePoint() const {
    assertReadEnabled();
    return m_dimLinePoint;
}

Acad::ErrorStatus AcDbRotatedDimension::setDimLinePoint(const AcGePoint3d& point) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    // Neither the rotation nor the text position follows this point; a caller who wants the text
    // to move along sets it separately.
    m_dimLinePoint = point;
    return Acad::eOk;
}

double AcDbRotatedDimension::rotation() const {
    assertReadEnabled();
    return m_rotation;
}

Acad::ErrorStatus AcDbRotatedDimension::setRotation(double angle) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    if (!std::isfinite(angle))
        return Acad::eInvalidInput;
    // Stored as given, without normalising, which cos and sin do not mind. When measuring between
    // points, the value lasts only until the next followPoints call replaces it.
    m_rotation = angle;
    return Acad::eOk;
}

AcDbRotatedDimension::Measured AcDbRotatedDimension::measured() const {
    assertReadEnabled();
    return m_measured;
}

Acad::ErrorStatus AcDbRotatedDimension::setMeasured(Measured measured) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_measured = measured;
    // Switching to between-points turns the dimension to its points at once; switching back keeps
    // the rotation it then has.
    followPoints();
    return Acad::eOk;
}

// Restores the rule that a dimension measured between points is rotated along them: points (0, 0)
// and (3, 3) give 45 degrees. Coinciding points have no direction, so the last rotation is kept;
// atan2(0, 0) would turn it to 0. In the other mode this does nothing.
void AcDbRotatedDimension::followPoints() {
    const AcGeVector3d between = m_xLine2 - m_xLine1;
    if (m_measured == Measured::kBetweenPoints && !between.isZeroLength())
        m_rotation = cad::normalizeAngle(std::atan2(between.y, between.x));
}

Adesk::Int16 AcDbRotatedDimension::dxfDimensionType() const {
    // Must agree with the marker in dxfOutFields, because dxfInFields ignores this number and goes
    // by the marker.
    return m_measured == Measured::kBetweenPoints ? 1 : 0;
}

// For points (0, 0) and (3, 4) the result is 5 between points, 3 along rotation 0 and 4 along 90
// degrees. Along a rotation, a difference in z does not count, and the absolute value makes the
// order of the points irrelevant.
double AcDbRotatedDimension::measurement() const {
    assertReadEnabled();
    if (m_measured == Measured::kBetweenPoints)
        return (m_xLine2 - m_xLine1).length();
    AcGeVector3d along(std::cos(m_rotation), std::sin(m_rotation), 0.0);
    return std::abs((m_xLine2 - m_xLine1).dotProduct(along));
}

Acad::ErrorStatus AcDbRotatedDimension::transformBy(const AcGeMatrix3d& xform) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    // Transformed as a direction, so a move shifts the points but not the rotation. Uneven scales
    // are accepted: stretching x by 2 turns 45 degrees into about 26.6.
    AcGeVector3d along = xform * AcGeVector3d(std::cos(m_rotation), std::sin(m_rotation), 0.0);
    AcGeVector3d normal = xform * m_normal;
    // Refuses only a matrix that flattens one of the two directions to nothing, and does so before
    // any member changes.
    if (along.isZeroLength() || normal.isZeroLength())
        return Acad::eCannotScaleNonUniformly;
    m_normal = normal.normal();
    m_rotation = cad::normalizeAngle(std::atan2(along.y, along.x));
    m_xLine1 = xform * m_xLine1;
    m_xLine2 = xform * m_xLine2;
    m_dimLinePoint = xform * m_dimLinePoint;
    m_textPosition = xform * m_textPosition;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbRotatedDimension::getGeomExtents(AcDbExtents& extents) const {
    if (Acad::ErrorStatus es = assertReadEnabled(); es != Acad::eOk)
        return es;
    AcDbExtents result;
    // Covers the defining points only; the contents of the dimension's block and the size of the
    // text do not enter the box.
    for (const AcGePoint3d& p : {m_xLine1, m_xLine2, m_dimLinePoint, m_textPosition})
        result.addPoint(p);
    extents = result;
    return Acad::eOk;
}

// DWG, after AcDbDimension: the two extension line points, the rotation
// and (from native version 3) what is measured (UInt8).
Acad::ErrorStatus AcDbRotatedDimension::dwgOutFields(AcDbDwgFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbDimension::dwgOutFields(filer); es != Acad::eOk)
        return es;
    filer->writePoint3d(m_xLine1);
    filer->writePoint3d(m_xLine2);
    filer->writeDouble(m_rotation);
    // The reader recognises between-points by the value 1, so the enumerator must keep that number
    // for files to read back.
    filer->writeUInt8(static_cast<Adesk::UInt8>(m_measured));
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbRotatedDimension::dwgInFields(AcDbDwgFiler* filer) {
    if (Acad::ErrorStatus es = AcDbDimension::dwgInFields(filer); es != Acad::eOk)
        return es;
    filer->readPoint3d(&m_xLine1);
    filer->readPoint3d(&m_xLine2);
    filer->readDouble(&m_rotation);
    // The fallback for older data, for a failed read and for any value but 1. It is set explicitly
    // because the object may already hold another mode.
    m_measured = Measured::kAlongRotation;
    // Before version 3 the byte does not exist; reading it anyway would consume the start of
    // whatever follows.
    if (filer->nativeFormatVersion() >= 3) {
        Adesk::UInt8 measured = 0;
        if (filer->readUInt8(&measured) == Acad::eOk && measured == 1)
            m_measured = Measured::kBetweenPoints;
    }
    return filer->filerStatus();
}

// DXF: "AcDbDimension" (type 70: 0 rotated, 1 aligned), then
// "AcDbAlignedDimension" with 13 and 14 (the extension line points, world)
// and 50 rotation (degrees); a rotated one adds the empty
// "AcDbRotatedDimension" marker. A dimension without that marker is
// aligned.
Acad::ErrorStatus AcDbRotatedDimension::dxfOutFields(AcDbDxfFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbDimension::dxfOutFields(filer); es != Acad::eOk)
        return es;
    // Written in both modes, since it carries the extension line points and the rotation.
    filer->writeItem(AcDb::kDxfSubclass, "AcDbAlignedDimension");
    filer->writeItem(static_cast<AcDb::DxfCode>(13), m_xLine1);
    filer->writeItem(static_cast<AcDb::DxfCode>(14), m_xLine2);
    // An aligned one's rotation is the direction of its points, which
    // some readers measure along.
    filer->writeItem(AcDb::kDxfAngle, cad::dxf_fields::degrees(m_rotation));
    if (m_measured == Measured::kAlongRotation)
        filer->writeItem(AcDb::kDxfSubclass, "AcDbRotatedDimension");
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbRotatedDimension::dxfInFields(AcDbDxfFiler* filer) {
    if (Acad::ErrorStatus es = AcDbDimension::dxfInFields(filer); es != Acad::eOk)
        return es;
    if (!filer->atSubclassData("AcDbAlignedDimension"))
        return Acad::eBadDxfSequence;
    Acad::ErrorStatus es = fields::readSubclassGroups(filer, [&](int code) {
        switch (code) {
        case 13:
            m_xLine1 = fields::pointOf(filer);
            break;
        case 14:
            m_xLine2 = fields::pointOf(filer);
            break;
        case 50:
            // Groups may come in any order, so followPoints is not called here but once both
            // points are in.
            m_rotation = fields::radians(fields::realOf(filer));
            break;
        default:
            break;
        }
    });
    if (es != Acad::eOk)
        return es;
    // The marker is looked for only after the aligned groups are used up, which is when the filer
    // can stand on it.
    if (filer->atSubclassData("AcDbRotatedDimension")) {
        m_measured = Measured::kAlongRotation;
        // The empty handler skips over any groups under the marker, so the filer moves past this
        // subclass.
        return fields::readSubclassGroups(filer, [](int) {});
    }
    // Aligned: measured between the points, drawn along them.
    m_measured = Measured::kBetweenPoints;
    // Replaces the rotation from group 50 with the points' own direction: (0, 0) and (0, 5) give
    // 90 degrees even if the file says 0. If the points coincide, the file's angle stays.
    followPoints();
    return filer->filerStatus();
}
