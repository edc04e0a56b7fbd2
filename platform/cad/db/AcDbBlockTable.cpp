// The block table, block table records with their entities, and the
// iterators over both.
#include "platform/cad/db/AcDbBlockTable.h"

#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbDwgFiler.h"
#include "platform/cad/db/AcDbDxfFiler.h"
#include "platform/cad/db/AcDbEntity.h"
#include "platform/cad/db/AcDbOpenObject.h"
#include "platform/cad/db/DatabaseImpl.h"
#include "platform/cad/rx/AcRxClass.h"

#include <algorithm>
#include <string>

// Keeps a block's entities as an ordered list of object ids and walks that list by index.
// Appending puts an entity into the record's database first and only then links the two sides: the
// entity gets the record as its owner, the list gets its id. Erased entities keep their place in
// the list, so iterators and queries test for erasure themselves. The DWG code carries the list
// with the record, while the DXF code carries only the name and a flags value. The table and its
// iterator add typed versions of the lookups in their base classes.
ACRX_DXF_DEFINE_MEMBERS(AcDbBlockTableRecord, AcDbSymbolTableRecord, 0, BLOCK_RECORD,
                        "ObjectDBX Classes")
ACRX_CONS_DEFINE_MEMBERS(AcDbBlockTable, AcDbSymbolTable)

void cad::DbInternals::appendEntity(AcDbBlockTableRecord& block, AcDbObjectId entityId) {
    // Adds the id alone: no open-mode check, no owner set on the entity and no test for
    // duplicates, so the caller answers for all three.
    block.m_entities.push_back(entityId);
}

std::vector<AcDbObjectId>& cad::DbInternals::entityList(AcDbBlockTableRecord& block) {
    return block.m_entities;
}

AcDbBlockTableRecord::AcDbBlockTableRecord() = default;
AcDbBlockTableRecord::~AcDbBlockTableRecord() = default;

Acad::ErrorStatus AcDbBlockTableRecord::appendAcDbEntity(AcDbEntity* pEntity) {
    AcDbObjectId id;
    return appendAcDbEntity(id, pEntity);
}

// Each refusal comes before the first change, and pOutputId is null unless the append succeeds.
Acad::ErrorStatus AcDbBlockTableRecord::appendAcDbEntity(AcDbObjectId& pOutputId,
                                                         AcDbEntity* pEntity) {
    pOutputId = AcDbObjectId();
    if (!isWriteEnabled()) {
        cad::protocolViolation("appendAcDbEntity on a block not open for write");
        return Acad::eNotOpenForWrite;
    }
    if (pEntity == nullptr)
        return Acad::eNullEntityPointer;
    AcDbDatabase* db = database();
    if (db == nullptr)
        return Acad::eNotInDatabase;
    if (!pEntity->objectId().isNull())
        return Acad::eAlreadyInDb;
    // Reached only after the refusals above, so a rejected entity causes no write step on the
    // block.
    cad::DbInternals::assertWriteForAppend(*this);
    // An entity without a layer goes on the current one. Its colour is the
    // caller's: a leader's note coloured by DIMCLRT before it is appended
    // must keep that colour.
    if (pEntity->layerId().isNull())
        pEntity->setLayer(db->clayer());
    // This gives the entity its id and handle, which the list needs. If it fails, for example when
    // handles have run out, the list is left as it was.
    Acad::ErrorStatus es = db->addAcDbObject(pOutputId, pEntity);
    if (es != Acad::eOk)
        return es;
    // Owner and list entry must agree: the entity names this record as its owner, and the record
    // lists the entity.
    pEntity->setOwnerId(objectId());
    m_entities.push_back(pOutputId);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockTableRecord::newIterator(AcDbBlockTableRecordIterator*& pIterator,
                                                    Adesk::Boolean atBeginning,
                                                    Adesk::Boolean skipDeleted) const {
    pIterator = nullptr;
    Acad::ErrorStatus es = assertReadEnabled();
    if (es == Acad::eOk)
        pIterator = new AcDbBlockTableRecordIterator(*this, atBeginning, skipDeleted);
    return es;
}

Adesk::Boolean AcDbBlockTableRecord::hasAttributeDefinitions() const {
    assertReadEnabled();
    // The class is looked up by its registered name, so this code needs no header for it. While
    // nothing is registered under that name the answer is false.
    AcRxClass* attdef = cad::rx::findClass("AcDbAttributeDefinition");
    if (attdef == nullptr)
        return false;
    for (AcDbObjectId id : m_entities) {
        // Peeking reads the entities without opening them, so the test doesn't depend on how each
        // one is open at the moment.
        AcDbObject* obj = cad::DbInternals::peek(id);
        if (obj != nullptr && !id.isErased() && obj->isKindOf(attdef))
            return true;
    }
    return false;
}

AcGePoint3d AcDbBlockTableRecord::origin() const {
    assertReadEnabled();
    return m_origin;
}

Acad::ErrorStatus AcDbBlockTableRecord::setOrigin(const AcGePoint3d& origin) {
    Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk)
        m_origin = origin;
    return es;
}

Adesk::Boolean AcDbBlockTableRecord::isAnonymous() const {
    assertReadEnabled();
    return !nameRef().empty() && nameRef()[0] == '*';
}

Adesk::Boolean AcDbBlockTableRecord::isLayout() const {
    assertReadEnabled();
    const std::string& name = nameRef();
    // Names are compared without regard to case, so "*Model_Space" counts as model space too.
    auto same = [&](const char* other) { return cad::NoCaseEqual()(name, other); };
    return same(ACDB_MODEL_SPACE) || same(ACDB_PAPER_SPACE);
}

Acad::ErrorStatus AcDbBlockTableRecord::dwgOutFields(AcDbDwgFiler* filer) const {
    Acad::ErrorStatus es = AcDbSymbolTableRecord::dwgOutFields(filer);
    if (es != Acad::eOk)
        return es;
    filer->writePoint3d(m_origin);
    // The count covers the whole list, erased entities included, and must equal the number of ids
    // written after it, because dwgInFields reads exactly that many.
    filer->writeInt32(static_cast<Adesk::Int32>(m_entities.size()));
    for (AcDbObjectId id : m_entities)
        filer->writeHardOwnershipId(id);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbBlockTableRecord::dwgInFields(AcDbDwgFiler* filer) {
    Acad::ErrorStatus es = AcDbSymbolTableRecord::dwgInFields(filer);
    if (es != Acad::eOk)
        return es;
    // Origin and list are read into locals and stored at the end, so a read that fails halfway
    // leaves the record's old origin and entities in place.
    AcGePoint3d origin;
    Adesk::Int32 count = 0;
    if (filer->readPoint3d(&origin) != Acad::eOk || filer->readInt32(&count) != Acad::eOk)
        return filer->filerStatus();
    if (count < 0) {
        // The error is also set on the filer, so its status agrees with the value returned here.
        filer->setFilerStatus(Acad::eFilerError);
        return Acad::eFilerError;
    }
    std::vector<AcDbObjectId> entities;
    // The count comes from the file, so it bounds the memory reserved up front only up to 1 << 20.
    // A damaged count of 2,000,000,000 reserves room for 1,048,576 ids and then fails at the first
    // read past the data; a genuine larger count still works, as the vector grows.
    entities.reserve(static_cast<std::size_t>(std::min<Adesk::Int32>(count, 1 << 20)));
    for (Adesk::Int32 i = 0; i < count; ++i) {
        AcDbHardOwnershipId id;
        if (filer->readHardOwnershipId(&id) != Acad::eOk)
            return filer->filerStatus();
        // Null ids are dropped, so the list can end up shorter than the count that was read.
        if (!id.isNull())
            entities.push_back(id);
    }
    m_origin = origin;
    m_entities = std::move(entities);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbBlockTableRecord::dxfOutFields(AcDbDxfFiler* filer) const {
    Acad::ErrorStatus es = AcDbSymbolTableRecord::dxfOutFields(filer);
    if (es != Acad::eOk)
        return es;
    filer->writeItem(AcDb::kDxfSubclass, "AcDbBlockTableRecord");
    filer->writeItem(AcDb::kDxfSymbolTableName, nameRef().c_str());
    // The flags are written as a constant 0, and dxfInFields passes over the group when reading.
    filer->writeItem(AcDb::kDxfInt16, static_cast<Adesk::Int16>(0));
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbBlockTableRecord::dxfInFields(AcDbDxfFiler* filer) {
    Acad::ErrorStatus es = AcDbSymbolTableRecord::dxfInFields(filer);
    if (es != Acad::eOk)
        return es;
    if (!filer->atSubclassData("AcDbBlockTableRecord"))
        return Acad::eBadDxfSequence;
    int code = 0;
    std::string name;
    while ((es = filer->readGroupCode(code)) == Acad::eOk) {
        // A name setName refuses (an empty one) stays unset: the reader
        // repairs the table's names once every record is in (SymbolNames.h).
        if (code == AcDb::kDxfSymbolTableName && filer->readString(name) == Acad::eOk)
            (void)setName(name.c_str());
    }
    // eEndOfObject is the normal way out of the loop; any other status is a read error and goes to
    // the caller.
    return es == Acad::eEndOfObject ? filer->filerStatus() : es;
}

// The iterator holds a reference to the record, not a copy of its list, so the record must outlive
// it.
AcDbBlockTableRecordIterator::AcDbBlockTableRecordIterator(const AcDbBlockTableRecord& record,
                                                           bool atBeginning, bool skipDeleted)
    : m_record(record) {
    start(atBeginning, skipDeleted);
}

// Moves on from the current position while it stands on an erased entity, and stays put when
// skipDeleted is false. With ids A, B (erased), C, a forward step from 0 reaches 1 and this takes
// it on to 2. It can run off either end, to -1 or n, which done() reports.
void AcDbBlockTableRecordIterator::skip(bool forward, bool skipDeleted) {
    const auto& ids = m_record.entityIds();
    const long n = static_cast<long>(ids.size());
    while (skipDeleted && m_pos >= 0 && m_pos < n &&
           ids[static_cast<std::size_t>(m_pos)].isErased())
        m_pos += forward ? 1 : -1;
}

void AcDbBlockTableRecordIterator::start(Adesk::Boolean atBeginning, Adesk::Boolean skipDeleted) {
    // The size is made signed before 1 is subtracted, so starting at the end of an empty record
    // gives -1, which done() recognises.
    m_pos = atBeginning ? 0 : static_cast<long>(m_record.entityIds().size()) - 1;
    skip(atBeginning, skipDeleted);
}

Adesk::Boolean AcDbBlockTableRecordIterator::done() const {
    // The size is read afresh each time. An iterator that has run off the end at position n is
    // therefore no longer done once another entity is appended.
    return m_pos < 0 || m_pos >= static_cast<long>(m_record.entityIds().size());
}

void AcDbBlockTableRecordIterator::step(Adesk::Boolean forward, Adesk::Boolean skipDeleted) {
    // Once off either end, stepping has no effect, not even backwards; start() or seek() sets a
    // position again.
    if (done())
        return;
    m_pos += forward ? 1 : -1;
    skip(forward, skipDeleted);
}

Acad::ErrorStatus AcDbBlockTableRecordIterator::getEntityId(AcDbObjectId& entityId) const {
    if (done()) {
        entityId = AcDbObjectId();
        return Acad::eInvalidIndex;
    }
    entityId = m_record.entityIds()[static_cast<std::size_t>(m_pos)];
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockTableRecordIterator::getEntity(AcDbEntity*& pEntity,
                                                          AcDb::OpenMode openMode,
                                                          Adesk::Boolean openErasedEntity) const {
    pEntity = nullptr;
    AcDbObjectId id;
    Acad::ErrorStatus es = getEntityId(id);
    if (es != Acad::eOk)
        return es;
    return acdbOpenAcDbEntity(pEntity, id, openMode, openErasedEntity);
}

Acad::ErrorStatus AcDbBlockTableRecordIterator::seek(AcDbObjectId id) {
    const auto& ids = m_record.entityIds();
    // A linear search that also finds erased entities. When the id is missing, the position stays
    // where it was.
    auto it = std::find(ids.begin(), ids.end(), id);
    if (it == ids.end())
        return Acad::eKeyNotFound;
    m_pos = static_cast<long>(it - ids.begin());
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockTableIterator::getRecord(AcDbBlockTableRecord*& pRecord,
                                                    AcDb::OpenMode openMode,
                                                    Adesk::Boolean openErasedRec) const {
    return getTypedRecord(pRecord, openMode, openErasedRec);
}

AcDbBlockTable::AcDbBlockTable() = default;
AcDbBlockTable::~AcDbBlockTable() = default;

Acad::ErrorStatus AcDbBlockTable::getAt(const char* entryName, AcDbBlockTableRecord*& pRec,
                                        AcDb::OpenMode openMode,
                                        Adesk::Boolean openErasedRec) const {
    return getTypedAt(entryName, pRec, openMode, openErasedRec);
}

Acad::ErrorStatus AcDbBlockTable::newIterator(AcDbBlockTableIterator*& pIterator,
                                              Adesk::Boolean atBeginning,
                                              Adesk::Boolean skipDeleted) const {
    return newTypedIterator(pIterator, atBeginning, skipDeleted);
}

AcRxClass* AcDbBlockTable::recordClass() const {
    return AcDbBlockTableRecord::desc();
}
