// The DXF filer interface: status, precision, subclass detection and the
// typed writers, which all become one result buffer for writeGroup, and
// the typed readers, which all read through readItem.
#include "platform/cad/db/AcDbDxfFiler.h"

#include "platform/cad/db/AcDbOpenObject.h"
#include "platform/cad/ge/AcGePoint2d.h"
#include "platform/cad/ge/AcGePoint3d.h"
#include "platform/cad/ge/AcGeVector3d.h"

#include <cstring>
#include <string>

// Supplies the shared behaviour of DXF filers on top of three operations a concrete filer
// implements: readItem, pushBackItem and writeGroup. Typed reading takes two steps: readGroupCode
// stores a group in m_group, then a value reader converts it without reading further. The
// subclass, xdata and embedded-object probes read ahead into a buffer of their own and push the
// group back unless a subclass marker matched. Writers place the value in the resbuf member that
// fits the code and pass it on with a precision. Errors are returned to the caller; nothing here
// records them in the filer status.
ACRX_NO_CONS_DEFINE_MEMBERS(AcDbDxfFiler, AcRxObject)

AcDbDxfFiler::~AcDbDxfFiler() = default;

void AcDbDxfFiler::resetFilerStatus() {
    m_status = Acad::eOk;
}

// Once a failure is stored, later ones are dropped, and passing eOk does not clear it; that takes
// resetFilerStatus.
void AcDbDxfFiler::setFilerStatus(Acad::ErrorStatus status) {
    if (m_status == Acad::eOk)
        m_status = status;
}

// Out-of-range requests are clamped, not refused: 0 becomes 1, and anything above kMaxPrec becomes
// kMaxPrec.
void AcDbDxfFiler::setPrecision(int decimalDigits) {
    m_precision =
        decimalDigits < 1 ? 1 : (decimalDigits > AcDb::kMaxPrec ? AcDb::kMaxPrec : decimalDigits);
}

// A match consumes the marker simply by not pushing it back. When readItem fails there is no group
// to return, so that path must not call pushBackItem.
Adesk::Boolean AcDbDxfFiler::atSubclassData(const char* subClassName) {
    resbuf rb{};
    if (readItem(&rb) != Acad::eOk)
        return false;
    // The group code is tested first because rstring shares its storage with the numeric members
    // and is a pointer only for text groups.
    if (rb.restype == AcDb::kDxfSubclass && rb.resval.rstring != nullptr &&
        subClassName != nullptr && std::strcmp(rb.resval.rstring, subClassName) == 0)
        return true;
    pushBackItem();
    return false;
}

// Since readItem stops before xdata while readingExtendedData() is false, this can answer true
// only while that flag is set.
Adesk::Boolean AcDbDxfFiler::atExtendedData() {
    resbuf rb{};
    if (readItem(&rb) != Acad::eOk)
        return false;
    pushBackItem();
    return rb.restype >= AcDb::kDxfXdAsciiString;
}

Adesk::Boolean AcDbDxfFiler::atEmbeddedObjectStart() {
    resbuf rb{};
    if (readItem(&rb) != Acad::eOk)
        return false;
    pushBackItem();
    return rb.restype == AcDb::kDxfEmbeddedObjectStart;
}

// --- the typed readers, through readItem ----------------------------------

Acad::ErrorStatus AcDbDxfFiler::readGroupCode(int& code) {
    // Cleared before the read, so that after a failure or the end of the object the value readers
    // answer eInvalidResBuf instead of serving a stale group.
    m_haveGroup = false;
    // Text in m_group still belongs to the filer and lasts only until the next read, so take the
    // value before calling readItem or one of the at... probes.
    const Acad::ErrorStatus es = readItem(&m_group);
    if (es != Acad::eOk)
        return es;
    m_haveGroup = true;
    code = m_group.restype;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDxfFiler::readDouble(double& value) {
    if (!m_haveGroup)
        return Acad::eInvalidResBuf;
    const ResbufKind kind = acutResbufKind(m_group.restype);
    // A point group is accepted because rreal overlays rpoint[0]: for a point (3, 4, 5) the answer
    // is 3.
    if (kind != ResbufKind::kReal && kind != ResbufKind::kPoint)
        return Acad::eInvalidResBuf;
    value = m_group.resval.rreal;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDxfFiler::readPoint2d(AcGePoint2d& value) {
    if (!m_haveGroup || acutResbufKind(m_group.restype) != ResbufKind::kPoint)
        return Acad::eInvalidResBuf;
    value = AcGePoint2d(m_group.resval.rpoint[0], m_group.resval.rpoint[1]);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDxfFiler::readPoint3d(AcGePoint3d& value) {
    if (!m_haveGroup || acutResbufKind(m_group.restype) != ResbufKind::kPoint)
        return Acad::eInvalidResBuf;
    value =
        AcGePoint3d(m_group.resval.rpoint[0], m_group.resval.rpoint[1], m_group.resval.rpoint[2]);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDxfFiler::readVector3d(AcGeVector3d& value) {
    if (!m_haveGroup || acutResbufKind(m_group.restype) != ResbufKind::kPoint)
        return Acad::eInvalidResBuf;
    value =
        AcGeVector3d(m_group.resval.rpoint[0], m_group.resval.rpoint[1], m_group.resval.rpoint[2]);
    return Acad::eOk;
}

// The group's kind selects which union member holds the number. A 32-bit group is narrowed; values
// from -32768 to 32767 arrive unchanged.
Acad::ErrorStatus AcDbDxfFiler::readInt16(Adesk::Int16& value) {
    if (!m_haveGroup)
        return Acad::eInvalidResBuf;
    switch (acutResbufKind(m_group.restype)) {
    case ResbufKind::kShort:
        value = m_group.resval.rint;
        return Acad::eOk;
    case ResbufKind::kLong:
        value = static_cast<Adesk::Int16>(m_group.resval.rlong);
        return Acad::eOk;
    default:
        return Acad::eInvalidResBuf;
    }
}

Acad::ErrorStatus AcDbDxfFiler::readInt32(Adesk::Int32& value) {
    if (!m_haveGroup)
        return Acad::eInvalidResBuf;
    switch (acutResbufKind(m_group.restype)) {
    case ResbufKind::kShort:
        value = m_group.resval.rint;
        return Acad::eOk;
    case ResbufKind::kLong:
        value = m_group.resval.rlong;
        return Acad::eOk;
    default:
        return Acad::eInvalidResBuf;
    }
}

Acad::ErrorStatus AcDbDxfFiler::readString(std::string& value) {
    if (!m_haveGroup)
        return Acad::eInvalidResBuf;
    const ResbufKind kind = acutResbufKind(m_group.restype);
    if (kind != ResbufKind::kString && kind != ResbufKind::kNone)
        return Acad::eInvalidResBuf;
    value.assign(m_group.resval.rstring != nullptr ? m_group.resval.rstring : "");
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDxfFiler::readObjectId(AcDbObjectId& value) {
    if (!m_haveGroup || acutResbufKind(m_group.restype) != ResbufKind::kEntityName)
        return Acad::eInvalidResBuf;
    // A pair of zeros is a valid null reference and succeeds, which keeps it distinct from a name
    // whose lookup fails below.
    if (m_group.resval.rlname[0] == 0 && m_group.resval.rlname[1] == 0) {
        value = AcDbObjectId::kNull;
        return Acad::eOk;
    }
    // Looked up into a local so that value stays untouched if the lookup fails.
    AcDbObjectId id;
    if (acdbGetObjectId(id, m_group.resval.rlname) != Acad::eOk)
        return Acad::eInvalidResBuf;
    value = id;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDxfFiler::readHandle(AcDbHandle& value) {
    // Handles share the string kind with ordinary text, so they are recognised by code number.
    const int code = m_group.restype;
    const bool handleCode =
        code == 5 || code == 105 || (code >= 320 && code <= 329) || code == 1005;
    if (!m_haveGroup || !handleCode || m_group.resval.rstring == nullptr)
        return Acad::eInvalidResBuf;
    value = AcDbHandle(m_group.resval.rstring);
    return Acad::eOk;
}

namespace {

int resolve(int precision, int filerPrecision) {
    // The default marker must be compared before clamping, which could otherwise turn it into a
    // real digit count.
    if (precision == AcDb::kDfltPrec)
        return filerPrecision;
    return precision < 1 ? 1 : (precision > AcDb::kMaxPrec ? AcDb::kMaxPrec : precision);
}

resbuf groupOf(AcDb::DxfCode code) {
    resbuf rb{};
    rb.restype = static_cast<short>(code);
    return rb;
}

} // namespace

Acad::ErrorStatus AcDbDxfFiler::writeItem(AcDb::DxfCode code, const char* value) {
    resbuf rb = groupOf(code);
    // The buffer borrows the caller's text without copying; the cast is needed only because
    // rstring is not const.
    rb.resval.rstring = const_cast<char*>(value != nullptr ? value : "");
    return writeGroup(rb, precision());
}

Acad::ErrorStatus AcDbDxfFiler::writeItem(AcDb::DxfCode code, const AcDbObjectId& id) {
    resbuf rb = groupOf(code);
    acdbGetAdsName(rb.resval.rlname, id);
    return writeGroup(rb, precision());
}

Acad::ErrorStatus AcDbDxfFiler::writeItem(AcDb::DxfCode code, const AcDbHandle& handle) {
    // The named string keeps the characters alive until the write returns.
    const std::string text = handle.text();
    return writeItem(code, text.c_str());
}

Acad::ErrorStatus AcDbDxfFiler::writeItem(AcDb::DxfCode code, Adesk::Int8 value) {
    return writeItem(code, static_cast<Adesk::Int16>(value));
}

Acad::ErrorStatus AcDbDxfFiler::writeItem(AcDb::DxfCode code, Adesk::Int16 value) {
    resbuf rb = groupOf(code);
    // The code's kind, not the argument's type, picks the member, because that is the one
    // writeGroup goes by. The Int32 writer does the same in reverse.
    if (acutResbufKind(code) == ResbufKind::kLong)
        rb.resval.rlong = value;
    else
        rb.resval.rint = value;
    return writeGroup(rb, precision());
}

Acad::ErrorStatus AcDbDxfFiler::writeItem(AcDb::DxfCode code, Adesk::Int32 value) {
    resbuf rb = groupOf(code);
    if (acutResbufKind(code) == ResbufKind::kShort)
        rb.resval.rint = static_cast<short>(value);
    else
        rb.resval.rlong = value;
    return writeGroup(rb, precision());
}

Acad::ErrorStatus AcDbDxfFiler::writeItem(AcDb::DxfCode code, Adesk::UInt16 value) {
    // Widened to Int32 because 40000 would not fit an Int16.
    return writeItem(code, static_cast<Adesk::Int32>(value));
}

Acad::ErrorStatus AcDbDxfFiler::writeItem(AcDb::DxfCode code, Adesk::UInt32 value) {
    return writeItem(code, static_cast<Adesk::Int32>(value));
}

Acad::ErrorStatus AcDbDxfFiler::writeItem(AcDb::DxfCode code, bool value) {
    return writeItem(code, static_cast<Adesk::Int16>(value ? 1 : 0));
}

Acad::ErrorStatus AcDbDxfFiler::writeItem(AcDb::DxfCode code, double value, int prec) {
    resbuf rb = groupOf(code);
    rb.resval.rreal = value;
    return writeGroup(rb, resolve(prec, precision()));
}

Acad::ErrorStatus AcDbDxfFiler::writeItem(AcDb::DxfCode code, const AcGePoint2d& value, int prec) {
    resbuf rb = groupOf(code);
    rb.resval.rpoint[0] = value.x;
    rb.resval.rpoint[1] = value.y;
    // A 2D point travels in the same three-coordinate buffer as a 3D one, with z zero.
    rb.resval.rpoint[2] = 0.0;
    return writeGroup(rb, resolve(prec, precision()));
}

Acad::ErrorStatus AcDbDxfFiler::writeItem(AcDb::DxfCode code, const AcGePoint3d& value, int prec) {
    resbuf rb = groupOf(code);
    rb.resval.rpoint[0] = value.x;
    rb.resval.rpoint[1] = value.y;
    rb.resval.rpoint[2] = value.z;
    return writeGroup(rb, resolve(prec, precision()));
}

Acad::ErrorStatus AcDbDxfFiler::writeItem(AcDb::DxfCode code, const AcGeVector3d& value, int prec) {
    resbuf rb = groupOf(code);
    rb.resval.rpoint[0] = value.x;
    rb.resval.rpoint[1] = value.y;
    rb.resval.rpoint[2] = value.z;
    return writeGroup(rb, resolve(prec, precision()));
}

Acad::ErrorStatus AcDbDxfFiler::writeBytes(AcDb::DxfCode code, const void* data,
                                           Adesk::UInt32 length) {
    // A chunk is limited to what a resbuf's short length holds; longer data
    // goes out as several groups of the same code.
    const auto* bytes = static_cast<const char*>(data);
    constexpr Adesk::UInt32 kChunk = 127;
    Adesk::UInt32 done = 0;
    // The body runs at least once, so a zero length still writes one empty group. 300 bytes go out
    // as 127, 127 and 46. A failure stops the loop with the earlier chunks already written.
    do {
        // done never exceeds length, so the unsigned subtraction cannot wrap.
        const Adesk::UInt32 n = std::min(kChunk, length - done);
        resbuf rb = groupOf(code);
        rb.resval.rbinary.clen = static_cast<short>(n);
        rb.resval.rbinary.buf = const_cast<char*>(bytes + done);
        Acad::ErrorStatus es = writeGroup(rb, precision());
        if (es != Acad::eOk)
            return es;
        done += n;
    } while (done < length);
    return Acad::eOk;
}
