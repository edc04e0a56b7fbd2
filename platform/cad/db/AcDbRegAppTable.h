// The registered-application table: the names extended data may be filed
// under ("ACAD" and every application that registered itself).
#pragma once

#include "platform/cad/db/AcDbSymbolTable.h"

class AcDbRegAppTableRecord : public AcDbSymbolTableRecord {
    ACRX_DECLARE_MEMBERS(AcDbRegAppTableRecord);

public:
    AcDbRegAppTableRecord();
    ~AcDbRegAppTableRecord() override;

    /// DXF: 100 AcDbRegAppTableRecord, 2 name, 70 flags.
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
};

class AcDbRegAppTableIterator : public AcDbSymbolTableIterator {
public:
    using AcDbSymbolTableIterator::AcDbSymbolTableIterator;
    using AcDbSymbolTableIterator::getRecord;
    [[nodiscard]] Acad::ErrorStatus getRecord(AcDbRegAppTableRecord*& pRecord, AcDb::OpenMode openMode,
                                Adesk::Boolean openErasedRec = false) const;
};

class AcDbRegAppTable : public AcDbSymbolTable {
    ACRX_DECLARE_MEMBERS(AcDbRegAppTable);

public:
    AcDbRegAppTable();
    ~AcDbRegAppTable() override;

    using AcDbSymbolTable::getAt;
    [[nodiscard]] Acad::ErrorStatus getAt(const char* entryName, AcDbRegAppTableRecord*& pRec,
                            AcDb::OpenMode openMode, Adesk::Boolean openErasedRec = false) const;
    using AcDbSymbolTable::newIterator;
    [[nodiscard]] Acad::ErrorStatus newIterator(AcDbRegAppTableIterator*& pIterator,
                                  Adesk::Boolean atBeginning = true,
                                  Adesk::Boolean skipDeleted = true) const;

protected:
    AcRxClass* recordClass() const override;
};

/// Registers appName in the database's regapp table when it is not there
/// (opening the table for write). eOk when it was already registered.
[[nodiscard]] Acad::ErrorStatus acdbRegApp(AcDbDatabase* pDb, const char* appName);
