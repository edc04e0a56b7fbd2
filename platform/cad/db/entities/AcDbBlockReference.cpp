// Block references: placement, owned attributes, transform, extents,
// explode and filing.
#include "platform/cad/db/entities/AcDbBlockReference.h"

#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbDwgFiler.h"
#include "platform/cad/db/AcDbExtents.h"
#include "platform/cad/db/AcDbOpenObject.h"
#include "platform/cad/db/DbInternals.h"
#include "platform/cad/db/entities/AcDbAttribute.h"
#include "platform/cad/db/entities/AcDbAttributeDefinition.h"
#include "platform/cad/db/entities/AcDbObjectIterator.h"
#include "platform/cad/db/entities/DxfFields.h"
#include "platform/cad/db/persist/FileDwgFiler.h"
#include "platform/cad/ge/Angles.h"
#include "platform/cad/ge/Ocs.h"

#include <cmath>

// Places a block definition in a drawing by position, scale, rotation and normal, and keeps the
// ids of the attributes it owns. blockTransform builds one matrix from the placement and
// setBlockTransform splits a matrix back into it; transformBy chains the two and then moves the
// attributes, which have geometry of their own. Extents and explode open the block record and pass
// its entities through that same matrix. Erasing follows through to the attributes. DWG files the
// block by id, while DXF files it by name, so a name that finds no block is kept for writing back.
ACRX_DXF_DEFINE_MEMBERS(AcDbBlockReference, AcDbEntity, 0, INSERT, "ObjectDBX Classes")
static const cad::rx::LoadRegistration kRegisterInsert(&AcDbBlockReference::rxInit);

namespace fields = cad::dxf_fields;

AcDbBlockReference::AcDbBlockReference() = default;

AcDbBlockReference::AcDbBlockReference(const AcGePoint3d& position, AcDbObjectId blockTableRecord)
    : m_block(blockTableRecord), m_position(position) {}

AcDbBlockReference::~AcDbBlockReference() = default;

AcDbObjectId AcDbBlockReference::blockTableRecord() const {
    assertReadEnabled();
    return m_block;
}

Acad::ErrorStatus AcDbBlockReference::setBlockTableRecord(AcDbObjectId blockId) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_block = blockId;
    // The kept name is written to DXF when m_block is null, so a leftover would reappear if a null
    // id were set here.
    m_unresolvedBlockName.clear();
    return Acad::eOk;
}

AcGePoint3d AcDbBlockReference::position() const {
    assertReadEnabled();
    return m_position;
}

// Moves the reference alone; its attributes stay where they are. transformBy moves both.
Acad::ErrorStatus AcDbBlockReference::setPosition(const AcGePoint3d& position) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_position = position;
    return Acad::eOk;
}

AcGeScale3d AcDbBlockReference::scaleFactors() const {
    assertReadEnabled();
    return m_scale;
}

// A zero factor would flatten the block and leave a matrix that cannot be split again. Negative
// factors pass, as they express mirroring.
static bool isUsableFactor(double f) {
    return std::isfinite(f) && f != 0.0;
}

Acad::ErrorStatus AcDbBlockReference::setScaleFactors(const AcGeScale3d& scale) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    // All three are tested before any is stored: (1, -1, 1) is accepted, while (1, 0, 1) is
    // refused and the old scale stays.
    if (!isUsableFactor(scale.sx) || !isUsableFactor(scale.sy) || !isUsableFactor(scale.sz))
        return Acad::eInvalidInput;
    m_scale = scale;
    return Acad::eOk;
}

double AcDbBlockReference::rotation() const {
    assertReadEnabled();
    return m_rotation;
}

Acad::ErrorStatus AcDbBlockReference::setRotation(double angle) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    if (!std::isfinite(angle))
        return Acad::eInvalidInput;
    // Radians, stored as given and not wrapped, whereas setBlockTransform stores a normalized
    // angle.
    m_rotation = angle;
    return Acad::eOk;
}

AcGeVector3d AcDbBlockReference::normal() const {
    assertReadEnabled();
    return m_normal;
}

Acad::ErrorStatus AcDbBlockReference::setNormal(const AcGeVector3d& normal) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    if (normal.isZeroLength())
        return Acad::eInvalidInput;
    // Kept at unit length, so (0, 0, 5) is stored as (0, 0, 1); a zero vector has no direction and
    // was refused above.
    m_normal = normal.normal();
    return Acad::eOk;
}

/// The origin of a block definition; the world origin when it cannot be read.
static AcGePoint3d blockOrigin(AcDbObjectId blockId) {
    AcDbBlockTableRecord* record = nullptr;
    if (blockId.isNull() || acdbOpenObject(record, blockId, AcDb::kForRead) != Acad::eOk)
        return AcGePoint3d::kOrigin;
    // Copied out before the record is closed, because the pointer must not be used after close.
    AcGePoint3d origin = record->origin();
    record->close();
    return origin;
}

AcGeMatrix3d AcDbBlockReference::blockTransform() const {
    assertReadEnabled();
    AcGeMatrix3d scale;
    // Only the diagonal is set; the other elements rely on a new matrix being the identity.
    scale(0, 0) = m_scale.sx;
    scale(1, 1) = m_scale.sy;
    scale(2, 2) = m_scale.sz;
    AcGePoint3d origin = blockOrigin(m_block);
    // Applied from right to left: base point to the origin, scale, rotate, tilt into the plane of
    // the normal, move to the position. With base point (1,0,0), scale 2, rotation 90 degrees,
    // normal Z and position (10,0,0), the point (3,0,0) goes through (2,0,0), (4,0,0) and (0,4,0)
    // to (10,4,0).
    return AcGeMatrix3d::translation(m_position.asVector()) * AcGeMatrix3d::planeToWorld(m_normal) *
           AcGeMatrix3d::rotation(m_rotation, AcGeVector3d::kZAxis) * scale *
           AcGeMatrix3d::translation(-origin.asVector());
}

Acad::ErrorStatus AcDbBlockReference::setBlockTransform(const AcGeMatrix3d& xform) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    // The images of the three unit axes are the columns of the matrix; their lengths give the
    // sizes of the scale factors.
    AcGeVector3d c0 = xform * AcGeVector3d::kXAxis;
    AcGeVector3d c1 = xform * AcGeVector3d::kYAxis;
    AcGeVector3d c2 = xform * AcGeVector3d::kZAxis;
    double sx = c0.length();
    double sy = c1.length();
    if (sx == 0.0 || sy == 0.0)
        return Acad::eCannotScaleNonUniformly;
    // The axes must stay perpendicular, since a reference cannot store shear. The tolerance grows
    // with the column lengths, so the size of the block does not matter. Columns (1,0,0) and
    // (1,1,0) have a dot product of 1 and are refused.
    if (std::abs(c0.dotProduct(c1)) > 1e-9 * sx * sy ||
        std::abs(c0.dotProduct(c2)) > 1e-9 * sx * c2.length() ||
        std::abs(c1.dotProduct(c2)) > 1e-9 * sy * c2.length())
        return Acad::eCannotScaleNonUniformly;
    // The normal faces the same side as the old one where it can, so that a
    // mirror shows up as a negative scale factor rather than a flipped plane.
    AcGeVector3d normal = c0.crossProduct(c1).normal();
    // Mirroring X under normal Z gives columns (-1,0,0) and (0,1,0), whose cross product is
    // (0,0,-1). It is flipped back to Z, and the mirror ends up as rotation pi with scale
    // (1,-1,1).
    if (normal.dotProduct(m_normal) < 0.0)
        normal = -normal;
    // c2 is parallel to the normal after the tests above, so the dot product is its length with a
    // sign.
    double sz = c2.dotProduct(normal);
    // The angle is measured in the axes of the object plane, because blockTransform rotates before
    // it tilts the plane.
    AcGeVector3d x = cad::wcsToEcs(c0, normal).value_or(c0);
    AcGeVector3d y = cad::wcsToEcs(c1, normal).value_or(c1);
    double rotation = std::atan2(x.y, x.x);
    // Projects y on the Y axis turned by the rotation, (-sin, cos). sx is a length and thus
    // positive, so a mirror within the plane has to show as a negative sy.
    double signY = (-std::sin(rotation) * y.x + std::cos(rotation) * y.y) < 0.0 ? -1.0 : 1.0;
    if (sz == 0.0)
        return Acad::eCannotScaleNonUniformly;
    // The members change only after all tests have passed, so a refused matrix leaves the
    // placement as it was. The position is the image of the base point, which blockTransform
    // subtracts first.
    AcGePoint3d origin = blockOrigin(m_block);
    m_position = xform * origin;
    m_normal = normal;
    m_rotation = cad::normalizeAngle(rotation);
    m_scale = AcGeScale3d(sx, sy * signY, sz);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::appendAttribute(AcDbAttribute* attribute) {
    AcDbObjectId ignored;
    return appendAttribute(ignored, attribute);
}

Acad::ErrorStatus AcDbBlockReference::appendAttribute(AcDbObjectId& attributeId,
                                                      AcDbAttribute* attribute) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    if (attribute == nullptr)
        return Acad::eNullObjectPointer;
    // The reference must already be in a database: its object id becomes the owner, and the
    // attribute joins the same database.
    AcDbDatabase* db = database();
    if (db == nullptr)
        return Acad::eNotInDatabase;
    attribute->setOwnerId(objectId());
    if (Acad::ErrorStatus es = db->addAcDbObject(attributeId, attribute); es != Acad::eOk)
        return es;
    // Listed only after the database has accepted the attribute, so a failed add leaves the list
    // unchanged.
    m_attributes.push_back(attributeId);
    return Acad::eOk;
}

AcDbObjectIterator* AcDbBlockReference::attributeIterator() const {
    assertReadEnabled();
    return new AcDbObjectIterator(m_attributes);
}

// Refers to the live list, so appending an attribute can invalidate iterators over it. The list
// may hold null or erased ids, which callers have to skip.
const std::vector<AcDbObjectId>& AcDbBlockReference::attributeIds() const {
    assertReadEnabled();
    return m_attributes;
}

/// Runs fn on each live attribute opened for write; the first failing open
/// ends the walk with its status.
template <class Fn>
static Acad::ErrorStatus forEachAttribute(const std::vector<AcDbObjectId>& ids, bool openErased,
                                          Fn&& fn) {
    for (AcDbObjectId id : ids) {
        if (id.isNull())
            continue;
        AcDbAttribute* attribute = nullptr;
        Acad::ErrorStatus es = acdbOpenObject(attribute, id, AcDb::kForWrite, openErased);
        // An erased attribute is no error and is passed over; with openErased set it is opened
        // instead.
        if (es == Acad::eWasErased)
            continue;
        if (es != Acad::eOk)
            return es;
        es = fn(*attribute);
        // Closed before the status is looked at, so a failing fn does not leave the attribute
        // open. Attributes handled earlier keep their change.
        attribute->close();
        if (es != Acad::eOk)
            return es;
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::transformBy(const AcGeMatrix3d& xform) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    // xform stands on the left so that it acts after the present placement. If the product cannot
    // be stored, the method ends before any attribute has moved.
    if (Acad::ErrorStatus es = setBlockTransform(xform * blockTransform()); es != Acad::eOk)
        return es;
    return forEachAttribute(m_attributes, false,
                            [&](AcDbAttribute& attribute) { return attribute.transformBy(xform); });
}

Acad::ErrorStatus AcDbBlockReference::subErase(Adesk::Boolean erasing) {
    // The base class goes first; if it refuses, the attributes are left alone.
    if (Acad::ErrorStatus es = AcDbEntity::subErase(erasing); es != Acad::eOk)
        return es;
    // The erase that undo or redo takes back recorded each attribute's erase
    // too, and the restore holds those attributes open while it puts them
    // back itself: following them here would fail on them and leave the
    // reference erased.
    if (isUndoing())
        return Acad::eOk;
    // Erased attributes must be opened too, because the same walk brings them back when erasing is
    // false.
    return forEachAttribute(m_attributes, true,
                            [&](AcDbAttribute& attribute) { return attribute.erase(erasing); });
}

Acad::ErrorStatus AcDbBlockReference::getGeomExtents(AcDbExtents& extents) const {
    if (Acad::ErrorStatus es = assertReadEnabled(); es != Acad::eOk)
        return es;
    AcDbBlockTableRecord* record = nullptr;
    if (acdbOpenObject(record, m_block, AcDb::kForRead) != Acad::eOk)
        return Acad::eInvalidExtents;
    AcGeMatrix3d xform = blockTransform();
    AcDbExtents result;
    {
        // The iterator works on the open record, so the inner block ends its life before
        // record->close().
        AcDbBlockTableRecordIterator it(*record, true, true);
        for (; !it.done(); it.step()) {
            AcDbEntity* entity = nullptr;
            if (it.getEntity(entity, AcDb::kForRead) != Acad::eOk)
                continue;
            AcDbExtents part;
            // Attribute definitions do not count; the attributes of this reference are measured
            // further down instead.
            if (!AcDbAttributeDefinition::cast(entity) &&
                entity->getGeomExtents(part) == Acad::eOk) {
                AcGePoint3d lo = part.minPoint();
                AcGePoint3d hi = part.maxPoint();
                // All eight corners are needed once the block is rotated. For a box from (0,0) to
                // (2,1) turned 45 degrees, corner (2,0) lands at x 1.41, beyond the 0.71 of corner
                // (2,1). The result encloses the entity but can be larger than its tight box.
                for (double x : {lo.x, hi.x})
                    for (double y : {lo.y, hi.y})
                        for (double z : {lo.z, hi.z})
                            result.addPoint(xform * AcGePoint3d(x, y, z));
            }
            entity->close();
        }
    }
    record->close();
    for (AcDbObjectId id : m_attributes) {
        AcDbAttribute* attribute = nullptr;
        if (id.isNull() || acdbOpenObject(attribute, id, AcDb::kForRead) != Acad::eOk)
            continue;
        AcDbExtents part;
        // Attributes have their own placed geometry, so xform is not applied again; invisible ones
        // add nothing.
        if (!attribute->isInvisible() && attribute->getGeomExtents(part) == Acad::eOk)
            result.addExt(part);
        attribute->close();
    }
    // A block with nothing measurable ends here, and the caller's extents are left untouched.
    if (!result.isValid())
        return Acad::eInvalidExtents;
    extents = result;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::explode(AcDbVoidPtrArray& entitySet) const {
    if (Acad::ErrorStatus es = assertReadEnabled(); es != Acad::eOk)
        return es;
    AcDbBlockTableRecord* record = nullptr;
    if (Acad::ErrorStatus es = acdbOpenObject(record, m_block, AcDb::kForRead); es != Acad::eOk)
        return es;
    AcGeMatrix3d xform = blockTransform();
    // Pieces are gathered here first, so that entitySet receives either the full result or
    // nothing.
    std::vector<AcDbEntity*> pieces;
    Acad::ErrorStatus status = Acad::eOk;
    {
        AcDbBlockTableRecordIterator it(*record, true, true);
        for (; !it.done() && status == Acad::eOk; it.step()) {
            AcDbEntity* entity = nullptr;
            if (it.getEntity(entity, AcDb::kForRead) != Acad::eOk)
                continue;
            AcDbEntity* copy = nullptr;
            // Attribute definitions are copied like other entities, while the attributes in
            // m_attributes take no part.
            status = entity->getTransformedCopy(xform, copy);
            entity->close();
            if (status == Acad::eOk && copy)
                pieces.push_back(copy);
        }
    }
    record->close();
    if (status != Acad::eOk) {
        // The copies still belong to this method at this point, so they are deleted when a later
        // one fails.
        for (AcDbEntity* piece : pieces)
            delete piece;
        return status;
    }
    // From here on the caller owns the pieces.
    for (AcDbEntity* piece : pieces)
        entitySet.append(piece);
    return Acad::eOk;
}

// DWG, after AcDbEntity: block (hard pointer), position, scale factors (three
// doubles), rotation, normal, Int32 attribute count and the attributes as
// hard owners.
Acad::ErrorStatus AcDbBlockReference::dwgOutFields(AcDbDwgFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbEntity::dwgOutFields(filer); es != Acad::eOk)
        return es;
    auto file = [this](auto& f) {
        f.writeHardPointerId(m_block);
        f.writePoint3d(m_position);
        f.writeDouble(m_scale.sx);
        f.writeDouble(m_scale.sy);
        f.writeDouble(m_scale.sz);
        f.writeDouble(m_rotation);
        f.writeVector3d(m_normal);
        // The count covers null and erased ids as well, because it must equal the number of ids
        // written next.
        f.writeInt32(static_cast<Adesk::Int32>(m_attributes.size()));
        for (AcDbObjectId id : m_attributes)
            f.writeHardOwnershipId(id);
    };
    if (cad::persist::FileDwgFiler* native = filer->nativeFileWriter())
        file(*native);
    else
        file(*filer);
    return filer->filerStatus();
}

Acad::ErrorStatus cad::DbInternals::setAttributeIds(AcDbBlockReference& ref,
                                                    const std::vector<AcDbObjectId>& ids) {
    if (Acad::ErrorStatus es = ref.assertWriteEnabled(); es != Acad::eOk)
        return es;
    // Replaces only the list: unlike appendAttribute, it sets no owner and adds nothing to the
    // database.
    ref.m_attributes = ids;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::dwgInFields(AcDbDwgFiler* filer) {
    if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(filer); es != Acad::eOk)
        return es;
    AcDbHardPointerId block;
    Adesk::Int32 count = 0;
    filer->readHardPointerId(&block);
    filer->readPoint3d(&m_position);
    filer->readDouble(&m_scale.sx);
    filer->readDouble(&m_scale.sy);
    filer->readDouble(&m_scale.sz);
    filer->readDouble(&m_rotation);
    filer->readVector3d(&m_normal);
    filer->readInt32(&count);
    // The count is used only after the status shows that the fixed fields were read; m_block and
    // the attribute list are still unchanged here.
    if (filer->filerStatus() != Acad::eOk)
        return filer->filerStatus();
    if (count < 0)
        return Acad::eFilerError;
    m_block = block;
    m_attributes.clear();
    // The status test ends the loop at the first failed read, so a count larger than the data does
    // not keep it running.
    for (Adesk::Int32 i = 0; i < count && filer->filerStatus() == Acad::eOk; ++i) {
        AcDbHardOwnershipId id;
        if (filer->readHardOwnershipId(&id) == Acad::eOk)
            m_attributes.push_back(id);
    }
    return filer->filerStatus();
}

// DXF subclass "AcDbBlockReference": 66 1 when attributes follow, 2 block
// name, 10 position (object coordinates), 41/42/43 scale factors, 50
// rotation (degrees), 210 normal. The attributes are objects of their own,
// written after the reference and closed by SEQEND by the DXF writer.
Acad::ErrorStatus AcDbBlockReference::dxfOutFields(AcDbDxfFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer); es != Acad::eOk)
        return es;
    filer->writeItem(AcDb::kDxfSubclass, "AcDbBlockReference");
    bool hasAttributes = false;
    // Null and erased ids do not count, so group 66 is left out when no live attribute would
    // follow.
    for (AcDbObjectId id : m_attributes)
        hasAttributes = hasAttributes || (!id.isNull() && !id.isErased());
    if (hasAttributes)
        filer->writeItem(AcDb::kDxfHasSubentities, static_cast<Adesk::Int16>(1));
    // Without a block, the name kept from reading is written again, so the reference does not lose
    // it.
    std::string name = m_block.isNull() ? m_unresolvedBlockName : fields::recordName(m_block);
    filer->writeItem(AcDb::kDxfBlockName, name.c_str());
    fields::writeOcsPoint(filer, AcDb::kDxfXCoord, m_position, m_normal);
    // A factor of exactly 1 is left out; the reader leaves a factor alone when its group is
    // missing.
    if (m_scale.sx != 1.0)
        filer->writeItem(static_cast<AcDb::DxfCode>(41), m_scale.sx);
    if (m_scale.sy != 1.0)
        filer->writeItem(static_cast<AcDb::DxfCode>(42), m_scale.sy);
    if (m_scale.sz != 1.0)
        filer->writeItem(static_cast<AcDb::DxfCode>(43), m_scale.sz);
    if (m_rotation != 0.0)
        filer->writeItem(AcDb::kDxfAngle, fields::degrees(m_rotation));
    fields::writeNormal(filer, m_normal);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbBlockReference::dxfInFields(AcDbDxfFiler* filer) {
    if (Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer); es != Acad::eOk)
        return es;
    if (!filer->atSubclassData("AcDbBlockReference"))
        return Acad::eBadDxfSequence;
    // Position and normal are held in locals because group 210 may come after group 10, and the
    // conversion needs both.
    AcGePoint3d position;
    AcGeVector3d normal = AcGeVector3d::kZAxis;
    Acad::ErrorStatus es = fields::readSubclassGroups(filer, [&](int code) {
        switch (code) {
        case 2: {
            std::string name = fields::textOf(filer);
            m_block = fields::blockId(filer->database(), name);
            // The name is kept only when the lookup fails; a resolved block is known by its id
            // alone.
            m_unresolvedBlockName = m_block.isNull() ? name : std::string();
            break;
        }
        case 10:
            position = fields::pointOf(filer);
            break;
        case 41:
            // An unusable factor, such as 0, is skipped and the previous one stays.
            if (const double factor = fields::realOf(filer); isUsableFactor(factor))
                m_scale.sx = factor;
            break;
        case 42:
            if (const double factor = fields::realOf(filer); isUsableFactor(factor))
                m_scale.sy = factor;
            break;
        case 43:
            if (const double factor = fields::realOf(filer); isUsableFactor(factor))
                m_scale.sz = factor;
            break;
        case 50:
            m_rotation = fields::radians(fields::realOf(filer));
            break;
        case 210:
            normal = fields::sanitizedNormal(fields::vectorOf(filer));
            break;
        // Group 66 falls through here too: this method does not fill m_attributes.
        default:
            break;
        }
    });
    m_normal = normal;
    // Converted once the normal is final. With normal (0,0,-1) the object X axis is world -X, so a
    // stored (5,2,0) becomes (-5,2,0).
    m_position = fields::toWcs(position, normal);
    return es;
}
