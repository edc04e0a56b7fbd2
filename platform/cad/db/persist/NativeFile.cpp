// Writing and reading the native drawing file.
//
// File layout, versions 2 and 3 (integers little-endian):
//
//   offset  size  meaning
//   0       8     magic "QELTDWG" and 0x1A
//   8       4     format version, 3 (AcDbDwgFiler::kNativeFormatVersion;
//                 2 has the same layout, its entities without linetype)
//   12      4     reserved, 0
//   16      B     body (below)
//   16+B    8     B, the length of the body in bytes
//   24+B    4     CRC-32 of bytes 0 to 24+B-1
//
// The length and checksum close the file, so a save writes it in one pass
// as the objects are filed; a file cut short has no valid end.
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
//   m object records, in the table's order:
//     varint c * 4 + flags (1 erased, 2 entity); c is the record's class:
//       the c-th class named so far in the file, or, when c is the number
//       named so far, a new class whose name follows as value String
//     varint k, then k bytes: the object's own values, its dwgOutFields
//       from AcDbObject down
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

#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbObject.h"
#include "platform/cad/db/AcDbOpenObject.h"
#include "platform/cad/db/AcDbProxyObject.h"
#include "platform/cad/db/DatabaseImpl.h"
#include "platform/cad/db/DbInternals.h"
#include "platform/cad/db/HeaderVariables.h"
#include "platform/cad/db/persist/FileDwgFiler.h"
#include "platform/cad/db/persist/NativeFileReading.h"
#include "platform/cad/ge/AcGePoint3d.h"
#include "platform/cad/rx/AcRxClass.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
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

constexpr std::uint32_t kVersion = AcDbDwgFiler::kNativeFormatVersion;
constexpr std::size_t kHeaderSize = 16;
constexpr std::size_t kTrailerSize = 12;
/// The smallest file either version can be: a header and a trailer.
constexpr std::size_t kSmallestFile = 28;
/// The writer puts its bytes into the file whenever this many are filed.
constexpr std::size_t kWriteChunk = std::size_t{1} << 18;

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

/// The classes records are filed under, numbered in the order the file
/// names them.
class RecordClasses {
public:
    struct Entry {
        std::uint32_t index;
        bool isNew;
        bool entity;
    };
    Entry of(const AcDbObject& obj) {
        const AcRxClass* cls = obj.isA();
        auto [it, added] = m_byClass.emplace(cls, Known{});
        Known& known = it->second;
        if (added) {
            known.proxy = AcDbProxyObject::cast(&obj) || AcDbProxyEntity::cast(&obj);
            known.entity = AcDbEntity::cast(&obj) != nullptr;
            if (!known.proxy)
                known.index = m_count++;
        }
        if (!known.proxy)
            return {known.index, added, known.entity};
        // Proxies of several classes share one class of ours: by name.
        auto [named, fresh] = m_byName.emplace(recordClassName(obj), m_count);
        if (fresh)
            ++m_count;
        return {named->second, fresh, known.entity};
    }

private:
    struct Known {
        std::uint32_t index = 0;
        bool proxy = false;
        bool entity = false;
    };
    std::unordered_map<const AcRxClass*, Known> m_byClass;
    std::unordered_map<std::string, std::uint32_t> m_byName;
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
            if (written(*impl.stubAt(i)))
                m_positions[i] = ++position;
        }
    }
    std::uint32_t size() const { return m_count; }
    /// For FileDwgFiler: null when positions are the stubs' indexes + 1.
    const std::vector<std::uint32_t>* positions() const {
        return m_positions.empty() ? nullptr : &m_positions;
    }
    /// Calls fn(ObjectStub&) for each object written, in order, until it
    /// answers false; answers whether every call answered true.
    template <typename Fn>
    bool forEach(Fn&& fn) const {
        constexpr std::uint32_t kAhead = 8;
        for (std::uint32_t i = 0; i < m_impl.stubCount; ++i) {
            // Objects are met once each, far apart in memory: ask for the
            // one a few stubs on while this one is filed.
            if (i + kAhead < m_impl.stubCount)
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
};

/// Files the objects into out, emptying it into the file as it fills.
Acad::ErrorStatus writeRecords(const RecordOrder& order, FileDwgFiler& out,
                               const std::function<void()>& drain, std::string& error) {
    RecordClasses classes;
    Acad::ErrorStatus status = Acad::eOk;
    order.forEach([&](ObjectStub& stub) {
        const AcDbObjectId id(&stub);
        AcDbObject* obj = nullptr;
        if (Acad::ErrorStatus es = acdbOpenAcDbObject(obj, id, AcDb::kForRead, true);
            es != Acad::eOk) {
            error = "object " + id.handle().text() + " cannot be read for saving (" +
                    acadErrorStatusText(es) + ")";
            status = es;
            return false;
        }
        const RecordClasses::Entry cls = classes.of(*obj);
        const std::uint8_t flags = static_cast<std::uint8_t>((obj->isErased() ? kRecordErased : 0) |
                                                             (cls.entity ? kRecordEntity : 0));
        out.putVarint(std::uint64_t{cls.index} * 4 + flags);
        if (cls.isNew)
            out.writeString(recordClassName(*obj));
        const std::size_t run = out.beginSizedRun();
        Acad::ErrorStatus es = obj->dwgOutFields(&out);
        if (es == Acad::eOk)
            es = out.filerStatus();
        if (es != Acad::eOk) {
            error = "object " + id.handle().text() + " of class " + recordClassName(*obj) +
                    " could not be filed (" + acadErrorStatusText(es) + ")";
            obj->close();
            status = es;
            return false;
        }
        obj->close();
        out.endSizedRun(run);
        if (out.size() >= kWriteChunk)
            drain();
        return true;
    });
    return status;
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
    std::uint32_t crc = 0;
    std::uint64_t written = 0;
    auto drain = [&] {
        crc = base::crc32(out.data(), out.size(), crc);
        written += out.size();
        file.write(out.data(), out.size());
        out.clearOutput();
    };

    std::uint8_t header[kHeaderSize] = {};
    std::memcpy(header, kNativeMagic, sizeof kNativeMagic);
    putLe(header + 8, kVersion, 4);
    crc = base::crc32(header, sizeof header);
    written = sizeof header;
    file.write(header, sizeof header);

    writeHeaderVariables(db, out);
    out.writeUInt64(order.size());
    std::uint64_t previous = 0;
    order.forEach([&](const ObjectStub& stub) {
        out.putVarint(zigzagStep(previous, stub.handle));
        previous = stub.handle;
        if (out.size() >= kWriteChunk)
            drain();
        return true;
    });
    DbInternals::RootIds roots = DbInternals::rootIds(db);
    for (AcDbObjectId id : {roots.blockTable, roots.layerTable, roots.textStyleTable,
                            roots.regAppTable, roots.namedObjects})
        out.writeHardOwnershipId(id);
    std::string objectError;
    if (Acad::ErrorStatus es = writeRecords(order, out, drain, objectError); es != Acad::eOk) {
        error = objectError;
        return es;
    }
    drain();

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
        if (m_mapped != nullptr)
            ::munmap(m_mapped, m_size);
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
            void* p = ::mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE, m_fd, 0);
            if (p != MAP_FAILED) {
                m_mapped = static_cast<std::uint8_t*>(p);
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

private:
    int m_fd = -1;
    std::uint8_t* m_mapped = nullptr;
    std::size_t m_size = 0;
    std::size_t m_released = 0;
    std::vector<std::uint8_t> m_copy;
};

/// A record's class as the file names it.
struct FileClass {
    std::string name;
    /// A class of database objects with a constructor; null: its objects
    /// become proxies.
    AcRxClass* cls = nullptr;
};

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

    std::vector<FileClass> classes;
    FileDwgFiler record(&db, &ids);
    record.setNativeFormatVersion(version);
    constexpr std::ptrdiff_t kReleaseEvery = std::ptrdiff_t{8} << 20;
    const std::uint8_t* releasedAt = body.inputPosition();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const AcDbHandle objHandle = ids[i].handle();
        std::uint64_t head = 0;
        std::uint64_t length = 0;
        bool stepped = body.takeVarint(head);
        const std::uint64_t classIndex = head / 4;
        const std::uint8_t flags = static_cast<std::uint8_t>(head % 4);
        if (stepped && classIndex == classes.size()) {
            FileClass fresh;
            stepped = body.readString(fresh.name) == Acad::eOk;
            // Only a class that makes objects of the database can; any
            // other name's objects are kept as proxies.
            AcRxClass* cls = cad::rx::findClass(fresh.name.c_str());
            if (cls != nullptr && cls->constructor() != nullptr &&
                cls->isDerivedFrom(AcDbObject::desc()))
                fresh.cls = cls;
            classes.push_back(std::move(fresh));
        }
        stepped = stepped && classIndex < classes.size() && body.takeVarint(length);
        if (!stepped) {
            if (!losses)
                return failure("object record " + std::to_string(i + 1) + " cannot be read");
            losses->push_back("object records " + std::to_string(i + 1) + " to " +
                              std::to_string(ids.size()) + " cannot be read and are lost");
            break;
        }
        const FileClass& fileClass = classes[static_cast<std::size_t>(classIndex)];
        const std::uint8_t* data = body.inputPosition();
        if (length > static_cast<std::uint64_t>(body.inputEnd() - data)) {
            if (!losses)
                return failure("the data of object " + objHandle.text() + " is cut short");
            losses->push_back("object " + objHandle.text() + " of class " + fileClass.name +
                              " is cut short and lost, with every record after it");
            break;
        }
        body.setInput(data + length, body.inputEnd());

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
        ObjectStub* stub = ids[i].stub();
        if (stub->object != nullptr) {
            delete obj;
            std::string why = "object " + objHandle.text() + " of class " + fileClass.name +
                              " cannot be added (" + acadErrorStatusText(Acad::eHandleInUse) + ")";
            if (!losses)
                return failure(why);
            losses->push_back(why + " and is lost");
            continue;
        }
        DbInternals::attachForReading(*obj, stub);
        record.setInput(data, data + length);
        record.resetFilerStatus();
        Acad::ErrorStatus es = obj->dwgInFields(&record);
        const bool complete = isProxy || record.inputPosition() == data + length;
        const bool damaged = es != Acad::eOk || !complete;
        // A damaged object kept in recovery is erased: what remains of it
        // is not trusted, and erased it is neither drawn nor written.
        if ((flags & kRecordErased) || (damaged && losses))
            DbInternals::setErasedQuietly(*obj, true);
        DbInternals::closeQuietly(*obj);
        if (damaged) {
            std::string why =
                "object " + objHandle.text() + " of class " + fileClass.name +
                (es != Acad::eOk ? " cannot be read (" + std::string(acadErrorStatusText(es)) + ")"
                                 : " holds data its class does not read");
            if (!losses)
                return failure(why);
            losses->push_back(why + " and is lost");
        }
        if (body.inputPosition() - releasedAt >= kReleaseEvery) {
            releasedAt = body.inputPosition();
            file.release(releasedAt);
        }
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
    if (es == Acad::eOk)
        db.setFilename(name.c_str());
    return es;
}

} // namespace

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
