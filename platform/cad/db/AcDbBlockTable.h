// The block table: "*MODEL_SPACE", "*PAPER_SPACE" and the user's blocks.
// A block table record owns its entities in the order they were appended.
#pragma once

#include "platform/cad/db/AcDbSymbolTable.h"
#include "platform/cad/ge/AcGePoint3d.h"

class AcDbEntity;
class AcDbBlockTableRecordIterator;

#define ACDB_MODEL_SPACE "*MODEL_SPACE"
#define ACDB_PAPER_SPACE "*PAPER_SPACE"

class AcDbBlockTableRecord : public AcDbSymbolTableRecord {
    ACRX_DECLARE_MEMBERS(AcDbBlockTableRecord);

public:
    AcDbBlockTableRecord();
    ~AcDbBlockTableRecord() override;

    /// Appends a new entity (not in a database) at the end; requires write.
    /// The entity joins the record's database (on the current layer when it
    /// has no layer yet; its colour stays) and stays open for write: the
    /// caller closes it. eAlreadyInDb for an entity already in a database,
    /// eNotInDatabase when the record is not in one, eNullEntityPointer.
    [[nodiscard]] Acad::ErrorStatus appendAcDbEntity(AcDbEntity* pEntity);
    [[nodiscard]] Acad::ErrorStatus appendAcDbEntity(AcDbObjectId& pOutputId, AcDbEntity* pEntity);
    /// The caller deletes the iterator.
    [[nodiscard]] Acad::ErrorStatus newIterator(AcDbBlockTableRecordIterator*& pIterator,
                                  Adesk::Boolean atBeginning = true,
                                  Adesk::Boolean skipDeleted = true) const;
    /// An entity of class AcDbAttributeDefinition (or derived) that is not
    /// erased belongs to the record.
    Adesk::Boolean hasAttributeDefinitions() const;
    /// The base point of the block.
    AcGePoint3d origin() const;
    Acad::ErrorStatus setOrigin(const AcGePoint3d& origin);
    /// The name starts with "*" (model and paper space, anonymous blocks).
    Adesk::Boolean isAnonymous() const;
    /// Model space or paper space.
    Adesk::Boolean isLayout() const;

    /// DWG: origin, Int32 count, entities as hard owners. DXF: 100
    /// AcDbBlockTableRecord, 2 name, 70 flags (the BLOCK_RECORD entry; the
    /// BLOCK/ENDBLK framing and the entities are the DXF writer's).
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

    /// The entity ids in order, erased ones included, for the database's
    /// own code.
    const std::vector<AcDbObjectId>& entityIds() const { return m_entities; }

private:
    friend struct cad::DbInternals;
    std::vector<AcDbObjectId> m_entities;
    AcGePoint3d m_origin;
};

/// Walks a record's entities in order; entities appended while iterating
/// are visited.
class AcDbBlockTableRecordIterator {
public:
    AcDbBlockTableRecordIterator(const AcDbBlockTableRecord& record, bool atBeginning,
                                 bool skipDeleted);
    void start(Adesk::Boolean atBeginning = true, Adesk::Boolean skipDeleted = true);
    Adesk::Boolean done() const;
    void step(Adesk::Boolean forward = true, Adesk::Boolean skipDeleted = true);
    [[nodiscard]] Acad::ErrorStatus getEntityId(AcDbObjectId& entityId) const;
    [[nodiscard]] Acad::ErrorStatus getEntity(AcDbEntity*& pEntity, AcDb::OpenMode openMode,
                                Adesk::Boolean openErasedEntity = false) const;
    const AcDbBlockTableRecord* blockTableRecord() const { return &m_record; }
    /// Moves to that entity; eKeyNotFound when it is not in the record.
    [[nodiscard]] Acad::ErrorStatus seek(AcDbObjectId id);

private:
    void skip(bool forward, bool skipDeleted);
    const AcDbBlockTableRecord& m_record;
    long m_pos = 0;
};

class AcDbBlockTableIterator : public AcDbSymbolTableIterator {
public:
    using AcDbSymbolTableIterator::AcDbSymbolTableIterator;
    using AcDbSymbolTableIterator::getRecord;
    [[nodiscard]] Acad::ErrorStatus getRecord(AcDbBlockTableRecord*& pRecord, AcDb::OpenMode openMode,
                                Adesk::Boolean openErasedRec = false) const;
};

class AcDbBlockTable : public AcDbSymbolTable {
    ACRX_DECLARE_MEMBERS(AcDbBlockTable);

public:
    AcDbBlockTable();
    ~AcDbBlockTable() override;

    using AcDbSymbolTable::getAt;
    [[nodiscard]] Acad::ErrorStatus getAt(const char* entryName, AcDbBlockTableRecord*& pRec,
                            AcDb::OpenMode openMode, Adesk::Boolean openErasedRec = false) const;
    using AcDbSymbolTable::newIterator;
    [[nodiscard]] Acad::ErrorStatus newIterator(AcDbBlockTableIterator*& pIterator,
                                  Adesk::Boolean atBeginning = true,
                                  Adesk::Boolean skipDeleted = true) const;

protected:
    AcRxClass* recordClass() const override;
};
