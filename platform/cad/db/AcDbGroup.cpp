// Groups: ordered entity references under a name in the group dictionary.
#include "platform/cad/db/AcDbGroup.h"

#include "platform/cad/db/AcDbDictionary.h"
#include "platform/cad/db/AcDbDwgFiler.h"
#include "platform/cad/db/AcDbDxfFiler.h"
#include "platform/cad/db/AcDbEntity.h"
#include "platform/cad/db/AcDbOpenObject.h"
#include "platform/cad/db/DatabaseImpl.h"

#include <algorithm>

// Keeps an ordered list of entity ids and files it with a description and a selectable flag. The
// name is not a member: getName and setName find it by looking up the group's own id in the
// dictionary that owns it. Erased entities stay in the list and are passed over when entities are
// counted, listed, tested or written to DXF. Both readers gather the ids in a local list and
// replace m_ids only after the reading loop has ended well.
ACRX_DXF_DEFINE_MEMBERS(AcDbGroup, AcDbObject, 0, GROUP, "ObjectDBX Classes")

AcDbGroup::AcDbGroup() = default;

// A null description becomes an empty one, since a std::string must not be built from a null
// pointer.
AcDbGroup::AcDbGroup(const char* description, bool selectable)
    : m_description(description != nullptr ? description : ""), m_selectable(selectable) {}

AcDbGroup::~AcDbGroup() = default;

Acad::ErrorStatus AcDbGroup::getName(char*& name) const {
    name = nullptr;
    Acad::ErrorStatus es = assertReadEnabled();
    if (es != Acad::eOk)
        return es;
    auto* dict = AcDbDictionary::cast(cad::DbInternals::peek(ownerId()));
    if (dict == nullptr)
        return Acad::eNotInDatabase;
    // The dictionary is searched by id, and an empty key means that it has no entry for this
    // group.
    const std::string key = dict->findKeyOf(objectId());
    if (key.empty())
        return Acad::eNotInDatabase;
    name = acutNewString(key.c_str());
    return Acad::eOk;
}

Acad::ErrorStatus AcDbGroup::setName(const char* newName) {
    if (newName == nullptr || newName[0] == '\0')
        return Acad::eInvalidInput;
    AcDbDictionary* dict = nullptr;
    // The name lives in the dictionary, so that is what gets opened for write; the group itself
    // needs no write access.
    Acad::ErrorStatus es = acdbOpenObject(dict, ownerId(), AcDb::kForWrite);
    if (es != Acad::eOk)
        return es;
    const std::string oldName = dict->findKeyOf(objectId());
    const bool renamed = !oldName.empty() && dict->setName(oldName.c_str(), newName);
    // Closed before the result is returned, so the dictionary does not stay open when the rename
    // is refused.
    dict->close();
    return renamed ? Acad::eOk : Acad::eDuplicateKey;
}

const char* AcDbGroup::description() const {
    assertReadEnabled();
    return m_description.c_str();
}

Acad::ErrorStatus AcDbGroup::setDescription(const char* description) {
    Acad::ErrorStatus es = assertWriteEnabled();
    // Null is stored as an empty description, as in the constructor.
    if (es == Acad::eOk)
        m_description = description != nullptr ? description : "";
    return es;
}

bool AcDbGroup::isSelectable() const {
    assertReadEnabled();
    return m_selectable;
}

Acad::ErrorStatus AcDbGroup::setSelectable(bool selectable) {
    Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk)
        m_selectable = selectable;
    return es;
}

Acad::ErrorStatus AcDbGroup::append(AcDbObjectId id) {
    if (id.isNull())
        return Acad::eNullObjectId;
    // Answered before write access is asked for, so adding a present id succeeds even on a group
    // open for read.
    if (std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end())
        return Acad::eOk;
    Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk)
        m_ids.push_back(id);
    return es;
}

// Stops at the first failure and keeps what was added before it: with a valid id, a null id and
// another valid id, the first is in the group, the call returns eNullObjectId and the last is not
// tried.
Acad::ErrorStatus AcDbGroup::append(const AcDbObjectIdArray& ids) {
    for (const AcDbObjectId& id : ids) {
        Acad::ErrorStatus es = append(id);
        if (es != Acad::eOk)
            return es;
    }
    return Acad::eOk;
}

// The ids after the removed one move up, so the order of the rest is kept.
Acad::ErrorStatus AcDbGroup::remove(AcDbObjectId id) {
    auto it = std::find(m_ids.begin(), m_ids.end(), id);
    if (it == m_ids.end())
        return Acad::eKeyNotFound;
    Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk)
        m_ids.erase(it);
    return es;
}

Acad::ErrorStatus AcDbGroup::clear() {
    Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk)
        m_ids.clear();
    return es;
}

bool AcDbGroup::has(const AcDbEntity* pEntity) const {
    return pEntity != nullptr && has(pEntity->objectId());
}

// An erased entity is reported as absent although its id is still in m_ids.
bool AcDbGroup::has(AcDbObjectId id) const {
    assertReadEnabled();
    return !id.isNull() && !id.isErased() &&
           std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end();
}

// Counts by building the list, so the number agrees with what allEntityIds returns.
Adesk::UInt32 AcDbGroup::numEntities() const {
    AcDbObjectIdArray ids;
    return allEntityIds(ids);
}

Adesk::UInt32 AcDbGroup::allEntityIds(AcDbObjectIdArray& ids) const {
    assertReadEnabled();
    // Earlier content of the caller's array is dropped, so the length at the end is the group's
    // count alone.
    ids.removeAll();
    for (AcDbObjectId id : m_ids) {
        if (!id.isErased())
            ids.append(id);
    }
    return static_cast<Adesk::UInt32>(ids.length());
}

Acad::ErrorStatus AcDbGroup::dwgOutFields(AcDbDwgFiler* filer) const {
    Acad::ErrorStatus es = AcDbObject::dwgOutFields(filer);
    if (es != Acad::eOk)
        return es;
    filer->writeString(m_description);
    filer->writeBool(m_selectable);
    // Erased entities are counted and written too. The count must equal the number of pointers
    // that follow, because dwgInFields loops by it.
    filer->writeInt32(static_cast<Adesk::Int32>(m_ids.size()));
    for (AcDbObjectId id : m_ids)
        filer->writeHardPointerId(id);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbGroup::dwgInFields(AcDbDwgFiler* filer) {
    Acad::ErrorStatus es = AcDbObject::dwgInFields(filer);
    if (es != Acad::eOk)
        return es;
    std::string description;
    Adesk::Boolean selectable = true;
    Adesk::Int32 count = 0;
    if (filer->readString(description) != Acad::eOk || filer->readBool(&selectable) != Acad::eOk ||
        filer->readInt32(&count) != Acad::eOk)
        return filer->filerStatus();
    if (count < 0) {
        // The status is set on the filer as well as returned, so that a caller who asks the filer
        // also sees the failure.
        filer->setFilerStatus(Acad::eFilerError);
        return Acad::eFilerError;
    }
    std::vector<AcDbObjectId> ids;
    for (Adesk::Int32 i = 0; i < count; ++i) {
        AcDbHardPointerId id;
        if (filer->readHardPointerId(&id) != Acad::eOk)
            return filer->filerStatus();
        // Null ids are dropped, as append would refuse them, so the list may be shorter than the
        // stored count.
        if (!id.isNull())
            ids.push_back(id);
    }
    // The members change only after all reads have succeeded, so a failed read leaves the group's
    // own fields as they were.
    m_description = std::move(description);
    m_selectable = selectable;
    m_ids = std::move(ids);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbGroup::dxfOutFields(AcDbDxfFiler* filer) const {
    Acad::ErrorStatus es = AcDbObject::dxfOutFields(filer);
    if (es != Acad::eOk)
        return es;
    filer->writeItem(AcDb::kDxfSubclass, "AcDbGroup");
    filer->writeItem(AcDb::kDxfXTextString, m_description.c_str());
    filer->writeItem(AcDb::kDxfInt16, static_cast<Adesk::Int16>(0));
    filer->writeItem(AcDb::kDxfRegAppFlags, static_cast<Adesk::Int16>(m_selectable ? 1 : 0));
    for (AcDbObjectId id : m_ids) {
        // Erased entities can be left out here because no count is written with the ids.
        if (!id.isErased())
            filer->writeItem(AcDb::kDxfHardPointerId, id);
    }
    return filer->filerStatus();
}

// The description and the flag go straight into the members as they are met, while the ids wait in
// a local list. A failure part way can therefore leave a new description with the old ids.
Acad::ErrorStatus AcDbGroup::dxfInFields(AcDbDxfFiler* filer) {
    Acad::ErrorStatus es = AcDbObject::dxfInFields(filer);
    if (es != Acad::eOk)
        return es;
    if (!filer->atSubclassData("AcDbGroup"))
        return Acad::eBadDxfSequence;
    std::vector<AcDbObjectId> ids;
    int code = 0;
    while ((es = filer->readGroupCode(code)) == Acad::eOk) {
        if (code == AcDb::kDxfXTextString) {
            m_description.clear();
            (void)filer->readString(m_description);
        } else if (code == AcDb::kDxfRegAppFlags) {
            Adesk::Int16 flag = 0;
            (void)filer->readInt16(flag);
            // Any value other than 0 counts as selectable.
            m_selectable = flag != 0;
        } else if (code == AcDb::kDxfHardPointerId) {
            AcDbObjectId id;
            (void)filer->readObjectId(id);
            if (!id.isNull())
                ids.push_back(id);
        }
    }
    // The loop has no break, so it ends only on a status other than eOk, and eEndOfObject is the
    // one that means all groups were read.
    if (es != Acad::eEndOfObject)
        return es;
    m_ids = std::move(ids);
    return filer->filerStatus();
}
