// Writing and reading the native drawing file.
//
// File layout, versions 2 to 4 (integers little-endian):
//
//   offset  size  meaning
//   0       8     magic "QELTDWG" and 0x1A
//   8       4     format version, 4 (AcDbDwgFiler::kNativeFormatVersion;
//                 3 has the same layout with its records in one chunk,
//                 2 also its entities without linetype)
//   12      4     reserved, 0
//   16      B     body (below)
//   16+B    8     B, the length of the body in bytes
//   24+B    4     CRC-32 of bytes 0 to 24+B-1
//
// The length and checksum close the file, so a save writes it in one pass
// as the objects are filed; a file cut short has no valid end. Chunks that
// name their own classes let threads file whole chunks at once: the
// saving thread puts them into the file as they are and joins their
// checksums.
//
// Body, in this order; "value" is a typed value of the file filer
// (FileDwgFiler.h), "varint" a bare varint:
//   value UInt32 n, then n header variables: value String name, and the
//     value as Double (reals), Int16 (16-bit), Int32 (32-bit), String
//     (texts and record names), Point3d (points)
//   value UInt64 m, the number of objects
//   m varints: the objects' handles, each as its difference to the one
//     before (the first: to 0) modulo 2^64, zigzagged (+1 is 2, -1 is 1);
//     no handle is 0 and none comes twice; the object at position i of
//     this table is the id i + 1 of the values
//   value HardOwnershipId x5: block table, layer table, text style table,
//     regapp table, named-objects dictionary
//   m object records, in the table's order, in chunks of 1024 records
//   (the last one fewer; before version 4, all of them are one chunk):
//     varint c * 4 + flags (1 erased, 2 entity); c is the record's class:
//       the c-th class named so far in its chunk, or, when c is the number
//       its chunk has named so far, a new class whose name follows as
//       value String (so each chunk names the classes of its records)
//     varint k, then k bytes: the object's own values, its dwgOutFields
//       from AcDbObject down; from version 4, a k of 0 means the values
//       follow in pieces, each a varint length and its bytes, up to a
//       length of 0 (so are a record longer than 16 KiB and an empty one
//       written: a save need not hold a long record whole)
//
// Erased objects are written too, flagged, because their owners still list
// them (undo keeps erased members in their containers); they come back
// erased. A class that is not registered when the file is read (its
// plug-in is not loaded) becomes a proxy keeping the object's values, and
// is written back under its own class name, so nothing is lost.
//
// Reading maps the file into memory and takes every value from there. A
// file of version 1 (NativeFileVersion1.cpp) is still read.
#include "platform/cad/db/persist/NativeFile.h"

#include "platform/base/AtomicFile.h"
#include "platform/base/Crc32.h"

#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbObject.h"
#include "platform/cad/db/AcDbOpenObject.h"
#include "platform/cad/db/AcDbProxyObject.h"
#include "platform/cad/db/DatabaseImpl.h"
#include "platform/cad/db/DbInternals.h"
#include "platform/cad/db/HeaderVariables.h"
#include "platform/cad/db/persist/FileDwgFiler.h"
#include "platform/cad/db/persist/MappedFile.h"
#include "platform/cad/db/persist/NativeFileReading.h"
#include "platform/cad/ge/AcGePoint3d.h"
#include "platform/cad/rx/AcRxClass.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace cad::persist {

// --- shared by the versions -------------------------------------------------------

void writeHeaderVariables(const AcDbDatabase& db, AcDbDwgFiler& body) {
    const auto& infos = headerVariables();
    std::vector<std::pair<const HeaderVariableInfo*, resbuf*>> values;
    for (const HeaderVariableInfo& info : infos) {
        if (std::strcmp(info.name, "HANDSEED") == 0)
            continue;
        if (resbuf* rb = getHeaderVariable(db, info.name))
            values.emplace_back(&info, rb);
    }
    body.writeUInt32(static_cast<Adesk::UInt32>(values.size()));
    for (auto& [info, rb] : values) {
        body.writeString(info->name);
        switch (rb->restype) {
        case RTREAL:
        case RTANG:
            body.writeDouble(rb->resval.rreal);
            break;
        case RTSHORT:
            body.writeInt16(rb->resval.rint);
            break;
        case RTLONG:
            body.writeInt32(rb->resval.rlong);
            break;
        case RTSTR:
            body.writeString(rb->resval.rstring ? rb->resval.rstring : "");
            break;
        default: // points
            body.writePoint3d(
                AcGePoint3d(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]));
            break;
        }
        acutRelRb(rb);
    }
}

std::string readHeaderVariables(AcDbDwgFiler& body, std::vector<PendingVariable>& variables) {
    Adesk::UInt32 variableCount = 0;
    if (body.readUInt32(&variableCount) != Acad::eOk)
        return "the header variables cannot be read";
    for (Adesk::UInt32 i = 0; i < variableCount; ++i) {
        PendingVariable v;
        if (body.readString(v.name) != Acad::eOk)
            return "a header variable name cannot be read";
        const HeaderVariableInfo* info = findHeaderVariable(v.name.c_str());
        std::memset(&v.value, 0, sizeof v.value);
        // A variable this host does not know still has to be stepped over;
        // its stored type says how.
        DwgItem item;
        if (body.readNextItem(&item) != Acad::eOk)
            return "the value of header variable " + v.name + " cannot be read";
        if (info == nullptr || !info->writable)
            continue;
        v.value.restype = info->resultType;
        switch (item.type) {
        case DwgItemType::kDouble:
            v.value.resval.rreal = item.real[0];
            break;
        case DwgItemType::kInt16:
            v.value.resval.rint = static_cast<short>(item.integer);
            break;
        case DwgItemType::kInt32:
            v.value.resval.rlong = static_cast<std::int32_t>(item.integer);
            break;
        case DwgItemType::kString:
            v.text = item.bytes;
            break;
        case DwgItemType::kPoint3d:
            for (int k = 0; k < 3; ++k)
                v.value.resval.rpoint[k] = item.real[k];
            break;
        default:
            return "header variable " + v.name + " has a value of an unexpected type";
        }
        variables.push_back(std::move(v));
    }
    return {};
}

void applyHeaderVariables(AcDbDatabase& db, std::vector<PendingVariable>& variables) {
    for (PendingVariable& v : variables) {
        if (v.value.restype == RTSTR)
            v.value.resval.rstring = v.text.data();
        // A value the drawing cannot take (a style that is gone) leaves the
        // default; the drawing itself is whole.
        setHeaderVariable(db, v.name.c_str(), v.value);
    }
}

std::string recordClassName(const AcDbObject& obj) {
    if (auto* proxy = AcDbProxyObject::cast(&obj))
        return proxy->originalClassName();
    if (auto* proxy = AcDbProxyEntity::cast(&obj))
        return proxy->originalClassName();
    return obj.isA()->name();
}

namespace {

/// The classes whose dwgInFields change nothing but the object being read
/// (linetype names are interned under a lock, xdata is packed in a buffer
/// of the thread) and whose dwgOutFields read nothing but the object: their
/// records are read, and filed, on several threads at once. Any other class
/// (a plug-in's, or one of ours added without that check) is read and filed
/// on the thread of the load or save.
bool readsAlone(const std::string& name) {
    static const std::unordered_set<std::string_view> kAlone = {
        "AcDb2dPolyline",
        "AcDb2dVertex",
        "AcDb3dPolyline",
        "AcDb3dPolylineVertex",
        "AcDbArc",
        "AcDbAttribute",
        "AcDbAttributeDefinition",
        "AcDbBlockReference",
        "AcDbBlockTable",
        "AcDbBlockTableRecord",
        "AcDbCircle",
        "AcDbDictionary",
        "AcDbEllipse",
        "AcDbFace",
        "AcDbGroup",
        "AcDbHatch",
        "AcDbLayerTable",
        "AcDbLayerTableRecord",
        "AcDbLeader",
        "AcDbLine",
        "AcDbMText",
        "AcDbPoint",
        "AcDbPolyline",
        "AcDbRegAppTable",
        "AcDbRegAppTableRecord",
        "AcDbRotatedDimension",
        "AcDbSequenceEnd",
        "AcDbSolid",
        "AcDbSpline",
        "AcDbText",
        "AcDbTextStyleTable",
        "AcDbTextStyleTableRecord",
        "AcDbTrace",
    };
    return kAlone.count(name) != 0;
}

/// Threads that read or file a drawing's objects; 0 lets the reader and
/// the writer choose.
std::atomic<unsigned> s_fileThreads{0};

constexpr std::uint32_t kVersion = AcDbDwgFiler::kNativeFormatVersion;
constexpr std::size_t kHeaderSize = 16;
constexpr std::size_t kTrailerSize = 12;
/// The smallest file either version can be: a header and a trailer.
constexpr std::size_t kSmallestFile = 28;
/// The writer puts its bytes into the file whenever this many are filed
/// (between records, or between the pieces of a long one): its buffers
/// stay at 128 KiB.
constexpr std::size_t kWriteChunk = std::size_t{96} << 10;
/// From version 4, records come in chunks of this many (the last one
/// fewer), each naming the classes of its records afresh: threads file
/// chunks whole, each numbering its classes alone.
constexpr std::uint32_t kChunkRecords = 1024;
constexpr std::uint32_t kFirstChunkedVersion = 4;

std::string systemReason() {
    return std::strerror(errno);
}

/// The step from one handle to the next in the object table: their
/// difference modulo 2^64, zigzagged so that small steps either way are
/// small numbers.
std::uint64_t zigzagStep(std::uint64_t from, std::uint64_t to) {
    const std::uint64_t d = to - from;
    return (d << 1) ^ (0 - (d >> 63));
}

std::uint64_t unzigzagStep(std::uint64_t from, std::uint64_t step) {
    return from + ((step >> 1) ^ (0 - (step & 1)));
}

void putLe(std::uint8_t* out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// --- writing -----------------------------------------------------------------

/// The classes records are filed under, numbered in the order a chunk of
/// records names them (the numbers count from 0 again at every chunk).
class RecordClasses {
public:
    struct Entry {
        std::uint32_t index;
        bool isNew;
        bool entity;
    };
    /// The records from now on are of a new chunk: every class is named
    /// again at its first record there.
    void startChunk() {
        ++m_chunk;
        m_count = 0;
        m_byName.clear();
        for (Recent& recent : m_recent)
            recent = {};
    }
    Entry of(const AcDbObject& obj) {
        const AcRxClass* cls = obj.isA();
        // A drawing's objects are of a few classes, met again and again: a
        // small cache by address answers most without the map.
        Recent& recent = m_recent[(reinterpret_cast<std::uintptr_t>(cls) >> 4) % kRecent];
        if (recent.cls == cls)
            return {recent.index, false, recent.entity};
        auto [it, added] = m_byClass.emplace(cls, Known{});
        Known& known = it->second;
        if (added) {
            known.proxy = AcDbProxyObject::cast(&obj) || AcDbProxyEntity::cast(&obj);
            known.entity = AcDbEntity::cast(&obj) != nullptr;
        }
        if (known.proxy) {
            // Proxies of several classes share one class of ours: by name.
            auto [named, fresh] = m_byName.emplace(recordClassName(obj), m_count);
            if (fresh)
                ++m_count;
            return {named->second, fresh, known.entity};
        }
        const bool fresh = known.chunk != m_chunk;
        if (fresh) {
            known.chunk = m_chunk;
            known.index = m_count++;
        }
        recent = {cls, known.index, known.entity};
        return {known.index, fresh, known.entity};
    }

private:
    struct Known {
        /// The chunk that named the class last, and its number there.
        std::uint64_t chunk = 0;
        std::uint32_t index = 0;
        bool proxy = false;
        bool entity = false;
    };
    struct Recent {
        const AcRxClass* cls = nullptr;
        std::uint32_t index = 0;
        bool entity = false;
    };
    static constexpr std::size_t kRecent = 16;
    /// Classes of this chunk met before that are not proxies (a proxy's
    /// name decides).
    Recent m_recent[kRecent];
    std::unordered_map<const AcRxClass*, Known> m_byClass;
    std::unordered_map<std::string, std::uint32_t> m_byName;
    std::uint64_t m_chunk = 1;
    std::uint32_t m_count = 0;
};

/// The objects a save writes, in the order of their stubs: every object of
/// the drawing (erased ones too) but those whose append was undone. A read
/// makes the stubs in the file's order, so a drawing read and saved again
/// writes the same bytes. Usually every stub has its object: then an
/// object's position is its stub's index + 1 and takes no memory.
class RecordOrder {
public:
    explicit RecordOrder(const DatabaseImpl& impl) : m_impl(impl) {
        for (std::uint32_t i = 0; i < impl.stubCount; ++i) {
            if (written(*impl.stubAt(i)))
                ++m_count;
        }
        if (m_count == impl.stubCount)
            return;
        m_positions.assign(impl.stubCount, 0);
        std::uint32_t position = 0;
        for (std::uint32_t i = 0; i < impl.stubCount; ++i) {
            if (!written(*impl.stubAt(i)))
                continue;
            if (position % kChunkRecords == 0)
                m_chunkStarts.push_back(i);
            m_positions[i] = ++position;
        }
    }
    std::uint32_t size() const { return m_count; }
    /// The stubs of the database, written or not.
    std::uint32_t stubCount() const { return m_impl.stubCount; }
    /// The chunks of records (kChunkRecords each, the last one fewer).
    std::uint32_t chunks() const { return (m_count + kChunkRecords - 1) / kChunkRecords; }
    /// The first stub of chunk c's records; stubCount() past the last.
    std::uint32_t chunkStart(std::uint32_t c) const {
        if (m_positions.empty())
            return static_cast<std::uint32_t>(
                std::min<std::uint64_t>(std::uint64_t{c} * kChunkRecords, m_count));
        return c < m_chunkStarts.size() ? m_chunkStarts[c] : m_impl.stubCount;
    }
    /// Calls fn(index, ObjectStub&) for each object written of the stubs
    /// [first, last), in order, until it answers false.
    template <typename Fn>
    void forEachIn(std::uint32_t first, std::uint32_t last, Fn&& fn) const {
        constexpr std::uint32_t kAhead = 8;
        for (std::uint32_t i = first; i < last; ++i) {
            if (i + kAhead < last)
                __builtin_prefetch(m_impl.stubAt(i + kAhead)->object);
            ObjectStub* stub = m_impl.stubAt(i);
            if (written(*stub) && !fn(i, *stub))
                return;
        }
    }
    /// For FileDwgFiler: null when positions are the stubs' indexes + 1.
    const std::vector<std::uint32_t>* positions() const {
        return m_positions.empty() ? nullptr : &m_positions;
    }
    /// Calls fn(ObjectStub&) for each object written, in order, until it
    /// answers false; answers whether every call answered true.
    /// What forEach's function looks at: the objects (which are then
    /// fetched ahead), or only the stubs.
    enum Visit { kObjects, kStubsOnly };
    template <typename Fn>
    bool forEach(Fn&& fn, Visit visit = kObjects) const {
        constexpr std::uint32_t kAhead = 8;
        for (std::uint32_t i = 0; i < m_impl.stubCount; ++i) {
            // Objects are met once each, far apart in memory: ask for the
            // one a few stubs on while this one is filed.
            if (visit == kObjects && i + kAhead < m_impl.stubCount)
                __builtin_prefetch(m_impl.stubAt(i + kAhead)->object);
            ObjectStub* stub = m_impl.stubAt(i);
            if (written(*stub) && !fn(*stub))
                return false;
        }
        return true;
    }

private:
    static bool written(const ObjectStub& stub) {
        return stub.object != nullptr && (stub.flags & kStubUnappended) == 0;
    }
    const DatabaseImpl& m_impl;
    std::uint32_t m_count = 0;
    std::vector<std::uint32_t> m_positions;
    /// With positions: the first stub of each chunk.
    std::vector<std::uint32_t> m_chunkStarts;
};

/// Puts the filed bytes into the file and counts their checksum on a
/// thread of its own, while the next objects are filed: the filer fills
/// one buffer while the other goes into the file. One thread does both (a
/// buffer is counted while it is in its cache, then written): each buffer
/// handed over wakes one thread, not two.
class BackgroundWriter {
public:
    BackgroundWriter(base::AtomicFile& file, std::uint32_t crc)
        : m_file(file), m_crc(crc), m_helper([this] { run(); }) {}
    ~BackgroundWriter() { finish(); }
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    /// Hands what out holds over to be written and gives out the other
    /// buffer, once the bytes handed over before are in the file.
    void drain(FileDwgFiler& out) {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return !m_pending; });
        out.swapOutput(m_buffer, m_size, m_capacity);
        m_written += m_size;
        m_pending = true;
        m_wake.notify_one();
    }
    /// Waits until everything handed over is written; answers the checksum
    /// of it all, the header's included.
    std::uint32_t finish() {
        {
            std::unique_lock lock(m_mutex);
            m_idle.wait(lock, [this] { return !m_pending; });
            m_stop = true;
            m_wake.notify_one();
        }
        if (m_helper.joinable())
            m_helper.join();
        return m_crc;
    }
    /// The bytes handed over.
    std::uint64_t written() const { return m_written; }

private:
    void run() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_pending || m_stop; });
            if (!m_pending)
                return;
            lock.unlock();
            m_crc = base::crc32(m_buffer.get(), m_size, m_crc);
            // A failure is kept by the file and reported by its commit.
            (void)m_file.write(m_buffer.get(), m_size);
            lock.lock();
            m_pending = false;
            m_idle.notify_one();
        }
    }

    base::AtomicFile& m_file;
    std::uint32_t m_crc;
    std::uint64_t m_written = 0;
    std::unique_ptr<std::uint8_t[]> m_buffer;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    /// Whether the buffer handed over last is still being counted and
    /// written.
    bool m_pending = false;
    bool m_stop = false;
    std::thread m_helper;
};

/// Threads that file a drawing's objects at most.
constexpr unsigned kMaxFilingThreads = 6;

/// Opens the object of a stub for read; error says why it cannot be.
AcDbObject* openForSaving(ObjectStub& stub, Acad::ErrorStatus& status, std::string& error) {
    const AcDbObjectId id(&stub);
    AcDbObject* obj = nullptr;
    status = acdbOpenAcDbObject(obj, id, AcDb::kForRead, true);
    if (status != Acad::eOk)
        error = "object " + id.handle().text() + " cannot be read for saving (" +
                acadErrorStatusText(status) + ")";
    return status == Acad::eOk ? obj : nullptr;
}

/// Files an object's own values into out; error says why it could not.
Acad::ErrorStatus fileObject(const AcDbObject& obj, FileDwgFiler& out, std::string& error) {
    Acad::ErrorStatus es = obj.dwgOutFields(&out);
    if (es == Acad::eOk)
        es = out.filerStatus();
    if (es != Acad::eOk)
        error = "object " + obj.objectId().handle().text() + " of class " + recordClassName(obj) +
                " could not be filed (" + acadErrorStatusText(es) + ")";
    return es;
}

/// Writes the whole record of an open object into out.
Acad::ErrorStatus writeOpenRecord(const AcDbObject& obj, RecordClasses& classes, FileDwgFiler& out,
                                  std::string& error) {
    const RecordClasses::Entry cls = classes.of(obj);
    const std::uint8_t flags = static_cast<std::uint8_t>((obj.isErased() ? kRecordErased : 0) |
                                                         (cls.entity ? kRecordEntity : 0));
    out.putVarint(std::uint64_t{cls.index} * 4 + flags);
    if (cls.isNew)
        out.writeString(recordClassName(obj));
    out.beginSizedRun();
    const Acad::ErrorStatus status = fileObject(obj, out, error);
    if (status == Acad::eOk)
        out.endSizedRun();
    return status;
}

/// Writes one object's whole record into out.
Acad::ErrorStatus writeRecord(ObjectStub& stub, RecordClasses& classes, FileDwgFiler& out,
                              std::string& error) {
    Acad::ErrorStatus status = Acad::eOk;
    AcDbObject* obj = openForSaving(stub, status, error);
    if (obj == nullptr)
        return status;
    status = writeOpenRecord(*obj, classes, out, error);
    obj->close();
    return status;
}

/// Files one chunk of records, whole, on one of several threads: the bytes
/// the file holds for it, and their checksum.
class PartFiler {
public:
    PartFiler(const AcDbDatabase& db, const RecordOrder& order)
        : m_out(const_cast<AcDbDatabase*>(&db), order.positions(), order.size()) {
        // Room for a chunk of a drawing with extended data on every entity
        // (~150 KB), so its buffer does not grow through copies.
        m_out.reserveOutput(std::size_t{1} << 18);
    }

    /// What file() files: only the classes that may be filed on several
    /// threads (stopping before the first object of any other), or all.
    enum Reach { kAloneOnly, kEvery };
    static constexpr std::uint32_t kDone = ~std::uint32_t{0};

    /// Forgets the chunk filed before: the next file() starts a chunk.
    void start() {
        m_out.clearOutput();
        m_classes.startChunk();
        m_status = Acad::eOk;
        m_error.clear();
    }
    /// Files the records of the stubs [first, last) after those filed
    /// since start(); stops at the first object that cannot be filed, and,
    /// for kAloneOnly, before the first one of a class that is filed on the
    /// saving thread only (resumeAt() is its stub then).
    void file(const RecordOrder& order, std::uint32_t first, std::uint32_t last, Reach reach) {
        m_resumeAt = kDone;
        order.forEachIn(first, last, [&](std::uint32_t i, ObjectStub& stub) {
            AcDbObject* obj = openForSaving(stub, m_status, m_error);
            if (obj == nullptr)
                return false;
            if (reach == kAloneOnly && !alone(obj->isA())) {
                obj->close();
                m_resumeAt = i;
                return false;
            }
            m_status = writeOpenRecord(*obj, m_classes, m_out, m_error);
            obj->close();
            return m_status == Acad::eOk;
        });
        // Counted here, while the bytes are in this core's cache.
        if (m_resumeAt == kDone && m_status == Acad::eOk)
            m_crc = base::crc32(m_out.data(), m_out.size());
    }
    const std::uint8_t* data() const { return m_out.data(); }
    std::size_t size() const { return m_out.size(); }
    /// The checksum of the bytes the chunk holds now.
    std::uint32_t crc() const { return m_crc; }
    /// See FileDwgFiler::setFlush: the saving thread takes the bytes of a
    /// long record's pieces as they come (clearOutput).
    void setFlush(std::function<void()> flush) { m_out.setFlush(std::move(flush)); }
    void clearOutput() { m_out.clearOutput(); }
    /// The stub where a kAloneOnly filing stopped for the saving thread;
    /// kDone when it did not.
    std::uint32_t resumeAt() const { return m_resumeAt; }
    /// The failure of the last object filed, if it failed.
    Acad::ErrorStatus status() const { return m_status; }
    const std::string& error() const { return m_error; }

private:
    /// Whether objects of cls are filed on this thread (the answer is kept
    /// per class).
    bool alone(const AcRxClass* cls) {
        // Classes alternate (a text, a line...): a small cache by address
        // answers most without the map.
        Known& known = m_recent[(reinterpret_cast<std::uintptr_t>(cls) >> 4) % kRecent];
        if (known.cls == cls)
            return known.alone;
        auto it = m_alone.find(cls);
        if (it == m_alone.end()) {
            // By the class itself, not isKindOf: that resolves and keeps a
            // class's parent on first use, which two threads must not do at
            // once.
            // A block's record lists its entities: the one of model space
            // is as long as the drawing is large, and is filed on the
            // saving thread, which puts its pieces into the file as they
            // come instead of holding it whole.
            const bool alone = cls == AcDbProxyObject::desc() || cls == AcDbProxyEntity::desc() ||
                               (cls != AcDbBlockTableRecord::desc() && readsAlone(cls->name()));
            it = m_alone.emplace(cls, alone).first;
        }
        known = {cls, it->second};
        return it->second;
    }

    FileDwgFiler m_out;
    RecordClasses m_classes;
    std::uint32_t m_crc = 0;
    std::uint32_t m_resumeAt = kDone;
    Acad::ErrorStatus m_status = Acad::eOk;
    std::string m_error;
    struct Known {
        const AcRxClass* cls = nullptr;
        bool alone = false;
    };
    static constexpr std::size_t kRecent = 16;
    Known m_recent[kRecent];
    std::unordered_map<const AcRxClass*, bool> m_alone;
};

/// The chunks of a large drawing's records filed by threads ahead of the
/// saving thread, which puts them into the file in order. A thread takes
/// the next chunk not yet taken and files it into a slot of a ring; it
/// waits only while the ring is full (so memory stays bounded) or while
/// the saving thread files an object only it files: a plug-in's filing
/// then meets no other thread.
class AheadFiling {
public:
    AheadFiling(const AcDbDatabase& db, const RecordOrder& order, unsigned threads)
        : m_order(order), m_parts(order.chunks()) {
        for (unsigned i = 0; i < threads + 2; ++i) {
            m_slots.push_back(std::make_unique<Slot>(db, order));
            m_slots.back()->part = i;
        }
        for (unsigned t = 0; t < threads; ++t)
            m_threads.emplace_back([this] { work(); });
    }
    ~AheadFiling() {
        {
            std::lock_guard lock(m_mutex);
            m_stopped = true;
        }
        wakeAll();
        m_threads.clear();
    }
    AheadFiling(const AheadFiling&) = delete;
    AheadFiling& operator=(const AheadFiling&) = delete;

    std::uint32_t parts() const { return m_parts; }

    /// Waits for chunk p (taken in order from 0) and answers it; release()
    /// gives its slot back. With the other threads held (hold), the
    /// saving thread may file objects itself.
    PartFiler& take(std::uint32_t p) {
        Slot& slot = *m_slots[p % m_slots.size()];
        std::unique_lock lock(m_mutex);
        m_partReady.wait(lock, [&] { return slot.part == p && slot.ready; });
        if (slot.thrown)
            std::rethrow_exception(slot.thrown);
        return slot.filer;
    }
    void release(std::uint32_t p) {
        Slot& slot = *m_slots[p % m_slots.size()];
        {
            std::lock_guard lock(m_mutex);
            slot.ready = false;
            slot.part = p + static_cast<std::uint32_t>(m_slots.size());
        }
        // Only the thread that waits for this slot: waking them all at
        // every chunk had them queue on the lock the saving thread needs.
        slot.free.notify_all();
    }
    /// Keeps the threads from starting chunks and waits for those filing.
    void hold() {
        std::unique_lock lock(m_mutex);
        m_held = true;
        m_idle.wait(lock, [&] { return m_busy == 0; });
    }
    void resume() {
        {
            std::lock_guard lock(m_mutex);
            m_held = false;
        }
        wakeAll();
    }

private:
    struct Slot {
        Slot(const AcDbDatabase& db, const RecordOrder& order) : filer(db, order) {}
        PartFiler filer;
        /// The thread that files the slot's next chunk waits here for it.
        std::condition_variable free;
        /// The chunk the slot holds or is for next.
        std::uint32_t part = 0;
        bool ready = false;
        std::exception_ptr thrown;
    };

    void wakeAll() {
        for (auto& slot : m_slots)
            slot->free.notify_all();
    }

    void work() {
        for (;;) {
            std::uint32_t p = 0;
            Slot* slot = nullptr;
            {
                std::unique_lock lock(m_mutex);
                if (m_next >= m_parts)
                    return;
                p = m_next++;
                slot = m_slots[p % m_slots.size()].get();
                slot->free.wait(lock, [&] {
                    return m_stopped || (!m_held && slot->part == p && !slot->ready);
                });
                if (m_stopped)
                    return;
                ++m_busy;
            }
            try {
                slot->filer.start();
                slot->filer.file(m_order, m_order.chunkStart(p), m_order.chunkStart(p + 1),
                                 PartFiler::kAloneOnly);
            } catch (...) {
                slot->thrown = std::current_exception();
            }
            {
                std::lock_guard lock(m_mutex);
                slot->ready = true;
                --m_busy;
            }
            m_partReady.notify_all();
            m_idle.notify_all();
        }
    }

    const RecordOrder& m_order;
    const std::uint32_t m_parts;
    std::vector<std::unique_ptr<Slot>> m_slots;
    std::mutex m_mutex;
    std::condition_variable m_partReady;
    std::condition_variable m_idle;
    std::uint32_t m_next = 0;
    unsigned m_busy = 0;
    bool m_held = false;
    bool m_stopped = false;
    std::vector<std::jthread> m_threads;
};

/// The threads that file a drawing's records ahead of the saving thread;
/// 0 or 1: none, the saving thread files them all.
unsigned filingThreads(const RecordOrder& order) {
    if (const unsigned chosen = s_fileThreads.load(); chosen != 0)
        return chosen;
    // Filing ahead meets the saving thread at every chunk: on a machine
    // whose cores are busy with other work, a thread that is held up holds
    // up the save, so they file ahead only on cores that are idle (by the
    // load average), two at least, and with eight chunks each at least.
    // The saving thread itself mostly waits for them and takes no core.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    double load = 0.0;
    const unsigned busy =
        ::getloadavg(&load, 1) == 1 ? static_cast<unsigned>(std::max(0.0, load) + 0.5) : 0;
    const unsigned idle = busy < cores ? cores - busy : 0;
    return std::min({kMaxFilingThreads, idle >= 2 ? idle : 0u, order.size() / (8 * kChunkRecords)});
}

} // namespace

Acad::ErrorStatus writeNativeFile(const AcDbDatabase& db, const std::filesystem::path& path,
                                  std::string& error) {
    // The replaced drawing is kept as <stem>.bak; the writer makes the
    // backup only once the new file is complete, without removing the old
    // backup first.
    base::AtomicFile file(path);
    if (!file.ok()) {
        error = file.reason();
        return Acad::eCannotSaveFile;
    }
    std::filesystem::path backup = file.target();
    backup.replace_extension(".bak");
    file.setBackup(backup);

    const RecordOrder order(DbInternals::impl(db));
    FileDwgFiler out(const_cast<AcDbDatabase*>(&db), order.positions(), order.size());

    std::uint8_t header[kHeaderSize] = {};
    std::memcpy(header, kNativeMagic, sizeof kNativeMagic);
    putLe(header + 8, kVersion, 4);
    file.write(header, sizeof header);
    std::optional<BackgroundWriter> writer(std::in_place, file, base::crc32(header, sizeof header));
    auto drain = [&] { writer->drain(out); };

    // The header variables open objects (the current layer's record...):
    // before any thread files.
    writeHeaderVariables(db, out);
    const unsigned threads = filingThreads(order);
    std::optional<AheadFiling> ahead;
    if (threads > 1)
        ahead.emplace(db, order, threads);

    out.writeUInt64(order.size());
    std::uint64_t previous = 0;
    order.forEach(
        [&](const ObjectStub& stub) {
            out.putVarint(zigzagStep(previous, stub.handle));
            previous = stub.handle;
            if (out.size() >= kWriteChunk)
                drain();
            return true;
        },
        RecordOrder::kStubsOnly);
    DbInternals::RootIds roots = DbInternals::rootIds(db);
    for (AcDbObjectId id : {roots.blockTable, roots.layerTable, roots.textStyleTable,
                            roots.regAppTable, roots.namedObjects})
        out.writeHardOwnershipId(id);

    if (!ahead) {
        out.setFlush([&] {
            if (out.size() >= kWriteChunk)
                drain();
        });
        RecordClasses classes;
        std::uint32_t records = 0;
        Acad::ErrorStatus status = Acad::eOk;
        order.forEach([&](ObjectStub& stub) {
            if (records++ % kChunkRecords == 0)
                classes.startChunk();
            status = writeRecord(stub, classes, out, error);
            if (status != Acad::eOk)
                return false;
            if (out.size() >= kWriteChunk)
                drain();
            return true;
        });
        if (status != Acad::eOk)
            return status;
    }
    drain();
    std::uint32_t crc = writer->finish();
    std::uint64_t written = sizeof header + writer->written();
    writer.reset();

    if (ahead) {
        // The chunks go into the file as they are, their checksums joined:
        // this thread copies and counts nothing.
        for (std::uint32_t p = 0; p < ahead->parts(); ++p) {
            PartFiler& part = ahead->take(p);
            if (part.status() == Acad::eOk && part.resumeAt() != PartFiler::kDone) {
                // A class only this thread files: the rest of the chunk is
                // filed here, with the other threads held, and a long
                // record goes into the file piece by piece.
                ahead->hold();
                part.setFlush([&] {
                    if (part.size() < kWriteChunk)
                        return;
                    crc = base::crc32(part.data(), part.size(), crc);
                    file.write(part.data(), part.size());
                    written += part.size();
                    part.clearOutput();
                });
                part.file(order, part.resumeAt(), order.chunkStart(p + 1), PartFiler::kEvery);
                part.setFlush({});
                ahead->resume();
            }
            if (part.status() != Acad::eOk) {
                error = part.error();
                return part.status();
            }
            crc = base::crc32Combine(crc, part.crc(), part.size());
            file.write(part.data(), part.size());
            written += part.size();
            ahead->release(p);
        }
    }

    std::uint8_t trailer[kTrailerSize];
    putLe(trailer, written - kHeaderSize, 8);
    crc = base::crc32(trailer, 8, crc);
    putLe(trailer + 8, crc, 4);
    file.write(trailer, sizeof trailer);
    if (file.commit()) {
        error = file.reason();
        return Acad::eCannotSaveFile;
    }
    return Acad::eOk;
}

namespace {

// --- reading -----------------------------------------------------------------

/// A file's bytes: mapped when it is a regular file, else read whole.
/// Pages read past can be given back (release) so a large drawing does not
/// keep its whole file resident beside the objects made from it.
class FileBytes {
public:
    FileBytes() = default;
    ~FileBytes() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    /// False with errno set when the file cannot be read.
    bool open(const std::filesystem::path& path) {
        m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0)
            return false;
        struct stat st {};
        if (::fstat(m_fd, &st) != 0)
            return false;
        if (S_ISREG(st.st_mode) && st.st_size > 0) {
            m_size = static_cast<std::size_t>(st.st_size);
            if (m_mapping.map(m_fd, m_size)) {
                m_mapped = const_cast<std::uint8_t*>(m_mapping.data());
                ::madvise(m_mapped, m_size, MADV_SEQUENTIAL);
                return true;
            }
        }
        // Not a file that maps (a pipe, a special file, an empty file).
        m_copy.clear();
        std::uint8_t chunk[1 << 16];
        for (;;) {
            const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            if (n == 0)
                break;
            m_copy.insert(m_copy.end(), chunk, chunk + n);
        }
        m_size = m_copy.size();
        return true;
    }
    const std::uint8_t* data() const { return m_mapped != nullptr ? m_mapped : m_copy.data(); }
    /// Whether another program cut the file short while it was read: what
    /// was read past the cut was zeros.
    bool cutShort() const { return m_mapping.cutShort(); }
    std::size_t size() const { return m_size; }

    /// Gives back the whole pages before `upTo`; reading them again later
    /// is still correct, just slower.
    void release(const std::uint8_t* upTo) {
        if (m_mapped == nullptr)
            return;
        static const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        const std::size_t end = static_cast<std::size_t>(upTo - m_mapped) / page * page;
        if (end > m_released) {
            ::madvise(m_mapped + m_released, end - m_released, MADV_DONTNEED);
            m_released = end;
        }
    }

    /// Gives back the whole pages inside [from, upTo), which any thread may
    /// do for the bytes it has read.
    void releaseWithin(const std::uint8_t* from, const std::uint8_t* upTo) const {
        if (m_mapped == nullptr || upTo <= from)
            return;
        static const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        const std::size_t begin =
            (static_cast<std::size_t>(from - m_mapped) + page - 1) / page * page;
        const std::size_t end = static_cast<std::size_t>(upTo - m_mapped) / page * page;
        if (end > begin)
            ::madvise(m_mapped + begin, end - begin, MADV_DONTNEED);
    }

private:
    int m_fd = -1;
    MappedFile m_mapping;
    std::uint8_t* m_mapped = nullptr;
    std::size_t m_size = 0;
    std::size_t m_released = 0;
    std::vector<std::uint8_t> m_copy;
};

/// A record's class as the file names it (each chunk of records names its
/// own).
struct FileClass {
    std::string name;
    /// A class of database objects with a constructor; null: its objects
    /// become proxies.
    AcRxClass* cls = nullptr;
    /// The record that names it (its class name follows its head).
    std::size_t firstRecord = 0;
    /// Its objects may be read on several threads at once (readsAlone).
    bool concurrent = false;
};

/// Where a record starts: its position in the file's table and its head.
struct RecordStart {
    std::size_t index = 0;
    const std::uint8_t* at = nullptr;
};

/// The first record whose object could not be read, or its head stepped
/// over, and why (without the file's name).
struct RecordFault {
    static constexpr std::size_t kNone = ~std::size_t{0};
    std::size_t index = kNone;
    std::string why;
    /// Where the file's reading stood then, for the message.
    const std::uint8_t* at = nullptr;
    void keepFirst(RecordFault&& other) {
        if (other.index < index)
            *this = std::move(other);
    }
};

/// Makes the object of one record and has it read its values from
/// [data, data + length). Answers why the object is not whole, or empty.
/// A damaged object is kept erased when recovering.
std::string readObject(FileDwgFiler& record, const FileClass& fileClass, std::uint8_t flags,
                       ObjectStub* stub, const std::uint8_t* data, std::size_t length,
                       bool recovering) {
    AcDbObject* obj =
        fileClass.cls != nullptr ? static_cast<AcDbObject*>(fileClass.cls->create()) : nullptr;
    const bool isProxy = obj == nullptr;
    if (isProxy) {
        if (flags & kRecordEntity) {
            auto* proxy = new AcDbProxyEntity();
            proxy->proxyData().className = fileClass.name;
            obj = proxy;
        } else {
            auto* proxy = new AcDbProxyObject();
            proxy->proxyData().className = fileClass.name;
            obj = proxy;
        }
    }
    if (stub->object != nullptr) {
        delete obj;
        return "object " + AcDbHandle(stub->handle).text() + " of class " + fileClass.name +
               " cannot be added (" + acadErrorStatusText(Acad::eHandleInUse) + ")";
    }
    DbInternals::attachForReading(*obj, stub);
    record.setInput(data, data + length);
    record.resetFilerStatus();
    Acad::ErrorStatus es = obj->dwgInFields(&record);
    const bool complete = isProxy || record.inputPosition() == data + length;
    const bool damaged = es != Acad::eOk || !complete;
    // A damaged object kept in recovery is erased: what remains of it
    // is not trusted, and erased it is neither drawn nor written.
    if ((flags & kRecordErased) || (damaged && recovering))
        DbInternals::setErasedQuietly(*obj, true);
    DbInternals::closeQuietly(*obj);
    if (!damaged)
        return {};
    return "object " + AcDbHandle(stub->handle).text() + " of class " + fileClass.name +
           (es != Acad::eOk ? " cannot be read (" + std::string(acadErrorStatusText(es)) + ")"
                            : " holds data its class does not read");
}

/// The classes the records name: record i's class number n is the class
/// at chunkBase[i / chunkRecords] + n (a file before version 4 is one
/// chunk).
struct RecordClassTable {
    std::vector<FileClass> classes;
    std::vector<std::size_t> chunkBase;
    std::size_t chunkRecords = 0;
    const FileClass& of(std::size_t record, std::uint64_t number) const {
        return classes[chunkBase[record / chunkRecords] + static_cast<std::size_t>(number)];
    }
};

/// Steps over the pieces of a long record, each led by its length, up to
/// the 0 that ends them (from the input position of in), adding their
/// bytes to joined when it is given; answers where the record ends, or
/// null when its pieces do not end before the input does.
const std::uint8_t* stepPieces(FileDwgFiler& in, std::vector<std::uint8_t>* joined) {
    for (;;) {
        std::uint64_t piece = 0;
        if (!in.takeVarint(piece) ||
            piece > static_cast<std::uint64_t>(in.inputEnd() - in.inputPosition()))
            return nullptr;
        if (piece == 0)
            return in.inputPosition();
        const std::uint8_t* bytes = in.inputPosition();
        if (joined != nullptr)
            joined->insert(joined->end(), bytes, bytes + piece);
        in.setInput(bytes + piece, in.inputEnd());
    }
}

/// Reads object records whose heads the scan of the records checked: on
/// one thread, or one of several each with a range of records.
class RecordReader {
public:
    RecordReader(AcDbDatabase& db, const std::vector<AcDbObjectId>& ids,
                 const RecordClassTable& classes, std::uint32_t version, FileBytes& file,
                 const std::uint8_t* bodyEnd, std::vector<std::string>* losses)
        : m_ids(ids), m_classes(classes), m_file(file), m_bodyEnd(bodyEnd), m_losses(losses),
          m_heads(&db, &ids), m_record(&db, &ids), m_pieced(version >= kFirstChunkedVersion) {
        m_record.setNativeFormatVersion(version);
    }

    /// Reads the records [first, last), the first one's head at `at`. With
    /// concurrentOnly, a record of a class that is not read concurrently
    /// is left for later and listed in deferred(). A strict read stops at
    /// the first fault.
    void readRange(std::size_t first, std::size_t last, const std::uint8_t* at,
                   bool concurrentOnly) {
        m_releasedTo = pageAfter(at);
        for (std::size_t i = first; i < last && m_fault.index == RecordFault::kNone; ++i)
            at = readRecord(i, at, concurrentOnly);
        m_file.releaseWithin(m_releasedTo, at);
    }
    /// Reads one record whose head is at `at`; answers where the next starts.
    const std::uint8_t* readRecord(std::size_t index, const std::uint8_t* at, bool concurrentOnly) {
        m_heads.setInput(at, m_bodyEnd);
        std::uint64_t head = 0;
        std::uint64_t length = 0;
        // The scan read these already: they cannot fail here.
        (void)m_heads.takeVarint(head);
        const FileClass& fileClass = m_classes.of(index, head / 4);
        if (fileClass.firstRecord == index) {
            std::string name;
            (void)m_heads.readString(name);
        }
        (void)m_heads.takeVarint(length);
        const std::uint8_t* data = m_heads.inputPosition();
        const std::uint8_t* next = data + length;
        const bool pieces = m_pieced && length == 0;
        if (pieces)
            next = stepPieces(m_heads, nullptr);
        if (concurrentOnly && !fileClass.concurrent) {
            m_deferred.push_back({index, at});
            return next;
        }
        if (pieces) {
            // A long record's values are read from one span: its pieces
            // joined.
            m_joined.clear();
            m_heads.setInput(data, m_bodyEnd);
            (void)stepPieces(m_heads, &m_joined);
            data = m_joined.data();
            length = m_joined.size();
        }
        if (std::string why = readObject(m_record, fileClass, static_cast<std::uint8_t>(head % 4),
                                         m_ids[index].stub(), data,
                                         static_cast<std::size_t>(length), m_losses != nullptr);
            !why.empty()) {
            if (m_losses != nullptr)
                m_losses->push_back(why + " and is lost");
            else
                m_fault = {index, std::move(why), next};
        }
        if (next - m_releasedTo >= kReleaseEvery) {
            m_file.releaseWithin(m_releasedTo, next);
            m_releasedTo = pageAfter(next);
        }
        return next;
    }

    RecordFault& fault() { return m_fault; }
    const std::vector<RecordStart>& deferred() const { return m_deferred; }

private:
    /// Pages are given back behind the reader whenever it has read this
    /// far past the last ones it gave back.
    static constexpr std::ptrdiff_t kReleaseEvery = std::ptrdiff_t{1} << 20;

    static const std::uint8_t* pageAfter(const std::uint8_t* p) {
        static const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(p);
        return p + ((page - a % page) % page);
    }

    const std::vector<AcDbObjectId>& m_ids;
    const RecordClassTable& m_classes;
    FileBytes& m_file;
    const std::uint8_t* m_bodyEnd;
    std::vector<std::string>* m_losses;
    FileDwgFiler m_heads;
    FileDwgFiler m_record;
    /// Whether a record of length 0 is in pieces (from version 4).
    const bool m_pieced;
    std::vector<std::uint8_t> m_joined;
    const std::uint8_t* m_releasedTo = nullptr;
    RecordFault m_fault;
    std::vector<RecordStart> m_deferred;
};

/// How many threads read the objects of a file of `records` records.
unsigned readerThreads(std::size_t records, bool recovering) {
    // Recovery goes record by record, noting each loss in the file's order.
    if (recovering)
        return 1;
    if (const unsigned chosen = s_fileThreads.load(); chosen != 0)
        return static_cast<unsigned>(
            std::min<std::size_t>(chosen, std::max<std::size_t>(records, 1)));
    // Below a few thousand records per thread, starting threads costs more
    // than it saves.
    constexpr std::size_t kRecordsPerThread = 4096;
    const unsigned machine = std::max(1u, std::min(std::thread::hardware_concurrency(), 8u));
    return static_cast<unsigned>(
        std::max<std::size_t>(1, std::min<std::size_t>(machine, records / kRecordsPerThread)));
}

/// Reads the body of a file of version 2 or a later one of the same layout
/// (from after the header to bodyEnd).
Acad::ErrorStatus readVersion2Body(NativeRead& read, FileBytes& file, std::uint32_t version,
                                   std::size_t bodyEnd) {
    AcDbDatabase& db = read.db;
    const std::string& name = read.name;
    std::string& error = read.error;
    std::vector<std::string>* losses = read.losses;
    const std::uint8_t* bytes = read.bytes;
    const std::size_t size = read.size;

    UndoPause pause(db);

    std::vector<AcDbObjectId> ids;
    FileDwgFiler body(&db, &ids);
    body.setNativeFormatVersion(version);
    body.setInput(bytes + kHeaderSize, bytes + bodyEnd);
    auto failure = [&](const std::string& what) {
        error = name + " is damaged: " + what + " (at byte " +
                std::to_string(body.inputPosition() - bytes) + ")";
        return Acad::eDwgNeedsRecovery;
    };

    std::vector<PendingVariable> variables;
    if (std::string why = readHeaderVariables(body, variables); !why.empty())
        return failure(why);

    // The object table: every object's id is made before any object is
    // read, so a reference is an index whichever way it points.
    Adesk::UInt64 objectCount = 0;
    if (body.readUInt64(&objectCount) != Acad::eOk ||
        objectCount > static_cast<std::uint64_t>(body.inputEnd() - body.inputPosition()))
        return failure("the object count cannot be read");
    DatabaseImpl& impl = DbInternals::impl(db);
    // Stubs made from here on are this file's; one met again is a handle
    // the table names twice.
    const std::uint32_t firstOfFile = impl.stubCount;
    impl.reserve(impl.stubCount + objectCount);
    ids.reserve(objectCount);
    std::uint64_t handle = 0;
    for (Adesk::UInt64 i = 0; i < objectCount; ++i) {
        std::uint64_t step = 0;
        if (!body.takeVarint(step))
            return failure("the table of objects cannot be read");
        handle = unzigzagStep(handle, step);
        if (handle == 0)
            return failure("the table of objects holds a null handle");
        ObjectStub* stub = impl.findHandle(handle);
        if (stub == nullptr)
            stub = impl.newStub(&db, handle);
        else if (stub->index >= firstOfFile)
            return failure("the table of objects names handle " + AcDbHandle(handle).text() +
                           " twice");
        ids.emplace_back(stub);
    }

    AcDbHardOwnershipId rootIds[5];
    for (auto& id : rootIds)
        if (body.readHardOwnershipId(&id) != Acad::eOk)
            return failure("the root objects cannot be read");

    // The records' heads are checked and their classes named first, one
    // after the other; then the objects are read, on several threads when
    // the drawing is large. A fault found either way refuses the file at
    // the first record that has one, as a reading in order would.
    RecordClassTable table;
    std::vector<FileClass>& classes = table.classes;
    table.chunkRecords = version >= kFirstChunkedVersion ? kChunkRecords : ~std::size_t{0};
    std::vector<RecordStart> marks;
    const std::uint8_t* const recordsStart = body.inputPosition();
    // The scan notes where every so many records start, a thousand marks
    // or so in all, so the records can be cut into ranges of similar size.
    const std::size_t markEvery = std::max<std::size_t>(1, ids.size() / 1024);
    constexpr std::ptrdiff_t kScanReleaseEvery = std::ptrdiff_t{8} << 20;
    const std::uint8_t* releasedAt = recordsStart;
    RecordFault stop;
    std::string stopLoss;
    std::size_t records = 0;
    for (; records < ids.size(); ++records) {
        const std::size_t i = records;
        if (i % table.chunkRecords == 0)
            table.chunkBase.push_back(classes.size());
        // The classes this record's chunk has named so far.
        const std::size_t base = table.chunkBase.back();
        const std::uint8_t* at = body.inputPosition();
        std::uint64_t head = 0;
        std::uint64_t length = 0;
        bool stepped = body.takeVarint(head);
        const std::uint64_t classIndex = head / 4;
        if (stepped && classIndex == classes.size() - base) {
            FileClass fresh;
            stepped = body.readString(fresh.name) == Acad::eOk;
            // Only a class that makes objects of the database can; any
            // other name's objects are kept as proxies.
            AcRxClass* cls = cad::rx::findClass(fresh.name.c_str());
            if (cls != nullptr && cls->constructor() != nullptr &&
                cls->isDerivedFrom(AcDbObject::desc()))
                fresh.cls = cls;
            fresh.firstRecord = i;
            fresh.concurrent = fresh.cls == nullptr || readsAlone(fresh.name);
            classes.push_back(std::move(fresh));
        }
        stepped = stepped && classIndex < classes.size() - base && body.takeVarint(length);
        if (!stepped) {
            stop = {i, "object record " + std::to_string(i + 1) + " cannot be read",
                    body.inputPosition()};
            stopLoss = "object records " + std::to_string(i + 1) + " to " +
                       std::to_string(ids.size()) + " cannot be read and are lost";
            break;
        }
        const std::uint8_t* data = body.inputPosition();
        const std::uint8_t* next = data + length;
        if (version >= kFirstChunkedVersion && length == 0)
            next = stepPieces(body, nullptr);
        else if (length > static_cast<std::uint64_t>(body.inputEnd() - data))
            next = nullptr;
        if (next == nullptr) {
            const FileClass& fileClass = classes[base + static_cast<std::size_t>(classIndex)];
            const std::string handle = ids[i].handle().text();
            stop = {i, "the data of object " + handle + " is cut short", data};
            stopLoss = "object " + handle + " of class " + fileClass.name +
                       " is cut short and lost, with every record after it";
            break;
        }
        if (i % markEvery == 0)
            marks.push_back({i, at});
        body.setInput(next, body.inputEnd());
        if (body.inputPosition() - releasedAt >= kScanReleaseEvery) {
            releasedAt = body.inputPosition();
            file.release(releasedAt);
        }
    }

    const unsigned threads = readerThreads(records, losses != nullptr);
    RecordFault fault;
    if (threads <= 1) {
        RecordReader reader(db, ids, table, version, file, bytes + bodyEnd, losses);
        if (records > 0)
            reader.readRange(0, records, recordsStart, false);
        fault = std::move(reader.fault());
    } else {
        // Ranges of about the same number of bytes, cut where the scan
        // marked a record's start.
        const std::size_t bytesPerRange =
            static_cast<std::size_t>(body.inputPosition() - recordsStart) / threads + 1;
        std::vector<std::size_t> cuts{0}; // indexes into marks
        for (std::size_t m = 1; m < marks.size() && cuts.size() < threads; ++m) {
            if (static_cast<std::size_t>(marks[m].at - marks[cuts.back()].at) >= bytesPerRange)
                cuts.push_back(m);
        }
        std::vector<std::unique_ptr<RecordReader>> readers;
        for (std::size_t r = 0; r < cuts.size(); ++r)
            readers.push_back(std::make_unique<RecordReader>(db, ids, table, version, file,
                                                             bytes + bodyEnd, nullptr));
        std::vector<std::exception_ptr> thrown(cuts.size());
        auto readPart = [&](std::size_t r) {
            try {
                const RecordStart& from = marks[cuts[r]];
                const std::size_t last = r + 1 < cuts.size() ? marks[cuts[r + 1]].index : records;
                readers[r]->readRange(from.index, last, from.at, true);
            } catch (...) {
                thrown[r] = std::current_exception();
            }
        };
        {
            std::vector<std::jthread> helpers;
            for (std::size_t r = 1; r < cuts.size(); ++r)
                helpers.emplace_back(readPart, r);
            readPart(0);
        }
        for (const std::exception_ptr& e : thrown)
            if (e)
                std::rethrow_exception(e);
        for (auto& reader : readers)
            fault.keepFirst(std::move(reader->fault()));
        // Records of the classes read on this thread only, in the file's
        // order, as far as a reading in order would have got.
        RecordReader alone(db, ids, table, version, file, bytes + bodyEnd, nullptr);
        for (auto& reader : readers)
            for (const RecordStart& start : reader->deferred()) {
                if (start.index > fault.index || alone.fault().index != RecordFault::kNone)
                    break;
                alone.readRecord(start.index, start.at, false);
            }
        fault.keepFirst(std::move(alone.fault()));
    }
    if (losses == nullptr) {
        fault.keepFirst(std::move(stop));
        if (fault.index != RecordFault::kNone) {
            body.setInput(fault.at, body.inputEnd());
            return failure(fault.why);
        }
    } else if (!stopLoss.empty()) {
        losses->push_back(stopLoss);
    }
    if (body.inputPosition() != bytes + bodyEnd) {
        if (!losses)
            return failure("data follows the last object");
        // A file cut short is read to its end: what follows its last whole
        // record is the cut.
        if (bodyEnd == size - kTrailerSize)
            losses->push_back("data after the last object was left unread");
    }
    if (losses)
        for (AcDbObjectId root : rootIds) {
            const AcDbObject* obj = DbInternals::peek(root);
            if (!obj || obj->isErased()) {
                error = name + " cannot be recovered: its tables or its named-objects dictionary "
                               "are lost";
                return Acad::eDwgNeedsRecovery;
            }
        }

    DbInternals::setRootIds(db, {rootIds[0], rootIds[1], rootIds[2], rootIds[3], rootIds[4]});
    applyHeaderVariables(db, variables);
    return Acad::eOk;
}

/// Reads a file of version 2 or a later one of the same layout.
Acad::ErrorStatus readVersion2(NativeRead& read, FileBytes& file, std::uint32_t version) {
    const std::uint8_t* bytes = read.bytes;
    const std::size_t size = read.size;
    // The caller checked that the file holds at least a header and a
    // trailer.
    const std::uint64_t bodyLength = getLe(bytes + size - kTrailerSize, 8);
    if (bodyLength != size - kSmallestFile) {
        read.error = read.name + " is truncated or damaged: its end announces " +
                     std::to_string(bodyLength) + " bytes of data, the file holds " +
                     std::to_string(size - kSmallestFile);
        if (!read.losses)
            return Acad::eDwgNeedsRecovery;
        // Whatever the file holds after its header is read, up to where it
        // stops (what looked like its end may be data).
        read.losses->push_back(read.error + "; what it holds was read");
        read.error.clear();
        return readVersion2Body(read, file, version, size);
    }
    // The checksum is counted on a thread of its own while the objects are
    // read; a mismatch refuses the file whatever the reading made of it (a
    // damaged body can only be read so far, and what was read is dropped).
    std::uint32_t counted = 0;
    Acad::ErrorStatus es;
    {
        std::jthread counting([&] { counted = base::crc32(bytes, size - 4); });
        es = readVersion2Body(read, file, version, size - kTrailerSize);
    }
    if (getLe(bytes + size - 4, 4) != counted) {
        const std::string why = read.name + " is damaged: its checksum does not match its contents";
        if (!read.losses) {
            read.error = why;
            return Acad::eDwgNeedsRecovery;
        }
        read.losses->insert(read.losses->begin(), why);
    }
    return es;
}

// Strict reading refuses a file at its first fault; recovery notes the
// fault in `losses` and keeps going where the file's layout allows.
Acad::ErrorStatus readNative(AcDbDatabase& db, const std::filesystem::path& path,
                             std::string& error, std::vector<std::string>* losses) {
    const std::string name = path.string();
    FileBytes file;
    if (!file.open(path)) {
        error = "Cannot open " + name + ": " + systemReason();
        return Acad::eFileNotFound;
    }
    const std::uint8_t* bytes = file.data();
    const std::size_t size = file.size();
    if (size >= 6 && std::memcmp(bytes, "AC10", 4) == 0) {
        error = name + " is an AutoCAD drawing (" +
                std::string(reinterpret_cast<const char*>(bytes), 6) +
                "), which this host does not read; save it as DXF in AutoCAD and open the .dxf";
        return Acad::eNotADrawingFile;
    }
    if (size < kSmallestFile || std::memcmp(bytes, kNativeMagic, sizeof kNativeMagic) != 0) {
        error = name + " is not a drawing file of this host (unknown header)";
        return Acad::eNotADrawingFile;
    }
    const std::uint64_t version = getLe(bytes + 8, 4);
    NativeRead read{db, name, bytes, size, error, losses};
    Acad::ErrorStatus es = Acad::eOk;
    if (version >= 2 && version <= kVersion) {
        es = readVersion2(read, file, static_cast<std::uint32_t>(version));
    } else if (version == 1) {
        es = readVersion1(read);
    } else {
        error = name + " is a drawing of format version " + std::to_string(version) +
                ", which this host does not know (it reads versions 1 to " +
                std::to_string(kVersion) + ")";
        return Acad::eBadDwgHeader;
    }
    if (file.cutShort()) {
        const std::string why = name + " was cut short by another program while it was read";
        if (!losses) {
            error = why;
            return Acad::eDwgNeedsRecovery;
        }
        losses->push_back(why + "; what it held after the cut is lost");
    }
    if (es == Acad::eOk)
        db.setFilename(name.c_str());
    return es;
}

} // namespace

void setNativeFileThreads(unsigned threads) {
    s_fileThreads.store(threads);
}

Acad::ErrorStatus readNativeFile(AcDbDatabase& db, const std::filesystem::path& path,
                                 std::string& error) {
    return readNative(db, path, error, nullptr);
}

Acad::ErrorStatus recoverNativeFile(AcDbDatabase& db, const std::filesystem::path& path,
                                    std::string& error, std::vector<std::string>& losses) {
    return readNative(db, path, error, &losses);
}

} // namespace cad::persist

Acad::ErrorStatus AcDbDatabase::saveAs(const char* fileName) {
    if (fileName == nullptr || *fileName == '\0') {
        setLastFileError("no file name was given");
        return Acad::eInvalidInput;
    }
    std::string error;
    Acad::ErrorStatus es = cad::persist::writeNativeFile(*this, fileName, error);
    setLastFileError(es == Acad::eOk ? "" : error.c_str());
    if (es == Acad::eOk)
        setFilename(fileName);
    return es;
}

Acad::ErrorStatus AcDbDatabase::save() {
    const char* name = nullptr;
    if (getFilename(name) != Acad::eOk || name == nullptr || *name == '\0') {
        setLastFileError("the drawing has no file name yet");
        return Acad::eNotApplicable;
    }
    std::string copy = name;
    return saveAs(copy.c_str());
}

Acad::ErrorStatus AcDbDatabase::readDwgFile(const char* fileName) {
    if (fileName == nullptr || *fileName == '\0') {
        setLastFileError("no file name was given");
        return Acad::eInvalidInput;
    }
    std::string error;
    Acad::ErrorStatus es = cad::persist::readNativeFile(*this, fileName, error);
    setLastFileError(es == Acad::eOk ? "" : error.c_str());
    return es;
}
