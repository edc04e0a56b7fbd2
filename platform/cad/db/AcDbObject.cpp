// The open protocol, the notifications, erase, reactors, extended data and
// the base filing of every database object.
//
// NOTIFICATION ORDER (the plot-stamp update engine depends on it; tested in
// tests/platform/cad/db/test_db_notify.cpp):
//
// First assertWriteEnabled() of a write open (not for an object still in its
// first open after being added):
//   a. the undo recorder's objectWillBeModified (autoUndo, recording on)
//   b. openedForModify       -> transient reactors, then persistent reactors
//   c. objectOpenedForModify -> database reactors
//
// close() (or downgradeOpen()) after a write open that changed something.
// The object is open for notify meanwhile: readable, not writable; opening it
// for write fails with eWasOpenedForNotify (82); upgradeFromNotify lifts it.
// One round:
//   1. first close after the object was added: objectAppended -> database
//      reactors; of the steps below only the erase steps (5, 7b) follow.
//   2. modifiedXData        (xdata changed)           -> transient, persistent
//   3. modified             (anything changed)        -> transient, persistent
//   4. modifiedGraphics     (an entity's graphics)    -> transient, persistent
//   5. erased(obj, erasing) (erase state changed)     -> transient, persistent
//   6. subObjModified(owner, obj) -> the owner's reactors, when the owner is
//      an entity (attributes of a block reference)
//   7. database reactors: a. objectModified  b. objectErased(db, obj, erasing)
//   8. changes made by reactors through upgradeFromNotify start another round
//      (at most kMaxRounds)
//   9. objectClosed(id) -> transient reactors; the object is closed.
// Within a step transient reactors go first, in the order they were added,
// then persistent reactors in the order they were added, each opened for
// notify around the call; erased reactor objects are skipped. Reactors added
// or removed during a step take effect from the next step.
#include "platform/cad/db/AcDbObject.h"

#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbDictionary.h"
#include "platform/cad/db/AcDbDwgFiler.h"
#include "platform/cad/db/AcDbDxfFiler.h"
#include "platform/cad/db/AcDbEntity.h"
#include "platform/cad/db/AcDbHostApplicationServices.h"
#include "platform/cad/db/AcDbOpenObject.h"
#include "platform/cad/db/AcDbReactors.h"
#include "platform/cad/db/AcDbRegAppTable.h"
#include "platform/cad/db/CloneEngine.h"
#include "platform/cad/db/DatabaseImpl.h"
#include "platform/cad/db/MemoryDwgFiler.h"
#include "platform/cad/db/XDataBuilder.h"
#include "platform/cad/db/persist/FileDwgFiler.h"
#include "platform/cad/rx/AcRxClass.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <type_traits>

// Implements the open and close protocol of database objects, their notifications, erase, extended
// data and base filing. Access state lives in m_flags and the reader and notify counters;
// reactors, the extension dictionary and xdata live in an ObjectExtras made on demand. A change
// calls assertWriteEnabled, which announces it and sets change bits; close drops the write open,
// and finishWrite turns those bits into calls of notifyRound. Xdata is held as one packed byte
// buffer, filled by setXData, by the builder or by the file readers, and walked item by item when
// written or returned.
ACRX_CONS_DEFINE_MEMBERS(AcDbObject, AcRxObject)

namespace {

// m_flags bits.
constexpr Adesk::UInt16 kWriteOpen = 1 << 0;
// Set together with kWriteOpen by upgradeFromNotify, so that close and downgradeOpen can tell a
// lifted notifier from an ordinary write open.
constexpr Adesk::UInt16 kWriteFromNotify = 1 << 1;
constexpr Adesk::UInt16 kModified = 1 << 2;
constexpr Adesk::UInt16 kGraphicsModified = 1 << 3;
constexpr Adesk::UInt16 kXDataModified = 1 << 4;
// Toggled by erase, not set: erasing and unerasing within one open cancel out, and no erased
// notification goes out.
constexpr Adesk::UInt16 kEraseChanged = 1 << 5;
// Marks the first open of a newly added object. It holds back undo and openedForModify, and makes
// the close send objectAppended in place of the modified steps.
constexpr Adesk::UInt16 kAppendPending = 1 << 6;
// Limits the announcement to the first change of a write open. attachForReading sets it in advance
// so that none is made.
constexpr Adesk::UInt16 kOpenedForModifySent = 1 << 7;
/// The write open was announced by an append to a block, whose undo record
/// is then only its list's length: a later change in the same open must
/// still reach the recorder, which files the block in full.
constexpr Adesk::UInt16 kUndoPending = 1 << 8;
/// What a write open knows of itself, cleared when it ends.
constexpr Adesk::UInt16 kModifyOpenBits = kOpenedForModifySent | kUndoPending;
// The bits that make a close notify. finishWrite clears them as one set before each round, so a
// bit found set afterwards stands for a new change.
constexpr Adesk::UInt16 kChangeBits =
    kModified | kGraphicsModified | kXDataModified | kEraseChanged | kAppendPending;

/// Rounds of notification one close may take before further changes made
/// by reactors are dropped (a reactor that changes its notifier every time).
constexpr int kMaxRounds = 16;

/// Upper bound of an object's xdata, in bytes of values and codes.
constexpr std::size_t kMaxXDataBytes = 16383;

/// The reactors listed when a notification starts, so that reactors added
/// or removed by a reactor change nothing about who hears this one. Held in
/// place for the usual few: every notification of every object takes one,
/// and a heap copy each was most of the dispatch's cost on a MOVE of many.
template <typename T>
class ReactorSnapshot {
public:
    // Up to eight entries stay in m_inPlace and m_heap remains empty; a ninth sends the whole list
    // to the heap. m_items points at whichever buffer is used.
    explicit ReactorSnapshot(const std::vector<T>& live) : m_size(live.size()) {
        if (m_size <= kInPlace) {
            // Element by element: the usual one or two are not worth the
            // call std::copy makes to memmove.
            for (std::size_t i = 0; i < m_size; ++i)
                m_inPlace[i] = live[i];
            m_items = m_inPlace.data();
        } else {
            m_heap = live;
            m_items = m_heap.data();
        }
    }
    // m_items may point into this object's own m_inPlace; a member-wise copy would keep pointing
    // into the source.
    ReactorSnapshot(const ReactorSnapshot&) = delete;
    ReactorSnapshot& operator=(const ReactorSnapshot&) = delete;

    const T* begin() const { return m_items; }
    const T* end() const { return m_items + m_size; }

private:
    static constexpr std::size_t kInPlace = 8;
    std::size_t m_size;
    /// Only the first m_size are set (and read).
    std::array<T, kInPlace> m_inPlace;
    std::vector<T> m_heap;
    const T* m_items = nullptr;
};

/// Calls fn on every transient reactor that is still attached.
template <typename Fn>
void forTransient(const AcDbObject& obj, Fn fn) {
    // Asks with extrasIfAny, since extras would allocate for an object that has no reactors.
    cad::ObjectExtras* extras = cad::DbInternals::extrasIfAny(obj);
    if (extras == nullptr || extras->transientReactors.empty())
        return;
    cad::ObjectExtras& ex = *extras;
    const ReactorSnapshot<AcDbObjectReactor*> snapshot(ex.transientReactors);
    for (AcDbObjectReactor* r : snapshot) {
        // Looked up again before each call: an earlier reactor may have removed this one and
        // destroyed it, which would leave the snapshot's pointer dangling.
        const auto& live = ex.transientReactors;
        if (std::find(live.begin(), live.end(), r) != live.end())
            fn(r);
    }
}

/// Calls fn on every persistent reactor object still listed, open for notify.
template <typename Fn>
void forPersistent(const AcDbObject& obj, Fn fn) {
    cad::ObjectExtras* extras = cad::DbInternals::extrasIfAny(obj);
    if (extras == nullptr || extras->persistentReactors.empty())
        return;
    cad::ObjectExtras& ex = *extras;
    const ReactorSnapshot<AcDbObjectId> snapshot(ex.persistentReactors);
    for (AcDbObjectId id : snapshot) {
        const auto& live = ex.persistentReactors;
        if (std::find(live.begin(), live.end(), id) == live.end())
            continue;
        AcDbObject* reactor = nullptr;
        // The false refuses erased reactor objects, which are then skipped. A notify open does not
        // clash with readers or a writer, so a reactor object someone else has open is still told.
        if (cad::DbInternals::open(reactor, id, AcDb::kForNotify, false) != Acad::eOk)
            continue;
        fn(reactor);
        // Gives back just the notify open taken above. close() would release a write open or a
        // reader first if the reactor object had one.
        cad::DbInternals::closeNotify(*reactor);
    }
}

/// Whether any transient or persistent reactor is attached.
bool hasObjectReactors(const AcDbObject& obj) {
    const cad::ObjectExtras* extras = cad::DbInternals::extrasIfAny(obj);
    return extras != nullptr &&
           (!extras->transientReactors.empty() || !extras->persistentReactors.empty());
}

/// Both kinds, transient first: fn is called with an AcDbObjectReactor* or
/// an AcDbObject* (the persistent reactor).
template <typename Fn>
void forAllReactors(const AcDbObject& obj, Fn fn) {
    // Each kind reaches fn with its own static type, so one generic lambda can call the same-named
    // callback on AcDbObjectReactor and on AcDbObject.
    forTransient(obj, [&](AcDbObjectReactor* r) { fn(r); });
    forPersistent(obj, [&](AcDbObject* r) { fn(r); });
}

// Works on a snapshot with a second look at the live list, as forTransient does, so a database
// reactor removed by another is not called.
template <typename Fn>
void forDatabaseReactors(AcDbDatabase* db, cad::DatabaseImpl& impl, Fn fn) {
    if (impl.reactors.empty())
        return;
    const ReactorSnapshot<AcDbDatabaseReactor*> snapshot(impl.reactors);
    for (AcDbDatabaseReactor* r : snapshot) {
        if (std::find(impl.reactors.begin(), impl.reactors.end(), r) != impl.reactors.end())
            fn(r);
    }
}

/// What one item counts against kMaxXDataBytes, by its kind; text is the
/// size of its string or binary value.
std::size_t xdataBytesOfKind(ResbufKind kind, std::size_t text) {
    // Two bytes for the code plus the value, and one more for strings and binary data: "abc"
    // counts 2 + 3 + 1 = 6, a point 26. This measures the limit, not the packed size, which
    // differs.
    switch (kind) {
    case ResbufKind::kString:
    case ResbufKind::kBinary:
        return 2 + text + 1;
    case ResbufKind::kPoint:
        return 2 + 24;
    case ResbufKind::kReal:
        return 2 + 8;
    case ResbufKind::kLong:
        return 2 + 4;
    default:
        return 2 + 2;
    }
}

std::size_t xdataBytes(int code, std::size_t text) {
    return xdataBytesOfKind(acutResbufKind(code), text);
}

std::size_t xdataBytes(const std::vector<cad::DxfItem>& items) {
    std::size_t n = 0;
    for (const cad::DxfItem& item : items)
        n += xdataBytes(item.code, item.text.size());
    return n;
}

/// The same count for a result buffer, valued as dxfItemFromResbuf takes it.
std::size_t xdataBytes(const resbuf& rb) {
    // A null string, a null buffer or a length of zero or less counts as no data, matching how
    // append packs them.
    std::size_t text = 0;
    if (acutResbufKind(rb.restype) == ResbufKind::kString && rb.resval.rstring != nullptr)
        text = std::strlen(rb.resval.rstring);
    else if (acutResbufKind(rb.restype) == ResbufKind::kBinary &&
             rb.resval.rbinary.buf != nullptr && rb.resval.rbinary.clen > 0)
        text = static_cast<std::size_t>(rb.resval.rbinary.clen);
    return xdataBytes(rb.restype, text);
}

bool sameName(const std::string& a, const std::string& b) {
    return cad::NoCaseEqual()(a, b);
}

struct XDataSection {
    std::string app;
    std::vector<cad::DxfItem> items;
};

/// Splits a flat xdata list into application sections.
std::vector<XDataSection> sectionsOf(const std::vector<cad::DxfItem>& flat) {
    std::vector<XDataSection> sections;
    // Items ahead of the first application name belong to no section and are dropped.
    for (const cad::DxfItem& item : flat) {
        if (item.code == AcDb::kDxfRegAppName)
            sections.push_back({item.text, {}});
        else if (!sections.empty())
            sections.back().items.push_back(item);
    }
    return sections;
}

/// Joins the sections into one list, moving their items (each one is a
/// string or more; copying them again doubled the cost of setXData).
std::vector<cad::DxfItem> flatten(std::vector<XDataSection>&& sections) {
    // Counts the names and the items first, so that the reserve below covers the whole list in one
    // allocation.
    std::size_t count = 0;
    for (const XDataSection& s : sections)
        count += 1 + s.items.size();
    std::vector<cad::DxfItem> flat;
    flat.reserve(count);
    for (XDataSection& s : sections) {
        // The reference is used up before the items are inserted; an insertion could otherwise
        // invalidate it.
        cad::DxfItem& head = flat.emplace_back();
        head.code = AcDb::kDxfRegAppName;
        head.text = std::move(s.app);
        std::move(s.items.begin(), s.items.end(), std::back_inserter(flat));
    }
    return flat;
}

/// Largest count a filed list may claim; guards allocations against
/// corrupt data.
constexpr Adesk::Int32 kMaxFiledCount = 1 << 24;

} // namespace

namespace cad {

namespace {

// packValue and unpackValue copy raw bytes, which is defined for trivially copyable types; the id
// is the one class type they are given.
static_assert(std::is_trivially_copyable_v<AcDbObjectId>, "ids are packed as bytes");

// Appends the value's bytes in the machine's own order and without alignment padding. A value may
// therefore start at an odd offset and has to be read back by memcpy, not through a cast pointer.
template <typename T>
void packValue(std::vector<char>& out, const T& value) {
    const std::size_t at = out.size();
    out.resize(at + sizeof(T));
    std::memcpy(out.data() + at, &value, sizeof(T));
}

// Returns the position just past the value. It checks no bounds: pos must be where a value of this
// type was packed.
template <typename T>
std::size_t unpackValue(const std::vector<char>& in, std::size_t pos, T& value) {
    std::memcpy(&value, in.data() + pos, sizeof(T));
    return pos + sizeof(T);
}

// Used to reserve room, so it should agree with packItem: "abc" takes 2 for the code, 4 for the
// length, 3 and a terminator, 10 bytes in all. A difference would cost a reallocation, not
// correctness.
std::size_t itemPackedSize(const DxfItem& item) {
    switch (acutResbufKind(item.code)) {
    case ResbufKind::kString:
    case ResbufKind::kBinary:
        return 2 + 4 + item.text.size() + 1;
    case ResbufKind::kPoint:
        return 2 + 24;
    case ResbufKind::kReal:
    case ResbufKind::kShort:
    case ResbufKind::kLong:
        return 2 + 8;
    case ResbufKind::kEntityName:
        return 2 + sizeof(AcDbObjectId);
    case ResbufKind::kNone:
        break;
    }
    return 2;
}

} // namespace

namespace {

// Lays out the code, then a value whose form follows from the code's kind. decode, fileOutTo and
// decodeView walk this layout, and append and writePacked produce it from a resbuf, so a change
// here has to be made in all of them.
void packItem(std::vector<char>& bytes, const DxfItem& item) {
    packValue(bytes, item.code);
    switch (acutResbufKind(item.code)) {
    case ResbufKind::kString:
    case ResbufKind::kBinary:
        // The length leaves out the terminator and is what readers go by, so binary data may
        // contain zero bytes.
        packValue(bytes, static_cast<std::uint32_t>(item.text.size()));
        bytes.insert(bytes.end(), item.text.begin(), item.text.end());
        bytes.push_back('\0'); // so that views of strings are terminated
        break;
    case ResbufKind::kPoint:
        for (double r : item.real)
            packValue(bytes, r);
        break;
    case ResbufKind::kReal:
        packValue(bytes, item.real[0]);
        break;
    case ResbufKind::kShort:
    case ResbufKind::kLong:
        // Shorts and longs both take 64 bits here; they are narrowed again when filed or viewed.
        packValue(bytes, item.integer);
        break;
    case ResbufKind::kEntityName:
        packValue(bytes, item.id);
        break;
    case ResbufKind::kNone:
        break;
    }
}

} // namespace

// Packs into a separate buffer and moves it in at the end, so an exception while packing leaves
// the old bytes and count in place.
void PackedXData::assign(const std::vector<DxfItem>& items) {
    std::size_t total = 0;
    for (const DxfItem& item : items)
        total += itemPackedSize(item);
    std::vector<char> bytes;
    bytes.reserve(total);
    for (const DxfItem& item : items)
        packItem(bytes, item);
    m_bytes = std::move(bytes);
    m_count = items.size();
}

void PackedXData::append(const DxfItem& item) {
    packItem(m_bytes, item);
    ++m_count;
}

// Returns the position of the next item. Callers may pass the same item repeatedly, so each value
// field is reset first; otherwise a number or string of the previous item would linger.
std::size_t PackedXData::decode(std::size_t pos, DxfItem& item) const {
    pos = unpackValue(m_bytes, pos, item.code);
    item.integer = 0;
    item.real[0] = item.real[1] = item.real[2] = 0.0;
    item.text.clear();
    item.id = AcDbObjectId();
    switch (acutResbufKind(item.code)) {
    case ResbufKind::kString:
    case ResbufKind::kBinary: {
        std::uint32_t n = 0;
        pos = unpackValue(m_bytes, pos, n);
        item.text.assign(m_bytes.data() + pos, n);
        // Steps over the terminator too: a text of 3 bytes moves pos by 4.
        pos += n + 1;
        break;
    }
    case ResbufKind::kPoint:
        for (double& r : item.real)
            pos = unpackValue(m_bytes, pos, r);
        break;
    case ResbufKind::kReal:
        pos = unpackValue(m_bytes, pos, item.real[0]);
        break;
    case ResbufKind::kShort:
    case ResbufKind::kLong:
        pos = unpackValue(m_bytes, pos, item.integer);
        break;
    case ResbufKind::kEntityName:
        pos = unpackValue(m_bytes, pos, item.id);
        break;
    case ResbufKind::kNone:
        break;
    }
    return pos;
}

// Files the items without their count, which dwgOutFields writes beforehand and dwgInFields needs
// to know where to stop. A filer with a native file writer has the same template run on that
// concrete type.
Acad::ErrorStatus PackedXData::fileOut(AcDbDwgFiler& filer) const {
    if (persist::FileDwgFiler* native = filer.nativeFileWriter())
        fileOutTo(*native);
    else
        fileOutTo(filer);
    return filer.filerStatus();
}

template <typename Filer>
void PackedXData::fileOutTo(Filer& filer) const {
    // The bytes and values writeDxfItemToDwg files for decode's items,
    // without a string copied per item (a save files xdata of every entity).
    std::size_t pos = 0;
    // The status is tested before each item, so writing stops once the filer has failed.
    for (std::size_t i = 0; i < m_count && filer.filerStatus() == Acad::eOk; ++i) {
        short code = 0;
        pos = unpackValue(m_bytes, pos, code);
        filer.writeInt16(code);
        const ResbufKind kind = acutResbufKind(code);
        switch (kind) {
        case ResbufKind::kString:
        case ResbufKind::kBinary: {
            std::uint32_t n = 0;
            pos = unpackValue(m_bytes, pos, n);
            const char* data = m_bytes.data() + pos;
            // Binary data is filed with its length. For a string, memchr looks for a zero inside
            // the text: without one the packed terminator ends it and no copy is needed.
            if (kind == ResbufKind::kBinary) {
                filer.writeUInt32(n);
                filer.writeBytes(data, n);
            } else if (std::memchr(data, '\0', n) == nullptr) {
                filer.writeString(data); // terminated where packed
            } else {
                // An embedded zero would cut a C string short, so the full n characters go through
                // a std::string.
                filer.writeString(std::string(data, n));
            }
            pos += n + 1;
            break;
        }
        case ResbufKind::kPoint:
            for (int k = 0; k < 3; ++k) {
                double r = 0.0;
                pos = unpackValue(m_bytes, pos, r);
                filer.writeDouble(r);
            }
            break;
        case ResbufKind::kReal: {
            double r = 0.0;
            pos = unpackValue(m_bytes, pos, r);
            filer.writeDouble(r);
            break;
        }
        case ResbufKind::kShort:
        case ResbufKind::kLong: {
            Adesk::Int64 v = 0;
            pos = unpackValue(m_bytes, pos, v);
            // Both kinds were packed as 64 bits; the kind decides the width that is filed.
            if (kind == ResbufKind::kShort)
                filer.writeInt16(static_cast<Adesk::Int16>(v));
            else
                filer.writeInt32(static_cast<Adesk::Int32>(v));
            break;
        }
        case ResbufKind::kEntityName: {
            AcDbObjectId id;
            pos = unpackValue(m_bytes, pos, id);
            filer.writeSoftPointerId(id);
            break;
        }
        case ResbufKind::kNone:
            break;
        }
    }
}

// May exceed what append packs: a binary item with a positive length but a null buffer counts its
// length here and is packed empty. That suits a reserve.
std::size_t PackedXData::packedSize(const resbuf& rb) {
    switch (acutResbufKind(rb.restype)) {
    case ResbufKind::kString:
        return 2 + 4 + (rb.resval.rstring != nullptr ? std::strlen(rb.resval.rstring) : 0) + 1;
    case ResbufKind::kBinary:
        return 2 + 4 + static_cast<std::size_t>(std::max<short>(rb.resval.rbinary.clen, 0)) + 1;
    case ResbufKind::kPoint:
        return 2 + 24;
    case ResbufKind::kReal:
    case ResbufKind::kShort:
    case ResbufKind::kLong:
        return 2 + 8;
    case ResbufKind::kEntityName:
        return 2 + sizeof(AcDbObjectId);
    case ResbufKind::kNone:
        break;
    }
    return 2;
}

void PackedXData::packBytes(const char* data, std::size_t size) {
    packValue(m_bytes, static_cast<std::uint32_t>(size));
    m_bytes.insert(m_bytes.end(), data, data + size);
    m_bytes.push_back('\0');
}

// Produces the layout of the DxfItem overload straight from a result buffer, without a temporary
// item and its string.
void PackedXData::append(const resbuf& rb) {
    packValue(m_bytes, rb.restype);
    switch (acutResbufKind(rb.restype)) {
    case ResbufKind::kString: {
        // A null string is packed as an empty one, so the length and terminator that readers
        // expect are present.
        const char* s = rb.resval.rstring != nullptr ? rb.resval.rstring : "";
        packBytes(s, std::strlen(s));
        break;
    }
    case ResbufKind::kBinary:
        if (rb.resval.rbinary.buf != nullptr && rb.resval.rbinary.clen > 0)
            packBytes(rb.resval.rbinary.buf, static_cast<std::size_t>(rb.resval.rbinary.clen));
        else
            packBytes("", 0);
        break;
    case ResbufKind::kPoint:
        for (double r : rb.resval.rpoint)
            packValue(m_bytes, r);
        break;
    case ResbufKind::kReal:
        packValue(m_bytes, rb.resval.rreal);
        break;
    case ResbufKind::kShort:
        packValue(m_bytes, static_cast<Adesk::Int64>(rb.resval.rint));
        break;
    case ResbufKind::kLong:
        packValue(m_bytes, static_cast<Adesk::Int64>(rb.resval.rlong));
        break;
    case ResbufKind::kEntityName: {
        // The name is stored as an object id; decodeView turns it back into a name.
        AcDbObjectId id;
        acdbGetObjectId(id, rb.resval.rlname);
        packValue(m_bytes, id);
        break;
    }
    case ResbufKind::kNone:
        break;
    }
    ++m_count;
}

namespace {

/// An item's value as PackedXData::append lays it out after its code: the
/// code's kind, the value's bytes, and a string's or a binary chunk's data
/// and length.
struct PackedValue {
    ResbufKind kind = ResbufKind::kNone;
    // Points at an empty string rather than null, so strlen and memcpy stay valid for an absent
    // value.
    const char* data = "";
    std::size_t text = 0;
    std::size_t bytes = 0;
};

// Measures an item before it is written, so the caller can make room once and let writePacked fill
// it. bytes leaves out the code: "abc" has text 3 and bytes 4 + 3 + 1 = 8. data points into rb, so
// the result must not outlive it.
PackedValue packedValueOf(const resbuf& rb) {
    PackedValue v;
    v.kind = acutResbufKind(rb.restype);
    switch (v.kind) {
    case ResbufKind::kString:
        if (rb.resval.rstring != nullptr)
            v.data = rb.resval.rstring;
        v.text = std::strlen(v.data);
        v.bytes = 4 + v.text + 1;
        break;
    case ResbufKind::kBinary:
        if (rb.resval.rbinary.buf != nullptr && rb.resval.rbinary.clen > 0) {
            v.data = rb.resval.rbinary.buf;
            v.text = static_cast<std::size_t>(rb.resval.rbinary.clen);
        }
        v.bytes = 4 + v.text + 1;
        break;
    case ResbufKind::kPoint:
        v.bytes = 3 * sizeof(double);
        break;
    case ResbufKind::kReal:
    case ResbufKind::kShort:
    case ResbufKind::kLong:
        v.bytes = 8;
        break;
    case ResbufKind::kEntityName:
        v.bytes = sizeof(AcDbObjectId);
        break;
    case ResbufKind::kNone:
        break;
    }
    return v;
}

/// The code and the value at `out`, which has room for both.
void writePacked(char* out, const resbuf& rb, const PackedValue& value) {
    const ResbufKind kind = value.kind;
    const char* data = value.data;
    const std::size_t text = value.text;
    // Everything is written with memcpy, because out need not be aligned for the type being
    // stored.
    std::memcpy(out, &rb.restype, sizeof(rb.restype));
    out += sizeof(rb.restype);
    switch (kind) {
    case ResbufKind::kString:
    case ResbufKind::kBinary: {
        const auto length = static_cast<std::uint32_t>(text);
        std::memcpy(out, &length, sizeof length);
        std::memcpy(out + sizeof length, data, text);
        out[sizeof length + text] = '\0';
        break;
    }
    case ResbufKind::kPoint:
        std::memcpy(out, rb.resval.rpoint, 3 * sizeof(double));
        break;
    case ResbufKind::kReal:
        std::memcpy(out, &rb.resval.rreal, sizeof(double));
        break;
    case ResbufKind::kShort: {
        // Hides the parameter of the same name within this case. Its size is the 8 bytes that
        // packedValueOf counted for a short.
        const auto value = static_cast<Adesk::Int64>(rb.resval.rint);
        std::memcpy(out, &value, sizeof value);
        break;
    }
    case ResbufKind::kLong: {
        const auto value = static_cast<Adesk::Int64>(rb.resval.rlong);
        std::memcpy(out, &value, sizeof value);
        break;
    }
    case ResbufKind::kEntityName: {
        AcDbObjectId id;
        acdbGetObjectId(id, rb.resval.rlname);
        std::memcpy(out, &id, sizeof id);
        break;
    }
    case ResbufKind::kNone:
        break;
    }
}

} // namespace

// Appends the item and returns what it counts against the xdata limit, from the same measurement,
// so a string is scanned once. The two sizes differ: a short packs into 2 + 8 bytes but counts 2 +
// 2.
std::size_t PackedXData::appendCounted(const resbuf& rb) {
    const PackedValue value = packedValueOf(rb);
    const std::size_t at = m_bytes.size();
    const std::size_t size = at + sizeof(rb.restype) + value.bytes;
    // Reserving the exact size would reallocate on every append, so the capacity at least doubles:
    // with 100 bytes of room and 108 needed, it asks for 200. The max covers an empty buffer and
    // an item larger than the doubled room.
    if (size > m_bytes.capacity())
        m_bytes.reserve(std::max(size, 2 * m_bytes.capacity()));
    m_bytes.resize(size);
    writePacked(m_bytes.data() + at, rb, value);
    ++m_count;
    return xdataBytesOfKind(value.kind, value.text);
}

// Fills rb with pointers into m_bytes instead of copies, so the view holds until the buffer
// changes, and its strings must not be freed. The memset also leaves rbnext null for the caller to
// link.
std::size_t PackedXData::decodeView(std::size_t pos, resbuf& rb) const {
    std::memset(&rb, 0, sizeof(rb));
    pos = unpackValue(m_bytes, pos, rb.restype);
    switch (acutResbufKind(rb.restype)) {
    case ResbufKind::kString:
    case ResbufKind::kBinary: {
        std::uint32_t n = 0;
        pos = unpackValue(m_bytes, pos, n);
        // resbuf has no const pointers, hence the cast; the bytes are still meant for reading
        // alone.
        char* data = const_cast<char*>(m_bytes.data() + pos);
        if (acutResbufKind(rb.restype) == ResbufKind::kString) {
            rb.resval.rstring = data;
        } else {
            rb.resval.rbinary.clen = static_cast<short>(n);
            rb.resval.rbinary.buf = data;
        }
        pos += n + 1;
        break;
    }
    case ResbufKind::kPoint:
        for (double& r : rb.resval.rpoint)
            pos = unpackValue(m_bytes, pos, r);
        break;
    case ResbufKind::kReal:
        pos = unpackValue(m_bytes, pos, rb.resval.rreal);
        break;
    case ResbufKind::kShort: {
        Adesk::Int64 v = 0;
        pos = unpackValue(m_bytes, pos, v);
        rb.resval.rint = static_cast<short>(v);
        break;
    }
    case ResbufKind::kLong: {
        Adesk::Int64 v = 0;
        pos = unpackValue(m_bytes, pos, v);
        rb.resval.rlong = static_cast<std::int32_t>(v);
        break;
    }
    case ResbufKind::kEntityName: {
        AcDbObjectId id;
        pos = unpackValue(m_bytes, pos, id);
        // For a null id the name keeps the zeros the memset gave it.
        if (!id.isNull())
            acdbGetAdsName(rb.resval.rlname, id);
        break;
    }
    case ResbufKind::kNone:
        break;
    }
    return pos;
}

// The buffer has no end marker; m_count alone says how many items to decode.
std::vector<DxfItem> PackedXData::items() const {
    std::vector<DxfItem> out(m_count);
    std::size_t pos = 0;
    for (DxfItem& item : out)
        pos = decode(pos, item);
    return out;
}

// Prints and aborts in a debug build, but does nothing when NDEBUG is defined. Callers therefore
// still have to return an error or cope after calling it.
void protocolViolation(const char* what) {
#ifndef NDEBUG
    std::fprintf(stderr, "object protocol violation: %s\n", what);
    std::fflush(stderr);
    std::abort();
#else
    (void)what;
#endif
}

// Creates the extras on first use. The const is cast away because addReactor is a const method and
// may be the first to need them.
ObjectExtras& DbInternals::extras(const AcDbObject& obj) {
    auto& ex = const_cast<AcDbObject&>(obj).m_extras;
    if (!ex)
        ex = std::make_unique<ObjectExtras>();
    return *ex;
}

ObjectExtras* DbInternals::extrasIfAny(const AcDbObject& obj) {
    return obj.m_extras.get();
}

// Releases one notify open and leaves readers and a write open alone. The test keeps the counter
// from wrapping below zero.
void DbInternals::closeNotify(AcDbObject& obj) {
    if (obj.m_notifyOpens > 0)
        --obj.m_notifyOpens;
}

// Links the object and its stub both ways and leaves the object open for write, so whoever
// attaches it has to end that open.
void DbInternals::attach(AcDbObject& obj, ObjectStub* stub, bool notifyAppend) {
    obj.m_stub = stub;
    stub->object = &obj;
    obj.m_flags |= kWriteOpen;
    if (notifyAppend)
        obj.m_flags |= kAppendPending;
}

// With the announcement marked as already sent, the assertWriteEnabled calls made while the fields
// are read neither record undo nor call openedForModify.
void DbInternals::attachForReading(AcDbObject& obj, ObjectStub* stub) {
    attach(obj, stub, false);
    obj.m_flags |= kOpenedForModifySent;
}

// Puts fresh behind an existing id, so references to that id go on working. fresh takes over the
// owner and the extras, reactors and xdata included. The old object is deleted, so raw pointers to
// it become invalid.
Acad::ErrorStatus DbInternals::replaceObject(AcDbObjectId id, AcDbObject* fresh) {
    if (id.isNull() || fresh == nullptr)
        return Acad::eNullObjectId;
    // An object that already has a stub would end up behind two ids.
    if (!fresh->objectId().isNull())
        return Acad::eAlreadyInDb;
    ObjectStub* stub = id.stub();
    AcDbObject* old = stub->object;
    if (old != nullptr) {
        // The old object can be replaced when it is closed, or when a write open is all that is
        // held on it. A reader or a notify open is refused with eWasOpenedForWrite, since its
        // holder would be left with a deleted object.
        const bool onlyInitialWrite =
            (old->m_flags & kWriteOpen) != 0 && old->m_readers == 0 && old->m_notifyOpens == 0;
        if (!onlyInitialWrite &&
            (old->m_readers != 0 || old->m_notifyOpens != 0 || (old->m_flags & kWriteOpen) != 0))
            return Acad::eWasOpenedForWrite;
        fresh->m_ownerId = old->m_ownerId;
        fresh->m_extras = std::move(old->m_extras);
        // Detached before the delete, because the destructor reports an object that still belongs
        // to a live database.
        old->m_stub = nullptr;
        stub->object = nullptr;
        delete old;
    }
    // The id existed before, so no objectAppended is to follow.
    attach(*fresh, stub, false);
    return Acad::eOk;
}

Acad::ErrorStatus DbInternals::open(AcDbObject*& obj, AcDbObjectId id, AcDb::OpenMode mode,
                                    bool openErased) {
    // Cleared first, so that each error return below leaves the caller with a null pointer.
    obj = nullptr;
    if (id.isNull())
        return Acad::eNullObjectId;
    ObjectStub* stub = id.stub();
    AcDbObject* o = stub->object;
    if (o == nullptr)
        return Acad::eUnknownHandle;
    // An object whose append was undone answers like an erased one, and openErased lets both
    // through.
    if ((stub->flags & (kStubErased | kStubUnappended)) != 0 && !openErased)
        return Acad::eWasErased;
    switch (mode) {
    case AcDb::kForRead:
        if ((o->m_flags & kWriteOpen) != 0)
            return Acad::eWasOpenedForWrite;
        // Refuses the reader that would take the counter past 65535.
        if (o->m_readers == 0xFFFF)
            return Acad::eAtMaxReaders;
        ++o->m_readers;
        break;
    case AcDb::kForWrite:
        // Refused while the object is sending a notification or is held open for notify; a reactor
        // writes to its notifier through upgradeFromNotify instead.
        if (o->m_notifyDepth > 0 || o->m_notifyOpens > 0)
            return Acad::eWasOpenedForNotify;
        if ((o->m_flags & kWriteOpen) != 0)
            return Acad::eWasOpenedForWrite;
        if (o->m_readers > 0)
            return Acad::eWasOpenedForRead;
        // Each write open starts without change bits and unannounced, so its close reports just
        // what was changed during it.
        o->m_flags =
            static_cast<Adesk::UInt16>((o->m_flags & ~kChangeBits & ~kModifyOpenBits) | kWriteOpen);
        break;
    case AcDb::kForNotify:
        // A notify open may stand beside readers and a writer, so nothing but the counter's limit
        // of 255 is checked.
        if (o->m_notifyOpens == 0xFF)
            return Acad::eAtMaxReaders;
        ++o->m_notifyOpens;
        break;
    default:
        return Acad::eInvalidOpenState;
    }
    obj = o;
    return Acad::eOk;
}

} // namespace cad

// A new object starts open for write with no database, so its setters work before it is added;
// assertWriteEnabled then skips undo and reactors.
AcDbObject::AcDbObject() : m_flags(kWriteOpen) {}

AcDbObject::~AcDbObject() {
    // An object with a stub may be deleted just while its database is being destroyed.
    // replaceObject clears the stub pointer first for this reason.
    if (m_stub != nullptr && !cad::DbInternals::impl(*m_stub->database).destroying)
        cad::protocolViolation("an object that belongs to a database was deleted");
}

AcDbObjectId AcDbObject::objectId() const {
    return AcDbObjectId(m_stub);
}

// Requires a write open but does not go through assertWriteEnabled: the change is not recorded for
// undo and sets no modified bit.
Acad::ErrorStatus AcDbObject::setOwnerId(AcDbObjectId ownerId) {
    if ((m_flags & kWriteOpen) == 0) {
        cad::protocolViolation("setOwnerId of an object not open for write");
        return Acad::eNotOpenForWrite;
    }
    m_ownerId = ownerId;
    return Acad::eOk;
}

void AcDbObject::getAcDbHandle(AcDbHandle& handle) const {
    handle = m_stub != nullptr ? AcDbHandle(m_stub->handle) : AcDbHandle();
}

AcDbDatabase* AcDbObject::database() const {
    return m_stub != nullptr ? m_stub->database : nullptr;
}

Adesk::Boolean AcDbObject::isReadEnabled() const {
    // A write open and a notify open also allow reading.
    return m_readers > 0 || (m_flags & kWriteOpen) != 0 || isNotifyEnabled();
}

Adesk::Boolean AcDbObject::isWriteEnabled() const {
    return (m_flags & kWriteOpen) != 0;
}

Adesk::Boolean AcDbObject::isNotifyEnabled() const {
    // m_notifyDepth is raised while the object sends its own notifications; m_notifyOpens counts
    // the notify opens others hold on it.
    return m_notifyDepth > 0 || m_notifyOpens > 0;
}

Adesk::Boolean AcDbObject::isNotifying() const {
    return m_notifyDepth > 0;
}

// During a notification round the bit has already been cleared, so a reactor that asks sees
// changes made since the round began, not the one it is being told about.
Adesk::Boolean AcDbObject::isModified() const {
    return (m_flags & kModified) != 0;
}

Adesk::Boolean AcDbObject::isModifiedXData() const {
    return (m_flags & kXDataModified) != 0;
}

Adesk::Boolean AcDbObject::isModifiedGraphics() const {
    return (m_flags & kGraphicsModified) != 0;
}

Adesk::Boolean AcDbObject::isUndoing() const {
    AcDbDatabase* db = database();
    return db != nullptr && db->undoRecorder() != nullptr && db->undoRecorder()->isUndoing();
}

Acad::ErrorStatus AcDbObject::assertReadEnabled() const {
    if (!isReadEnabled()) {
        cad::protocolViolation("an object was read while not open for read");
        return Acad::eNotOpenForRead;
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::assertNotifyEnabled() const {
    if (!isNotifyEnabled()) {
        cad::protocolViolation("an object was used as notifier while not open for notify");
        return Acad::eNotOpenForNotify;
    }
    return Acad::eOk;
}

// Has to be called before a member is changed, because the undo recorder and the openedForModify
// reactors are to meet the old state. With autoUndo false the caller takes care of the undo
// record; with recordModified false it sets the change bits itself, once it knows that something
// changed.
Acad::ErrorStatus AcDbObject::assertWriteEnabled(Adesk::Boolean autoUndo,
                                                 Adesk::Boolean recordModified) {
    if ((m_flags & kWriteOpen) == 0) {
        cad::protocolViolation("an object was changed while not open for write");
        return Acad::eNotOpenForWrite;
    }
    // An object outside a database has nobody to tell, and a newly added one is announced by
    // objectAppended at its close.
    if (m_stub != nullptr && (m_flags & kAppendPending) == 0) {
        AcDbDatabase* db = m_stub->database;
        cad::UndoRecorder* undo = db->undoRecorder();
        // Changes made by an undo in progress must not be recorded as new ones.
        const bool recording = undo != nullptr && db->undoRecording() && !undo->isUndoing();
        if ((m_flags & kOpenedForModifySent) == 0) {
            // Set before the calls below, so that a nested assertWriteEnabled does not announce
            // the same open again.
            m_flags |= kOpenedForModifySent;
            if (autoUndo && recording)
                undo->objectWillBeModified(*this);
            forAllReactors(*this, [this](auto* r) { r->openedForModify(this); });
            forDatabaseReactors(db, cad::DbInternals::impl(*db), [&](AcDbDatabaseReactor* r) {
                r->objectOpenedForModify(db, this);
            });
        } else if (autoUndo && (m_flags & kUndoPending) != 0) {
            // Reached when this open has so far recorded an append or a text's old string and now
            // changes something else, which needs the full record. Clearing the bit keeps that to
            // one record. Further appends pass autoUndo false and do not come here.
            m_flags &= static_cast<Adesk::UInt16>(~kUndoPending);
            if (recording)
                undo->objectWillBeModified(*this);
        }
    }
    // For an object with graphics, any change recorded here also counts as a change of its
    // graphics.
    if (recordModified) {
        m_flags |= kModified;
        if (hasGraphics())
            m_flags |= kGraphicsModified;
    }
    return Acad::eOk;
}

// Sends one round for the given bits. They come as an argument because finishWrite has already
// cleared them from m_flags, where reactors may be setting new ones. The database must not be
// null, which holds as finishWrite runs on objects with a stub.
void AcDbObject::notifyRound(Adesk::UInt16 changes) {
    AcDbDatabase* db = database();
    cad::DatabaseImpl& impl = cad::DbInternals::impl(*db);
    // Read once before any reactor runs, so all of them are given the same value even if one
    // changes the erase state; that change belongs to the next round.
    const bool erasing = isErased();
    const bool appended = (changes & kAppendPending) != 0;
    // An append takes the place of the modified steps, although filling in the new object has
    // usually set kModified as well.
    const bool modified = !appended && (changes & kModified) != 0;
    if (appended) {
        forDatabaseReactors(db, impl, [&](AcDbDatabaseReactor* r) { r->objectAppended(db, this); });
    } else {
        if ((changes & kXDataModified) != 0)
            forAllReactors(*this, [this](auto* r) { r->modifiedXData(this); });
        if (modified)
            forAllReactors(*this, [this](auto* r) { r->modified(this); });
        if ((changes & kGraphicsModified) != 0 && hasGraphics())
            forAllReactors(*this, [this](auto* r) { r->modifiedGraphics(this); });
    }
    if ((changes & kEraseChanged) != 0)
        forAllReactors(*this, [&](auto* r) { r->erased(this, erasing); });
    if (modified) {
        // Most owners (a block, a dictionary) have no reactor to tell: that
        // is looked at before the owner's class.
        AcDbObject* owner = cad::DbInternals::peek(m_ownerId);
        if (owner != nullptr && hasObjectReactors(*owner) && owner->isKindOf(AcDbEntity::desc()))
            forAllReactors(*owner, [&](auto* r) { r->subObjModified(owner, this); });
        forDatabaseReactors(db, impl, [&](AcDbDatabaseReactor* r) { r->objectModified(db, this); });
    }
    if ((changes & kEraseChanged) != 0)
        forDatabaseReactors(db, impl,
                            [&](AcDbDatabaseReactor* r) { r->objectErased(db, this, erasing); });
}

void AcDbObject::finishWrite() {
    // An open that changed nothing sends nothing, objectClosed included.
    if ((m_flags & kChangeBits) == 0) {
        m_flags &= static_cast<Adesk::UInt16>(~kModifyOpenBits);
        return;
    }
    // Keeps the object readable now that the write open is gone, and makes opens for write fail
    // until the rounds are over.
    ++m_notifyDepth;
    int round = 0;
    for (; round < kMaxRounds && (m_flags & kChangeBits) != 0; ++round) {
        // Copied and cleared before sending, so that bits set during the round mean changes by
        // reactors and call for another. Clearing kModifyOpenBits as well lets such a change be
        // announced and recorded for undo afresh.
        const Adesk::UInt16 changes = m_flags & kChangeBits;
        m_flags &= static_cast<Adesk::UInt16>(~(kChangeBits | kModifyOpenBits));
        notifyRound(changes);
    }
    // True when the last permitted round still left changes. They are reported and dropped, so
    // that two reactors answering each other cannot keep the close from returning.
    if ((m_flags & kChangeBits) != 0) {
        std::fprintf(stderr,
                     "object %llX: changes made by reactors after %d notification rounds "
                     "were not notified\n",
                     static_cast<unsigned long long>(m_stub->handle), kMaxRounds);
        m_flags &= static_cast<Adesk::UInt16>(~kChangeBits);
    }
    --m_notifyDepth;
    // objectClosed goes out after the depth has dropped, when a reactor may open the object again,
    // even for write if nobody else holds it. That is why it receives an id and not a pointer.
    const AcDbObjectId id = objectId();
    forTransient(*this, [id](AcDbObjectReactor* r) { r->objectClosed(id); });
}

// Releases one open, looking for a write open first, then a reader, then a notify open. An object
// held in two ways, such as for read and for notify, needs a close for each.
Acad::ErrorStatus AcDbObject::close() {
    if (m_stub == nullptr) {
        cad::protocolViolation("close of an object that is not in a database (delete it)");
        return Acad::eNotInDatabase;
    }
    if ((m_flags & kWriteOpen) != 0) {
        if ((m_flags & kWriteFromNotify) != 0) {
            // A reactor closed the notifier it lifted: take it as the
            // downgrade it should have been; the changes go out next round.
            m_flags &= static_cast<Adesk::UInt16>(~(kWriteOpen | kWriteFromNotify));
            return Acad::eOk;
        }
        // Cleared before the notifications, so that reactors meet an object they can read but not
        // write.
        m_flags &= static_cast<Adesk::UInt16>(~kWriteOpen);
        finishWrite();
        return Acad::eOk;
    }
    if (m_readers > 0) {
        --m_readers;
        return Acad::eOk;
    }
    if (m_notifyOpens > 0) {
        --m_notifyOpens;
        return Acad::eOk;
    }
    cad::protocolViolation("close of an object that is not open");
    return Acad::eNotOpenForRead;
}

Acad::ErrorStatus AcDbObject::upgradeOpen() {
    // An object already open for write counts as success, and its change bits are kept.
    if ((m_flags & kWriteOpen) != 0)
        return Acad::eOk;
    if (m_readers == 0)
        return Acad::eNotOpenForRead;
    if (m_notifyDepth > 0 || m_notifyOpens > 0)
        return Acad::eWasOpenedForNotify;
    // The caller must be the sole reader; another one would see the object change while reading
    // it.
    if (m_readers > 1)
        return Acad::eHadMultipleReaders;
    // The read open is exchanged for the write open, so the caller still owes one close, not two.
    m_readers = 0;
    m_flags = static_cast<Adesk::UInt16>((m_flags & ~kChangeBits & ~kModifyOpenBits) | kWriteOpen);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::downgradeOpen() {
    if ((m_flags & kWriteOpen) == 0 || m_stub == nullptr)
        return Acad::eNotOpenForWrite;
    // A notifier lifted by upgradeFromNotify goes back through downgradeToNotify, which knows
    // whether the write open was there before.
    if ((m_flags & kWriteFromNotify) != 0)
        return Acad::eInvalidOpenState;
    m_flags &= static_cast<Adesk::UInt16>(~kWriteOpen);
    finishWrite();
    // Added after the notifications: upgradeFromNotify refuses an object that has readers, so
    // counting this one earlier would keep reactors from changing their notifier.
    ++m_readers;
    return Acad::eOk;
}

// Lets a reactor write to its notifier. wasWritable tells whether the object was open for write
// already and has to be handed back to downgradeToNotify, which then leaves that write open to its
// holder.
Acad::ErrorStatus AcDbObject::upgradeFromNotify(Adesk::Boolean& wasWritable) {
    if (!isNotifyEnabled())
        return Acad::eNotOpenForNotify;
    if ((m_flags & kWriteOpen) != 0) {
        wasWritable = true;
        return Acad::eOk;
    }
    if (m_readers > 0)
        return Acad::eHadMultipleReaders;
    wasWritable = false;
    m_flags |= kWriteOpen | kWriteFromNotify;
    // Makes the next change announce itself and reach the recorder. The change bits are kept,
    // because another reactor may have set some earlier in the same round.
    m_flags &= static_cast<Adesk::UInt16>(~kModifyOpenBits);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::downgradeToNotify(Adesk::Boolean wasWritable) {
    if (wasWritable)
        return Acad::eOk;
    if ((m_flags & kWriteFromNotify) == 0)
        return Acad::eNotOpenForWrite;
    m_flags &= static_cast<Adesk::UInt16>(~(kWriteOpen | kWriteFromNotify));
    // Lifted from an explicit notify open rather than a notification round:
    // nobody else will send the changes, so send them now.
    if (m_notifyDepth == 0 && (m_flags & kChangeBits) != 0)
        finishWrite();
    return Acad::eOk;
}

Adesk::Boolean AcDbObject::isErased() const {
    return m_stub != nullptr && (m_stub->flags & (cad::kStubErased | cad::kStubUnappended)) != 0;
}

// A class overrides this to act on or refuse an erase or, with false, an unerase. A status other
// than eOk stops erase before anything is recorded or marked.
Acad::ErrorStatus AcDbObject::subErase(Adesk::Boolean) {
    return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::erase(Adesk::Boolean erasing) {
    if (m_stub == nullptr)
        return Acad::eNotInDatabase;
    if ((m_flags & kWriteOpen) == 0) {
        cad::protocolViolation("erase of an object not open for write");
        return Acad::eNotOpenForWrite;
    }
    // Erasing an erased object or unerasing a live one succeeds without a record or a
    // notification.
    if (static_cast<bool>(m_stub->flags & cad::kStubErased) == erasing)
        return Acad::eOk;
    Acad::ErrorStatus es = subErase(erasing);
    if (es != Acad::eOk)
        return es;
    // Announces the open but sets no modified bit, so an erase alone is reported as erased and not
    // as modified.
    assertWriteEnabled(true, false);
    AcDbDatabase* db = m_stub->database;
    cad::UndoRecorder* undo = db->undoRecorder();
    if (undo != nullptr && db->undoRecording() && !undo->isUndoing())
        undo->objectWillBeErased(*this, erasing);
    if (erasing)
        m_stub->flags |= cad::kStubErased;
    else
        m_stub->flags &= ~cad::kStubErased;
    m_flags ^= kEraseChanged;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::createExtensionDictionary() {
    if ((m_flags & kWriteOpen) == 0) {
        cad::protocolViolation("createExtensionDictionary of an object not open for write");
        return Acad::eNotOpenForWrite;
    }
    if (m_stub == nullptr)
        return Acad::eNotInDatabase;
    cad::ObjectExtras& ex = cad::DbInternals::extras(*this);
    // An erased dictionary does not stand in the way; a new one takes its place.
    if (!ex.extensionDictionary.isNull() && !ex.extensionDictionary.isErased())
        return Acad::eAlreadyInDb;
    // Announced while the object has no new dictionary yet. kModified waits until the dictionary
    // is in, so a failed addAcDbObject leaves no modification to report.
    assertWriteEnabled(true, false);
    auto* dict = new AcDbDictionary();
    AcDbObjectId dictId;
    Acad::ErrorStatus es = m_stub->database->addAcDbObject(dictId, dict);
    if (es != Acad::eOk) {
        // A dictionary the database did not take still belongs to this method. Once added it
        // belongs to the database, and is closed rather than deleted.
        delete dict;
        return es;
    }
    dict->setOwnerId(objectId());
    dict->close();
    ex.extensionDictionary = dictId;
    m_flags |= kModified;
    return Acad::eOk;
}

AcDbObjectId AcDbObject::extensionDictionary() const {
    return m_extras ? m_extras->extensionDictionary : AcDbObjectId();
}

// Gives up the dictionary when it is empty and returns eNotApplicable when it still has entries.
// Having no dictionary counts as success.
Acad::ErrorStatus AcDbObject::releaseExtensionDictionary() {
    if ((m_flags & kWriteOpen) == 0) {
        cad::protocolViolation("releaseExtensionDictionary of an object not open for write");
        return Acad::eNotOpenForWrite;
    }
    const AcDbObjectId dictId = extensionDictionary();
    if (dictId.isNull())
        return Acad::eOk;
    AcDbDictionary* dict = nullptr;
    // The true also opens an erased dictionary, so this object can drop its reference to one;
    // erase then returns eOk without doing anything.
    Acad::ErrorStatus es = acdbOpenObject(dict, dictId, AcDb::kForWrite, true);
    if (es != Acad::eOk)
        return es;
    if (dict->numEntries() > 0) {
        dict->close();
        return Acad::eNotApplicable;
    }
    assertWriteEnabled(true, false);
    // A dictionary that refuses its erase stays this object's, so it is
    // never left in the drawing without an owner.
    if (Acad::ErrorStatus erased = dict->erase(); erased != Acad::eOk) {
        dict->close();
        return erased;
    }
    dict->close();
    // m_extras cannot be null here, since the non-null dictId came out of it.
    m_extras->extensionDictionary = AcDbObjectId();
    m_flags |= kModified;
    return Acad::eOk;
}

// Transient reactors are not filed with the object, so adding one needs no write open and marks
// nothing modified. The list keeps the bare pointer, so the reactor must be removed before it is
// destroyed. Adding it twice has no further effect.
void AcDbObject::addReactor(AcDbObjectReactor* reactor) const {
    if (reactor == nullptr)
        return;
    auto& list = cad::DbInternals::extras(*this).transientReactors;
    if (std::find(list.begin(), list.end(), reactor) == list.end())
        list.push_back(reactor);
}

void AcDbObject::removeReactor(AcDbObjectReactor* reactor) const {
    if (!m_extras)
        return;
    auto& list = m_extras->transientReactors;
    list.erase(std::remove(list.begin(), list.end(), reactor), list.end());
}

// Persistent reactors are filed with the object, so unlike addReactor this needs a write open and
// is recorded for undo. The modified bit is set just when the id was not listed yet.
void AcDbObject::addPersistentReactor(AcDbObjectId objId) {
    if (objId.isNull() || assertWriteEnabled(true, false) != Acad::eOk)
        return;
    auto& list = cad::DbInternals::extras(*this).persistentReactors;
    if (std::find(list.begin(), list.end(), objId) == list.end()) {
        list.push_back(objId);
        m_flags |= kModified;
    }
}

// Removing an id that is not listed succeeds and leaves the object unmodified.
Acad::ErrorStatus AcDbObject::removePersistentReactor(AcDbObjectId objId) {
    Acad::ErrorStatus es = assertWriteEnabled(true, false);
    if (es != Acad::eOk)
        return es;
    if (!m_extras)
        return Acad::eOk;
    auto& list = m_extras->persistentReactors;
    auto it = std::find(list.begin(), list.end(), objId);
    if (it != list.end()) {
        list.erase(it);
        m_flags |= kModified;
    }
    return Acad::eOk;
}

bool AcDbObject::hasPersistentReactor(AcDbObjectId objId) const {
    if (!m_extras)
        return false;
    const auto& list = m_extras->persistentReactors;
    return std::find(list.begin(), list.end(), objId) != list.end();
}

AcDbObjectIdArray AcDbObject::persistentReactorIds() const {
    AcDbObjectIdArray ids;
    if (m_extras) {
        for (AcDbObjectId id : m_extras->persistentReactors)
            ids.append(id);
    }
    return ids;
}

// Persistent reactors appear in reactors() as their stub address with the
// low bit set; stubs are 8-byte aligned, transient reactor objects too.
const AcDbVoidPtrArray* AcDbObject::reactors() const {
    if (!m_extras || (m_extras->transientReactors.empty() && m_extras->persistentReactors.empty()))
        return nullptr;
    // The array belongs to the object and is rebuilt here, so a pointer from an earlier call shows
    // the new contents. Callers must not free it.
    AcDbVoidPtrArray& view = m_extras->reactorView;
    view.removeAll();
    for (AcDbObjectReactor* r : m_extras->transientReactors)
        view.append(r);
    // The low bit tells the two kinds apart: a stub at 0x1000 is listed as 0x1001, while a
    // transient reactor keeps its even address.
    for (AcDbObjectId id : m_extras->persistentReactors)
        view.append(reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(id.stub()) | 1u));
    return &view;
}

bool acdbIsPersistentReactor(void* reactor) {
    return (reinterpret_cast<std::uintptr_t>(reactor) & 1u) != 0;
}

AcDbObjectId acdbPersistentReactorObjectId(void* reactor) {
    if (!acdbIsPersistentReactor(reactor))
        return AcDbObjectId();
    // Clears the mark to get the stub's address back: 0x1001 becomes 0x1000.
    return AcDbObjectId(reinterpret_cast<cad::ObjectStub*>(
        reinterpret_cast<std::uintptr_t>(reactor) & ~static_cast<std::uintptr_t>(1)));
}

// Builds a new chain that is the caller's to release, or returns null when nothing matches. A null
// regappName takes the sections of all applications.
resbuf* AcDbObject::xData(const char* regappName) const {
    if (assertReadEnabled() != Acad::eOk || !m_extras || m_extras->xdata.empty())
        return nullptr;
    resbuf* head = nullptr;
    resbuf* tail = nullptr;
    // Decided anew at each application name and kept for the items up to the next, so a chosen
    // section comes out with its name in front.
    bool inWanted = false;
    m_extras->xdata.forEach([&](const cad::DxfItem& item) {
        if (item.code == AcDb::kDxfRegAppName)
            inWanted = regappName == nullptr || sameName(item.text, regappName);
        if (!inWanted)
            return;
        resbuf* rb = cad::dxfItemToNewResbuf(item);
        if (tail == nullptr)
            head = rb;
        else
            tail->rbnext = rb;
        tail = rb;
    });
    return head;
}

Acad::ErrorStatus AcDbObject::setXData(const resbuf* xdata) {
    if ((m_flags & kWriteOpen) == 0) {
        cad::protocolViolation("setXData of an object not open for write");
        return Acad::eNotOpenForWrite;
    }
    // The merge below relies on this when it calls incoming.back(), which needs a section to
    // exist. All validation precedes the first change, so a refused chain leaves the stored xdata
    // alone.
    if (xdata == nullptr || xdata->restype != AcDb::kDxfRegAppName)
        return Acad::eInvalidResBuf;
    std::vector<const char*> apps;
    std::size_t itemCount = 0;
    for (const resbuf* rb = xdata; rb != nullptr; rb = rb->rbnext) {
        if (rb->restype == AcDb::kDxfRegAppName) {
            if (rb->resval.rstring == nullptr || rb->resval.rstring[0] == '\0')
                return Acad::eInvalidResBuf;
            apps.push_back(rb->resval.rstring);
        } else if (rb->restype >= AcDb::kDxfXdAsciiString && rb->restype <= AcDb::kDxfXdMax) {
            ++itemCount;
        } else {
            return Acad::eInvalidResBuf;
        }
    }
    // An object that is not in a database yet has its applications looked up in the working one.
    AcDbDatabase* db = database();
    if (db == nullptr)
        db = acdbHostApplicationServices()->workingDatabase();
    if (db == nullptr)
        return Acad::eNoDatabase;
    {
        AcDbRegAppTable* table = nullptr;
        if (db->getRegAppTable(table, AcDb::kForRead) != Acad::eOk)
            return Acad::eRegappIdNotFound;
        bool allKnown = true;
        for (const char* app : apps)
            allKnown = allKnown && table->has(app);
        // Closed before the result is acted on, so that no return leaves the table open.
        table->close();
        if (!allKnown)
            return Acad::eRegappIdNotFound;
    }
    // An application named twice needs the merge, where the later section replaces the earlier;
    // packing the chain directly would keep both. Names are compared without regard to case, so
    // "App" and "APP" are the same.
    bool distinct = true;
    for (std::size_t i = 0; i < apps.size() && distinct; ++i) {
        for (std::size_t j = i + 1; j < apps.size() && distinct; ++j)
            distinct = !cad::sameNoCase(apps[i], apps[j]);
    }
    cad::PackedXData packed;
    if (distinct && (m_extras == nullptr || m_extras->xdata.empty())) {
        // Nothing to merge with (a file being read): the chain is the list,
        // less the sections without items, packed as it stands.
        std::size_t packedBytes = 0;
        for (const resbuf* rb = xdata; rb != nullptr; rb = rb->rbnext)
            packedBytes += cad::PackedXData::packedSize(*rb);
        packed.reserve(packedBytes);
        std::size_t bytes = 0;
        // Holds a name back until its first item arrives. A name followed by another name, or by
        // the end of the chain, is thus dropped.
        const resbuf* pendingApp = nullptr;
        for (const resbuf* rb = xdata; rb != nullptr; rb = rb->rbnext) {
            if (rb->restype == AcDb::kDxfRegAppName) {
                pendingApp = rb;
                continue;
            }
            if (pendingApp != nullptr) {
                packed.append(*pendingApp);
                bytes += xdataBytes(*pendingApp);
                pendingApp = nullptr;
            }
            packed.append(*rb);
            bytes += xdataBytes(*rb);
        }
        if (bytes > kMaxXDataBytes)
            return Acad::eXdataSizeExceeded;
    } else {
        std::vector<XDataSection> incoming;
        for (const resbuf* rb = xdata; rb != nullptr; rb = rb->rbnext) {
            if (rb->restype == AcDb::kDxfRegAppName)
                incoming.push_back({rb->resval.rstring, {}});
            else
                incoming.back().items.push_back(cad::dxfItemFromResbuf(*rb));
        }
        std::vector<XDataSection> sections =
            m_extras ? sectionsOf(m_extras->xdata.items()) : std::vector<XDataSection>();
        // Section by section, an empty one removes what is stored for its application, a filled
        // one replaces it in place, and a new application goes to the end. Applications the chain
        // does not name keep their data.
        for (XDataSection& in : incoming) {
            auto it = std::find_if(sections.begin(), sections.end(),
                                   [&](const XDataSection& s) { return sameName(s.app, in.app); });
            if (in.items.empty()) {
                if (it != sections.end())
                    sections.erase(it);
            } else if (it != sections.end()) {
                it->items = std::move(in.items);
            } else {
                sections.push_back(std::move(in));
            }
        }
        std::vector<cad::DxfItem> flat = flatten(std::move(sections));
        // The limit applies to the merged total, so a small addition can fail on an object that
        // already holds much.
        if (xdataBytes(flat) > kMaxXDataBytes)
            return Acad::eXdataSizeExceeded;
        packed.assign(flat);
    }
    // Comes after every check, so a refused chain records nothing, and before the swap, so undo
    // still finds the old xdata.
    assertWriteEnabled(true, false);
    cad::DbInternals::extras(*this).xdata = std::move(packed);
    m_flags |= kModified | kXDataModified;
    return Acad::eOk;
}

namespace cad {

// Replaces the xdata without setXData's checks of size, order and registered applications; these
// are the caller's responsibility.
void DbInternals::adoptXData(AcDbObject& obj, PackedXData&& xdata) {
    obj.assertWriteEnabled(true, false);
    extras(obj).xdata = std::move(xdata);
    obj.m_flags |= kModified | kXDataModified;
}

XDataBuilder::XDataBuilder() = default;

XDataBuilder::~XDataBuilder() = default;

// Keeps m_packed and m_packedRoom, so the next object can reuse the buffer; just the amounts in
// use go back to zero.
void XDataBuilder::clear() {
    m_packedSize = 0;
    m_apps.clear();
    m_count = 0;
    m_bytes = 0;
    m_lastWasApp = false;
    m_merge = false;
}

// Packs the item while noting whether the chain needs setXData's rules. Once m_merge is set it
// stays so until clear.
void XDataBuilder::add(const resbuf& rb) {
    if (rb.restype == AcDb::kDxfRegAppName) {
        const std::string_view app = rb.resval.rstring != nullptr ? rb.resval.rstring : "";
        // setXData drops a section without items, and a later section of
        // the same application replaces the earlier one: both are left to it.
        m_merge = m_merge || m_lastWasApp || app.empty();
        // m_apps holds the names so far, each ended by a zero. After "A" and "BC" it is 5
        // characters long, and the loop compares at 0 and 2 and stops at 5, or earlier on a match.
        for (std::size_t at = 0; at < m_apps.size() && !m_merge;) {
            const std::size_t end = m_apps.find('\0', at);
            m_merge = sameNoCase(std::string_view(m_apps).substr(at, end - at), app);
            at = end + 1;
        }
        m_apps.append(app);
        m_apps.push_back('\0');
        m_lastWasApp = true;
    } else {
        // A chain must start with its application: setXData refuses others.
        m_merge = m_merge || m_count == 0;
        m_lastWasApp = false;
    }
    pack(rb);
    ++m_count;
}

// Returns where the next bytes go and counts them as used, so the caller must fill them. Growth
// goes to at least double plus 256: with no room yet, a request for 10 allocates 256. The pointer
// holds until the next call that grows the buffer.
char* XDataBuilder::room(std::size_t bytes) {
    if (m_packedSize + bytes > m_packedRoom) {
        const std::size_t grown = std::max(m_packedSize + bytes, 2 * m_packedRoom + 256);
        // The new memory is left uninitialised, which is fine because the used part is copied in
        // and the rest is written before it counts.
        auto larger = std::make_unique_for_overwrite<char[]>(grown);
        if (m_packedSize != 0)
            std::memcpy(larger.get(), m_packed.get(), m_packedSize);
        m_packed = std::move(larger);
        m_packedRoom = grown;
    }
    char* at = m_packed.get() + m_packedSize;
    m_packedSize += bytes;
    return at;
}

void XDataBuilder::pack(const resbuf& rb) {
    const PackedValue value = packedValueOf(rb);
    writePacked(room(sizeof(rb.restype) + value.bytes), rb, value);
    m_bytes += xdataBytesOfKind(value.kind, value.text);
}

PackedXData XDataBuilder::packed() const {
    PackedXData out;
    out.assignPacked(m_packed.get(), m_packedSize, m_count);
    return out;
}

// Hands the collected items to the object and empties the builder whether or not that succeeds, so
// a refused chain does not leak into the next object.
Acad::ErrorStatus XDataBuilder::giveTo(AcDbObject& obj) {
    if (m_count == 0) {
        return Acad::eOk;
    }
    cad::ObjectExtras* extras = DbInternals::extrasIfAny(obj);
    Acad::ErrorStatus es = Acad::eOk;
    // m_lastWasApp at this point means that the chain ended in an application name without items,
    // which setXData has to drop.
    if (m_merge || m_lastWasApp || !obj.isWriteEnabled() ||
        (extras != nullptr && !extras->xdata.empty())) {
        // The uncommon chains: setXData decides, from the same items.
        const PackedXData items = packed();
        // The buffers copied into this vector point into the bytes of items, which must therefore
        // live until setXData has returned.
        std::vector<resbuf> chain;
        chain.reserve(items.size());
        items.forEachView([&](const resbuf& rb) { chain.push_back(rb); });
        // Linked after all the elements are in, as rbnext holds their addresses within the vector.
        for (std::size_t i = 0; i < chain.size(); ++i) {
            chain[i].rbnext = i + 1 < chain.size() ? &chain[i + 1] : nullptr;
        }
        es = obj.setXData(chain.data());
    } else if (m_bytes > kMaxXDataBytes) {
        es = Acad::eXdataSizeExceeded;
    } else {
        // A copy takes just the room it needs; the builder's buffer stays
        // for the next object.
        DbInternals::adoptXData(obj, packed());
    }
    clear();
    return es;
}

} // namespace cad

Acad::ErrorStatus AcDbObject::dwgOutFields(AcDbDwgFiler* filer) const {
    assertReadEnabled();
    const std::vector<AcDbObjectId> none;
    const auto& reactorIds = m_extras ? m_extras->persistentReactors : none;
    // The order is the format: owner, reactor count, reactors, extension dictionary, xdata count,
    // then the xdata itself. Counts are written even when zero, because dwgInFields reads them
    // unconditionally.
    auto file = [&](auto& f) {
        f.writeSoftPointerId(m_ownerId);
        f.writeInt32(static_cast<Adesk::Int32>(reactorIds.size()));
        for (AcDbObjectId id : reactorIds)
            f.writeSoftPointerId(id);
        f.writeHardOwnershipId(extensionDictionary());
        f.writeInt32(static_cast<Adesk::Int32>(m_extras ? m_extras->xdata.size() : 0));
    };
    if (cad::persist::FileDwgFiler* native = filer->nativeFileWriter())
        file(*native);
    else
        file(*filer);
    if (m_extras)
        m_extras->xdata.fileOut(*filer);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbObject::dwgInFields(AcDbDwgFiler* filer) {
    Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk)
        return es;
    AcDbSoftPointerId owner;
    if (filer->readSoftPointerId(&owner) != Acad::eOk)
        return filer->filerStatus();
    Adesk::Int32 count = 0;
    if (filer->readInt32(&count) != Acad::eOk)
        return filer->filerStatus();
    // The count comes from the file and is bounded before it drives the loop. The error is set on
    // the filer too, so that filerStatus() reports it.
    if (count < 0 || count > kMaxFiledCount) {
        filer->setFilerStatus(Acad::eFilerError);
        return Acad::eFilerError;
    }
    // Grows with the ids actually read instead of being reserved from count, so an inflated count
    // does not lead to a large allocation up front.
    std::vector<AcDbObjectId> reactorIds;
    for (Adesk::Int32 i = 0; i < count; ++i) {
        AcDbSoftPointerId id;
        if (filer->readSoftPointerId(&id) != Acad::eOk)
            return filer->filerStatus();
        reactorIds.push_back(id);
    }
    AcDbHardOwnershipId xdict;
    if (filer->readHardOwnershipId(&xdict) != Acad::eOk)
        return filer->filerStatus();
    if (filer->readInt32(&count) != Acad::eOk)
        return filer->filerStatus();
    // An item counts at least 3 bytes against the size limit, so more items than the limit has
    // bytes cannot be valid xdata.
    if (count < 0 || count > static_cast<Adesk::Int32>(kMaxXDataBytes)) {
        filer->setFilerStatus(Acad::eFilerError);
        return Acad::eFilerError;
    }
    // Packed as read into a buffer that keeps its room from object to
    // object; the object's own copy then takes just the bytes it needs.
    thread_local cad::PackedXData packing;
    thread_local cad::DxfItem item;
    packing.clear();
    for (Adesk::Int32 i = 0; i < count; ++i) {
        if (cad::readDxfItemFromDwg(*filer, item) != Acad::eOk)
            return filer->filerStatus();
        packing.append(item);
    }
    const cad::PackedXData& xdata = packing;
    // The first assignment to the object's own data: a read that failed above leaves owner,
    // reactors, dictionary and xdata as they were.
    m_ownerId = owner;
    // An object with nothing to hold gets no extras. One that has them already is overwritten even
    // with empty lists, or its old reactors and xdata would survive the read.
    if (!reactorIds.empty() || !xdict.isNull() || !xdata.empty() || m_extras) {
        cad::ObjectExtras& ex = cad::DbInternals::extras(*this);
        ex.persistentReactors = std::move(reactorIds);
        ex.extensionDictionary = xdict;
        ex.xdata = xdata;
    }
    return filer->filerStatus();
}

// Writes the handle, the two control groups when there is something in them, and the owner. Xdata
// is left to dxfOut, since it has to follow the fields of the derived classes.
Acad::ErrorStatus AcDbObject::dxfOutFields(AcDbDxfFiler* filer) const {
    assertReadEnabled();
    filer->writeItem(AcDb::kDxfHandle, objectId().handle());
    if (m_extras && !m_extras->persistentReactors.empty()) {
        filer->writeItem(AcDb::kDxfControlString, "{ACAD_REACTORS");
        for (AcDbObjectId id : m_extras->persistentReactors)
            filer->writeItem(AcDb::kDxfSoftPointerId, id);
        filer->writeItem(AcDb::kDxfControlString, "}");
    }
    if (!extensionDictionary().isNull()) {
        filer->writeItem(AcDb::kDxfControlString, "{ACAD_XDICTIONARY");
        filer->writeItem(AcDb::kDxfHardOwnershipId, extensionDictionary());
        filer->writeItem(AcDb::kDxfControlString, "}");
    }
    filer->writeItem(AcDb::kDxfSoftPointerId, m_ownerId);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbObject::dxfInFields(AcDbDxfFiler* filer) {
    Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk)
        return es;
    // Through the typed readers: every object read passes here, and the
    // groups it looks at (its handle, its owner, the class's first marker,
    // which it gives back) need no result buffer.
    std::vector<AcDbObjectId> reactorIds;
    AcDbObjectId xdict;
    int code = 0;
    for (;;) {
        es = filer->readGroupCode(code);
        if (es == Acad::eEndOfObject)
            break;
        if (es != Acad::eOk)
            return es;
        if (code == AcDb::kDxfHandle)
            continue;
        // Outside a control group this code is the owner; inside one, the inner loop has already
        // consumed it as a reactor.
        if (code == AcDb::kDxfSoftPointerId) {
            // A reference that names no object leaves no owner.
            AcDbObjectId owner;
            (void)filer->readObjectId(owner);
            m_ownerId = owner;
            continue;
        }
        if (code != AcDb::kDxfControlString) {
            // The derived class looks for its subclass marker next, and would miss it if this
            // group stayed consumed.
            filer->pushBackItem();
            break;
        }
        std::string group;
        (void)filer->readString(group);
        // An application's 102 group: the ids inside are the reactors or
        // the extension dictionary for the two groups we know; others are
        // skipped to their closing "}".
        for (;;) {
            es = filer->readGroupCode(code);
            if (es == Acad::eEndOfObject)
                break;
            if (es != Acad::eOk)
                return es;
            // Whatever control string comes next ends the group; its text is not compared with
            // "}".
            if (code == AcDb::kDxfControlString)
                break;
            AcDbObjectId id;
            (void)filer->readObjectId(id);
            if (group == "{ACAD_REACTORS" && !id.isNull())
                reactorIds.push_back(id);
            else if (group == "{ACAD_XDICTIONARY" && !id.isNull())
                xdict = id;
        }
    }
    // Xdata is not touched here, because dxfIn reads it after the class's own fields.
    if (!reactorIds.empty() || !xdict.isNull() || m_extras) {
        cad::ObjectExtras& ex = cad::DbInternals::extras(*this);
        ex.persistentReactors = std::move(reactorIds);
        ex.extensionDictionary = xdict;
    }
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbObject::dxfOut(AcDbDxfFiler* filer) const {
    Acad::ErrorStatus es = dxfOutFields(filer);
    if (es != Acad::eOk)
        return es;
    // Comes after dxfOutFields, which is virtual work of the whole class chain, so the xdata
    // closes the object as dxfIn expects. The views passed on point into the packed buffer, so no
    // string is copied.
    if (m_extras) {
        m_extras->xdata.forEachView([&](const resbuf& rb) { filer->writeItem(rb); });
    }
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbObject::dxfIn(AcDbDxfFiler* filer) {
    Acad::ErrorStatus es = dxfInFields(filer);
    if (es != Acad::eOk)
        return es;
    // Whatever the class left unread before its xdata is skipped; the xdata
    // is taken as filed (the reader has registered its applications).
    resbuf rb{};
    while ((es = filer->readItem(&rb)) == Acad::eOk) {
    }
    if (es != Acad::eEndOfObject)
        return es;
    std::vector<cad::DxfItem> xdata;
    // The first eEndOfObject marked the end of the ordinary groups. This switch lets reading go on
    // into the xdata, and it is reset below before the status is looked at, so a failed read does
    // not leave it on.
    filer->setReadingExtendedData(true);
    while ((es = filer->readItem(&rb)) == Acad::eOk) {
        // Skips items until the first application name; after that everything is kept in order.
        if (rb.restype == AcDb::kDxfRegAppName || !xdata.empty())
            xdata.push_back(cad::dxfItemFromResbuf(rb));
    }
    filer->setReadingExtendedData(false);
    if (es != Acad::eEndOfObject)
        return es;
    // An object that has extras gets its xdata replaced even by an empty list, so that old xdata
    // does not outlive the read.
    if (!xdata.empty() || m_extras)
        cad::DbInternals::extras(*this).xdata.assign(xdata);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbObject::deepClone(AcDbObject* pOwnerObject, AcDbObject*& pClonedObject,
                                        AcDbIdMapping& idMap, Adesk::Boolean isPrimary) const {
    // Cleared first, so the caller has a null clone when no clone engine is set.
    pClonedObject = nullptr;
    cad::CloneEngine* engine = cad::cloneEngine();
    if (engine == nullptr)
        return Acad::eNotImplementedYet;
    return engine->deepClone(*this, pOwnerObject, pClonedObject, idMap, isPrimary);
}

Acad::ErrorStatus AcDbObject::wblockClone(AcRxObject* pOwnerObject, AcDbObject*& pClonedObject,
                                          AcDbIdMapping& idMap, Adesk::Boolean isPrimary) const {
    pClonedObject = nullptr;
    cad::CloneEngine* engine = cad::cloneEngine();
    if (engine == nullptr)
        return Acad::eNotImplementedYet;
    return engine->wblockClone(*this, pOwnerObject, pClonedObject, idMap, isPrimary);
}

// The copy is the class's own fields through a copy filer. It belongs to no
// owner, and what identifies the original (its extension dictionary, its
// persistent reactors) is not the copy's: both are dropped.
AcRxObject* AcDbObject::clone() const {
    if (assertReadEnabled() != Acad::eOk)
        return nullptr;
    // Creates an object of the actual class, so that the filing calls below carry the derived
    // class's fields and not just the base's.
    AcRxObject* made = isA()->create();
    AcDbObject* copy = AcDbObject::cast(made);
    if (copy == nullptr) {
        delete made;
        return nullptr;
    }
    cad::MemoryDwgFiler filer(database(), AcDb::kCopyFiler);
    if (dwgOutFields(&filer) != Acad::eOk || copy->dwgInFields(&filer) != Acad::eOk) {
        delete copy;
        return nullptr;
    }
    copy->m_ownerId = AcDbObjectId();
    if (copy->m_extras) {
        copy->m_extras->extensionDictionary = AcDbObjectId();
        copy->m_extras->persistentReactors.clear();
    }
    // Reading the fields has marked the copy as modified; this puts its flags back to those of a
    // newly constructed object, open for write.
    copy->m_flags = kWriteOpen;
    return copy;
}

// These defaults ignore every notification. An object listed as a persistent reactor overrides the
// ones it wants, and forAllReactors calls them by the same names as on transient reactors.
void AcDbObject::cancelled(const AcDbObject*) {}
void AcDbObject::copied(const AcDbObject*, const AcDbObject*) {}
void AcDbObject::erased(const AcDbObject*, Adesk::Boolean) {}
void AcDbObject::goodbye(const AcDbObject*) {}
void AcDbObject::openedForModify(const AcDbObject*) {}
void AcDbObject::modified(const AcDbObject*) {}
void AcDbObject::subObjModified(const AcDbObject*, const AcDbObject*) {}
void AcDbObject::modifyUndone(const AcDbObject*) {}
void AcDbObject::modifiedXData(const AcDbObject*) {}
void AcDbObject::unappended(const AcDbObject*) {}
void AcDbObject::reappended(const AcDbObject*) {}
void AcDbObject::objectClosed(const AcDbObjectId) {}
void AcDbObject::modifiedGraphics(const AcDbObject*) {}

namespace cad {

// Reaches the object without opening it, so neither its open state nor its erase state is checked
// and there is nothing to close.
AcDbObject* DbInternals::peek(AcDbObjectId id) {
    return id.isNull() ? nullptr : id.stub()->object;
}

// Stands in for assertWriteEnabled when a block gains an entry. The first such change of an open
// gives the recorder the short append record, and kUndoPending notes that a full one is still owed
// if something else changes.
void DbInternals::assertWriteForAppend(AcDbObject& block) {
    if (block.m_stub != nullptr && (block.m_flags & (kOpenedForModifySent | kAppendPending)) == 0) {
        AcDbDatabase* db = block.m_stub->database;
        cad::UndoRecorder* undo = db->undoRecorder();
        if (undo != nullptr && db->undoRecording() && !undo->isUndoing())
            undo->blockWillAppend(block);
        // Set even when nothing is being recorded; assertWriteEnabled checks that again before it
        // files the full record.
        block.m_flags |= kUndoPending;
    }
    // autoUndo is false because the append has been recorded above. Calling this earlier would
    // mark the open as announced and skip that record.
    block.assertWriteEnabled(false, true);
}

// Follows the scheme of assertWriteForAppend for a change of a text's string: the old string
// serves as the undo record, and any other change in the same open still brings the full one.
void DbInternals::assertWriteForTextString(AcDbObject& text, const std::string& old) {
    if (text.m_stub != nullptr && (text.m_flags & (kOpenedForModifySent | kAppendPending)) == 0) {
        AcDbDatabase* db = text.m_stub->database;
        cad::UndoRecorder* undo = db->undoRecorder();
        if (undo != nullptr && db->undoRecording() && !undo->isUndoing())
            undo->textStringWillChange(text, old);
        text.m_flags |= kUndoPending;
    }
    text.assertWriteEnabled(false, true);
}

// Ends a write open and drops its change bits, so nobody is notified. Readers and notify opens are
// not affected.
void DbInternals::closeQuietly(AcDbObject& obj) {
    obj.m_flags &= static_cast<Adesk::UInt16>(
        ~(kWriteOpen | kWriteFromNotify | kChangeBits | kModifyOpenBits));
}

// Changes the erase state without an undo record, without kEraseChanged and without asking
// subErase.
void DbInternals::setErasedQuietly(AcDbObject& obj, bool erased) {
    if (obj.m_stub == nullptr)
        return;
    if (erased)
        obj.m_stub->flags |= kStubErased;
    else
        obj.m_stub->flags &= ~kStubErased;
}

bool DbInternals::isUnappended(const AcDbObject& obj) {
    return obj.m_stub != nullptr && (obj.m_stub->flags & kStubUnappended) != 0;
}

static bool isOpen(const AcDbObject& obj) {
    return obj.isReadEnabled() || obj.isWriteEnabled();
}

// Takes an added object out of the drawing again without freeing it: object and stub both stay, so
// that reappend can bring it back under the same id.
Acad::ErrorStatus DbInternals::unappend(AcDbObject& obj) {
    if (obj.m_stub == nullptr)
        return Acad::eNotInDatabase;
    // Somebody holding the object open would suddenly have one that counts as erased.
    if (isOpen(obj))
        return Acad::eInvalidOpenState;
    // Set before the notifications, so that isErased is already true when the reactors ask.
    obj.m_stub->flags |= kStubUnappended;
    AcDbDatabase* db = obj.database();
    // Raised by hand because no write open is being closed here. It lets reactors read the object
    // and keeps them from opening it for write.
    ++obj.m_notifyDepth;
    forAllReactors(obj, [&](auto* r) { r->unappended(&obj); });
    forDatabaseReactors(db, impl(*db),
                        [&](AcDbDatabaseReactor* r) { r->objectUnAppended(db, &obj); });
    --obj.m_notifyDepth;
    return Acad::eOk;
}

Acad::ErrorStatus DbInternals::reappend(AcDbObject& obj) {
    if (obj.m_stub == nullptr)
        return Acad::eNotInDatabase;
    if (isOpen(obj))
        return Acad::eInvalidOpenState;
    // The mirror of unappend: the flag goes first, so the reactors find the object live again.
    obj.m_stub->flags &= ~kStubUnappended;
    AcDbDatabase* db = obj.database();
    ++obj.m_notifyDepth;
    forAllReactors(obj, [&](auto* r) { r->reappended(&obj); });
    forDatabaseReactors(db, impl(*db),
                        [&](AcDbDatabaseReactor* r) { r->objectReAppended(db, &obj); });
    --obj.m_notifyDepth;
    return Acad::eOk;
}

// Tells the reactors of the source; those of the clone hear nothing from here.
void DbInternals::notifyCopied(const AcDbObject& source, const AcDbObject& clone) {
    forAllReactors(source, [&](auto* r) { r->copied(&source, &clone); });
}

void DbInternals::notifyModifyUndone(const AcDbObject& obj) {
    forAllReactors(obj, [&](auto* r) { r->modifyUndone(&obj); });
}

/// Sends goodbye to the object's reactors (its database is going).
void sendGoodbye(const AcDbObject& obj) {
    forAllReactors(obj, [&](auto* r) { r->goodbye(&obj); });
}

} // namespace cad

// Setting the graphics bit also sets kModified, so the close sends both steps. Clearing leaves
// kModified alone, since other changes may depend on it.
void cad::DbInternals::setGraphicsModified(AcDbObject& obj, bool modified) {
    if (modified)
        obj.m_flags |= kGraphicsModified | kModified;
    else
        obj.m_flags &= static_cast<Adesk::UInt16>(~kGraphicsModified);
}

// Unlike setOwnerId, this does not require the object to be open for write.
void cad::DbInternals::setOwnerQuietly(AcDbObject& obj, AcDbObjectId ownerId) {
    obj.m_ownerId = ownerId;
}
