// Result-buffer-to-group conversion for writing DXF files.
#include "platform/cad/dxf/DxfOutputFiler.h"

#include "platform/cad/db/AcDbOpenObject.h"
#include "platform/cad/dxf/GroupCode.h"
#include "platform/cad/dxf/TagWriter.h"

namespace cad::dxf {

namespace {

bool isPointCode(int code) {
    return (code >= 10 && code <= 18) || (code >= 110 && code <= 112) || code == 210 ||
           (code >= 1010 && code <= 1013);
}

} // namespace

DxfOutputFiler::DxfOutputFiler(TagWriter& writer, const AcDbDatabase& db)
    : m_writer(writer), m_db(const_cast<AcDbDatabase*>(&db)) {}

DxfOutputFiler::~DxfOutputFiler() = default;

Acad::ErrorStatus DxfOutputFiler::readItem(resbuf*) {
    return Acad::eEndOfFile;
}

Acad::ErrorStatus DxfOutputFiler::writeGroup(const resbuf& item, int precision) {
    if (filerStatus() != Acad::eOk) {
        return filerStatus();
    }
    const int code = item.restype;
    const int digits = precision >= 1 && precision < 16 ? precision : 0;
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
        ads_name name = {item.resval.rlname[0], item.resval.rlname[1]};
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
        const auto* bytes = reinterpret_cast<const unsigned char*>(item.resval.rbinary.buf);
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
            setFilerStatus(Acad::eInvalidDxfCode);
            return Acad::eInvalidDxfCode;
        }
        if (item.resval.rstring) {
            m_writer.writeString(code, item.resval.rstring);
        }
        break;
    }
    return m_writer.failed() ? Acad::eFileAccessErr : Acad::eOk;
}

} // namespace cad::dxf
