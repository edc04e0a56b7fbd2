// VistagObj: accessors and filing.
#include "stamp/model/VistagObj.h"

#include "stamp/model/FilingSupport.h"

#include "host/acdb.h"
#include "host/aced.h"
#include "host/acrx.h"

// Describes one registered stamp: which value it shows, how that value is formatted, what stands
// before and after it, and which text entity carries it. The options that shape the value sit
// together in one structure that can be read in a single call, while prefix, suffix, text id and
// the reserved number are separate fields. The setters check only the open mode, not the range of
// a number. Both filing pairs carry the same twelve fields, by position in DWG and by group code
// in DXF.
ACRX_DXF_DEFINE_MEMBERS(VistagObj, AcDbObject, 0, "VISTAGOBJ", "VistagObj")

namespace vistag {

// Maps a stamp kind to the name of the dictionary value it shows. The results are string literals,
// so nobody frees them. An unknown kind gives null, which can happen because neither setStampKind
// nor the filing checks the number; a caller has to test for it before using the result as a
// string.
const char* kindKey(Adesk::Int32 kind) {
    switch (kind) {
    case kDwgName:
        return "DwgName";
    case kModBy:
        return "ModBy";
    case kModTime:
        return "ModTime";
    case kPlotBy:
        return "PlotBy";
    case kPlotTime:
        return "PlotTime";
    default:
        return nullptr;
    }
}

} // namespace vistag

VistagObj::VistagObj() = default;

VistagObj::~VistagObj() = default;

// Hands out the member itself, not a copy: the reference lasts as long as this object, and later
// setter calls show through it. The open mode is checked at the call, not when the reference is
// used. Prefix and suffix are not part of it.
const VistagObj::ValueOptions& VistagObj::valueOptions() const {
    assertReadEnabled();
    return m_value;
}

Adesk::Int32 VistagObj::reserved() const {
    assertReadEnabled();
    return m_reserved;
}

Acad::ErrorStatus VistagObj::setReserved(Adesk::Int32 value) {
    // As in the other setters, the check precedes the assignment, since ObjectARX records the old
    // state for undo there, and a refused write leaves the field unchanged.
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_reserved = value;
    return Acad::eOk;
}

Adesk::Int32 VistagObj::stampKind() const {
    assertReadEnabled();
    return m_value.stampKind;
}

// Changes the kind alone; the format options and the text's string are left as they are.
Acad::ErrorStatus VistagObj::setStampKind(Adesk::Int32 value) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_value.stampKind = value;
    return Acad::eOk;
}

Adesk::Int32 VistagObj::timeFormat() const {
    assertReadEnabled();
    return m_value.timeFormat;
}

Acad::ErrorStatus VistagObj::setTimeFormat(Adesk::Int32 value) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_value.timeFormat = value;
    return Acad::eOk;
}

Adesk::Int32 VistagObj::includePath() const {
    assertReadEnabled();
    return m_value.includePath;
}

Acad::ErrorStatus VistagObj::setIncludePath(Adesk::Int32 value) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_value.includePath = value;
    return Acad::eOk;
}

Adesk::Int32 VistagObj::includeExt() const {
    assertReadEnabled();
    return m_value.includeExt;
}

Acad::ErrorStatus VistagObj::setIncludeExt(Adesk::Int32 value) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_value.includeExt = value;
    return Acad::eOk;
}

Adesk::Int32 VistagObj::userType() const {
    assertReadEnabled();
    return m_value.userType;
}

Acad::ErrorStatus VistagObj::setUserType(Adesk::Int32 value) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_value.userType = value;
    return Acad::eOk;
}

Adesk::Int32 VistagObj::dateFormat() const {
    assertReadEnabled();
    return m_value.dateFormat;
}

Acad::ErrorStatus VistagObj::setDateFormat(Adesk::Int32 value) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_value.dateFormat = value;
    return Acad::eOk;
}

// A reference to the stored string, so a caller that needs the old prefix after setPrefix must
// copy it first. The same holds for the other string getters of this class.
const std::string& VistagObj::prefix() const {
    assertReadEnabled();
    return m_prefix;
}

Acad::ErrorStatus VistagObj::setPrefix(const std::string& value) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_prefix = value;
    return Acad::eOk;
}

const std::string& VistagObj::suffix() const {
    assertReadEnabled();
    return m_suffix;
}

Acad::ErrorStatus VistagObj::setSuffix(const std::string& value) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_suffix = value;
    return Acad::eOk;
}

const std::string& VistagObj::envVar() const {
    assertReadEnabled();
    return m_value.envVar;
}

Acad::ErrorStatus VistagObj::setEnvVar(const std::string& value) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_value.envVar = value;
    return Acad::eOk;
}

const std::string& VistagObj::dateSep() const {
    assertReadEnabled();
    return m_value.dateSep;
}

Acad::ErrorStatus VistagObj::setDateSep(const std::string& value) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_value.dateSep = value;
    return Acad::eOk;
}

AcDbObjectId VistagObj::textId() const {
    assertReadEnabled();
    return m_textId;
}

// Stores the id without opening the text or checking what it refers to.
Acad::ErrorStatus VistagObj::setTextId(AcDbObjectId value) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_textId = value;
    return Acad::eOk;
}

// Numbers and strings are mixed in this order: the prefix comes before the kind, the suffix after
// it. With no tags in the data, dwgInFields must read the same sequence, and changing it would
// make drawings already saved unreadable in these fields.
Acad::ErrorStatus VistagObj::dwgOutFields(AcDbDwgFiler* filer) const {
    assertReadEnabled();
    Acad::ErrorStatus es = AcDbObject::dwgOutFields(filer);
    if (es == Acad::eOk)
        es = filer->writeInt32(m_reserved);
    if (es == Acad::eOk)
        es = filer->writeString(m_prefix);
    if (es == Acad::eOk)
        es = filer->writeInt32(m_value.stampKind);
    if (es == Acad::eOk)
        es = filer->writeString(m_suffix);
    if (es == Acad::eOk)
        es = filer->writeInt32(m_value.timeFormat);
    if (es == Acad::eOk)
        es = filer->writeInt32(m_value.includePath);
    if (es == Acad::eOk)
        es = filer->writeInt32(m_value.includeExt);
    if (es == Acad::eOk)
        es = filer->writeInt32(m_value.userType);
    if (es == Acad::eOk)
        es = filer->writeString(m_value.envVar);
    if (es == Acad::eOk)
        es = filer->writeInt32(m_value.dateFormat);
    if (es == Acad::eOk)
        es = filer->writeString(m_value.dateSep);
    if (es == Acad::eOk)
        es = filer->writeSoftPointerId(m_textId);
    // One test covers the whole chain, since a failed write leaves its status in place and the
    // later writes are skipped.
    if (es != Acad::eOk) {
        ads_printf("\nVistagObj: dwgOutFields error!");
        return es;
    }
    return filer->filerStatus();
}

Acad::ErrorStatus VistagObj::dwgInFields(AcDbDwgFiler* filer) {
    assertWriteEnabled();
    Acad::ErrorStatus es = AcDbObject::dwgInFields(filer);
    // A failure of the base object ends the reading here, before a field of this class is touched,
    // and has its own message.
    if (es != Acad::eOk) {
        ads_printf("\nVistagObj: dwgInFields filer error!");
        return es;
    }
    // Each field is stored as soon as it is read, as the filing order says;
    // the first failing read ends the object.
    auto readInt = [&](Adesk::Int32& field) {
        Adesk::Int32 value = 0;
        // The status is shared by both helpers and the id read below. Once it is not eOk, the left
        // side of the test is false and the filer is not asked again. If the read of the kind
        // fails, reserved number and prefix are new, and the fields from the kind on keep their
        // values.
        if (es == Acad::eOk && (es = filer->readInt32(&value)) == Acad::eOk)
            field = value;
    };
    auto readText = [&](std::string& field) {
        std::string value;
        if (es == Acad::eOk && (es = filer->readString(value)) == Acad::eOk)
            field = value;
    };
    // The calls must follow the order of the writes in dwgOutFields; a swapped pair would read a
    // string's data as a number.
    readInt(m_reserved);
    readText(m_prefix);
    readInt(m_value.stampKind);
    readText(m_suffix);
    readInt(m_value.timeFormat);
    readInt(m_value.includePath);
    readInt(m_value.includeExt);
    readInt(m_value.userType);
    readText(m_value.envVar);
    readInt(m_value.dateFormat);
    readText(m_value.dateSep);
    AcDbSoftPointerId text;
    // The id is read as a soft pointer, the counterpart of the write: it refers to the text
    // without owning it.
    if (es == Acad::eOk && (es = filer->readSoftPointerId(&text)) == Acad::eOk)
        m_textId = text;
    if (es != Acad::eOk) {
        ads_printf("\nVistagObj: dwgInFields error!");
        return es;
    }
    return filer->filerStatus();
}

Acad::ErrorStatus VistagObj::dxfOutFields(AcDbDxfFiler* filer) const {
    assertReadEnabled();
    Acad::ErrorStatus es = AcDbObject::dxfOutFields(filer);
    // A base failure is returned without the message that a failure of the own fields prints
    // below.
    if (es != Acad::eOk)
        return es;
    using vistag::dxfCode;
    if (es == Acad::eOk)
        es = filer->writeItem(AcDb::kDxfSubclass, "VistagObj");
    // Numbers take the codes 90 to 96, strings 300 to 303, and the text's id 330. No code is used
    // twice, which lets dxfInFields tell the fields apart without relying on their order.
    if (es == Acad::eOk)
        es = filer->writeItem(dxfCode(90), m_reserved);
    if (es == Acad::eOk)
        es = filer->writeItem(dxfCode(300), m_prefix.c_str());
    if (es == Acad::eOk)
        es = filer->writeItem(dxfCode(91), m_value.stampKind);
    if (es == Acad::eOk)
        es = filer->writeItem(dxfCode(301), m_suffix.c_str());
    if (es == Acad::eOk)
        es = filer->writeItem(dxfCode(92), m_value.timeFormat);
    if (es == Acad::eOk)
        es = filer->writeItem(dxfCode(93), m_value.includePath);
    if (es == Acad::eOk)
        es = filer->writeItem(dxfCode(94), m_value.includeExt);
    if (es == Acad::eOk)
        es = filer->writeItem(dxfCode(95), m_value.userType);
    if (es == Acad::eOk)
        es = filer->writeItem(dxfCode(302), m_value.envVar.c_str());
    if (es == Acad::eOk)
        es = filer->writeItem(dxfCode(96), m_value.dateFormat);
    if (es == Acad::eOk)
        es = filer->writeItem(dxfCode(303), m_value.dateSep.c_str());
    if (es == Acad::eOk)
        es = filer->writeItem(dxfCode(330), m_textId);
    if (es != Acad::eOk) {
        ads_printf("\nVistagObj: dxfOutFields error!");
        return es;
    }
    return filer->filerStatus();
}

Acad::ErrorStatus VistagObj::dxfInFields(AcDbDxfFiler* filer) {
    assertWriteEnabled();
    Acad::ErrorStatus es = AcDbObject::dxfInFields(filer);
    if (es != Acad::eOk)
        return es;
    // The marker has to come directly after the base object's data; otherwise the fields stay as
    // they were.
    if (!filer->atSubclassData("VistagObj"))
        return Acad::eBadDxfSequence;
    resbuf rb;
    // Order is free here: group 93 before group 300 still fills both fields. If group 96 is
    // absent, the date format keeps its present value. A code not listed below is skipped, and a
    // repeated one overwrites the earlier value.
    while (filer->readItem(&rb) == Acad::eOk) {
        // Both helpers look at the item just read, and must match its code: the number and the
        // string share one union in the item, so asking for the wrong one would misread it.
        auto number = [&rb] { return static_cast<Adesk::Int32>(rb.resval.rlong); };
        auto text = [&rb] {
            // Building a std::string from a null pointer is not allowed, so a missing string is
            // taken as empty.
            return std::string(rb.resval.rstring != nullptr ? rb.resval.rstring : "");
        };
        switch (rb.restype) {
        case 90:
            m_reserved = number();
            break;
        case 300:
            m_prefix = text();
            break;
        case 91:
            m_value.stampKind = number();
            break;
        case 301:
            m_suffix = text();
            break;
        case 92:
            m_value.timeFormat = number();
            break;
        case 93:
            m_value.includePath = number();
            break;
        case 94:
            m_value.includeExt = number();
            break;
        case 95:
            m_value.userType = number();
            break;
        case 302:
            m_value.envVar = text();
            break;
        case 96:
            m_value.dateFormat = number();
            break;
        case 303:
            m_value.dateSep = text();
            break;
        case 330:
            // The item holds the entity in DXF form, so it is converted to an object id before it
            // is stored.
            m_textId = vistag::idFromDxf(rb);
            break;
        default:
            break;
        }
    }
    // The loop stops on the end of the data and on a read error alike; the filer's status is what
    // the caller learns the difference from.
    return filer->filerStatus();
}
