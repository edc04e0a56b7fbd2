// The text style table and its records.
#include "platform/cad/db/AcDbTextStyleTable.h"

#include "platform/cad/db/AcDbDwgFiler.h"
#include "platform/cad/db/AcDbDxfFiler.h"
#include "platform/cad/db/AcDbOpenObject.h"

#include <cmath>
#include <string>

// Stores the settings of a text style and carries them through DWG and DXF, on top of the name
// handling in the symbol table base classes. Setters refuse or mask bad values, while the DWG
// reader replaces them with defaults so that a damaged value does not reject the whole style. Both
// formats run the base class first, and DWG depends on its reader and writer using the same field
// order. The table and its iterator only add typed access, passing their work to the base
// templates.
ACRX_DXF_DEFINE_MEMBERS(AcDbTextStyleTableRecord, AcDbSymbolTableRecord, 0, STYLE,
                        "ObjectDBX Classes")
ACRX_CONS_DEFINE_MEMBERS(AcDbTextStyleTable, AcDbSymbolTable)

AcDbTextStyleTableRecord::AcDbTextStyleTableRecord() = default;
AcDbTextStyleTableRecord::~AcDbTextStyleTableRecord() = default;

// Defines a getter and setter pair. The valid argument is an expression over the setter's
// parameter, so it must call it value. The test runs before assertWriteEnabled, so a bad number
// gives eInvalidInput whatever the open mode, and the member keeps its old value.
#define CAD_STYLE_REAL(getter, setter, member, valid)                                              \
    double AcDbTextStyleTableRecord::getter() const {                                              \
        assertReadEnabled();                                                                       \
        return member;                                                                             \
    }                                                                                              \
    Acad::ErrorStatus AcDbTextStyleTableRecord::setter(double value) {                             \
        if (!(valid))                                                                              \
            return Acad::eInvalidInput;                                                            \
        Acad::ErrorStatus es = assertWriteEnabled();                                               \
        if (es == Acad::eOk)                                                                       \
            member = value;                                                                        \
        return es;                                                                                 \
    }

// Comparisons with NaN are false, so all four conditions refuse it; for the angle, value == value
// is there for just that. A size of 0.0 is accepted because it means no fixed height, but a width
// factor of 0.0 is refused.
CAD_STYLE_REAL(textSize, setTextSize, m_textSize, value >= 0.0)
CAD_STYLE_REAL(xScale, setXScale, m_xScale, value > 0.0)
CAD_STYLE_REAL(obliquingAngle, setObliquingAngle, m_obliquingAngle, value == value)
CAD_STYLE_REAL(priorSize, setPriorSize, m_priorSize, value >= 0.0)
#undef CAD_STYLE_REAL

Acad::ErrorStatus AcDbTextStyleTableRecord::fileName(const char*& fileName) const {
    // Set before the read check, so the pointer is filled in even when an error is returned. It
    // refers to the member's own buffer and can be invalidated by setFileName.
    fileName = m_fileName.c_str();
    return assertReadEnabled();
}

// Null is stored as an empty name; it does not bring back the default "txt".
Acad::ErrorStatus AcDbTextStyleTableRecord::setFileName(const char* fileName) {
    Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk)
        m_fileName = fileName != nullptr ? fileName : "";
    return es;
}

Acad::ErrorStatus AcDbTextStyleTableRecord::bigFontFileName(const char*& fileName) const {
    fileName = m_bigFontFileName.c_str();
    return assertReadEnabled();
}

Acad::ErrorStatus AcDbTextStyleTableRecord::setBigFontFileName(const char* fileName) {
    Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk)
        m_bigFontFileName = fileName != nullptr ? fileName : "";
    return es;
}

Adesk::UInt8 AcDbTextStyleTableRecord::flagBits() const {
    assertReadEnabled();
    return m_flagBits;
}

// Keeps only bits 2 and 4 and drops the rest without an error: 7 is stored as 6, and 1 as 0.
Acad::ErrorStatus AcDbTextStyleTableRecord::setFlagBits(Adesk::UInt8 flags) {
    Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk)
        m_flagBits = flags & 6;
    return es;
}

Adesk::Boolean AcDbTextStyleTableRecord::isVertical() const {
    assertReadEnabled();
    return m_vertical;
}

// Vertical text is held apart from m_flagBits, whose bit 4 means upside down.
Acad::ErrorStatus AcDbTextStyleTableRecord::setIsVertical(Adesk::Boolean vertical) {
    Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk)
        m_vertical = vertical;
    return es;
}

// These values carry no tags, so their order and types are the format. A field added or moved here
// needs the same change in dwgInFields.
Acad::ErrorStatus AcDbTextStyleTableRecord::dwgOutFields(AcDbDwgFiler* filer) const {
    Acad::ErrorStatus es = AcDbSymbolTableRecord::dwgOutFields(filer);
    if (es != Acad::eOk)
        return es;
    filer->writeDouble(m_textSize);
    filer->writeDouble(m_xScale);
    filer->writeDouble(m_obliquingAngle);
    filer->writeDouble(m_priorSize);
    filer->writeUInt8(m_flagBits);
    filer->writeBool(m_vertical);
    filer->writeString(m_fileName);
    filer->writeString(m_bigFontFileName);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbTextStyleTableRecord::dwgInFields(AcDbDwgFiler* filer) {
    Acad::ErrorStatus es = AcDbSymbolTableRecord::dwgInFields(filer);
    if (es != Acad::eOk)
        return es;
    // Everything is read into locals first, so a failed read leaves the style's own fields as they
    // were. The name has by then already been replaced by the base class.
    double size = 0.0, xScale = 1.0, oblique = 0.0, prior = 0.2;
    Adesk::UInt8 flags = 0;
    Adesk::Boolean vertical = false;
    std::string file, bigFont;
    // The chain stops at the first failed read, and its order mirrors dwgOutFields.
    if (filer->readDouble(&size) != Acad::eOk || filer->readDouble(&xScale) != Acad::eOk ||
        filer->readDouble(&oblique) != Acad::eOk || filer->readDouble(&prior) != Acad::eOk ||
        filer->readUInt8(&flags) != Acad::eOk || filer->readBool(&vertical) != Acad::eOk ||
        filer->readString(file) != Acad::eOk || filer->readString(bigFont) != Acad::eOk)
        return filer->filerStatus();
    // Values a file may carry that no style can have are put back to the
    // defaults rather than handed to text layout.
    m_textSize = size >= 0.0 ? size : 0.0;
    // NaN fails the comparison too and takes the default, so 0.0, -2.0 and NaN all become 1.0.
    m_xScale = xScale > 0.0 ? xScale : 1.0;
    // An angle may have either sign, so no range test applies; only infinities and NaN are
    // replaced.
    m_obliquingAngle = std::isfinite(oblique) ? oblique : 0.0;
    m_priorSize = prior >= 0.0 ? prior : 0.2;
    // The same mask as in setFlagBits, so stray bits in a file do not reach the member.
    m_flagBits = flags & 6;
    m_vertical = vertical;
    m_fileName = std::move(file);
    m_bigFontFileName = std::move(bigFont);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbTextStyleTableRecord::dxfOutFields(AcDbDxfFiler* filer) const {
    Acad::ErrorStatus es = AcDbSymbolTableRecord::dxfOutFields(filer);
    if (es != Acad::eOk)
        return es;
    filer->writeItem(AcDb::kDxfSubclass, "AcDbTextStyleTableRecord");
    // The base class wrote only its marker, so the name is written here, under this class's own.
    filer->writeItem(AcDb::kDxfSymbolTableName, nameRef().c_str());
    // The 4 in this group means vertical. The 4 inside m_flagBits means upside down and goes out
    // in its own group below, so the two must not be merged.
    filer->writeItem(AcDb::kDxfInt16, static_cast<Adesk::Int16>(m_vertical ? 4 : 0));
    filer->writeItem(AcDb::kDxfTxtSize, m_textSize);
    filer->writeItem(AcDb::kDxfTxtStyleXScale, m_xScale);
    filer->writeItem(AcDb::kDxfAngle, m_obliquingAngle);
    filer->writeItem(AcDb::kDxfTxtStyleFlags, static_cast<Adesk::Int16>(m_flagBits));
    // The constant is named after another use of the same group code; in a style, the group holds
    // the prior size.
    filer->writeItem(AcDb::kDxfViewLensLength, m_priorSize);
    filer->writeItem(AcDb::kDxfTextFontFile, m_fileName.c_str());
    filer->writeItem(AcDb::kDxfTextBigFontFile, m_bigFontFileName.c_str());
    return filer->filerStatus();
}

// Groups may come in any order, and one that is absent leaves its member alone, so a new style
// keeps its defaults. Unlike in dwgInFields, members are set as groups arrive, and those read
// before an error stay changed.
Acad::ErrorStatus AcDbTextStyleTableRecord::dxfInFields(AcDbDxfFiler* filer) {
    Acad::ErrorStatus es = AcDbSymbolTableRecord::dxfInFields(filer);
    if (es != Acad::eOk)
        return es;
    if (!filer->atSubclassData("AcDbTextStyleTableRecord"))
        return Acad::eBadDxfSequence;
    int code = 0;
    std::string text;
    // Starts from 0.0, so a read that stores nothing yields zero: the text size then becomes 0.0,
    // while the width factor falls back to 1.0.
    const auto real = [&] {
        double value = 0.0;
        (void)filer->readDouble(value);
        return value;
    };
    // Serves both flag groups; each caller picks out its own bits.
    const auto flags = [&] {
        Adesk::Int16 value = 0;
        (void)filer->readInt16(value);
        return value;
    };
    while ((es = filer->readGroupCode(code)) == Acad::eOk) {
        switch (code) {
        case AcDb::kDxfSymbolTableName:
            // A name setName refuses (an empty one) stays unset: the reader
            // repairs the table's names once every record is in (SymbolNames.h).
            text.clear();
            (void)filer->readString(text);
            (void)setName(text.c_str());
            break;
        case AcDb::kDxfInt16:
            // Other bits in the group are ignored: 68 & 4 is 4, so the style is vertical, while 64
            // & 4 is 0.
            m_vertical = (flags() & 4) != 0;
            break;
        case AcDb::kDxfTxtSize: {
            const double size = real();
            m_textSize = size >= 0.0 ? size : 0.0;
            break;
        }
        case AcDb::kDxfTxtStyleXScale: {
            const double scale = real();
            // Zero, negative and NaN factors become 1.0, as in dwgInFields.
            m_xScale = scale > 0.0 ? scale : 1.0;
            break;
        }
        case AcDb::kDxfAngle:
            m_obliquingAngle = real();
            break;
        case AcDb::kDxfTxtStyleFlags:
            // Masking before the cast leaves a value of at most 6, which fits the byte.
            m_flagBits = static_cast<Adesk::UInt8>(flags() & 6);
            break;
        case AcDb::kDxfViewLensLength:
            m_priorSize = real();
            break;
        case AcDb::kDxfTextFontFile:
            // Cleared first so that the previous name, such as the default "txt", does not survive
            // a read that stores nothing.
            m_fileName.clear();
            (void)filer->readString(m_fileName);
            break;
        case AcDb::kDxfTextBigFontFile:
            m_bigFontFileName.clear();
            (void)filer->readString(m_bigFontFileName);
            break;
        // Groups the style does not know are passed over, so extra data does not make it fail.
        default:
            break;
        }
    }
    // eEndOfObject is the normal way out of the loop, and the filer's status then decides the
    // result. Any other code is returned as the error.
    return es == Acad::eEndOfObject ? filer->filerStatus() : es;
}

Acad::ErrorStatus AcDbTextStyleTableIterator::getRecord(AcDbTextStyleTableRecord*& pRecord,
                                                        AcDb::OpenMode openMode,
                                                        Adesk::Boolean openErasedRec) const {
    // Opens straight into the typed pointer, which is null when the iterator is already done.
    return getTypedRecord(pRecord, openMode, openErasedRec);
}

AcDbTextStyleTable::AcDbTextStyleTable() = default;
AcDbTextStyleTable::~AcDbTextStyleTable() = default;

Acad::ErrorStatus AcDbTextStyleTable::getAt(const char* entryName, AcDbTextStyleTableRecord*& pRec,
                                            AcDb::OpenMode openMode,
                                            Adesk::Boolean openErasedRec) const {
    // getTypedAt downcasts without a check, relying on the table holding only records of the class
    // recordClass names.
    return getTypedAt(entryName, pRec, openMode, openErasedRec);
}

Acad::ErrorStatus AcDbTextStyleTable::newIterator(AcDbTextStyleTableIterator*& pIterator,
                                                  Adesk::Boolean atBeginning,
                                                  Adesk::Boolean skipDeleted) const {
    // The iterator inherits its base's constructors, which is what lets the template build it from
    // the table and the two flags.
    return newTypedIterator(pIterator, atBeginning, skipDeleted);
}

// The base add compares new records with this class and returns eWrongObjectType for one that is
// not of its kind.
AcRxClass* AcDbTextStyleTable::recordClass() const {
    return AcDbTextStyleTableRecord::desc();
}
