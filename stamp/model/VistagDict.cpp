// VistagDict: accessors and filing.
#include "stamp/model/VistagDict.h"

#include "stamp/model/DateFormats.h"
#include "stamp/model/FilingSupport.h"

#include "host/acdb.h"
#include "host/aced.h"
#include "host/acrx.h"

// Holds one text and one time and files them with the drawing. The DWG and DXF pairs both turn the
// time into 32 unsigned bits on the way out and back into a time on the way in, through the same
// two helper functions. DWG input relies on the order of the fields, DXF input on their group
// codes.
ACRX_DXF_DEFINE_MEMBERS(VistagDict, AcDbObject, 0, "VISTAGDICT", "VistagDict")

VistagDict::VistagDict() : m_time(vistag::neverTime()) {}

VistagDict::~VistagDict() = default;

Adesk::Int32 VistagDict::reserved() const {
    assertReadEnabled();
    return m_reserved;
}

Acad::ErrorStatus VistagDict::setReserved(Adesk::Int32 value) {
    // Checked before the assignment, because ObjectARX saves the old state for undo at this point.
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_reserved = value;
    return Acad::eOk;
}

std::string VistagDict::value() const {
    assertReadEnabled();
    return m_value;
}

Acad::ErrorStatus VistagDict::setValue(const std::string& value) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_value = value;
    return Acad::eOk;
}

std::time_t VistagDict::time() const {
    assertReadEnabled();
    return m_time;
}

Acad::ErrorStatus VistagDict::setTime(std::time_t value) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_time = value;
    return Acad::eOk;
}

// The order written here must stay the one dwgInFields reads; a failed write skips the rest.
Acad::ErrorStatus VistagDict::dwgOutFields(AcDbDwgFiler* filer) const {
    assertReadEnabled();
    Acad::ErrorStatus es = AcDbObject::dwgOutFields(filer);
    if (es == Acad::eOk)
        es = filer->writeInt32(m_reserved);
    if (es == Acad::eOk)
        es = filer->writeString(m_value);
    if (es == Acad::eOk)
        es = filer->writeUInt32(vistag::fileTime(m_time));
    if (es != Acad::eOk) {
        ads_printf("\nVistagDict: dwgOutFields error!");
        return es;
    }
    return filer->filerStatus();
}

Acad::ErrorStatus VistagDict::dwgInFields(AcDbDwgFiler* filer) {
    assertWriteEnabled();
    // The base object's status is not looked at here: a failure there
    // sticks in the filer and makes the first own read fail.
    (void)AcDbObject::dwgInFields(filer);
    Adesk::Int32 reserved = 0;
    std::string value;
    Adesk::UInt32 bits = 0;
    // A failing read leaves its own field and the later ones as they were. If the text cannot be
    // read, the reserved number is already new but text and time are old.
    Acad::ErrorStatus es = filer->readInt32(&reserved);
    if (es == Acad::eOk) {
        m_reserved = reserved;
        es = filer->readString(value);
    }
    if (es == Acad::eOk) {
        m_value = value;
        es = filer->readUInt32(&bits);
    }
    if (es != Acad::eOk) {
        ads_printf("\nVistagDict: dwgInFields error!");
        return es;
    }
    // Converted only after the status test, so bits that were not read cannot become a time.
    m_time = vistag::timeFromFile(bits);
    return filer->filerStatus();
}

Acad::ErrorStatus VistagDict::dxfOutFields(AcDbDxfFiler* filer) const {
    assertReadEnabled();
    Acad::ErrorStatus es = AcDbObject::dxfOutFields(filer);
    if (es == Acad::eOk)
        es = filer->writeItem(AcDb::kDxfSubclass, "VistagDict");
    if (es == Acad::eOk)
        es = filer->writeItem(vistag::dxfCode(90), m_reserved);
    if (es == Acad::eOk)
        es = filer->writeItem(vistag::dxfCode(300), m_value.c_str());
    if (es == Acad::eOk)
        es = filer->writeItem(vistag::dxfCode(91), vistag::fileTime(m_time));
    if (es != Acad::eOk) {
        ads_printf("\nVistagDict: dxfOutFields error!");
        return es;
    }
    return filer->filerStatus();
}

Acad::ErrorStatus VistagDict::dxfInFields(AcDbDxfFiler* filer) {
    assertWriteEnabled();
    Acad::ErrorStatus es = AcDbObject::dxfInFields(filer);
    if (es != Acad::eOk)
        return es;
    // Nothing of this object has been changed yet when the marker is missing.
    if (!filer->atSubclassData("VistagDict"))
        return Acad::eBadDxfSequence;
    resbuf rb;
    // Reads until no further item comes; an absent group leaves its field alone.
    while (filer->readItem(&rb) == Acad::eOk) {
        switch (rb.restype) {
        case 90:
            m_reserved = static_cast<Adesk::Int32>(rb.resval.rlong);
            break;
        case 300:
            // A std::string must not be assigned a null pointer, so a missing string becomes an
            // empty one.
            m_value = rb.resval.rstring != nullptr ? rb.resval.rstring : "";
            break;
        case 91:
            // The item holds a signed number, so the cast restores the unsigned one: 2147483648
            // held in 32 signed bits is -2147483648, and the cast gives 2147483648 again.
            m_time = vistag::timeFromFile(static_cast<std::uint32_t>(rb.resval.rlong));
            break;
        default:
            break;
        }
    }
    return filer->filerStatus();
}
