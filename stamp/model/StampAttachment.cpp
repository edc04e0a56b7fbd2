// Attachments: lookups through the extension dictionary, the placement
// rule, and the link repairs on erase.
#include "stamp/model/StampAttachment.h"

#include "stamp/model/VistagAttach.h"
#include "stamp/model/VistagObj.h"

#include "host/TextExtents.h"

#include "host/acdb.h"
#include "host/acge.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace vistag {

namespace {

// Links stamp texts to one another and moves a slave text into place after its master. A lookup
// goes from a text through its extension dictionary to the VistagAttach stored under this key;
// from there AttachTo leads on to the slave text, while MReactorId leads to the master's
// attachment and not to its text. Placement is split in two: slavePlace computes from the master
// alone, and applySlavePlace writes the result to the slave. FindAttachment and
// FindMasterAttachment hand back objects open for write, which the caller has to close.
constexpr const char* kAttachKey = "SheetmarkAttach";

/// The key's entry of an object's extension dictionary, without opening it.
AcDbObjectId extensionEntry(const AcDbObject& object, const char* key) {
    AcDbObjectId dictId = object.extensionDictionary();
    if (dictId.isNull())
        return {};
    AcDbObjectPointer<AcDbDictionary> dict(dictId, AcDb::kForRead);
    if (!dict)
        return {};
    AcDbObjectId entry;
    if (dict->getAt(key, entry) != Acad::eOk)
        return {};
    return entry;
}

} // namespace

bool AddAttachment(AcDbText* text, AcDbObjectId extDictId, AcDbObjectId attachTo,
                   AcDbObjectId mReactorId, double offset) {
    auto attach = std::make_unique<VistagAttach>();
    if (!attachTo.isNull())
        attach->setAttachTo(attachTo);
    if (!mReactorId.isNull())
        attach->setMReactorId(mReactorId);
    if (offset != 0.0)
        attach->setOffset(offset);
    AcDbObjectPointer<AcDbDictionary> dict(extDictId, AcDb::kForWrite);
    if (!dict)
        return false;
    AcDbObjectId attachId;
    // Once setAt succeeds the database owns the attachment, hence the release below; on failure
    // the unique_ptr still owns it and deletes it.
    if (dict->setAt(kAttachKey, attach.get(), attachId) != Acad::eOk)
        return false;
    attach.release()->close();
    dict.close();
    // The reactor is added by object id, which exists only after setAt has put the attachment into
    // the database.
    text->addPersistentReactor(attachId);
    return true;
}

AcDbObjectId FindAttachmentId(const AcDbEntity* entity) {
    if (AcDbText::cast(entity) == nullptr)
        return {};
    return extensionEntry(*entity, kAttachKey);
}

bool IsStampText(const AcDbEntity* entity) {
    return !FindAttachmentId(entity).isNull();
}

VistagAttach* FindAttachment(const AcDbEntity* entity) {
    AcDbObjectId id = FindAttachmentId(entity);
    if (id.isNull())
        return nullptr;
    VistagAttach* attach = nullptr;
    if (acdbOpenObject(attach, id, AcDb::kForWrite) != Acad::eOk)
        return nullptr;
    return attach;
}

VistagAttach* FindMasterAttachment(const VistagObj* stamp) {
    AcDbObjectId masterId;
    {
        // The stamp's VistagObj and its VistagAttach sit in the same extension dictionary, so the
        // owner of the one is where the other is looked up.
        AcDbObjectPointer<AcDbDictionary> dict(stamp->ownerId(), AcDb::kForRead);
        if (!dict)
            return nullptr;
        AcDbObjectId ownId;
        if (dict->getAt(kAttachKey, ownId) != Acad::eOk)
            return nullptr;
        AcDbObjectPointer<VistagAttach> own(ownId, AcDb::kForRead);
        if (!own)
            return nullptr;
        // Only the id leaves this block, so the dictionary and the stamp's own attachment are
        // closed before the master's is opened for write.
        masterId = own->mReactorId();
    }
    if (masterId.isNull())
        return nullptr;
    VistagAttach* master = nullptr;
    if (acdbOpenObject(master, masterId, AcDb::kForWrite, true) != Acad::eOk)
        return nullptr;
    return master;
}

std::string OffsetText(const VistagObj* stamp) {
    VistagAttach* master = FindMasterAttachment(stamp);
    if (master == nullptr)
        return {};
    // An offset of 0.5 gives "0.500". The master's attachment is a raw pointer open for write, so
    // it is closed by hand before returning.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", master->offset());
    master->close();
    return buffer;
}

namespace {

// Left, aligned and fit text on the base line is located by its position; other justifications are
// located by the alignment point.
bool placedByPosition(const AcDbText& text) {
    const AcDb::TextHorzMode h = text.horizontalMode();
    return text.verticalMode() == AcDb::kTextBase &&
           (h == AcDb::kTextLeft || h == AcDb::kTextAlign || h == AcDb::kTextFit);
}

} // namespace

SlavePlace slavePlace(const AcDbText& master, double width, double gap) {
    const AcGePoint3d reference =
        placedByPosition(master) ? master.position() : master.alignmentPoint();
    const AcDbDatabase* db = master.database();
    if (db == nullptr)
        db = acdbCurDwg();
    const double dimscale = db != nullptr ? db->dimscale() : 1.0;
    // With a gap of 0.5, a DIMSCALE of 48 and a width of 10, the distance is 0.5 * 48 + 10 = 34;
    // with DIMSCALE 0 it is 10.5. The width is not scaled.
    double distance = dimscale != 0.0 ? gap * dimscale : gap;
    distance += width;
    double angle = master.rotation();
    // A right-justified master extends back from its reference point, so the slave goes the other
    // way: at rotation 0 and distance 34 it lands 34 to the left. Only the direction is turned;
    // the slave's own rotation stays that of the master.
    if (master.horizontalMode() == AcDb::kTextRight)
        angle += 3.14159265359;

    const AcGeVector3d normal = master.normal();
    // The rotation is measured in the text's own plane, so the offset is added in ECS coordinates
    // and the result taken back to WCS. Where a conversion yields nothing, the unconverted point
    // is used.
    AcGePoint3d p = cad::wcsToEcs(reference, normal).value_or(reference);
    p.x += distance * std::cos(angle);
    p.y += distance * std::sin(angle);
    SlavePlace place;
    place.point = cad::ecsToWcs(p, normal).value_or(p);
    place.rotation = master.rotation();
    place.normal = normal;
    return place;
}

void applySlavePlace(AcDbText& slave, const SlavePlace& place) {
    // The slave's own justification decides which point is set, independently of the master's, so
    // a left-justified master can have a centred slave.
    if (slave.verticalMode() != AcDb::kTextBase)
        slave.setAlignmentPoint(place.point);
    else if (placedByPosition(slave))
        slave.setPosition(place.point);
    else
        slave.setAlignmentPoint(place.point);
    slave.setRotation(place.rotation);
    slave.setNormal(place.normal);
    slave.recordGraphicsModified(true);
}

void PlaceSlave(const AcDbText& master, AcDbText& slave, const ads_point lowerLeft,
                const ads_point upperRight, double gap) {
    // Only the x extent counts: corners at x 2 and x 12 give a width of 10.
    applySlavePlace(slave, slavePlace(master, upperRight[0] - lowerLeft[0], gap));
}

void FixLinksOnErase(const AcDbText& text, EraseChange change) {
    AcDbObjectId ownId = FindAttachmentId(&text);
    if (ownId.isNull())
        return;
    AcDbObjectId slaveId, masterId;
    {
        // Opened even when erased, because the attachment may have been erased together with its
        // text and its links are still needed.
        AcDbObjectPointer<VistagAttach> own(ownId, AcDb::kForRead, true);
        if (!own)
            return;
        slaveId = own->attachTo();
        masterId = own->mReactorId();
    }
    if (!slaveId.isNull()) {
        AcDbObjectPointer<AcDbText> slave(slaveId, AcDb::kForRead, true);
        if (slave) {
            AcDbObjectPointer<VistagAttach> slaveAttach(FindAttachment(slave.object()));
            // The slave stores the id of this text's attachment, whereas the master below stores
            // the id of the text itself. Swapping the two would break the lookups that follow
            // these links.
            if (slaveAttach)
                slaveAttach->setMReactorId(change == EraseChange::Erased ? AcDbObjectId() : ownId);
        }
    }
    if (!masterId.isNull()) {
        AcDbObjectPointer<VistagAttach> master(masterId, AcDb::kForWrite, true);
        if (master)
            master->setAttachTo(change == EraseChange::Erased ? AcDbObjectId() : text.objectId());
    }
}

} // namespace vistag
