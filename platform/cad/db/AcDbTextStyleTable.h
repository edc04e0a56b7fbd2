// The text style table: "STANDARD" (font "txt") and the user's styles with
// their fixed height, width factor, obliquing angle and font file.
#pragma once

#include "platform/cad/db/AcDbSymbolTable.h"

class AcDbTextStyleTableRecord : public AcDbSymbolTableRecord {
    ACRX_DECLARE_MEMBERS(AcDbTextStyleTableRecord);

public:
    AcDbTextStyleTableRecord();
    ~AcDbTextStyleTableRecord() override;

    /// Fixed text height; 0.0 (the default) means texts choose their own.
    double textSize() const;
    /// eInvalidInput for a negative size.
    Acad::ErrorStatus setTextSize(double size);
    /// Width factor, 1.0 by default; eInvalidInput unless positive.
    double xScale() const;
    Acad::ErrorStatus setXScale(double xScale);
    /// Radians, 0.0 by default.
    double obliquingAngle() const;
    Acad::ErrorStatus setObliquingAngle(double angle);
    /// The size last used with this style (DXF 42), 0.2 by default.
    double priorSize() const;
    Acad::ErrorStatus setPriorSize(double size);
    /// Font file name as stored ("txt"); valid while the record is open.
    Acad::ErrorStatus fileName(const char*& fileName) const;
    Acad::ErrorStatus setFileName(const char* fileName);
    Acad::ErrorStatus bigFontFileName(const char*& fileName) const;
    Acad::ErrorStatus setBigFontFileName(const char* fileName);
    /// Text generation flags (DXF 71): 2 backwards, 4 upside down.
    Adesk::UInt8 flagBits() const;
    Acad::ErrorStatus setFlagBits(Adesk::UInt8 flags);
    Adesk::Boolean isVertical() const;
    Acad::ErrorStatus setIsVertical(Adesk::Boolean vertical);

    /// DXF: 100 AcDbTextStyleTableRecord, 2, 70, 40, 41, 50, 71, 42, 3, 4.
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

private:
    std::string m_fileName = "txt";
    std::string m_bigFontFileName;
    double m_textSize = 0.0;
    double m_xScale = 1.0;
    double m_obliquingAngle = 0.0;
    double m_priorSize = 0.2;
    Adesk::UInt8 m_flagBits = 0;
    bool m_vertical = false;
};

class AcDbTextStyleTableIterator : public AcDbSymbolTableIterator {
public:
    using AcDbSymbolTableIterator::AcDbSymbolTableIterator;
    using AcDbSymbolTableIterator::getRecord;
    [[nodiscard]] Acad::ErrorStatus getRecord(AcDbTextStyleTableRecord*& pRecord, AcDb::OpenMode openMode,
                                Adesk::Boolean openErasedRec = false) const;
};

class AcDbTextStyleTable : public AcDbSymbolTable {
    ACRX_DECLARE_MEMBERS(AcDbTextStyleTable);

public:
    AcDbTextStyleTable();
    ~AcDbTextStyleTable() override;

    using AcDbSymbolTable::getAt;
    [[nodiscard]] Acad::ErrorStatus getAt(const char* entryName, AcDbTextStyleTableRecord*& pRec,
                            AcDb::OpenMode openMode, Adesk::Boolean openErasedRec = false) const;
    using AcDbSymbolTable::newIterator;
    [[nodiscard]] Acad::ErrorStatus newIterator(AcDbTextStyleTableIterator*& pIterator,
                                  Adesk::Boolean atBeginning = true,
                                  Adesk::Boolean skipDeleted = true) const;

protected:
    AcRxClass* recordClass() const override;
};
