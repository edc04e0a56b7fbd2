// The layer table and its records.
#include "platform/cad/db/AcDbLayerTable.h"

#include "platform/cad/db/AcDbDwgFiler.h"
#include "platform/cad/db/AcDbDxfFiler.h"
#include "platform/cad/db/AcDbOpenObject.h"

#include <string>

// Implements a layer's state and its filing, and gives the table and its iterator typed access to
// layer records. The setters call assertWriteEnabled before they overwrite a member, so the undo
// recorder and the reactors still meet the old value. The DWG pair must read and write the same
// fields in the same order, while the DXF pair goes by group codes and folds the three flags into
// group 70 and the sign of the colour. Both readers replace a colour outside the valid range
// instead of failing.
ACRX_DXF_DEFINE_MEMBERS(AcDbLayerTableRecord, AcDbSymbolTableRecord, 0, LAYER, "ObjectDBX Classes")
ACRX_CONS_DEFINE_MEMBERS(AcDbLayerTable, AcDbSymbolTable)

AcDbLayerTableRecord::AcDbLayerTableRecord() = default;
AcDbLayerTableRecord::~AcDbLayerTableRecord() = default;

Adesk::Int16 AcDbLayerTableRecord::colorIndex() const {
    assertReadEnabled();
    return m_color;
}

Acad::ErrorStatus AcDbLayerTableRecord::setColorIndex(Adesk::Int16 color) {
    // Checked before assertWriteEnabled, so a refused colour leaves no undo record, notification
    // or modified mark.
    if (color < 1 || color > 255)
        return Acad::eInvalidInput;
    Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk)
        m_color = color;
    return es;
}

// Generates the getter and setter of one flag. The setter assigns after assertWriteEnabled has
// succeeded, so that the old flag is what undo records.
#define CAD_LAYER_FLAG(getter, setter, member)                                                     \
    Adesk::Boolean AcDbLayerTableRecord::getter() const {                                          \
        assertReadEnabled();                                                                       \
        return member;                                                                             \
    }                                                                                              \
    Acad::ErrorStatus AcDbLayerTableRecord::setter(Adesk::Boolean value) {                         \
        Acad::ErrorStatus es = assertWriteEnabled();                                               \
        if (es == Acad::eOk)                                                                       \
            member = value;                                                                        \
        return es;                                                                                 \
    }

CAD_LAYER_FLAG(isOff, setIsOff, m_off)
CAD_LAYER_FLAG(isFrozen, setIsFrozen, m_frozen)
CAD_LAYER_FLAG(isLocked, setIsLocked, m_locked)
#undef CAD_LAYER_FLAG

const char* AcDbLayerTableRecord::linetypeName() const {
    assertReadEnabled();
    return m_linetype.c_str();
}

Acad::ErrorStatus AcDbLayerTableRecord::setLinetypeName(const char* name) {
    // Together with the readers this keeps m_linetype from being empty: dwgInFields puts
    // "Continuous" in place of an empty name and dxfInFields ignores one.
    if (name == nullptr || name[0] == '\0')
        return Acad::eInvalidInput;
    Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk)
        m_linetype = name;
    return es;
}

Acad::ErrorStatus AcDbLayerTableRecord::dwgOutFields(AcDbDwgFiler* filer) const {
    Acad::ErrorStatus es = AcDbSymbolTableRecord::dwgOutFields(filer);
    if (es != Acad::eOk)
        return es;
    filer->writeInt16(m_color);
    filer->writeBool(m_off);
    filer->writeBool(m_frozen);
    filer->writeBool(m_locked);
    filer->writeString(m_linetype);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbLayerTableRecord::dwgInFields(AcDbDwgFiler* filer) {
    Acad::ErrorStatus es = AcDbSymbolTableRecord::dwgInFields(filer);
    if (es != Acad::eOk)
        return es;
    // Read into locals first, so that a failed read leaves this class's members as they were.
    Adesk::Int16 color = 7;
    Adesk::Boolean off = false, frozen = false, locked = false;
    std::string linetype;
    if (filer->readInt16(&color) != Acad::eOk || filer->readBool(&off) != Acad::eOk ||
        filer->readBool(&frozen) != Acad::eOk || filer->readBool(&locked) != Acad::eOk ||
        filer->readString(linetype) != Acad::eOk)
        return filer->filerStatus();
    // Out-of-range colours load as 7, for example 0, 256 or -3.
    m_color = color >= 1 && color <= 255 ? color : 7;
    m_off = off;
    m_frozen = frozen;
    m_locked = locked;
    m_linetype = linetype.empty() ? "Continuous" : linetype;
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbLayerTableRecord::dxfOutFields(AcDbDxfFiler* filer) const {
    Acad::ErrorStatus es = AcDbSymbolTableRecord::dxfOutFields(filer);
    if (es != Acad::eOk)
        return es;
    filer->writeItem(AcDb::kDxfSubclass, "AcDbLayerTableRecord");
    filer->writeItem(AcDb::kDxfSymbolTableName, nameRef().c_str());
    // The off state is not among these bits; it travels in the sign of the colour below. A layer
    // both frozen and locked writes 1 | 4 = 5.
    filer->writeItem(AcDb::kDxfInt16,
                     static_cast<Adesk::Int16>((m_frozen ? 1 : 0) | (m_locked ? 4 : 0)));
    // A layer that is off with colour 3 writes -3. This depends on m_color staying within 1..255,
    // since 0 could not carry a sign.
    filer->writeItem(AcDb::kDxfColor, static_cast<Adesk::Int16>(m_off ? -m_color : m_color));
    filer->writeItem(AcDb::kDxfLinetypeName, m_linetype.c_str());
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbLayerTableRecord::dxfInFields(AcDbDxfFiler* filer) {
    Acad::ErrorStatus es = AcDbSymbolTableRecord::dxfInFields(filer);
    if (es != Acad::eOk)
        return es;
    // The layer's groups start after this marker. Without it the groups that follow cannot be
    // taken as this class's, so the read fails.
    if (!filer->atSubclassData("AcDbLayerTableRecord"))
        return Acad::eBadDxfSequence;
    int code = 0;
    std::string text;
    // The end of the object is the normal way out of this loop; the return below turns it into the
    // filer's status and passes on other errors.
    while ((es = filer->readGroupCode(code)) == Acad::eOk) {
        switch (code) {
        case AcDb::kDxfSymbolTableName:
            // A name setName refuses (an empty one) stays unset: the reader
            // repairs the table's names once every record is in (SymbolNames.h).
            if (filer->readString(text) == Acad::eOk)
                (void)setName(text.c_str());
            break;
        case AcDb::kDxfInt16: {
            Adesk::Int16 flags = 0;
            (void)filer->readInt16(flags);
            m_frozen = (flags & 1) != 0;
            m_locked = (flags & 4) != 0;
            break;
        }
        case AcDb::kDxfColor: {
            Adesk::Int16 value = 0;
            (void)filer->readInt16(value);
            // Held as an int so that the magnitude of -32768 fits. A value of -5 gives an off
            // layer of colour 5; 0 gives a layer that is on, with colour 7.
            const int color = value;
            m_off = color < 0;
            const int magnitude = color < 0 ? -color : color;
            m_color = static_cast<Adesk::Int16>(magnitude >= 1 && magnitude <= 255 ? magnitude : 7);
            break;
        }
        case AcDb::kDxfLinetypeName:
            if (filer->readString(text) == Acad::eOk && !text.empty())
                m_linetype = text;
            break;
        default:
            break;
        }
    }
    return es == Acad::eEndOfObject ? filer->filerStatus() : es;
}

Acad::ErrorStatus AcDbLayerTableIterator::getRecord(AcDbLayerTableRecord*& pRecord,
                                                    AcDb::OpenMode openMode,
                                                    Adesk::Boolean openErasedRec) const {
    return getTypedRecord(pRecord, openMode, openErasedRec);
}

AcDbLayerTable::AcDbLayerTable() = default;
AcDbLayerTable::~AcDbLayerTable() = default;

Acad::ErrorStatus AcDbLayerTable::getAt(const char* entryName, AcDbLayerTableRecord*& pRec,
                                        AcDb::OpenMode openMode,
                                        Adesk::Boolean openErasedRec) const {
    return getTypedAt(entryName, pRec, openMode, openErasedRec);
}

Acad::ErrorStatus AcDbLayerTable::newIterator(AcDbLayerTableIterator*& pIterator,
                                              Adesk::Boolean atBeginning,
                                              Adesk::Boolean skipDeleted) const {
    return newTypedIterator(pIterator, atBeginning, skipDeleted);
}

// Names the class of the records this table holds, for the base class to use.
AcRxClass* AcDbLayerTable::recordClass() const {
    return AcDbLayerTableRecord::desc();
}
