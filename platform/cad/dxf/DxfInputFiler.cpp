// Reading the groups of DXF files into result buffers and typed members.
#include "platform/cad/dxf/DxfInputFiler.h"

#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbOpenObject.h"
#include "platform/cad/dxf/GroupCode.h"
#include "platform/cad/dxf/TagReader.h"
#include "platform/cad/dxf/TagValue.h"
#include "platform/cad/ge/AcGePoint2d.h"
#include "platform/cad/ge/AcGePoint3d.h"
#include "platform/cad/ge/AcGeVector3d.h"

#include <array>
#include <cstring>
#include <limits>

namespace cad::dxf {

namespace {

// Turns the tags of a TagReader into groups, parsing each value by the kind its code has in
// kValueReads, and hands them out in two ways: readItem fills a result buffer, while readGroupCode
// reads a group whose value a typed reader such as readDouble then takes. Both, and
// atSubclassData, go through readGroup, which leaves the latest complete group in m_current. A
// group can be held back and handed out once more without reading. Malformed values stop the
// reading through the filer status; values that are merely out of range, and references that are
// not handles, are dropped with a note or silently.
bool isPointCode(int code) {
    return (code >= 10 && code <= 18) || (code >= 110 && code <= 112) || code == 210 ||
           (code >= 1010 && code <= 1013);
}

using ValueRead = DxfInputFiler::ValueRead;

/// How a group's value is read, by its code (0 to 1071): one look in a
/// table instead of the tests below for every group.
const std::array<ValueRead, 1072> kValueReads = [] {
    std::array<ValueRead, 1072> reads{};
    for (int code = 0; code < 1072; ++code) {
        ValueRead read = ValueRead::kText;
        // These codes come first because their y and z follow in tags of their own, which
        // readGroup gathers. Other codes that the result-buffer convention calls points become
        // kPointAlone and take a single number.
        if (isPointCode(code)) {
            read = ValueRead::kPoint;
        } else {
            // The value goes where the result-buffer convention of the
            // database puts it (acutResbufKind), which the classes read it
            // from.
            switch (acutResbufKind(code)) {
            case ResbufKind::kReal:
                read = ValueRead::kReal;
                break;
            case ResbufKind::kPoint:
                read = ValueRead::kPointAlone;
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
                // Handles that travel as strings get their own kind, so that readGroup can check
                // their digits and readHandle can return them as numbers.
                read = groupType(code) == GroupType::kHandle ? ValueRead::kHandleText
                                                             : ValueRead::kText;
                break;
            }
        }
        reads[static_cast<std::size_t>(code)] = read;
    }
    return reads;
}();

// Both kinds fill all three of xyz, so the point readers can take either; for kPointAlone y and z
// are zero.
bool isPointRead(ValueRead read) {
    return read == ValueRead::kPoint || read == ValueRead::kPointAlone;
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

// Records the refusal twice: the reader gets the message with its line, and the filer status makes
// later calls of readGroup return the error instead of reading on.
Acad::ErrorStatus DxfInputFiler::fail(const Tag& tag, const char* expected) {
    m_reader.fail(tag.line, std::string("expected ") + expected + " for group " +
                                std::to_string(tag.code) + ", found " + quoteForMessage(tag.value));
    setFilerStatus(Acad::eBadDxfSequence);
    return Acad::eBadDxfSequence;
}

// Works on the reader's tags, beneath the groups: a group held back by pushBackItem is not
// returned here, and pushBackTag gives back a tag, not a group.
bool DxfInputFiler::nextTag(Tag& tag) {
    return m_reader.next(tag);
}

void DxfInputFiler::pushBackTag() {
    m_reader.pushBack();
}

// The result points either into `raw` or into m_scratch, so it must be used before the next call
// that decodes.
std::string_view DxfInputFiler::text(std::string_view raw) {
    if (CodePage::isPlain(raw)) {
        return raw;
    }
    m_scratch.clear();
    m_codePage.decode(raw, m_scratch);
    return m_scratch;
}

// Text that is not hexadecimal is reported with its line here; the overload on a number returns
// false without a message.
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
    // Referenced handles are noted too, not just the objects' own, and before the cache so that a
    // hit does not skip it.
    noteHandle(value);
    // Owners and layers repeat from object to object: a small cache spares
    // the database's handle lookup for most references.
    HandleSlot& slot = m_handleCache[value % kHandleCacheSize];
    // Each handle has one slot, by its remainder, and a later handle with the same remainder
    // replaces it. Zero has already returned above, so a slot holding handle 0 never counts as a
    // hit.
    if (slot.handle == value) {
        id = slot.id;
        return true;
    }
    if (m_db->getAcDbObjectId(id, true, AcDbHandle(value)) != Acad::eOk) {
        return false;
    }
    // Filled only after the lookup succeeded, so a failure is not remembered.
    slot.handle = value;
    slot.id = id;
    return true;
}

// Inline in its three callers: it is the whole of reading a group.
[[gnu::always_inline]] inline Acad::ErrorStatus DxfInputFiler::readGroup() {
    // The group held back is still complete in m_current, so handing it out again only takes
    // clearing the flag.
    if (m_pushedBack) {
        m_pushedBack = false;
        return Acad::eOk;
    }
    // Not through the virtual call: this filer keeps the status as its base does.
    if (AcDbDxfFiler::filerStatus() != Acad::eOk) {
        return AcDbDxfFiler::filerStatus();
    }
    // The new group is parsed into the slot m_current does not point at. If reading ends or fails
    // part way, the previous Group is still as it was.
    Group& g = m_current == &m_groups[0] ? m_groups[1] : m_groups[0];
    // Goes round again only when a group is dropped; each `continue` below moves on to the next
    // tag, while `break` keeps the group.
    for (;;) {
        Tag tag;
        if (!m_reader.next(tag)) {
            // The reader returns false both for an error and for the end of its input; only the
            // error sets the status.
            if (m_reader.failed()) {
                setFilerStatus(Acad::eBadDxfSequence);
                return Acad::eBadDxfSequence;
            }
            return Acad::eEndOfObject;
        }
        if (isEndOfData(tag)) {
            // The tag that ends the object stays in the reader for whoever handles it, and asking
            // again gives eEndOfObject again.
            m_reader.pushBack();
            return Acad::eEndOfObject;
        }
        const int code = tag.code;
        // Codes come from the tag reader, 0 to 1071.
        const ValueRead read = kValueReads[static_cast<std::size_t>(code)];
        switch (read) {
        case ValueRead::kPoint: {
            // Cleared first, because the slot still holds an older group and a point may come
            // without its z or y.
            g.xyz[1] = 0.0;
            g.xyz[2] = 0.0;
            if (!parseReal(tag.value, g.xyz[0])) {
                return fail(tag, "a real number");
            }
            // The y and z codes lie 10 and 20 above the x code: 10, 20, 30 or 1011, 1021, 1031.
            // The first tag with another code ends the point and is given back, so 10, 20, 40
            // makes a point with z 0 and leaves the 40 as the next group.
            for (int axis = 1; axis <= 2; ++axis) {
                Tag next;
                if (!m_reader.next(next)) {
                    if (m_reader.failed()) {
                        setFilerStatus(Acad::eBadDxfSequence);
                        return Acad::eBadDxfSequence;
                    }
                    // Input that ends after the x or y still gives a point, with the rest zero.
                    break;
                }
                if (next.code != code + 10 * axis) {
                    m_reader.pushBack();
                    break;
                }
                if (!parseReal(next.value, g.xyz[axis])) {
                    return fail(next, "a real number");
                }
            }
            break;
        }
        case ValueRead::kReal:
        case ValueRead::kPointAlone:
            if (!parseReal(tag.value, g.xyz[0])) {
                return fail(tag, "a real number");
            }
            g.xyz[1] = 0.0;
            g.xyz[2] = 0.0;
            break;
        case ValueRead::kShort: {
            std::int64_t v = 0;
            // Flags are unsigned 16-bit words in some writers' files.
            if (!parseInteger(tag.value, v)) {
                return fail(tag, "a 16-bit integer");
            }
            // Accepts -32768 to 65535, signed and unsigned words alike. 65535 passes and becomes
            // -1 when the value is handed out; 70000 is dropped, and reading goes on.
            if (v < std::numeric_limits<std::int16_t>::min() ||
                v > std::numeric_limits<std::uint16_t>::max()) {
                if (!m_quietRange) {
                    note(tag, "is out of the range of a 16-bit integer");
                }
                continue;
            }
            g.integer = v;
            break;
        }
        case ValueRead::kLong: {
            std::int64_t v = 0;
            if (!parseInteger(tag.value, v)) {
                return fail(tag, "a 32-bit integer");
            }
            // The same for 32 bits: -2147483648 to 4294967295 pass, and the upper half turns
            // negative when handed out.
            if (v < std::numeric_limits<std::int32_t>::min() ||
                v > std::numeric_limits<std::uint32_t>::max()) {
                if (!m_quietRange) {
                    note(tag, "is out of the range of a 32-bit integer");
                }
                continue;
            }
            g.integer = v;
            break;
        }
        case ValueRead::kEntityName: {
            std::uint64_t value = 0;
            if (!parseHandle(tag.value, value)) {
                // LibreCAD puts a text style's name in 340 and nothing in
                // 341: a reference that does not resolve is dropped.
                if (!trimBlanks(tag.value).empty()) {
                    note(tag, "is not a handle");
                }
                // Unlike a malformed number, this does not fail the file; a blank value is dropped
                // without even a note.
                continue;
            }
            if (!idForHandle(value, g.id)) {
                return Acad::eBadDxfSequence;
            }
            break;
        }
        case ValueRead::kBinary: {
            std::string_view hex = trimBlanks(tag.value);
            // An odd digit cannot form a byte, and the limit of 32767 bytes lets the length fit
            // the short `clen` that readItem fills. An empty value gives zero bytes.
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
                // The first digit is the high one: "4F" gives 4 * 16 + 15 = 79.
                m_bytes[i] = static_cast<char>(hi * 16 + lo);
            }
            break;
        }
        case ValueRead::kHandleText: {
            // Own handles (5, 105), handles of other drawings (320-329)
            // and xdata handles (1005) travel as text.
            std::uint64_t value = 0;
            const std::string_view trimmed = trimBlanks(tag.value);
            const bool own = code == 5 || code == 105;
            // An object's own handle may be blank and then counts as 0; the other handles must
            // parse.
            if (!(own && trimmed.empty()) && !parseHandle(tag.value, value)) {
                return fail(tag, "a handle (hexadecimal)");
            }
            if (own) {
                noteHandle(value);
            }
            // Kept in both forms: the number for readHandle, the trimmed text for readItem and
            // readString.
            g.integer = static_cast<std::int64_t>(value);
            g.raw = trimmed;
            break;
        }
        case ValueRead::kText:
            // Left in the file's code page; conversion waits until someone asks for the text, so a
            // skipped group costs none.
            g.raw = tag.value;
            break;
        }
        // Only now, with the whole value parsed, does the slot become the current group; the
        // returns above never leave m_current on a half-read one. m_haveLast then allows
        // pushBackItem.
        g.code = code;
        g.read = read;
        m_current = &g;
        m_haveLast = true;
        return Acad::eOk;
    }
}

Acad::ErrorStatus DxfInputFiler::readItem(resbuf* item) {
    // A group read this way is not open to the typed readers; they answer eInvalidResBuf until
    // readGroupCode reads one.
    m_haveValue = false;
    const Acad::ErrorStatus es = readGroup();
    if (es != Acad::eOk) {
        return es;
    }
    // Member by member, the rest of the value zero.
    const Group& g = *m_current;
    item->rbnext = nullptr;
    item->restype = static_cast<short>(g.code);
    // All three reals are cleared because most kinds fill only part of the value, and the item may
    // hold an earlier group.
    item->resval.rpoint[0] = 0.0;
    item->resval.rpoint[1] = 0.0;
    item->resval.rpoint[2] = 0.0;
    switch (g.read) {
    case ValueRead::kPoint:
        item->resval.rpoint[0] = g.xyz[0];
        item->resval.rpoint[1] = g.xyz[1];
        item->resval.rpoint[2] = g.xyz[2];
        break;
    case ValueRead::kReal:
    case ValueRead::kPointAlone:
        item->resval.rreal = g.xyz[0];
        break;
    case ValueRead::kShort:
        // Narrows to the signed type of the buffer, so a flag word of 65535 arrives as -1.
        item->resval.rint = static_cast<short>(g.integer);
        break;
    case ValueRead::kLong:
        item->resval.rlong = static_cast<std::int32_t>(g.integer);
        break;
    case ValueRead::kEntityName: {
        // A null id keeps the name at 0, 0.
        ads_name name = {0, 0};
        if (!g.id.isNull()) {
            acdbGetAdsName(name, g.id);
        }
        item->resval.rlname[0] = name[0];
        item->resval.rlname[1] = name[1];
        break;
    }
    case ValueRead::kBinary:
        item->resval.rbinary.clen = static_cast<short>(m_bytes.size());
        // The item does not own its data: this points into m_bytes, as strings point into m_text,
        // and both are overwritten by later groups. A caller that keeps a value must copy it.
        item->resval.rbinary.buf = m_bytes.data();
        break;
    case ValueRead::kHandleText:
        // Copied because the raw text is not zero-terminated, while a result buffer's string must
        // be.
        m_text.assign(g.raw);
        item->resval.rstring = m_text.data();
        break;
    case ValueRead::kText:
        if (CodePage::isPlain(g.raw)) {
            m_text.assign(g.raw);
        } else {
            m_text.clear();
            m_codePage.decode(g.raw, m_text);
        }
        // Codes of no kind come as strings, so a class can skip them.
        item->resval.rstring = m_text.data();
        break;
    }
    return Acad::eOk;
}

Acad::ErrorStatus DxfInputFiler::readGroupCode(int& code) {
    const Acad::ErrorStatus es = readGroup();
    // Opens the group to the typed readers. They do not use it up, so a value may be read more
    // than once; `code` is left alone when nothing was read.
    m_haveValue = es == Acad::eOk;
    if (m_haveValue) {
        code = m_current->code;
    }
    return es;
}

Acad::ErrorStatus DxfInputFiler::readDouble(double& value) {
    // A point is accepted as well and gives its x.
    if (!m_haveValue || (m_current->read != ValueRead::kReal && !isPointRead(m_current->read))) {
        return Acad::eInvalidResBuf;
    }
    value = m_current->xyz[0];
    return Acad::eOk;
}

Acad::ErrorStatus DxfInputFiler::readPoint2d(AcGePoint2d& value) {
    // A point's z is ignored, so groups with and without one both serve; a plain real is refused.
    if (!m_haveValue || !isPointRead(m_current->read)) {
        return Acad::eInvalidResBuf;
    }
    value = AcGePoint2d(m_current->xyz[0], m_current->xyz[1]);
    return Acad::eOk;
}

Acad::ErrorStatus DxfInputFiler::readPoint3d(AcGePoint3d& value) {
    if (!m_haveValue || !isPointRead(m_current->read)) {
        return Acad::eInvalidResBuf;
    }
    value = AcGePoint3d(m_current->xyz[0], m_current->xyz[1], m_current->xyz[2]);
    return Acad::eOk;
}

Acad::ErrorStatus DxfInputFiler::readVector3d(AcGeVector3d& value) {
    if (!m_haveValue || !isPointRead(m_current->read)) {
        return Acad::eInvalidResBuf;
    }
    value = AcGeVector3d(m_current->xyz[0], m_current->xyz[1], m_current->xyz[2]);
    return Acad::eOk;
}

Acad::ErrorStatus DxfInputFiler::readInt16(Adesk::Int16& value) {
    if (!m_haveValue ||
        (m_current->read != ValueRead::kShort && m_current->read != ValueRead::kLong)) {
        return Acad::eInvalidResBuf;
    }
    value = static_cast<Adesk::Int16>(m_current->integer);
    return Acad::eOk;
}

Acad::ErrorStatus DxfInputFiler::readInt32(Adesk::Int32& value) {
    if (!m_haveValue) {
        return Acad::eInvalidResBuf;
    }
    if (m_current->read == ValueRead::kShort) {
        // Goes through 16 bits first, so a 16-bit 65535 gives -1 here just as it does through
        // readItem and readInt16.
        value = static_cast<Adesk::Int16>(m_current->integer);
    } else if (m_current->read == ValueRead::kLong) {
        value = static_cast<Adesk::Int32>(m_current->integer);
    } else {
        return Acad::eInvalidResBuf;
    }
    return Acad::eOk;
}

Acad::ErrorStatus DxfInputFiler::readString(std::string& value) {
    if (!m_haveValue) {
        return Acad::eInvalidResBuf;
    }
    if (m_current->read == ValueRead::kText) {
        if (CodePage::isPlain(m_current->raw)) {
            value.assign(m_current->raw);
        } else {
            value.clear();
            m_codePage.decode(m_current->raw, value);
            // A result buffer's text ends at a zero byte; so does this one.
            if (const std::size_t zero = value.find('\0'); zero != std::string::npos) {
                // The caret form "^@" decodes to a zero byte, so "ab^@cd" becomes "ab". The plain
                // branch needs no such cut, since isPlain refuses control bytes.
                value.resize(zero);
            }
        }
        return Acad::eOk;
    }
    if (m_current->read == ValueRead::kHandleText) {
        // Handles come as the trimmed text of the file, not as a normalised number.
        value.assign(m_current->raw);
        return Acad::eOk;
    }
    return Acad::eInvalidResBuf;
}

Acad::ErrorStatus DxfInputFiler::readObjectId(AcDbObjectId& value) {
    // Serves only the reference codes; handles that travel as text, such as 5 or 1005, go through
    // readHandle.
    if (!m_haveValue || m_current->read != ValueRead::kEntityName) {
        return Acad::eInvalidResBuf;
    }
    value = m_current->id;
    return Acad::eOk;
}

Acad::ErrorStatus DxfInputFiler::readHandle(AcDbHandle& value) {
    // A blank own handle comes out as 0 and still returns eOk.
    if (!m_haveValue || m_current->read != ValueRead::kHandleText) {
        return Acad::eInvalidResBuf;
    }
    value = AcDbHandle(static_cast<std::uint64_t>(m_current->integer));
    return Acad::eOk;
}

// Uses up the marker only when it matches. Any other group is held back, so the caller's next read
// gets it and a class can test for its marker without losing data.
Adesk::Boolean DxfInputFiler::atSubclassData(const char* subClassName) {
    m_haveValue = false;
    if (readGroup() != Acad::eOk) {
        return false;
    }
    if (m_current->code == AcDb::kDxfSubclass && subClassName != nullptr) {
        // Names of classes are plain ASCII, so the file's bytes are compared
        // first; only a marker with bytes to convert is converted to compare.
        std::string_view raw = m_current->raw;
        std::size_t i = 0;
        // Stops at the end of either name or at the first difference, so neither is read past its
        // end and nothing is allocated.
        while (i < raw.size() && subClassName[i] != '\0' && raw[i] == subClassName[i]) {
            ++i;
        }
        // Both names must end together; a marker that merely starts with the wanted name, or is
        // the start of it, does not match.
        const bool same = i == raw.size() && subClassName[i] == '\0';
        if (CodePage::isPlain(raw)) {
            if (same) {
                return true;
            }
        } else {
            raw = text(raw);
            raw = raw.substr(0, raw.find('\0')); // where a result buffer's text ends
            if (std::strcmp(std::string(raw).c_str(), subClassName) == 0) {
                return true;
            }
        }
    }
    pushBackItem();
    return false;
}

// For values the file can do without: the message goes to m_notes, the status stays as it is and
// reading continues, unlike after fail.
void DxfInputFiler::note(const Tag& tag, const char* what) {
    m_notes.push_back("line " + std::to_string(tag.line) + ": the value " +
                      quoteForMessage(tag.value) + " of group " + std::to_string(tag.code) + " " +
                      what + "; the group was dropped");
}

void DxfInputFiler::pushBackItem() {
    // Holds back one group at most, so a second call before the next read changes nothing, and
    // before the first group there is nothing to hold back.
    if (m_haveLast) {
        m_pushedBack = true;
    }
}

Adesk::Boolean DxfInputFiler::atEOF() {
    // A held-back group is still to be read, so this is not the end, whatever the reader has next.
    if (m_pushedBack) {
        return false;
    }
    Tag tag;
    if (!m_reader.next(tag)) {
        // A reader that failed also answers true here.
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
        // True also when the reader has failed, so a loop on this test stops; the next readGroup
        // then turns the failure into the filer status.
        return true;
    }
    // The test only looks ahead: the tag goes back and is the next one read.
    m_reader.pushBack();
    return isEndOfData(tag);
}

// This filer only reads, so writing a group is refused.
Acad::ErrorStatus DxfInputFiler::writeGroup(const resbuf&, int) {
    return Acad::eNotApplicable;
}

} // namespace cad::dxf
