// Reading the native drawing file of format version 1, which drawings saved
// before version 2 are in. Nothing writes it any more.
//
// File layout, version 1 (integers little-endian):
//
//   offset  size  meaning
//   0       8     magic "QELTDWG" and 0x1A
//   8       4     format version, 1
//   12      4     reserved, 0
//   16      8     B, the length of the body in bytes
//   24      B     body: one value stream of the memory filer's encoding
//                 (each value after its type tag, see MemoryDwgFiler.h),
//                 with ids as the 8-byte handles of their objects
//   24+B    4     CRC-32 of bytes 0 to 24+B-1
//
// Body, in this order:
//   UInt32 n, then n header variables: String name, and the value
//   HardOwnershipId x5: block table, layer table, text style table,
//     regapp table, named-objects dictionary
//   UInt64 m, then m object records, in order of handle:
//     UInt64 handle, String class name, UInt8 flags (1 erased, 2 entity),
//     UInt32 k and Bytes of length k: the object's own value stream
#include "platform/cad/db/persist/NativeFileReading.h"

#include "platform/base/Crc32.h"

#include "platform/cad/db/AcDbObject.h"
#include "platform/cad/db/AcDbProxyObject.h"
#include "platform/cad/db/DbInternals.h"
#include "platform/cad/db/MemoryDwgFiler.h"
#include "platform/cad/rx/AcRxClass.h"

#include <algorithm>

namespace cad::persist {

namespace {

constexpr std::size_t kHeaderSize = 24;
constexpr std::size_t kTrailerSize = 4;

/// The memory filer's values with ids as handles of the drawing being
/// read; a handle met before its object makes the object's id ahead.
class Version1DwgFiler final : public MemoryDwgFiler {
public:
    explicit Version1DwgFiler(AcDbDatabase* database)
        : MemoryDwgFiler(database, AcDb::kFileFiler) {}

    Adesk::UInt32 nativeFormatVersion() const override { return 1; }

protected:
    Acad::ErrorStatus readId(DwgItemType kind, AcDbObjectId* id) override {
        if (Acad::ErrorStatus es = takeTag(kind); es != Acad::eOk)
            return es;
        std::uint8_t bytes[8];
        if (Acad::ErrorStatus es = takeRaw(bytes, sizeof bytes); es != Acad::eOk)
            return es;
        const Adesk::UInt64 handle = getLe(bytes, 8);
        AcDbObjectId result;
        if (handle != 0 &&
            database()->getAcDbObjectId(result, true, AcDbHandle(handle)) != Acad::eOk) {
            setFilerStatus(Acad::eFilerError);
            return Acad::eFilerError;
        }
        *id = result;
        return Acad::eOk;
    }
};

} // namespace

Acad::ErrorStatus readVersion1(NativeRead& read) {
    AcDbDatabase& db = read.db;
    const std::string& name = read.name;
    std::string& error = read.error;
    std::vector<std::string>* losses = read.losses;
    const std::size_t size = read.size;

    // The caller checked that the file holds at least a header and a
    // checksum.
    std::uint64_t bodyLength = getLe(read.bytes + 16, 8);
    if (bodyLength > size - kHeaderSize - kTrailerSize ||
        kHeaderSize + bodyLength + kTrailerSize != size) {
        error = name + " is truncated or damaged: the header announces " +
                std::to_string(bodyLength) + " bytes of data, the file holds " +
                std::to_string(size - kHeaderSize - kTrailerSize);
        if (!losses)
            return Acad::eDwgNeedsRecovery;
        // Whatever the file holds after its header is read, up to where it
        // stops (its last four bytes may be a checksum or data).
        losses->push_back(error + "; what it holds was read");
        error.clear();
        bodyLength = std::min<std::uint64_t>(bodyLength, size - kHeaderSize);
    }
    std::size_t crcAt = kHeaderSize + bodyLength;
    if (crcAt + kTrailerSize > size ||
        getLe(read.bytes + crcAt, 4) != base::crc32(read.bytes, crcAt)) {
        error = name + " is damaged: its checksum does not match its contents";
        if (!losses)
            return Acad::eDwgNeedsRecovery;
        if (losses->empty())
            losses->push_back(error);
        error.clear();
    }
    UndoPause pause(db);

    Version1DwgFiler body(&db);
    body.setBuffer(std::vector<std::uint8_t>(read.bytes + kHeaderSize, read.bytes + crcAt));
    auto failure = [&](const std::string& what) {
        error = name + " is damaged: " + what + " (at byte " +
                std::to_string(kHeaderSize + body.readPosition()) + ")";
        return Acad::eDwgNeedsRecovery;
    };

    std::vector<PendingVariable> variables;
    if (std::string why = readHeaderVariables(body, variables); !why.empty())
        return failure(why);

    AcDbHardOwnershipId rootIds[5];
    for (auto& id : rootIds)
        if (body.readHardOwnershipId(&id) != Acad::eOk)
            return failure("the root objects cannot be read");

    Adesk::UInt64 objectCount = 0;
    if (body.readUInt64(&objectCount) != Acad::eOk)
        return failure("the object count cannot be read");
    Version1DwgFiler record(&db);
    std::vector<std::uint8_t> payload;
    for (Adesk::UInt64 i = 0; i < objectCount; ++i) {
        Adesk::UInt64 handle = 0;
        std::string className;
        Adesk::UInt8 flags = 0;
        Adesk::UInt32 length = 0;
        if (body.readUInt64(&handle) != Acad::eOk || body.readString(className) != Acad::eOk ||
            body.readUInt8(&flags) != Acad::eOk || body.readUInt32(&length) != Acad::eOk ||
            length > size) {
            if (!losses)
                return failure("object record " + std::to_string(i + 1) + " cannot be read");
            losses->push_back("object records " + std::to_string(i + 1) + " to " +
                              std::to_string(objectCount) + " cannot be read and are lost");
            break;
        }
        payload.resize(length);
        if (body.readBytes(payload.data(), length) != Acad::eOk) {
            if (!losses)
                return failure("the data of object " + AcDbHandle(handle).text() + " is cut short");
            losses->push_back("object " + AcDbHandle(handle).text() + " of class " + className +
                              " is cut short and lost, with every record after it");
            break;
        }

        AcRxClass* cls = cad::rx::findClass(className.c_str());
        AcDbObject* obj = cls ? AcDbObject::cast(cls->create()) : nullptr;
        bool isProxy = obj == nullptr;
        if (isProxy) {
            if (flags & kRecordEntity) {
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
        if ((flags & kRecordErased) || (damaged && losses))
            DbInternals::setErasedQuietly(*obj, true);
        DbInternals::closeQuietly(*obj);
        if (damaged) {
            std::string why =
                "object " + AcDbHandle(handle).text() + " of class " + className +
                (es != Acad::eOk ? " cannot be read (" + std::string(acadErrorStatusText(es)) + ")"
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
    applyHeaderVariables(db, variables);
    return Acad::eOk;
}

} // namespace cad::persist
