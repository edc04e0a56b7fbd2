// Symbol tables: objects owning named records (blocks, layers, text styles,
// registered applications). Names compare without regard to case and are
// unique within a table; records are iterated in the order they were added.
// Erased records stay in the table (undo can bring them back) but getAt and
// default iteration skip them.
#pragma once

#include "platform/cad/db/AcDbObject.h"
#include "platform/cad/db/AcDbOpenObject.h"

#include <string>
#include <vector>

class AcDbSymbolTable;
class AcDbSymbolTableIterator;

class AcDbSymbolTableRecord : public AcDbObject {
    ACRX_DECLARE_MEMBERS(AcDbSymbolTableRecord);

public:
    ~AcDbSymbolTableRecord() override;

    /// A new copy of the name (release with acutDelString).
    [[nodiscard]] Acad::ErrorStatus getName(char*& pName) const;
    /// The name, valid while the record is open and unchanged.
    [[nodiscard]] Acad::ErrorStatus getName(const char*& pName) const;
    /// Requires write. eInvalidSymbolTableName for a null or empty name;
    /// eDuplicateRecordName when another record of the owning table has it.
    [[nodiscard]] Acad::ErrorStatus setName(const char* pName);
    /// Referenced from an external drawing (name contains "|").
    Adesk::Boolean isDependent() const;

    /// DWG: the name. DXF: 100 AcDbSymbolTableRecord, then the derived
    /// class's subclass with 2 name and 70 flags (written by the derived
    /// class, which knows its flags).
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

    /// The name without copying, for the database's own code.
    const std::string& nameRef() const { return m_name; }

protected:
    AcDbSymbolTableRecord();

private:
    std::string m_name;
};

class AcDbSymbolTable : public AcDbObject {
    ACRX_DECLARE_MEMBERS(AcDbSymbolTable);

public:
    ~AcDbSymbolTable() override;

    /// Opens the record of that name. eKeyNotFound when there is none, or
    /// it is erased and openErasedRec is false.
    [[nodiscard]] Acad::ErrorStatus getAt(const char* entryName, AcDbSymbolTableRecord*& pRec,
                            AcDb::OpenMode openMode, Adesk::Boolean openErasedRec = false) const;
    [[nodiscard]] Acad::ErrorStatus getAt(const char* entryName, AcDbObjectId& recordId,
                            Adesk::Boolean getErasedRecord = false) const;
    /// A record of that name that is not erased.
    bool has(const char* name) const;
    bool has(AcDbObjectId id) const;
    /// Adds the record (the table owns it from then on; it is added to the
    /// table's database and stays open for write: the caller closes it).
    /// Requires write. eDuplicateRecordName when the name exists,
    /// eInvalidSymbolTableName for an empty name, eWrongObjectType for a
    /// record of another table's class, eAlreadyInDb for a record that is
    /// already in a database.
    [[nodiscard]] Acad::ErrorStatus add(AcDbSymbolTableRecord* pRecord);
    [[nodiscard]] Acad::ErrorStatus add(AcDbObjectId& recordId, AcDbSymbolTableRecord* pRecord);
    /// The caller deletes the iterator.
    [[nodiscard]] Acad::ErrorStatus newIterator(AcDbSymbolTableIterator*& pIterator,
                                  Adesk::Boolean atBeginning = true,
                                  Adesk::Boolean skipDeleted = true) const;
    /// Records that are not erased.
    Adesk::UInt32 numRecords() const;

    /// DWG: Int32 count, then the records as hard owners. DXF: 100
    /// AcDbSymbolTable, 70 number of records (the TABLE header; records are
    /// written by the DXF writer as their own objects).
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

    /// The record ids in order, erased ones included, for the database's own
    /// code (DXF writer, file format, clone).
    const std::vector<AcDbObjectId>& recordIds() const { return m_records; }

protected:
    AcDbSymbolTable();
    /// The class of the records this table holds.
    virtual AcRxClass* recordClass() const = 0;
    /// The id of a record by name, erased ones included when asked; null.
    AcDbObjectId find(const char* name, bool includeErased) const;
    /// Typed open of a record by name for the derived tables' getAt.
    template <typename Record>
    [[nodiscard]] Acad::ErrorStatus getTypedAt(const char* name, Record*& pRec, AcDb::OpenMode mode,
                                 Adesk::Boolean openErased) const {
        AcDbSymbolTableRecord* rec = nullptr;
        Acad::ErrorStatus es = getAt(name, rec, mode, openErased);
        pRec = static_cast<Record*>(rec);
        return es;
    }
    /// A new iterator of the derived table's kind, for its newIterator.
    template <typename Iterator>
    [[nodiscard]] Acad::ErrorStatus newTypedIterator(Iterator*& pIterator, Adesk::Boolean atBeginning,
                                       Adesk::Boolean skipDeleted) const {
        pIterator = nullptr;
        Acad::ErrorStatus es = assertReadEnabled();
        if (es == Acad::eOk)
            pIterator = new Iterator(*this, atBeginning, skipDeleted);
        return es;
    }

private:
    friend class AcDbSymbolTableRecord;
    friend struct cad::DbInternals;
    std::vector<AcDbObjectId> m_records;
};

/// Walks a table's records in order. Records added while iterating are
/// visited when they come after the current position.
class AcDbSymbolTableIterator {
public:
    AcDbSymbolTableIterator(const AcDbSymbolTable& table, bool atBeginning, bool skipDeleted);
    virtual ~AcDbSymbolTableIterator();

    void start(Adesk::Boolean atBeginning = true, Adesk::Boolean skipDeleted = true);
    Adesk::Boolean done() const;
    void step(Adesk::Boolean forward = true, Adesk::Boolean skipDeleted = true);
    [[nodiscard]] Acad::ErrorStatus getRecordId(AcDbObjectId& id) const;
    [[nodiscard]] Acad::ErrorStatus getRecord(AcDbSymbolTableRecord*& pRecord, AcDb::OpenMode openMode,
                                Adesk::Boolean openErasedRec = false) const;
    /// Moves to that record; eKeyNotFound when it is not in the table.
    [[nodiscard]] Acad::ErrorStatus seek(AcDbObjectId id);

protected:
    /// Typed open of the current record for the derived iterators' getRecord.
    template <typename Record>
    [[nodiscard]] Acad::ErrorStatus getTypedRecord(Record*& pRecord, AcDb::OpenMode openMode,
                                     Adesk::Boolean openErasedRec) const {
        pRecord = nullptr;
        AcDbObjectId id;
        Acad::ErrorStatus es = getRecordId(id);
        if (es != Acad::eOk)
            return es;
        return acdbOpenObject(pRecord, id, openMode, openErasedRec);
    }
    void skip(bool forward, bool skipDeleted);
    const AcDbSymbolTable& m_table;
    long m_pos = 0;
};
