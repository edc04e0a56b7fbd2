// The layer table: layer "0" and the user's layers with their colour and
// state.
#pragma once

#include "platform/cad/db/AcDbSymbolTable.h"

// Declares the layer record and the typed table and iterator around it. A record keeps a colour, a
// linetype name and three flags, and its setters require it to be open for write. The table and
// the iterator inherit their behaviour from the symbol table classes and add overloads that hand
// out AcDbLayerTableRecord pointers; the using-declarations keep the base overloads visible beside
// them.
class AcDbLayerTableRecord : public AcDbSymbolTableRecord {
    ACRX_DECLARE_MEMBERS(AcDbLayerTableRecord);

public:
    AcDbLayerTableRecord();
    ~AcDbLayerTableRecord() override;

    /// 1..255; new layers are 7 (white).
    Adesk::Int16 colorIndex() const;
    /// eInvalidInput outside 1..255.
    Acad::ErrorStatus setColorIndex(Adesk::Int16 color);
    // Off, frozen and locked are independent: setting one leaves the other two as they were.
    Adesk::Boolean isOff() const;
    Acad::ErrorStatus setIsOff(Adesk::Boolean off);
    Adesk::Boolean isFrozen() const;
    Acad::ErrorStatus setIsFrozen(Adesk::Boolean frozen);
    Adesk::Boolean isLocked() const;
    Acad::ErrorStatus setIsLocked(Adesk::Boolean locked);
    /// The linetype's name; "Continuous" by default.
    const char* linetypeName() const;
    // Refuses a null or empty name with eInvalidInput. The name is not looked up in the drawing's
    // linetypes.
    Acad::ErrorStatus setLinetypeName(const char* name);

    /// DWG: flags, colour, linetype name. DXF: 100 AcDbLayerTableRecord, 2,
    /// 70 (1 frozen, 4 locked), 62 colour (negative when off), 6 linetype.
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

private:
    std::string m_linetype = "Continuous";
    // Kept within 1..255 by the setter and by both readers, because dxfOutFields uses the sign for
    // the off state.
    Adesk::Int16 m_color = 7;
    bool m_off = false;
    bool m_frozen = false;
    bool m_locked = false;
};

// Adds no state to the base iterator, just a getRecord that yields layer records.
class AcDbLayerTableIterator : public AcDbSymbolTableIterator {
public:
    using AcDbSymbolTableIterator::AcDbSymbolTableIterator;
    using AcDbSymbolTableIterator::getRecord;
    [[nodiscard]] Acad::ErrorStatus getRecord(AcDbLayerTableRecord*& pRecord, AcDb::OpenMode openMode,
                                Adesk::Boolean openErasedRec = false) const;
};

class AcDbLayerTable : public AcDbSymbolTable {
    ACRX_DECLARE_MEMBERS(AcDbLayerTable);

public:
    AcDbLayerTable();
    ~AcDbLayerTable() override;

    using AcDbSymbolTable::getAt;
    [[nodiscard]] Acad::ErrorStatus getAt(const char* entryName, AcDbLayerTableRecord*& pRec,
                            AcDb::OpenMode openMode, Adesk::Boolean openErasedRec = false) const;
    using AcDbSymbolTable::newIterator;
    [[nodiscard]] Acad::ErrorStatus newIterator(AcDbLayerTableIterator*& pIterator,
                                  Adesk::Boolean atBeginning = true,
                                  Adesk::Boolean skipDeleted = true) const;

protected:
    AcRxClass* recordClass() const override;
};
