// Group-to-result-buffer conversion for reading DXF files.
#include "platform/cad/dxf/DxfInputFiler.h"

#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbOpenObject.h"
#include "platform/cad/dxf/GroupCode.h"
#include "platform/cad/dxf/TagReader.h"
#include "platform/cad/dxf/TagValue.h"

#include <array>
#include <limits>

namespace cad::dxf {

namespace {

bool isPointCode(int code) {
    return (code >= 10 && code <= 18) || (code >= 110 && code <= 112) || code == 210 ||
           (code >= 1010 && code <= 1013);
}

/// How readItem reads the value of a group, by its code (0 to 1071): one
/// look in a table instead of the tests below for every group.
enum class ValueRead : std::uint8_t {
    kPoint,
    kReal,
    kShort,
    kLong,
    kEntityName,
    kBinary,
    kHandleText, ///< a handle that travels as text (5, 105, 320-329, 1005)
    kText,       ///< strings, and codes of no kind
};

const std::array<ValueRead, 1072> kValueReads = [] {
    std::array<ValueRead, 1072> reads{};
    for (int code = 0; code < 1072; ++code) {
        ValueRead read = ValueRead::kText;
        if (isPointCode(code)) {
            read = ValueRead::kPoint;
        } else {
            // The value goes where the result-buffer convention of the
            // database puts it (acutResbufKind), which the classes read it
            // from.
            switch (acutResbufKind(code)) {
            case ResbufKind::kReal:
            case ResbufKind::kPoint:
                read = ValueRead::kReal;
                break;
            case ResbufKind::kShort:
                read = ValueRead::kShort;
                break;
            case ResbufKind::kLong:
                read = ValueRead::kLong;
                break;
            case ResbufKind::kEntityName:
                read = ValueRead::kEntityName;
                break;
            case ResbufKind::kBinary:
                read = ValueRead::kBinary;
                break;
            case ResbufKind::kString:
            case ResbufKind::kNone:
                read = groupType(code) == GroupType::kHandle ? ValueRead::kHandleText
                                                             : ValueRead::kText;
                break;
            }
        }
        reads[static_cast<std::size_t>(code)] = read;
    }
    return reads;
}();

/// Copies the value of `from` to `to` by the member its kind fills, the
/// rest of the value zero: member by member, so that each load reads what
/// one store wrote (a whole-buffer copy right after the value was parsed
/// into it waits for the stores to drain, a good part of reading a group).
void storeItem(resbuf& to, const resbuf& from, ValueRead read) {
    to.rbnext = nullptr;
    to.restype = from.restype;
    to.resval.rpoint[0] = 0.0;
    to.resval.rpoint[1] = 0.0;
    to.resval.rpoint[2] = 0.0;
    switch (read) {
    case ValueRead::kPoint:
        to.resval.rpoint[0] = from.resval.rpoint[0];
        to.resval.rpoint[1] = from.resval.rpoint[1];
        to.resval.rpoint[2] = from.resval.rpoint[2];
        break;
    case ValueRead::kReal:
        to.resval.rreal = from.resval.rreal;
        break;
    case ValueRead::kShort:
        to.resval.rint = from.resval.rint;
        break;
    case ValueRead::kLong:
        to.resval.rlong = from.resval.rlong;
        break;
    case ValueRead::kEntityName:
        to.resval.rlname[0] = from.resval.rlname[0];
        to.resval.rlname[1] = from.resval.rlname[1];
        break;
    case ValueRead::kBinary:
        to.resval.rbinary.clen = from.resval.rbinary.clen;
        to.resval.rbinary.buf = from.resval.rbinary.buf;
        break;
    case ValueRead::kHandleText:
    case ValueRead::kText:
        to.resval.rstring = from.resval.rstring;
        break;
    }
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

} // namespace

DxfInputFiler::DxfInputFiler(TagReader& reader, AcDbDatabase& db) : m_reader(reader), m_db(&db) {}

DxfInputFiler::~DxfInputFiler() = default;

Acad::ErrorStatus DxfInputFiler::fail(const Tag& tag, const char* expected) {
    m_reader.fail(tag.line, std::string("expected ") + expected + " for group " +
                                std::to_string(tag.code) + ", found " + quoteForMessage(tag.value));
    setFilerStatus(Acad::eBadDxfSequence);
    return Acad::eBadDxfSequence;
}

bool DxfInputFiler::nextTag(Tag& tag) {
    return m_reader.next(tag);
}

void DxfInputFiler::pushBackTag() {
    m_reader.pushBack();
}

std::string_view DxfInputFiler::text(std::string_view raw) {
    if (CodePage::isPlain(raw)) {
        return raw;
    }
    m_scratch.clear();
    m_codePage.decode(raw, m_scratch);
    return m_scratch;
}

bool DxfInputFiler::idForHandle(std::string_view raw, std::uint32_t line, AcDbObjectId& id) {
    std::uint64_t value = 0;
    if (!parseHandle(raw, value)) {
        m_reader.fail(line, "expected a handle (hexadecimal), found " + quoteForMessage(raw));
        setFilerStatus(Acad::eBadDxfSequence);
        return false;
    }
    return idForHandle(value, id);
}

bool DxfInputFiler::idForHandle(std::uint64_t value, AcDbObjectId& id) {
    if (value == 0) {
        id = AcDbObjectId::kNull;
        return true;
    }
    noteHandle(value);
    // Owners and layers repeat from object to object: a small cache spares
    // the database's handle lookup for most references.
    HandleSlot& slot = m_handleCache[value % kHandleCacheSize];
    if (slot.handle == value) {
        id = slot.id;
        return true;
    }
    if (m_db->getAcDbObjectId(id, true, AcDbHandle(value)) != Acad::eOk) {
        return false;
    }
    slot.handle = value;
    slot.id = id;
    return true;
}

Acad::ErrorStatus DxfInputFiler::readItem(resbuf* item) {
    if (m_pushedBack) {
        m_pushedBack = false;
        *item = m_last;
        item->rbnext = nullptr;
        return Acad::eOk;
    }
    // Not through the virtual call: this filer keeps the status as its base does.
    if (AcDbDxfFiler::filerStatus() != Acad::eOk) {
        return AcDbDxfFiler::filerStatus();
    }
    for (;;) {
        Tag tag;
        if (!m_reader.next(tag)) {
            if (m_reader.failed()) {
                setFilerStatus(Acad::eBadDxfSequence);
                return Acad::eBadDxfSequence;
            }
            return Acad::eEndOfObject;
        }
        if (isEndOfData(tag)) {
            m_reader.pushBack();
            return Acad::eEndOfObject;
        }
        resbuf rb{};
        rb.restype = static_cast<short>(tag.code);
        const int code = tag.code;
        // Codes come from the tag reader, 0 to 1071.
        const ValueRead read = kValueReads[static_cast<std::size_t>(code)];
        switch (read) {
        case ValueRead::kPoint: {
            double xyz[3] = {0.0, 0.0, 0.0};
            if (!parseReal(tag.value, xyz[0])) {
                return fail(tag, "a real number");
            }
            for (int axis = 1; axis <= 2; ++axis) {
                Tag next;
                if (!m_reader.next(next)) {
                    if (m_reader.failed()) {
                        setFilerStatus(Acad::eBadDxfSequence);
                        return Acad::eBadDxfSequence;
                    }
                    break;
                }
                if (next.code != code + 10 * axis) {
                    m_reader.pushBack();
                    break;
                }
                if (!parseReal(next.value, xyz[axis])) {
                    return fail(next, "a real number");
                }
            }
            rb.resval.rpoint[0] = xyz[0];
            rb.resval.rpoint[1] = xyz[1];
            rb.resval.rpoint[2] = xyz[2];
            break;
        }
        case ValueRead::kReal:
            if (!parseReal(tag.value, rb.resval.rreal)) {
                return fail(tag, "a real number");
            }
            break;
        case ValueRead::kShort: {
            std::int64_t v = 0;
            // Flags are unsigned 16-bit words in some writers' files.
            if (!parseInteger(tag.value, v)) {
                return fail(tag, "a 16-bit integer");
            }
            if (v < std::numeric_limits<std::int16_t>::min() ||
                v > std::numeric_limits<std::uint16_t>::max()) {
                if (!m_quietRange) {
                    note(tag, "is out of the range of a 16-bit integer");
                }
                continue;
            }
            rb.resval.rint = static_cast<short>(v);
            break;
        }
        case ValueRead::kLong: {
            std::int64_t v = 0;
            if (!parseInteger(tag.value, v)) {
                return fail(tag, "a 32-bit integer");
            }
            if (v < std::numeric_limits<std::int32_t>::min() ||
                v > std::numeric_limits<std::uint32_t>::max()) {
                if (!m_quietRange) {
                    note(tag, "is out of the range of a 32-bit integer");
                }
                continue;
            }
            rb.resval.rlong = static_cast<std::int32_t>(v);
            break;
        }
        case ValueRead::kEntityName: {
            AcDbObjectId id;
            std::uint64_t value = 0;
            if (!parseHandle(tag.value, value)) {
                // LibreCAD puts a text style's name in 340 and nothing in
                // 341: a reference that does not resolve is dropped.
                if (!trimBlanks(tag.value).empty()) {
                    note(tag, "is not a handle");
                }
                continue;
            }
            if (!idForHandle(value, id)) {
                return Acad::eBadDxfSequence;
            }
            ads_name name = {0, 0};
            if (!id.isNull()) {
                acdbGetAdsName(name, id);
            }
            rb.resval.rlname[0] = name[0];
            rb.resval.rlname[1] = name[1];
            break;
        }
        case ValueRead::kBinary: {
            std::string_view hex = trimBlanks(tag.value);
            if (hex.size() % 2 != 0 || hex.size() / 2 > 32767) {
                return fail(tag, "binary data (pairs of hexadecimal digits)");
            }
            m_bytes.resize(hex.size() / 2);
            for (std::size_t i = 0; i < m_bytes.size(); ++i) {
                int hi = hexDigit(hex[2 * i]);
                int lo = hexDigit(hex[2 * i + 1]);
                if (hi < 0 || lo < 0) {
                    return fail(tag, "binary data (pairs of hexadecimal digits)");
                }
                m_bytes[i] = static_cast<char>(hi * 16 + lo);
            }
            rb.resval.rbinary.clen = static_cast<short>(m_bytes.size());
            rb.resval.rbinary.buf = m_bytes.data();
            break;
        }
        case ValueRead::kHandleText: {
            // Own handles (5, 105), handles of other drawings (320-329)
            // and xdata handles (1005) travel as text.
            std::uint64_t value = 0;
            const bool blankOwn = (code == 5 || code == 105) && trimBlanks(tag.value).empty();
            if (!blankOwn && !parseHandle(tag.value, value)) {
                return fail(tag, "a handle (hexadecimal)");
            }
            if (code == 5 || code == 105) {
                noteHandle(value);
            }
            m_text.assign(trimBlanks(tag.value));
            rb.resval.rstring = m_text.data();
            break;
        }
        case ValueRead::kText:
            if (CodePage::isPlain(tag.value)) {
                m_text.assign(tag.value);
            } else {
                m_text.clear();
                m_codePage.decode(tag.value, m_text);
            }
            // Codes of no kind come as strings, so a class can skip them.
            rb.resval.rstring = m_text.data();
            break;
        }
        storeItem(m_last, rb, read);
        m_haveLast = true;
        storeItem(*item, rb, read);
        return Acad::eOk;
    }
}

void DxfInputFiler::note(const Tag& tag, const char* what) {
    m_notes.push_back("line " + std::to_string(tag.line) + ": the value " +
                      quoteForMessage(tag.value) + " of group " + std::to_string(tag.code) + " " +
                      what + "; the group was dropped");
}

void DxfInputFiler::pushBackItem() {
    if (m_haveLast) {
        m_pushedBack = true;
    }
}

Adesk::Boolean DxfInputFiler::atEOF() {
    if (m_pushedBack) {
        return false;
    }
    Tag tag;
    if (!m_reader.next(tag)) {
        return true;
    }
    m_reader.pushBack();
    return tag.code == 0 && trimBlanks(tag.value) == "EOF";
}

Adesk::Boolean DxfInputFiler::atEndOfObject() {
    if (m_pushedBack) {
        return false;
    }
    Tag tag;
    if (!m_reader.next(tag)) {
        return true;
    }
    m_reader.pushBack();
    return isEndOfData(tag);
}

Acad::ErrorStatus DxfInputFiler::writeGroup(const resbuf&, int) {
    return Acad::eNotApplicable;
}

} // namespace cad::dxf
