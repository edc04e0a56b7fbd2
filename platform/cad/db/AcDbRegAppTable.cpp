// The registered-application table and its records.
#include "platform/cad/db/AcDbRegAppTable.h"

#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbDxfFiler.h"
#include "platform/cad/db/AcDbOpenObject.h"

#include <memory>
#include <string>

// Implements the table of registered application names: its records' DXF form, typed access to
// them, and a helper that registers a name. The typed lookups and iterators pass straight to
// helpers that carry the record type. The helper works through the table's ordinary interface,
// opening, checking, upgrading and closing it within one call.
ACRX_DXF_DEFINE_MEMBERS(AcDbRegAppTableRecord, AcDbSymbolTableRecord, 0, APPID, "ObjectDBX Classes")
ACRX_CONS_DEFINE_MEMBERS(AcDbRegAppTable, AcDbSymbolTable)

AcDbRegAppTableRecord::AcDbRegAppTableRecord() = default;
AcDbRegAppTableRecord::~AcDbRegAppTableRecord() = default;

Acad::ErrorStatus AcDbRegAppTableRecord::dxfOutFields(AcDbDxfFiler* filer) const {
    Acad::ErrorStatus es = AcDbSymbolTableRecord::dxfOutFields(filer);
    if (es != Acad::eOk)
        return es;
    // The subclass marker must come before the fields, since dxfInFields refuses a record without
    // it. Single write results are not checked here; the filer's status at the end stands for
    // them.
    filer->writeItem(AcDb::kDxfSubclass, "AcDbRegAppTableRecord");
    filer->writeItem(AcDb::kDxfSymbolTableName, nameRef().c_str());
    // A constant 0, which dxfInFields passes over when reading.
    filer->writeItem(AcDb::kDxfInt16, static_cast<Adesk::Int16>(0));
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbRegAppTableRecord::dxfInFields(AcDbDxfFiler* filer) {
    Acad::ErrorStatus es = AcDbSymbolTableRecord::dxfInFields(filer);
    if (es != Acad::eOk)
        return es;
    if (!filer->atSubclassData("AcDbRegAppTableRecord"))
        return Acad::eBadDxfSequence;
    int code = 0;
    std::string name;
    // Runs until the filer stops giving groups; codes other than the name are skipped. Running out
    // of data is the normal end, so eEndOfObject is turned into the filer's own status below,
    // while other errors go back unchanged.
    while ((es = filer->readGroupCode(code)) == Acad::eOk) {
        // A name setName refuses (an empty one) stays unset: the reader
        // repairs the table's names once every record is in (SymbolNames.h).
        if (code == AcDb::kDxfSymbolTableName && filer->readString(name) == Acad::eOk)
            (void)setName(name.c_str());
    }
    return es == Acad::eEndOfObject ? filer->filerStatus() : es;
}

Acad::ErrorStatus AcDbRegAppTableIterator::getRecord(AcDbRegAppTableRecord*& pRecord,
                                                     AcDb::OpenMode openMode,
                                                     Adesk::Boolean openErasedRec) const {
    return getTypedRecord(pRecord, openMode, openErasedRec);
}

AcDbRegAppTable::AcDbRegAppTable() = default;
AcDbRegAppTable::~AcDbRegAppTable() = default;

Acad::ErrorStatus AcDbRegAppTable::getAt(const char* entryName, AcDbRegAppTableRecord*& pRec,
                                         AcDb::OpenMode openMode,
                                         Adesk::Boolean openErasedRec) const {
    return getTypedAt(entryName, pRec, openMode, openErasedRec);
}

Acad::ErrorStatus AcDbRegAppTable::newIterator(AcDbRegAppTableIterator*& pIterator,
                                               Adesk::Boolean atBeginning,
                                               Adesk::Boolean skipDeleted) const {
    return newTypedIterator(pIterator, atBeginning, skipDeleted);
}

AcRxClass* AcDbRegAppTable::recordClass() const {
    return AcDbRegAppTableRecord::desc();
}

// Registering the same name twice is harmless: the second call finds it and answers eOk without
// writing.
Acad::ErrorStatus acdbRegApp(AcDbDatabase* pDb, const char* appName) {
    if (pDb == nullptr)
        return Acad::eNoDatabase;
    if (appName == nullptr || appName[0] == '\0')
        return Acad::eInvalidInput;
    AcDbRegAppTable* table = nullptr;
    // Read access is enough for the lookup; write access is requested just when the name is
    // missing.
    Acad::ErrorStatus es = pDb->getRegAppTable(table, AcDb::kForRead);
    if (es != Acad::eOk)
        return es;
    if (table->has(appName)) {
        table->close();
        return Acad::eOk;
    }
    es = table->upgradeOpen();
    if (es == Acad::eOk) {
        // The unique_ptr owns the record until add succeeds, so a refused name or a failed add
        // deletes it on leaving the block.
        auto rec = std::make_unique<AcDbRegAppTableRecord>();
        es = rec->setName(appName);
        if (es == Acad::eOk)
            es = table->add(rec.get());
        if (es == Acad::eOk)
            rec.release()->close();
    }
    // Reached whether or not the upgrade or the add worked, so the table never stays open; the
    // status returned is that of those steps, not of this close.
    table->close();
    return es;
}
