// The in-memory DWG filer: tagged values in a byte vector.
#include "platform/cad/db/MemoryDwgFiler.h"

#include "platform/cad/ge/AcGePoint2d.h"
#include "platform/cad/ge/AcGePoint3d.h"
#include "platform/cad/ge/AcGeVector2d.h"
#include "platform/cad/ge/AcGeVector3d.h"
#include "platform/cad/rx/adsdef.h"

#include <cstring>

namespace cad {

namespace {

/// Longest string or byte run a read accepts; guards against a corrupt
/// length asking for gigabytes.
constexpr Adesk::UInt32 kMaxRun = 1u << 28;

} // namespace

// Stores values in a byte vector and reads them back through a single cursor, m_readPos. Each
// value is a tag byte followed by its raw bytes in the machine's own layout; strings and byte runs
// put a 32-bit length in between. Typed reads must come in the order and with the types of the
// writes, and the first mismatch or shortage is kept in m_status, after which further reads fail
// at once. readNextItem() instead lets the tags decide, for callers that do not know what was
// written.
MemoryDwgFiler::MemoryDwgFiler(AcDbDatabase* database, AcDb::FilerType type)
    : m_database(database), m_type(type) {}

MemoryDwgFiler::~MemoryDwgFiler() = default;

void MemoryDwgFiler::setBuffer(std::vector<std::uint8_t> bytes) {
    m_buffer = std::move(bytes);
    m_readPos = 0;
    // SIZE_MAX means no object limit, so readNextItem() stops only at the end of the buffer.
    m_objectEnd = SIZE_MAX;
}

// The first error is kept: an eFilerError arriving after eEndOfFile changes nothing, and passing
// eOk does not clear an error. This lets a caller make a series of reads and check the status once
// at the end.
void MemoryDwgFiler::setFilerStatus(Acad::ErrorStatus status) {
    if (m_status == Acad::eOk)
        m_status = status;
}

// Records the error and hands it back, so a check can fail in a single return statement.
Acad::ErrorStatus MemoryDwgFiler::fail(Acad::ErrorStatus status) {
    setFilerStatus(status);
    return status;
}

void MemoryDwgFiler::putTag(DwgItemType type) {
    m_buffer.push_back(static_cast<std::uint8_t>(type));
}

void MemoryDwgFiler::putRaw(const void* data, std::size_t length) {
    // An empty run may come with a null pointer, as from writeString(nullptr), and must not reach
    // memcpy.
    if (length == 0)
        return;
    // The old size is kept as an offset, since resize() may move the storage. For the same reason
    // data must not point into m_buffer.
    const std::size_t at = m_buffer.size();
    m_buffer.resize(at + length);
    std::memcpy(m_buffer.data() + at, data, length);
}

// The cursor moves only when the tag matches. Running out of bytes gives eEndOfFile, while a
// different tag gives eFilerError, meaning reader and writer disagree about the sequence.
Acad::ErrorStatus MemoryDwgFiler::takeTag(DwgItemType type) {
    if (m_status != Acad::eOk)
        return m_status;
    if (m_readPos >= m_buffer.size())
        return fail(Acad::eEndOfFile);
    if (m_buffer[m_readPos] != static_cast<std::uint8_t>(type))
        return fail(Acad::eFilerError);
    ++m_readPos;
    return Acad::eOk;
}

Acad::ErrorStatus MemoryDwgFiler::takeRaw(void* data, std::size_t length) {
    if (m_status != Acad::eOk)
        return m_status;
    // Comparing with the bytes left avoids adding length to the position, which could overflow. It
    // relies on m_readPos never passing the end: at position 6 of 10, four bytes remain and a
    // request for eight fails without moving the cursor.
    if (m_buffer.size() - m_readPos < length)
        return fail(Acad::eEndOfFile);
    if (length > 0)
        std::memcpy(data, m_buffer.data() + m_readPos, length);
    m_readPos += length;
    return Acad::eOk;
}

// Defines the write and read of one scalar type, tied to one tag. The read fills a local first, so
// the caller's variable is untouched on failure. Returning m_status is enough there, because
// takeTag() and takeRaw() have already recorded the error.
#define CAD_SCALAR(Name, T, TYPE)                                                                  \
    Acad::ErrorStatus MemoryDwgFiler::write##Name(T value) {                                       \
        putTagged<sizeof(value)>(DwgItemType::TYPE, &value);                                       \
        return m_status;                                                                           \
    }                                                                                              \
    Acad::ErrorStatus MemoryDwgFiler::read##Name(T* value) {                                       \
        T v{};                                                                                     \
        if (takeTag(DwgItemType::TYPE) != Acad::eOk || takeRaw(&v, sizeof(v)) != Acad::eOk)        \
            return m_status;                                                                       \
        *value = v;                                                                                \
        return Acad::eOk;                                                                          \
    }

// Tag included, an Int16 takes 3 bytes and a double 9. Types of equal size still have separate
// tags, so an Int32 cannot be read back as a UInt32.
CAD_SCALAR(Int8, Adesk::Int8, kInt8)
CAD_SCALAR(Int16, Adesk::Int16, kInt16)
CAD_SCALAR(Int32, Adesk::Int32, kInt32)
CAD_SCALAR(Int64, Adesk::Int64, kInt64)
CAD_SCALAR(UInt8, Adesk::UInt8, kUInt8)
CAD_SCALAR(UInt16, Adesk::UInt16, kUInt16)
CAD_SCALAR(UInt32, Adesk::UInt32, kUInt32)
CAD_SCALAR(UInt64, Adesk::UInt64, kUInt64)
CAD_SCALAR(Double, double, kDouble)
#undef CAD_SCALAR

Acad::ErrorStatus MemoryDwgFiler::writeBool(Adesk::Boolean value) {
    putTag(DwgItemType::kBool);
    // The value is stored as exactly 0 or 1, which is what lets readBool() reject other bytes as
    // damage.
    const std::uint8_t b = value ? 1 : 0;
    putRaw(&b, 1);
    return m_status;
}

Acad::ErrorStatus MemoryDwgFiler::readBool(Adesk::Boolean* value) {
    std::uint8_t b = 0;
    if (takeTag(DwgItemType::kBool) != Acad::eOk || takeRaw(&b, 1) != Acad::eOk)
        return m_status;
    if (b > 1)
        return fail(Acad::eFilerError);
    *value = b != 0;
    return Acad::eOk;
}

// A null pointer is stored as an empty string, so it reads back as empty text and not as null.
Acad::ErrorStatus MemoryDwgFiler::writeString(const char* value) {
    return writeText(value != nullptr ? std::string_view(value) : std::string_view());
}

Acad::ErrorStatus MemoryDwgFiler::writeString(const std::string& value) {
    return writeText(value);
}

// The length goes ahead of the text and no terminator is stored, so "abc" takes 1 + 4 + 3 = 8
// bytes. Zero bytes inside a std::string are kept.
Acad::ErrorStatus MemoryDwgFiler::writeText(std::string_view value) {
    const auto n = static_cast<Adesk::UInt32>(value.size());
    putTagged<sizeof(n)>(DwgItemType::kString, &n);
    putRaw(value.data(), value.size());
    return m_status;
}

Acad::ErrorStatus MemoryDwgFiler::readString(std::string& value) {
    Adesk::UInt32 n = 0;
    if (takeTag(DwgItemType::kString) != Acad::eOk || takeRaw(&n, sizeof(n)) != Acad::eOk)
        return m_status;
    // The length is checked against the bytes left before the string is sized, so a damaged length
    // causes neither a huge allocation nor a read past the end.
    if (n > kMaxRun || n > m_buffer.size() - m_readPos)
        return fail(Acad::eEndOfFile);
    value.assign(reinterpret_cast<const char*>(m_buffer.data() + m_readPos), n);
    m_readPos += n;
    return Acad::eOk;
}

// The caller takes over the new copy. It is made from c_str(), so text after an embedded zero byte
// is lost here, while the std::string overload keeps it.
Acad::ErrorStatus MemoryDwgFiler::readString(char** value) {
    std::string s;
    if (readString(s) != Acad::eOk)
        return m_status;
    *value = acutNewString(s.c_str());
    return Acad::eOk;
}

Acad::ErrorStatus MemoryDwgFiler::writeBytes(const void* buffer, Adesk::UInt32 length) {
    putTagged<sizeof(length)>(DwgItemType::kBytes, &length);
    putRaw(buffer, length);
    return m_status;
}

Acad::ErrorStatus MemoryDwgFiler::readBytes(void* buffer, Adesk::UInt32 length) {
    Adesk::UInt32 n = 0;
    if (takeTag(DwgItemType::kBytes) != Acad::eOk || takeRaw(&n, sizeof(n)) != Acad::eOk)
        return m_status;
    // The caller must ask for exactly the length that was written; a shorter or longer request is
    // an error, not a partial read, and leaves the caller's buffer untouched.
    if (n != length)
        return fail(Acad::eFilerError);
    return takeRaw(buffer, n);
}

Acad::ErrorStatus MemoryDwgFiler::writePoint2d(const AcGePoint2d& value) {
    // The coordinates are copied into a plain array, so the stored bytes do not depend on how the
    // point class is laid out.
    const double xy[2] = {value.x, value.y};
    putTagged<sizeof(xy)>(DwgItemType::kPoint2d, xy);
    return m_status;
}

Acad::ErrorStatus MemoryDwgFiler::readPoint2d(AcGePoint2d* value) {
    double xy[2];
    if (takeTag(DwgItemType::kPoint2d) != Acad::eOk || takeRaw(xy, sizeof(xy)) != Acad::eOk)
        return m_status;
    *value = AcGePoint2d(xy[0], xy[1]);
    return Acad::eOk;
}

// Same bytes as a 2D point but under its own tag, so reading a vector where a point was written
// fails with eFilerError.
Acad::ErrorStatus MemoryDwgFiler::writeVector2d(const AcGeVector2d& value) {
    const double xy[2] = {value.x, value.y};
    putTagged<sizeof(xy)>(DwgItemType::kVector2d, xy);
    return m_status;
}

Acad::ErrorStatus MemoryDwgFiler::readVector2d(AcGeVector2d* value) {
    double xy[2];
    if (takeTag(DwgItemType::kVector2d) != Acad::eOk || takeRaw(xy, sizeof(xy)) != Acad::eOk)
        return m_status;
    *value = AcGeVector2d(xy[0], xy[1]);
    return Acad::eOk;
}

Acad::ErrorStatus MemoryDwgFiler::writePoint3d(const AcGePoint3d& value) {
    const double xyz[3] = {value.x, value.y, value.z};
    putTagged<sizeof(xyz)>(DwgItemType::kPoint3d, xyz);
    return m_status;
}

Acad::ErrorStatus MemoryDwgFiler::readPoint3d(AcGePoint3d* value) {
    double xyz[3];
    if (takeTag(DwgItemType::kPoint3d) != Acad::eOk || takeRaw(xyz, sizeof(xyz)) != Acad::eOk)
        return m_status;
    *value = AcGePoint3d(xyz[0], xyz[1], xyz[2]);
    return Acad::eOk;
}

Acad::ErrorStatus MemoryDwgFiler::writeVector3d(const AcGeVector3d& value) {
    const double xyz[3] = {value.x, value.y, value.z};
    putTagged<sizeof(xyz)>(DwgItemType::kVector3d, xyz);
    return m_status;
}

Acad::ErrorStatus MemoryDwgFiler::readVector3d(AcGeVector3d* value) {
    double xyz[3];
    if (takeTag(DwgItemType::kVector3d) != Acad::eOk || takeRaw(xyz, sizeof(xyz)) != Acad::eOk)
        return m_status;
    *value = AcGeVector3d(xyz[0], xyz[1], xyz[2]);
    return Acad::eOk;
}

// The handle is stored as its 64-bit number. The separate tag lets readNextItem() report it as a
// handle and not as an integer.
Acad::ErrorStatus MemoryDwgFiler::writeAcDbHandle(const AcDbHandle& value) {
    const Adesk::UInt64 v = value.value();
    putTagged<sizeof(v)>(DwgItemType::kHandle, &v);
    return m_status;
}

Acad::ErrorStatus MemoryDwgFiler::readAcDbHandle(AcDbHandle* value) {
    Adesk::UInt64 v = 0;
    if (takeTag(DwgItemType::kHandle) != Acad::eOk || takeRaw(&v, sizeof(v)) != Acad::eOk)
        return m_status;
    *value = AcDbHandle(v);
    return Acad::eOk;
}

// Stores the address of the id's stub, not a handle, so the bytes have meaning only within this
// process and while the stub exists. The address is widened to 64 bits, which keeps the item the
// same size whatever the pointer size.
Acad::ErrorStatus MemoryDwgFiler::writeId(DwgItemType kind, const AcDbObjectId& id) {
    const auto address = reinterpret_cast<std::uintptr_t>(id.stub());
    const Adesk::UInt64 v = address;
    putTagged<sizeof(v)>(kind, &v);
    return m_status;
}

// Turns the number back into the stub pointer, so the id refers to the same stub as the one
// written, with no lookup in a database.
Acad::ErrorStatus MemoryDwgFiler::readId(DwgItemType kind, AcDbObjectId* id) {
    Adesk::UInt64 v = 0;
    if (takeTag(kind) != Acad::eOk || takeRaw(&v, sizeof(v)) != Acad::eOk)
        return m_status;
    *id = AcDbObjectId(reinterpret_cast<ObjectStub*>(static_cast<std::uintptr_t>(v)));
    return Acad::eOk;
}

// The four kinds of reference share one storage form and differ only by tag. A hard pointer read
// as a soft pointer therefore fails, and readNextItem() can tell ownership from plain references.
Acad::ErrorStatus MemoryDwgFiler::writeHardOwnershipId(const AcDbHardOwnershipId& value) {
    return writeId(DwgItemType::kHardOwnershipId, value);
}
Acad::ErrorStatus MemoryDwgFiler::writeSoftOwnershipId(const AcDbSoftOwnershipId& value) {
    return writeId(DwgItemType::kSoftOwnershipId, value);
}
Acad::ErrorStatus MemoryDwgFiler::writeHardPointerId(const AcDbHardPointerId& value) {
    return writeId(DwgItemType::kHardPointerId, value);
}
Acad::ErrorStatus MemoryDwgFiler::writeSoftPointerId(const AcDbSoftPointerId& value) {
    return writeId(DwgItemType::kSoftPointerId, value);
}
Acad::ErrorStatus MemoryDwgFiler::readHardOwnershipId(AcDbHardOwnershipId* value) {
    return readId(DwgItemType::kHardOwnershipId, value);
}
Acad::ErrorStatus MemoryDwgFiler::readSoftOwnershipId(AcDbSoftOwnershipId* value) {
    return readId(DwgItemType::kSoftOwnershipId, value);
}
Acad::ErrorStatus MemoryDwgFiler::readHardPointerId(AcDbHardPointerId* value) {
    return readId(DwgItemType::kHardPointerId, value);
}
Acad::ErrorStatus MemoryDwgFiler::readSoftPointerId(AcDbSoftPointerId* value) {
    return readId(DwgItemType::kSoftPointerId, value);
}

Acad::ErrorStatus MemoryDwgFiler::readNextItem(DwgItem* item) {
    if (m_status != Acad::eOk)
        return m_status;
    // Reaching the end is the normal way to finish a walk, so eEndOfObject is returned without
    // fail() and the filer's status stays eOk.
    if (m_readPos >= m_buffer.size() || m_readPos >= m_objectEnd)
        return Acad::eEndOfObject;
    DwgItem out;
    // The tag is only looked at here; the typed read called below checks it again and moves the
    // cursor past it.
    out.type = static_cast<DwgItemType>(m_buffer[m_readPos]);
    Acad::ErrorStatus es = Acad::eOk;
    switch (out.type) {
// Integers of all widths and booleans end up in one signed 64-bit field. A UInt64 above the signed
// maximum keeps its bits but shows as negative, so the reader must go by the item's type.
#define CAD_INT_ITEM(TYPE, Read, T)                                                                \
    case DwgItemType::TYPE: {                                                                      \
        T v{};                                                                                     \
        es = Read(&v);                                                                             \
        out.integer = static_cast<Adesk::Int64>(v);                                                \
        break;                                                                                     \
    }
        CAD_INT_ITEM(kInt8, readInt8, Adesk::Int8)
        CAD_INT_ITEM(kInt16, readInt16, Adesk::Int16)
        CAD_INT_ITEM(kInt32, readInt32, Adesk::Int32)
        CAD_INT_ITEM(kInt64, readInt64, Adesk::Int64)
        CAD_INT_ITEM(kUInt8, readUInt8, Adesk::UInt8)
        CAD_INT_ITEM(kUInt16, readUInt16, Adesk::UInt16)
        CAD_INT_ITEM(kUInt32, readUInt32, Adesk::UInt32)
        CAD_INT_ITEM(kUInt64, readUInt64, Adesk::UInt64)
        CAD_INT_ITEM(kBool, readBool, Adesk::Boolean)
#undef CAD_INT_ITEM
    case DwgItemType::kDouble:
        es = readDouble(&out.real[0]);
        break;
    case DwgItemType::kString:
        es = readString(out.bytes);
        break;
    case DwgItemType::kBytes: {
        Adesk::UInt32 n = 0;
        // The tag and the 32-bit length, five bytes together, must be present before the length
        // can be looked at.
        if (m_buffer.size() - m_readPos < 1 + sizeof(n))
            return fail(Acad::eEndOfFile);
        // The length is read ahead of the cursor, because readBytes() needs a buffer of exactly
        // that size; it then reads tag and length again itself.
        std::memcpy(&n, m_buffer.data() + m_readPos + 1, sizeof(n));
        // A rough limit on the allocation, as the bytes left still include the tag and the length.
        // With 20 bytes left, a length of 18 passes here, but only 15 bytes of data follow, and
        // takeRaw() then reports eEndOfFile.
        if (n > kMaxRun || n > m_buffer.size() - m_readPos)
            return fail(Acad::eEndOfFile);
        out.bytes.assign(n, '\0');
        es = readBytes(out.bytes.data(), n);
        break;
    }
    case DwgItemType::kPoint2d: {
        AcGePoint2d p;
        es = readPoint2d(&p);
        out.real[0] = p.x;
        out.real[1] = p.y;
        break;
    }
    case DwgItemType::kVector2d: {
        AcGeVector2d v;
        es = readVector2d(&v);
        out.real[0] = v.x;
        out.real[1] = v.y;
        break;
    }
    case DwgItemType::kPoint3d: {
        AcGePoint3d p;
        es = readPoint3d(&p);
        out.real[0] = p.x;
        out.real[1] = p.y;
        out.real[2] = p.z;
        break;
    }
    case DwgItemType::kVector3d: {
        AcGeVector3d v;
        es = readVector3d(&v);
        out.real[0] = v.x;
        out.real[1] = v.y;
        out.real[2] = v.z;
        break;
    }
    case DwgItemType::kHandle:
        es = readAcDbHandle(&out.handle);
        break;
    case DwgItemType::kHardOwnershipId:
    case DwgItemType::kSoftOwnershipId:
    case DwgItemType::kHardPointerId:
    case DwgItemType::kSoftPointerId:
        // One call serves the four kinds, since the tag just seen is also the one readId() should
        // expect.
        es = readId(out.type, &out.id);
        break;
    default:
        // The size of an item with an unknown tag cannot be known, so it cannot be skipped and the
        // walk ends with a lasting error.
        return fail(Acad::eFilerError);
    }
    // The item is built in a local and moved out only on success, so after a failure the caller's
    // item still has its former content.
    if (es != Acad::eOk)
        return es;
    *item = std::move(out);
    return Acad::eOk;
}

} // namespace cad
