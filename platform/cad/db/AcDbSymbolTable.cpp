// Symbol tables and records: unique case-insensitive names, records in the
// order they were added.
#include "platform/cad/db/AcDbSymbolTable.h"

#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbDictionary.h"
#include "platform/cad/db/AcDbDwgFiler.h"
#include "platform/cad/db/AcDbDxfFiler.h"
#include "platform/cad/db/AcDbOpenObject.h"
#include "platform/cad/db/DatabaseImpl.h"

#include <algorithm>
#include <cstring>

// Keeps each symbol table as a vector of record ids in the order they were added and resolves
// names by a linear scan that ignores case. Lookups by name, the duplicate checks in add and
// setName, and has all go through find, which reads each record's name through peek without
// opening it. A record learns of its table through its owner id, which add sets, so a later rename
// can be checked against its neighbours. Erasing does not shorten the vector, so counting,
// searching and iterating test isErased themselves. The iterator holds a reference to its table
// and an index into that vector, so the table must outlive it.
ACRX_NO_CONS_DEFINE_MEMBERS(AcDbSymbolTableRecord, AcDbObject)
ACRX_NO_CONS_DEFINE_MEMBERS(AcDbSymbolTable, AcDbObject)

namespace {

// Lookup and both duplicate checks reach this one comparison through find, so they agree on which
// names count as equal.
bool sameName(const std::string& a, const char* b) {
    return cad::NoCaseEqual()(a, b);
}

} // namespace

// Appends the id with none of the checks add makes: open mode, class, name and duplicates are not
// looked at, and the record's owner is not set. The caller answers for all of these.
void cad::DbInternals::appendRecord(AcDbSymbolTable& table, AcDbObjectId recordId) {
    table.m_records.push_back(recordId);
}

AcDbSymbolTableRecord::AcDbSymbolTableRecord() = default;
AcDbSymbolTableRecord::~AcDbSymbolTableRecord() = default;

Acad::ErrorStatus AcDbSymbolTableRecord::getName(char*& pName) const {
    pName = nullptr;
    Acad::ErrorStatus es = assertReadEnabled();
    if (es == Acad::eOk)
        pName = acutNewString(m_name.c_str());
    return es;
}

// The pointer is set before the read check, so it is filled in even when an error is returned. It
// points into m_name, and a later setName or dwgInFields can invalidate it.
Acad::ErrorStatus AcDbSymbolTableRecord::getName(const char*& pName) const {
    pName = m_name.c_str();
    return assertReadEnabled();
}

// The name is judged before assertWriteEnabled is called, so a refused name leaves the record
// unchanged and is reported even when the record is not open for write.
Acad::ErrorStatus AcDbSymbolTableRecord::setName(const char* pName) {
    if (pName == nullptr || pName[0] == '\0')
        return Acad::eInvalidSymbolTableName;
    // A record that has no symbol table as owner skips the uniqueness test here; add makes that
    // test when the record joins a table.
    auto* table = AcDbSymbolTable::cast(cad::DbInternals::peek(ownerId()));
    if (table != nullptr) {
        const AcDbObjectId other = table->find(pName, false);
        // Finding the record itself is no conflict, which lets a rename change only the case, such
        // as "walls" to "WALLS". Erased records are not searched, so their names can be taken
        // again.
        if (!other.isNull() && other != objectId())
            return Acad::eDuplicateRecordName;
    }
    Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk)
        m_name = pName;
    return es;
}

// For example "SITE|WALLS" is dependent and "WALLS" is not. The result of the read check is not
// used, so the answer comes from m_name either way.
Adesk::Boolean AcDbSymbolTableRecord::isDependent() const {
    assertReadEnabled();
    return m_name.find('|') != std::string::npos;
}

Acad::ErrorStatus AcDbSymbolTableRecord::dwgOutFields(AcDbDwgFiler* filer) const {
    Acad::ErrorStatus es = AcDbObject::dwgOutFields(filer);
    if (es != Acad::eOk)
        return es;
    filer->writeString(m_name);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbSymbolTableRecord::dwgInFields(AcDbDwgFiler* filer) {
    Acad::ErrorStatus es = AcDbObject::dwgInFields(filer);
    if (es != Acad::eOk)
        return es;
    // Reading into a local keeps the old name when the read fails.
    std::string name;
    if (filer->readString(name) == Acad::eOk)
        m_name = std::move(name);
    return filer->filerStatus();
}

// Only the subclass marker is written here. The name has to follow the derived class's own marker,
// so the derived dxfOutFields writes it.
Acad::ErrorStatus AcDbSymbolTableRecord::dxfOutFields(AcDbDxfFiler* filer) const {
    Acad::ErrorStatus es = AcDbObject::dxfOutFields(filer);
    if (es != Acad::eOk)
        return es;
    filer->writeItem(AcDb::kDxfSubclass, "AcDbSymbolTableRecord");
    return filer->filerStatus();
}

// Stops right after the marker, leaving the filer where the derived class expects its own subclass
// data to begin.
Acad::ErrorStatus AcDbSymbolTableRecord::dxfInFields(AcDbDxfFiler* filer) {
    Acad::ErrorStatus es = AcDbObject::dxfInFields(filer);
    if (es != Acad::eOk)
        return es;
    return filer->atSubclassData("AcDbSymbolTableRecord") ? Acad::eOk : Acad::eBadDxfSequence;
}

AcDbSymbolTable::AcDbSymbolTable() = default;
AcDbSymbolTable::~AcDbSymbolTable() = default;

// A live match wins wherever it stands; an erased one is returned only when asked for and no live
// one exists. With "A" erased, "a" erased and "A" live, looking up "a" gives the third id, and
// without that live record it gives the first.
AcDbObjectId AcDbSymbolTable::find(const char* name, bool includeErased) const {
    if (name == nullptr)
        return AcDbObjectId();
    AcDbObjectId erasedMatch;
    for (AcDbObjectId id : m_records) {
        auto* rec = AcDbSymbolTableRecord::cast(cad::DbInternals::peek(id));
        // An id whose object cannot be peeked, or is not a symbol table record, is passed over
        // rather than ending the search.
        if (rec == nullptr || !sameName(rec->nameRef(), name))
            continue;
        if (!id.isErased())
            return id;
        if (includeErased && erasedMatch.isNull())
            erasedMatch = id;
    }
    return erasedMatch;
}

Acad::ErrorStatus AcDbSymbolTable::getAt(const char* entryName, AcDbSymbolTableRecord*& pRec,
                                         AcDb::OpenMode openMode,
                                         Adesk::Boolean openErasedRec) const {
    pRec = nullptr;
    AcDbObjectId id;
    Acad::ErrorStatus es = getAt(entryName, id, openErasedRec);
    if (es != Acad::eOk)
        return es;
    // The same erased flag goes to the lookup and to the open, so an erased record found by the
    // first is also requested as erased from the second.
    return acdbOpenObject(pRec, id, openMode, openErasedRec);
}

Acad::ErrorStatus AcDbSymbolTable::getAt(const char* entryName, AcDbObjectId& recordId,
                                         Adesk::Boolean getErasedRecord) const {
    recordId = AcDbObjectId();
    Acad::ErrorStatus es = assertReadEnabled();
    if (es != Acad::eOk)
        return es;
    // A null name also ends as eKeyNotFound, because find returns a null id for it.
    recordId = find(entryName, getErasedRecord);
    return recordId.isNull() ? Acad::eKeyNotFound : Acad::eOk;
}

bool AcDbSymbolTable::has(const char* name) const {
    assertReadEnabled();
    return !find(name, false).isNull();
}

// The id must be live and listed in this very table; a live record of another table gives false.
bool AcDbSymbolTable::has(AcDbObjectId id) const {
    assertReadEnabled();
    return !id.isNull() && !id.isErased() &&
           std::find(m_records.begin(), m_records.end(), id) != m_records.end();
}

Acad::ErrorStatus AcDbSymbolTable::add(AcDbSymbolTableRecord* pRecord) {
    AcDbObjectId id;
    return add(id, pRecord);
}

Acad::ErrorStatus AcDbSymbolTable::add(AcDbObjectId& recordId, AcDbSymbolTableRecord* pRecord) {
    recordId = AcDbObjectId();
    // isWriteEnabled only asks about the mode. assertWriteEnabled waits until every refusal below
    // is past, so a rejected record does not get that far.
    if (!isWriteEnabled()) {
        cad::protocolViolation("add to a symbol table not open for write");
        return Acad::eNotOpenForWrite;
    }
    if (pRecord == nullptr)
        return Acad::eNullObjectPointer;
    AcDbDatabase* db = database();
    // The table itself must already be in a database, since the record is added to the same one.
    if (db == nullptr)
        return Acad::eNotInDatabase;
    if (!pRecord->objectId().isNull())
        return Acad::eAlreadyInDb;
    // The derived table names its class through recordClass, so a text style table turns away a
    // registered-application record. The unchecked downcast in getTypedAt depends on this.
    if (!pRecord->isKindOf(recordClass()))
        return Acad::eWrongObjectType;
    if (pRecord->nameRef().empty())
        return Acad::eInvalidSymbolTableName;
    if (!find(pRecord->nameRef().c_str(), false).isNull())
        return Acad::eDuplicateRecordName;
    assertWriteEnabled();
    // The database must assign the id first, because the owner link and the list entry below both
    // concern a record that has one. If this fails, the list stays as it was.
    Acad::ErrorStatus es = db->addAcDbObject(recordId, pRecord);
    if (es != Acad::eOk)
        return es;
    // From here on setName can find this table through ownerId and check new names against it.
    pRecord->setOwnerId(objectId());
    m_records.push_back(recordId);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTable::newIterator(AcDbSymbolTableIterator*& pIterator,
                                               Adesk::Boolean atBeginning,
                                               Adesk::Boolean skipDeleted) const {
    pIterator = nullptr;
    Acad::ErrorStatus es = assertReadEnabled();
    if (es == Acad::eOk)
        pIterator = new AcDbSymbolTableIterator(*this, atBeginning, skipDeleted);
    return es;
}

// May be smaller than recordIds().size(): five ids with two erased give 3.
Adesk::UInt32 AcDbSymbolTable::numRecords() const {
    assertReadEnabled();
    return static_cast<Adesk::UInt32>(std::count_if(
        m_records.begin(), m_records.end(), [](AcDbObjectId id) { return !id.isErased(); }));
}

Acad::ErrorStatus AcDbSymbolTable::dwgOutFields(AcDbDwgFiler* filer) const {
    Acad::ErrorStatus es = AcDbObject::dwgOutFields(filer);
    if (es != Acad::eOk)
        return es;
    // The count is the full size, erased ids included, because the loop writes them too and
    // dwgInFields reads exactly that many.
    filer->writeInt32(static_cast<Adesk::Int32>(m_records.size()));
    for (AcDbObjectId id : m_records)
        filer->writeHardOwnershipId(id);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbSymbolTable::dwgInFields(AcDbDwgFiler* filer) {
    Acad::ErrorStatus es = AcDbObject::dwgInFields(filer);
    if (es != Acad::eOk)
        return es;
    Adesk::Int32 count = 0;
    if (filer->readInt32(&count) != Acad::eOk)
        return filer->filerStatus();
    if (count < 0) {
        // The filer is marked as failed as well, so code that looks only at its status also sees
        // the error.
        filer->setFilerStatus(Acad::eFilerError);
        return Acad::eFilerError;
    }
    std::vector<AcDbObjectId> records;
    for (Adesk::Int32 i = 0; i < count; ++i) {
        AcDbHardOwnershipId id;
        if (filer->readHardOwnershipId(&id) != Acad::eOk)
            return filer->filerStatus();
        // Null ids are read but not kept, so a count of 3 with one null leaves two records.
        if (!id.isNull())
            records.push_back(id);
    }
    // The list is replaced only after all ids were read; an error on the way leaves the old one in
    // place.
    m_records = std::move(records);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbSymbolTable::dxfOutFields(AcDbDxfFiler* filer) const {
    Acad::ErrorStatus es = AcDbObject::dxfOutFields(filer);
    if (es != Acad::eOk)
        return es;
    filer->writeItem(AcDb::kDxfSubclass, "AcDbSymbolTable");
    filer->writeItem(AcDb::kDxfInt16, static_cast<Adesk::Int16>(numRecords()));
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbSymbolTable::dxfInFields(AcDbDxfFiler* filer) {
    Acad::ErrorStatus es = AcDbObject::dxfInFields(filer);
    if (es != Acad::eOk)
        return es;
    if (!filer->atSubclassData("AcDbSymbolTable"))
        return Acad::eBadDxfSequence;
    // The remaining groups, the record count among them, are read past and ignored. m_records is
    // not touched here.
    int code = 0;
    while ((es = filer->readGroupCode(code)) == Acad::eOk) {
    }
    return es == Acad::eEndOfObject ? filer->filerStatus() : es;
}

AcDbSymbolTableIterator::AcDbSymbolTableIterator(const AcDbSymbolTable& table, bool atBeginning,
                                                 bool skipDeleted)
    : m_table(table) {
    start(atBeginning, skipDeleted);
}

AcDbSymbolTableIterator::~AcDbSymbolTableIterator() = default;

// Moves off erased records in the direction of travel and may run past either end, which done then
// reports. With live, erased, live, a forward step from 0 goes to 1 and is carried on to 2.
void AcDbSymbolTableIterator::skip(bool forward, bool skipDeleted) {
    const long n = static_cast<long>(m_table.recordIds().size());
    while (skipDeleted && m_pos >= 0 && m_pos < n &&
           m_table.recordIds()[static_cast<std::size_t>(m_pos)].isErased())
        m_pos += forward ? 1 : -1;
}

void AcDbSymbolTableIterator::start(Adesk::Boolean atBeginning, Adesk::Boolean skipDeleted) {
    // An empty table gives 0 or -1, and done is true for both.
    m_pos = atBeginning ? 0 : static_cast<long>(m_table.recordIds().size()) - 1;
    skip(atBeginning, skipDeleted);
}

Adesk::Boolean AcDbSymbolTableIterator::done() const {
    return m_pos < 0 || m_pos >= static_cast<long>(m_table.recordIds().size());
}

void AcDbSymbolTableIterator::step(Adesk::Boolean forward, Adesk::Boolean skipDeleted) {
    // Once the walk is past an end, stepping the other way does not bring it back; use start or
    // seek.
    if (done())
        return;
    m_pos += forward ? 1 : -1;
    skip(forward, skipDeleted);
}

Acad::ErrorStatus AcDbSymbolTableIterator::getRecordId(AcDbObjectId& id) const {
    if (done()) {
        id = AcDbObjectId();
        return Acad::eInvalidIndex;
    }
    id = m_table.recordIds()[static_cast<std::size_t>(m_pos)];
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTableIterator::getRecord(AcDbSymbolTableRecord*& pRecord,
                                                     AcDb::OpenMode openMode,
                                                     Adesk::Boolean openErasedRec) const {
    pRecord = nullptr;
    AcDbObjectId id;
    Acad::ErrorStatus es = getRecordId(id);
    if (es != Acad::eOk)
        return es;
    return acdbOpenObject(pRecord, id, openMode, openErasedRec);
}

// Erased records can be sought too, as no skipping follows. An id that is not found leaves the
// position unchanged.
Acad::ErrorStatus AcDbSymbolTableIterator::seek(AcDbObjectId id) {
    const auto& records = m_table.recordIds();
    auto it = std::find(records.begin(), records.end(), id);
    if (it == records.end())
        return Acad::eKeyNotFound;
    m_pos = static_cast<long>(it - records.begin());
    return Acad::eOk;
}
