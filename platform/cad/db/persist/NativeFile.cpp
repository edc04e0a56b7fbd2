// Writing and reading the native drawing file.
//
// File layout, version 1 (integers little-endian):
//
//   offset  size  meaning
//   0       8     magic "QELTDWG" and 0x1A
//   8       4     format version, 1
//   12      4     reserved, 0
//   16      8     B, the length of the body in bytes
//   24      B     body: one value stream of the file filer (each value
//                 after its type tag, ids as handles; see MemoryDwgFiler.h)
//   24+B    4     CRC-32 of bytes 0 to 24+B-1
//
// Body, in this order:
//   UInt32 n, then n header variables: String name, and the value as
//     Double (reals), Int16 (16-bit), Int32 (32-bit), String (texts and
//     record names), Point3d (points)
//   HardOwnershipId x5: block table, layer table, text style table,
//     regapp table, named-objects dictionary
//   UInt64 m, then m object records, in order of handle:
//     UInt64 handle, String class name, UInt8 flags (1 erased, 2 entity),
//     UInt32 k and Bytes of length k: the object's own value stream, its
//     dwgOutFields from AcDbObject down
//
// Erased objects are written too, flagged, because their owners still list
// them (undo keeps erased members in their containers); they come back
// erased. A class that is not registered when the file is read (its
// plug-in is not loaded) becomes a proxy keeping the object's values, and
// is written back under its own class name, so nothing is lost.
#include "platform/cad/db/persist/NativeFile.h"

#include "platform/base/AtomicFile.h"
#include "platform/base/Crc32.h"

#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbObject.h"
#include "platform/cad/db/AcDbOpenObject.h"
#include "platform/cad/db/AcDbProxyObject.h"
#include "platform/cad/db/DbInternals.h"
#include "platform/cad/db/HeaderVariables.h"
#include "platform/cad/db/persist/FileDwgFiler.h"
#include "platform/cad/ge/AcGePoint3d.h"
#include "platform/cad/rx/AcRxClass.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace cad::persist {
namespace {

constexpr char kMagic[8] = {'Q', 'E', 'L', 'T', 'D', 'W', 'G', 0x1A};
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kHeaderSize = 24;
constexpr std::size_t kTrailerSize = 4;
constexpr std::uint8_t kErased = 1;
constexpr std::uint8_t kEntity = 2;

void putLe(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint64_t getLe(const std::uint8_t* in, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    return value;
}

std::string systemReason() {
    return std::strerror(errno);
}

// --- writing -----------------------------------------------------------------

void writeHeaderVariables(const AcDbDatabase& db, FileDwgFiler& body) {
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

/// The name a record is filed under: a proxy's original class keeps its
/// name, so the plug-in finds its objects again when it is loaded.
std::string recordClassName(const AcDbObject& obj) {
    if (auto* proxy = AcDbProxyObject::cast(&obj))
        return proxy->originalClassName();
    if (auto* proxy = AcDbProxyEntity::cast(&obj))
        return proxy->originalClassName();
    return obj.isA()->name();
}

Acad::ErrorStatus writeObjects(const AcDbDatabase& db, FileDwgFiler& body, std::string& error) {
    std::vector<AcDbObjectId> ids;
    DbInternals::forEachObject(db, [&](AcDbObjectId id) {
        AcDbObject* obj = DbInternals::peek(id);
        if (obj && !DbInternals::isUnappended(*obj))
            ids.push_back(id);
    });
    // By handle, so a drawing read and saved again writes the same bytes
    // (reading makes ids in the order references are met, not by handle).
    std::sort(ids.begin(), ids.end(), [](AcDbObjectId a, AcDbObjectId b) {
        return a.handle().value() < b.handle().value();
    });
    body.writeUInt64(ids.size());
    FileDwgFiler record(const_cast<AcDbDatabase*>(&db));
    for (AcDbObjectId id : ids) {
        AcDbObject* obj = nullptr;
        if (Acad::ErrorStatus es = acdbOpenAcDbObject(obj, id, AcDb::kForRead, true);
            es != Acad::eOk) {
            error = "object " + id.handle().text() + " cannot be read for saving (" +
                    acadErrorStatusText(es) + ")";
            return es;
        }
        record.setBuffer({});
        record.resetFilerStatus();
        Acad::ErrorStatus es = obj->dwgOutFields(&record);
        std::string className = recordClassName(*obj);
        std::uint8_t flags = static_cast<std::uint8_t>((obj->isErased() ? kErased : 0) |
                                                       (AcDbEntity::cast(obj) ? kEntity : 0));
        obj->close();
        if (es != Acad::eOk) {
            error = "object " + id.handle().text() + " of class " + className +
                    " could not be filed (" + acadErrorStatusText(es) + ")";
            return es;
        }
        body.writeUInt64(id.handle().value());
        body.writeString(className);
        body.writeUInt8(flags);
        body.writeUInt32(static_cast<Adesk::UInt32>(record.buffer().size()));
        body.writeBytes(record.buffer().data(), static_cast<Adesk::UInt32>(record.buffer().size()));
    }
    return body.filerStatus();
}

// --- reading -----------------------------------------------------------------

struct PendingVariable {
    std::string name;
    resbuf value;
    std::string text;
};

} // namespace

Acad::ErrorStatus writeNativeFile(const AcDbDatabase& db, const std::filesystem::path& path,
                                  std::string& error) {
    FileDwgFiler body(const_cast<AcDbDatabase*>(&db));
    writeHeaderVariables(db, body);
    DbInternals::RootIds roots = DbInternals::rootIds(db);
    for (AcDbObjectId id : {roots.blockTable, roots.layerTable, roots.textStyleTable,
                            roots.regAppTable, roots.namedObjects})
        body.writeHardOwnershipId(id);
    std::string objectError;
    if (Acad::ErrorStatus es = writeObjects(db, body, objectError); es != Acad::eOk) {
        error = "Cannot save " + path.string() + ": " + objectError;
        return es;
    }

    std::vector<std::uint8_t> bytes(kMagic, kMagic + sizeof kMagic);
    putLe(bytes, kVersion, 4);
    putLe(bytes, 0, 4);
    putLe(bytes, body.buffer().size(), 8);
    bytes.insert(bytes.end(), body.buffer().begin(), body.buffer().end());
    putLe(bytes, base::crc32(bytes.data(), bytes.size()), 4);

    // The replaced drawing is kept as <stem>.bak; the writer makes the
    // backup only once the new file is complete, without removing the old
    // backup first.
    base::AtomicFile file(path);
    std::filesystem::path backup = file.target();
    backup.replace_extension(".bak");
    file.setBackup(backup);
    file.write(bytes.data(), bytes.size());
    if (file.commit()) {
        error = "Cannot save " + path.string() + ": " + file.reason();
        return Acad::eCannotSaveFile;
    }
    return Acad::eOk;
}

namespace {

// Strict reading refuses a file at its first fault; recovery notes the
// fault in `losses` and keeps going where the file's layout allows.
Acad::ErrorStatus readNative(AcDbDatabase& db, const std::filesystem::path& path,
                             std::string& error, std::vector<std::string>* losses) {
    const std::string name = path.string();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "Cannot open " + name + ": " + systemReason();
        return Acad::eFileNotFound;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    if (bytes.size() >= 6 && std::memcmp(bytes.data(), "AC10", 4) == 0) {
        error = name + " is an AutoCAD drawing (" + std::string(bytes.begin(), bytes.begin() + 6) +
                "), which this host does not read; save it as DXF in AutoCAD and open the .dxf";
        return Acad::eNotADrawingFile;
    }
    if (bytes.size() < kHeaderSize + kTrailerSize ||
        std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        error = name + " is not a drawing file of this host (unknown header)";
        return Acad::eNotADrawingFile;
    }
    std::uint64_t version = getLe(bytes.data() + 8, 4);
    if (version != kVersion) {
        error = name + " is a drawing of format version " + std::to_string(version) +
                ", which this host does not know (it reads version " + std::to_string(kVersion) +
                ")";
        return Acad::eBadDwgHeader;
    }
    std::uint64_t bodyLength = getLe(bytes.data() + 16, 8);
    if (bodyLength > bytes.size() - kHeaderSize - kTrailerSize ||
        kHeaderSize + bodyLength + kTrailerSize != bytes.size()) {
        error = name + " is truncated or damaged: the header announces " +
                std::to_string(bodyLength) + " bytes of data, the file holds " +
                std::to_string(bytes.size() - kHeaderSize - kTrailerSize);
        if (!losses)
            return Acad::eDwgNeedsRecovery;
        // Whatever the file holds after its header is read, up to where it
        // stops (its last four bytes may be a checksum or data).
        losses->push_back(error + "; what it holds was read");
        error.clear();
        bodyLength = std::min<std::uint64_t>(bodyLength, bytes.size() - kHeaderSize);
    }
    std::size_t crcAt = kHeaderSize + bodyLength;
    if (crcAt + kTrailerSize > bytes.size() ||
        getLe(bytes.data() + crcAt, 4) != base::crc32(bytes.data(), crcAt)) {
        error = name + " is damaged: its checksum does not match its contents";
        if (!losses)
            return Acad::eDwgNeedsRecovery;
        if (losses->empty())
            losses->push_back(error);
        error.clear();
    }

    // What a file holds is not a change to undo: the drawing starts with an
    // empty undo history.
    struct UndoPause {
        AcDbDatabase& db;
        Adesk::Boolean wasRecording;
        explicit UndoPause(AcDbDatabase& d) : db(d), wasRecording(d.undoRecording()) {
            db.disableUndoRecording(true);
        }
        ~UndoPause() { db.disableUndoRecording(!wasRecording); }
    } pause(db);

    FileDwgFiler body(&db);
    body.setBuffer(std::vector<std::uint8_t>(bytes.begin() + kHeaderSize, bytes.begin() + crcAt));
    auto failure = [&](const std::string& what) {
        error = name + " is damaged: " + what + " (at byte " +
                std::to_string(kHeaderSize + body.readPosition()) + ")";
        return Acad::eDwgNeedsRecovery;
    };

    Adesk::UInt32 variableCount = 0;
    if (body.readUInt32(&variableCount) != Acad::eOk)
        return failure("the header variables cannot be read");
    std::vector<PendingVariable> variables;
    for (Adesk::UInt32 i = 0; i < variableCount; ++i) {
        PendingVariable v;
        if (body.readString(v.name) != Acad::eOk)
            return failure("a header variable name cannot be read");
        const HeaderVariableInfo* info = findHeaderVariable(v.name.c_str());
        std::memset(&v.value, 0, sizeof v.value);
        // A variable this host does not know still has to be stepped over;
        // its stored type says how.
        DwgItem item;
        if (body.readNextItem(&item) != Acad::eOk)
            return failure("the value of header variable " + v.name + " cannot be read");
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
            return failure("header variable " + v.name + " has a value of an unexpected type");
        }
        variables.push_back(std::move(v));
    }

    AcDbHardOwnershipId rootIds[5];
    for (auto& id : rootIds)
        if (body.readHardOwnershipId(&id) != Acad::eOk)
            return failure("the root objects cannot be read");

    Adesk::UInt64 objectCount = 0;
    if (body.readUInt64(&objectCount) != Acad::eOk)
        return failure("the object count cannot be read");
    FileDwgFiler record(&db);
    std::vector<std::uint8_t> payload;
    for (Adesk::UInt64 i = 0; i < objectCount; ++i) {
        Adesk::UInt64 handle = 0;
        std::string className;
        Adesk::UInt8 flags = 0;
        Adesk::UInt32 length = 0;
        if (body.readUInt64(&handle) != Acad::eOk || body.readString(className) != Acad::eOk ||
            body.readUInt8(&flags) != Acad::eOk || body.readUInt32(&length) != Acad::eOk ||
            length > bytes.size()) {
            if (!losses)
                return failure("object record " + std::to_string(i + 1) + " cannot be read");
            losses->push_back("object records " + std::to_string(i + 1) + " to " +
                              std::to_string(objectCount) + " cannot be read and are lost");
            break;
        }
        payload.resize(length);
        if (body.readBytes(payload.data(), length) != Acad::eOk) {
            if (!losses)
                return failure("the data of object " + AcDbHandle(handle).text() +
                               " is cut short");
            losses->push_back("object " + AcDbHandle(handle).text() + " of class " + className +
                              " is cut short and lost, with every record after it");
            break;
        }

        AcRxClass* cls = cad::rx::findClass(className.c_str());
        AcDbObject* obj = cls ? AcDbObject::cast(cls->create()) : nullptr;
        bool isProxy = obj == nullptr;
        if (isProxy) {
            if (flags & kEntity) {
                auto* proxy = new AcDbProxyEntity();
                proxy->proxyData().className = className;
                obj = proxy;
            } else {
                auto* proxy = new AcDbProxyObject();
                proxy->proxyData().className = className;
                obj = proxy;
            }
        }
        AcDbObjectId id;
        if (Acad::ErrorStatus es =
                DbInternals::addObjectWithHandle(db, obj, AcDbHandle(handle), id);
            es != Acad::eOk) {
            delete obj;
            std::string why = "object " + AcDbHandle(handle).text() + " of class " + className +
                              " cannot be added (" + acadErrorStatusText(es) + ")";
            if (!losses)
                return failure(why);
            losses->push_back(why + " and is lost");
            continue;
        }
        record.setBuffer(payload);
        record.resetFilerStatus();
        Acad::ErrorStatus es = obj->dwgInFields(&record);
        bool complete = isProxy || record.readPosition() == payload.size();
        const bool damaged = es != Acad::eOk || !complete;
        // A damaged object kept in recovery is erased: what remains of it
        // is not trusted, and erased it is neither drawn nor written.
        if ((flags & kErased) || (damaged && losses))
            DbInternals::setErasedQuietly(*obj, true);
        DbInternals::closeQuietly(*obj);
        if (damaged) {
            std::string why = "object " + AcDbHandle(handle).text() + " of class " + className +
                              (es != Acad::eOk ? " cannot be read (" +
                                                     std::string(acadErrorStatusText(es)) + ")"
                                               : " holds data its class does not read");
            if (!losses)
                return failure(why);
            losses->push_back(why + " and is lost");
        }
    }
    if (body.readPosition() != body.buffer().size()) {
        if (!losses)
            return failure("data follows the last object");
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
    for (PendingVariable& v : variables) {
        if (v.value.restype == RTSTR)
            v.value.resval.rstring = v.text.data();
        // A value the drawing cannot take (a style that is gone) leaves the
        // default; the drawing itself is whole.
        setHeaderVariable(db, v.name.c_str(), v.value);
    }
    db.setFilename(name.c_str());
    return Acad::eOk;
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
