// Result-buffer-to-group conversion for writing DXF files.
#include "platform/cad/dxf/DxfOutputFiler.h"

#include "platform/cad/db/AcDbOpenObject.h"
#include "platform/cad/dxf/GroupCode.h"
#include "platform/cad/dxf/TagWriter.h"
#include "platform/cad/ge/AcGePoint2d.h"
#include "platform/cad/ge/AcGePoint3d.h"
#include "platform/cad/ge/AcGeVector3d.h"

namespace cad::dxf {

namespace {

// True for the first code of a point only, the one whose group brings code + 10 and code + 20
// along: 210 also writes 220 and 230. Both the table below and writeGroup ask this, so a code
// added here changes the two together, and the input filer has to pair the same codes when
// reading.
bool isPointCode(int code) {
    return (code >= 10 && code <= 18) || (code >= 110 && code <= 112) || code == 210 ||
           (code >= 1010 && code <= 1013);
}

/// What writeGroup does with a code's value, for the typed writers.
enum class Way : unsigned char { kGroup, kString, kReal, kShort, kLong, kHandle, kPoint };

// One entry for each code from 0 to 1071. An entry left at kGroup, which binary codes and codes of
// no kind keep, means that no direct writer fits and the value goes through writeGroup.
struct Ways {
    Way way[1072];
    Ways() {
        for (int code = 0; code < 1072; ++code) {
            Way w = Way::kGroup;
            // Asked before the kind, because the kind alone does not tell the first code of a
            // point from a code that holds one coordinate.
            if (isPointCode(code)) {
                w = Way::kPoint;
            } else {
                switch (acutResbufKind(code)) {
                case ResbufKind::kString:
                    w = Way::kString;
                    break;
                case ResbufKind::kReal:
                // What has a point's kind here was refused by isPointCode, so it is a single
                // coordinate and is written as one real, without companion groups.
                case ResbufKind::kPoint:
                    w = Way::kReal;
                    break;
                case ResbufKind::kShort:
                    w = Way::kShort;
                    break;
                case ResbufKind::kLong:
                    w = Way::kLong;
                    break;
                case ResbufKind::kEntityName:
                    w = Way::kHandle;
                    break;
                default:
                    break;
                }
            }
            way[code] = w;
        }
    }
};

// Made when the library loads (the kinds are constant tables of the rx
// library, which loads first), so a lookup is one load.
const Ways kWays;

// A code outside the table answers kGroup instead of indexing past the array, which leaves it to
// writeGroup to judge.
inline Way wayOf(int code) {
    return code >= 0 && code < 1072 ? kWays.way[code] : Way::kGroup;
}

} // namespace

// The const is cast away only because database() has to return a plain pointer; this class does
// not change the database through it.
DxfOutputFiler::DxfOutputFiler(TagWriter& writer, const AcDbDatabase& db)
    : m_writer(writer), m_db(const_cast<AcDbDatabase*>(&db)) {}

DxfOutputFiler::~DxfOutputFiler() = default;

Acad::ErrorStatus DxfOutputFiler::readItem(resbuf*) {
    return Acad::eEndOfFile;
}

// A filer status other than eOk stops all output: nothing is written and that status is returned
// again. A failed writer is a separate condition, asked for after the group and answered as
// eFileAccessErr without being stored in the filer status.
Acad::ErrorStatus DxfOutputFiler::writeGroup(const resbuf& item, int precision) {
    if (filerStatus() != Acad::eOk) {
        return filerStatus();
    }
    const int code = item.restype;
    // Only 1 to 15 digits are passed on. Any other precision becomes 0, the shortest form, so 6
    // stays 6 while 16 turns into 0.
    const int digits = precision >= 1 && precision < 16 ? precision : 0;
    // The common kinds by the table (xdata and kept groups come this way);
    // ids, binary chunks and codes of no kind below.
    switch (wayOf(code)) {
    case Way::kString:
        m_writer.writeString(code, item.resval.rstring ? item.resval.rstring : "");
        return written();
    case Way::kReal:
        m_writer.writeReal(code, item.resval.rreal, digits);
        return written();
    case Way::kShort:
        m_writer.writeInteger(code, item.resval.rint);
        return written();
    case Way::kLong:
        m_writer.writeInteger(code, item.resval.rlong);
        return written();
    // Points, entity names and kGroup codes leave the switch here and are handled by the code that
    // follows.
    default:
        break;
    }
    if (isPointCode(code)) {
        m_writer.writeReal(code, item.resval.rpoint[0], digits);
        m_writer.writeReal(code + 10, item.resval.rpoint[1], digits);
        m_writer.writeReal(code + 20, item.resval.rpoint[2], digits);
        return m_writer.failed() ? Acad::eFileAccessErr : Acad::eOk;
    }
    // The value is where the result-buffer convention puts it
    // (acutResbufKind), as AcDbDxfFiler::writeItem filled it.
    switch (acutResbufKind(code)) {
    case ResbufKind::kString:
        m_writer.writeString(code, item.resval.rstring ? item.resval.rstring : "");
        break;
    case ResbufKind::kReal:
    case ResbufKind::kPoint:
        m_writer.writeReal(code, item.resval.rreal, digits);
        break;
    case ResbufKind::kShort:
        m_writer.writeInteger(code, item.resval.rint);
        break;
    case ResbufKind::kLong:
        m_writer.writeInteger(code, item.resval.rlong);
        break;
    case ResbufKind::kEntityName: {
        AcDbObjectId id;
        // An ads_name is an array and cannot be copied as a whole from the const item, so its two
        // halves are taken one by one.
        ads_name name = {item.resval.rlname[0], item.resval.rlname[1]};
        // The all-zero name is the null reference and is not looked up. It and a name that yields
        // no id both write handle 0, so the group is still present in the file.
        if ((name[0] != 0 || name[1] != 0) && acdbGetObjectId(id, name) == Acad::eOk) {
            m_writer.writeHandle(code, id.handle().value());
        } else {
            m_writer.writeHandle(code, 0);
        }
        break;
    }
    case ResbufKind::kBinary: {
        static const char kHex[] = "0123456789ABCDEF";
        std::string hex;
        // Read as unsigned, since a plain char of 0x80 or more could be negative and the shift
        // would then give an index outside kHex.
        const auto* bytes = reinterpret_cast<const unsigned char*>(item.resval.rbinary.buf);
        // Each byte gives two digits, high half first: 0x4A becomes "4A". A null buffer or a
        // length of zero writes the group with an empty value.
        for (short i = 0; bytes && i < item.resval.rbinary.clen; ++i) {
            hex.push_back(kHex[bytes[i] >> 4]);
            hex.push_back(kHex[bytes[i] & 0xF]);
        }
        m_writer.writeRaw(code, hex);
        break;
    }
    case ResbufKind::kNone:
        // The input filer hands codes of no kind over as text; a proxy that
        // kept one gives it back the same way. Without its text (a filed item
        // keeps none for such codes) the group is left out.
        if (code < 0 || code > 1071) {
            // Storing the status makes the error last: later groups are refused by the status
            // check at the start of each writer.
            setFilerStatus(Acad::eInvalidDxfCode);
            return Acad::eInvalidDxfCode;
        }
        // Leaving the group out is not an error; the result is still eOk unless the writer has
        // failed.
        if (item.resval.rstring) {
            m_writer.writeString(code, item.resval.rstring);
        }
        break;
    }
    return m_writer.failed() ? Acad::eFileAccessErr : Acad::eOk;
}

// The default marker is tested first, because the clamp would otherwise take it for a requested
// precision. Other values below 1 become 1, and those above kMaxPrec become kMaxPrec.
int DxfOutputFiler::digitsFor(int prec) const {
    // As AcDbDxfFiler resolves a precision for writeGroup, and writeGroup
    // takes it.
    if (prec == AcDb::kDfltPrec) {
        prec = precision();
    } else {
        prec = prec < 1 ? 1 : (prec > AcDb::kMaxPrec ? AcDb::kMaxPrec : prec);
    }
    // The same cut as in writeGroup; the two must agree, or a real would be spelled differently
    // depending on the path it took.
    return prec >= 1 && prec < 16 ? prec : 0;
}

// The order x, y, z matters, as the reader takes the 20s and 30s along with the first group: code
// 11 writes 11, 21, 31.
void DxfOutputFiler::writePoint(int code, double x, double y, double z, int digits) {
    m_writer.writeReal(code, x, digits);
    m_writer.writeReal(code + 10, y, digits);
    m_writer.writeReal(code + 20, z, digits);
}

// The pattern of all the typed writers: a code whose kind does not take the value goes to the base
// class, which comes back through writeGroup and its status check. Otherwise the status is checked
// here and the value is written without a result buffer.
Acad::ErrorStatus DxfOutputFiler::writeItem(AcDb::DxfCode code, const char* value) {
    if (wayOf(code) != Way::kString) {
        return AcDbDxfFiler::writeItem(code, value);
    }
    if (filerStatus() != Acad::eOk) {
        return filerStatus();
    }
    m_writer.writeString(code, value ? value : "");
    return written();
}

Acad::ErrorStatus DxfOutputFiler::writeItem(AcDb::DxfCode code, const AcDbObjectId& id) {
    if (wayOf(code) != Way::kHandle) {
        return AcDbDxfFiler::writeItem(code, id);
    }
    if (filerStatus() != Acad::eOk) {
        return filerStatus();
    }
    // A null id is written as handle 0, the same as a null entity name in writeGroup.
    m_writer.writeHandle(code, id.isNull() ? 0 : id.handle().value());
    return written();
}

Acad::ErrorStatus DxfOutputFiler::writeItem(AcDb::DxfCode code, const AcDbHandle& handle) {
    // Handles given as such belong to codes that carry them as text, such as 5 or 105, hence
    // kString and not kHandle, which is for references by id.
    if (wayOf(code) != Way::kString) {
        return AcDbDxfFiler::writeItem(code, handle);
    }
    if (filerStatus() != Acad::eOk) {
        return filerStatus();
    }
    // The handle's text is its upper-case hexadecimal, as writeHandle's.
    m_writer.writeHandle(code, handle.value());
    return written();
}

Acad::ErrorStatus DxfOutputFiler::writeItem(AcDb::DxfCode code, Adesk::Int16 value) {
    const Way way = wayOf(code);
    // Both integer kinds are accepted, since a 16-bit value fits a long code unchanged.
    if (way != Way::kShort && way != Way::kLong) {
        return AcDbDxfFiler::writeItem(code, value);
    }
    if (filerStatus() != Acad::eOk) {
        return filerStatus();
    }
    m_writer.writeInteger(code, value);
    return written();
}

Acad::ErrorStatus DxfOutputFiler::writeItem(AcDb::DxfCode code, Adesk::Int32 value) {
    const Way way = wayOf(code);
    if (way != Way::kShort && way != Way::kLong) {
        return AcDbDxfFiler::writeItem(code, value);
    }
    if (filerStatus() != Acad::eOk) {
        return filerStatus();
    }
    // A short code keeps what a result buffer's short holds.
    m_writer.writeInteger(code, way == Way::kShort ? static_cast<short>(value) : value);
    return written();
}

Acad::ErrorStatus DxfOutputFiler::writeItem(AcDb::DxfCode code, double value, int prec) {
    // A double given for the first code of a point is kPoint, not kReal, and so takes the base
    // class path.
    if (wayOf(code) != Way::kReal) {
        return AcDbDxfFiler::writeItem(code, value, prec);
    }
    if (filerStatus() != Acad::eOk) {
        return filerStatus();
    }
    m_writer.writeReal(code, value, digitsFor(prec));
    return written();
}

Acad::ErrorStatus DxfOutputFiler::writeItem(AcDb::DxfCode code, const AcGePoint2d& value,
                                            int prec) {
    if (wayOf(code) != Way::kPoint) {
        return AcDbDxfFiler::writeItem(code, value, prec);
    }
    if (filerStatus() != Acad::eOk) {
        return filerStatus();
    }
    // The z group is written even for a 2d point, as 0, so that the groups match those writeGroup
    // makes for a point.
    writePoint(code, value.x, value.y, 0.0, digitsFor(prec));
    return written();
}

Acad::ErrorStatus DxfOutputFiler::writeItem(AcDb::DxfCode code, const AcGePoint3d& value,
                                            int prec) {
    if (wayOf(code) != Way::kPoint) {
        return AcDbDxfFiler::writeItem(code, value, prec);
    }
    if (filerStatus() != Acad::eOk) {
        return filerStatus();
    }
    writePoint(code, value.x, value.y, value.z, digitsFor(prec));
    return written();
}

Acad::ErrorStatus DxfOutputFiler::writeItem(AcDb::DxfCode code, const AcGeVector3d& value,
                                            int prec) {
    if (wayOf(code) != Way::kPoint) {
        return AcDbDxfFiler::writeItem(code, value, prec);
    }
    if (filerStatus() != Acad::eOk) {
        return filerStatus();
    }
    // The components are written as they are; the vector is not normalized.
    writePoint(code, value.x, value.y, value.z, digitsFor(prec));
    return written();
}

} // namespace cad::dxf
