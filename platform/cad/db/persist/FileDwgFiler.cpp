// The native file's compact values (the table is in FileDwgFiler.h).
#include "platform/cad/db/persist/FileDwgFiler.h"

#include "platform/cad/db/DatabaseImpl.h"
#include "platform/cad/ge/AcGePoint2d.h"
#include "platform/cad/ge/AcGePoint3d.h"
#include "platform/cad/ge/AcGeVector2d.h"
#include "platform/cad/ge/AcGeVector3d.h"
#include "platform/cad/rx/adsdef.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace cad::persist {

namespace {

// Mask for the low five bits of a tag byte, where the value's type is. The three bits above it are
// the form, taken with kFormShift: 0xE0 | type is form 7.
constexpr unsigned kTypeBits = 0x1F;
using filed::kDouble;
using filed::kFloat;
using filed::kFormShift;
using filed::kOne;
using filed::kVarintForm;
using filed::kZero;
using filed::putVarintAt;
using filed::tag;
using filed::zigzag;

// Counts the bytes putVarintAt writes for the value, so that putLengthAt can move the run's bytes
// before it writes the length: 127 takes 1 byte, 128 takes 2, 16384 takes 3. Zero takes one byte
// too.
std::size_t varintSize(std::uint64_t value) {
    std::size_t n = 1;
    while (value >= 0x80) {
        value >>= 7;
        ++n;
    }
    return n;
}

// Undoes filed::zigzag: the low bit chooses between all zeros and all ones for the xor. 2 gives 1
// ^ 0 = 1, and 3 gives 1 ^ -1 = -2.
constexpr std::int64_t unzigzag(std::uint64_t value) {
    return static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1);
}

/// Longest string or byte run a read accepts, as the memory filer does.
constexpr std::uint64_t kMaxRun = 1u << 28;

} // namespace

FileDwgFiler::FileDwgFiler(AcDbDatabase* database, const std::vector<std::uint32_t>* positionOfStub,
                           std::uint32_t objects)
    : m_database(database), m_positionOfStub(positionOfStub), m_objects(objects) {
    // Registers the filer as its own native writer, which lets classes reach the inline writers
    // through nativeFileWriter(). The reading constructor leaves this out, so a filer that reads
    // does not present itself as one to write to.
    setNativeFileWriter(this);
}

FileDwgFiler::FileDwgFiler(AcDbDatabase* database, const std::vector<AcDbObjectId>* ids)
    : m_database(database), m_ids(ids) {}

FileDwgFiler::~FileDwgFiler() = default;

// The first error stays: a later status, eOk included, does not replace it. Only resetFilerStatus
// clears it, so a caller may file many values and look at the status once at the end.
void FileDwgFiler::setFilerStatus(Acad::ErrorStatus status) {
    if (m_status == Acad::eOk)
        m_status = status;
}

// Answers the status the filer holds, which is the earlier error when there was one already, not
// the one passed in.
Acad::ErrorStatus FileDwgFiler::fail(Acad::ErrorStatus status) {
    setFilerStatus(status);
    return m_status;
}

// --- writing -------------------------------------------------------------------

void FileDwgFiler::grow(std::size_t n) {
    // Starts at 64 KiB and doubles until n bytes are free behind m_size. With 65530 bytes written
    // and n = 11, only 6 are free, so the capacity becomes 131072. Pointers got from room() before
    // this are dangling after it.
    std::size_t capacity = m_capacity == 0 ? std::size_t{1} << 16 : m_capacity * 2;
    while (capacity - m_size < n)
        capacity *= 2;
    // Not a vector: growing must not zero what is about to be written.
    std::unique_ptr<std::uint8_t[]> bigger(new std::uint8_t[capacity]);
    // Before the first growth, and after a swap with an empty buffer, there may be no old memory
    // to copy from.
    if (m_size > 0)
        std::memcpy(bigger.get(), m_out.get(), m_size);
    m_out = std::move(bigger);
    m_capacity = capacity;
}

// Outside a run only the capacity stops room(). In a run that starts at byte 100 the limit is at
// most 100 + 1 + 16384 = 16485, so the fast test in room() also notices a full piece. One large
// value may have gone past that point already; the limit is then m_size, and the next byte asked
// for comes here again.
void FileDwgFiler::setLimit() {
    m_limit = m_capacity;
    if (m_run != kNoRun)
        m_limit = std::max(m_size, std::min(m_capacity, m_run + 1 + kPiece));
}

// A piece is cut once it holds kPiece bytes, not before it would pass them: with 16380 bytes in it
// and 11 asked for, the value still goes into this piece. Cuts fall where room() is called, so one
// may also come between a string's length and its characters.
void FileDwgFiler::roomInRun(std::size_t n) {
    if (m_run != kNoRun && m_size - m_run - 1 >= kPiece)
        cutPiece();
    // This test has to follow the cut, because the flush in cutPiece may have emptied the buffer
    // or swapped in one of another capacity.
    if (m_capacity - m_size < n)
        grow(n);
    setLimit();
}

// Works on everything from at + 1 to m_size, so it must be called while the run or piece is the
// last thing in the buffer. For 300 bytes the length takes two bytes (AC 02), one more than was
// kept: the content moves up by one and m_size grows by one.
void FileDwgFiler::putLengthAt(std::size_t at) {
    const std::size_t length = m_size - at - 1;
    const std::size_t extra = varintSize(length) - 1;
    if (extra > 0) {
        if (m_capacity - m_size < extra)
            grow(extra);
        // The old and new places overlap, hence memmove. The addresses are taken from m_out again
        // because grow may have replaced the buffer.
        std::memmove(m_out.get() + at + 1 + extra, m_out.get() + at + 1, length);
        m_size += extra;
    }
    putVarintAt(m_out.get() + at, length);
}

// Closes the piece being written and keeps a length byte for the next. The caller must call
// setLimit afterwards, since m_run and perhaps the capacity have changed.
void FileDwgFiler::cutPiece() {
    if (!m_pieces) {
        // The run's own length says "in pieces"; its bytes so far are the
        // first piece, whose length goes before them.
        m_pieces = true;
        m_out[m_run] = 0;
        if (m_capacity - m_size < 1)
            grow(1);
        // Opens one byte between the 0 and the content. m_size and m_run both go up by one, so the
        // layout is 0, the byte kept for the length, content, and putLengthAt measures the same
        // length as before.
        std::memmove(m_out.get() + m_run + 2, m_out.get() + m_run + 1, m_size - m_run - 1);
        ++m_size;
        ++m_run;
    }
    putLengthAt(m_run);
    // From here nothing in the buffer will be changed again, so the flush may take it all.
    // Flushing before the length was put in would hand out an unfinished piece.
    if (m_flush)
        m_flush();
    if (m_capacity - m_size < 1)
        grow(1);
    // Set only after the flush, which may have reset m_size to 0 and, through clearOutput, m_run
    // to kNoRun.
    m_run = m_size++;
}

// Runs do not nest: m_run and m_pieces describe one run, and starting a second before endSizedRun
// would lose the place of the first one's length. Ids restart at 0 so that a record can be decoded
// without the one before it.
void FileDwgFiler::beginSizedRun() {
    m_lastId = 0;
    m_pieces = false;
    // One byte is kept for the length; most records are shorter than 128
    // bytes, and a longer one moves its bytes up once.
    room(1);
    m_run = m_size++;
    // Brings the limit down from the capacity to the end of the first piece; without it a long run
    // would go on uncut until the buffer was full.
    setLimit();
}

// Receives what the short path in endSizedRun refuses. Its test length - 1 < 127 wraps around for
// length 0, which is how an empty run gets here too.
void FileDwgFiler::endLongerRun() {
    const std::size_t at = m_run;
    const bool empty = m_size == at + 1;
    // The run is closed before anything more is written, so that the room(1) below cannot take the
    // end mark for content and cut another piece.
    m_run = kNoRun;
    setLimit();
    // An empty run is length 0 and no pieces; a run in pieces ends with a
    // piece of length 0 (the byte kept for a next one, when it is empty).
    if (!m_pieces && !empty) {
        putLengthAt(at);
        return;
    }
    if (!empty)
        putLengthAt(at);
    else
        m_out[at] = 0;
    // An empty run becomes the two bytes 0 0: "in pieces", then no piece. A run in pieces whose
    // last piece has content gets its length and then the 0. If the last piece is empty, its kept
    // byte is already the closing 0 and nothing is added.
    if (!m_pieces || !empty) {
        room(1);
        m_out[m_size++] = 0;
    }
}

// Files an id as its distance from the last non-null one. After position 10, position 11 is
// zigzag(1) + 1 = 3 and fits in the tag byte; position 9 gives 2; position 20 gives 21 and needs a
// varint byte.
Acad::ErrorStatus FileDwgFiler::putId(DwgItemType kind, const AcDbObjectId& id) {
    std::uint64_t position = 0;
    const ObjectStub* stub = id.stub();
    // A stub's index means something only within its own database; without this test an id of
    // another drawing would be written as whichever object has the same index here.
    if (stub != nullptr && stub->database == m_database) {
        if (m_positionOfStub == nullptr)
            position = stub->index < m_objects ? std::uint64_t{stub->index} + 1 : 0;
        else if (stub->index < m_positionOfStub->size())
            position = (*m_positionOfStub)[stub->index];
    }
    if (position == 0) {
        putUnsigned(kind, 0);
    } else {
        // The subtraction is unsigned and may wrap; the cast turns it back into a negative step.
        // The + 1 keeps 0 free for null, which leaves m_lastId as it was, just as takeId does.
        putUnsigned(kind, zigzag(static_cast<std::int64_t>(position - m_lastId)) + 1);
        m_lastId = position;
    }
    return m_status;
}

// Signed values from -3 to 3 zigzag to 0 to 6 and fit in the tag byte; 4 becomes 8 and takes a
// varint. Like the other writers, this one appends its bytes whatever m_status is and only reports
// it.
Acad::ErrorStatus FileDwgFiler::writeInt8(Adesk::Int8 value) {
    putUnsigned(DwgItemType::kInt8, zigzag(value));
    return m_status;
}
Acad::ErrorStatus FileDwgFiler::writeInt64(Adesk::Int64 value) {
    putUnsigned(DwgItemType::kInt64, zigzag(value));
    return m_status;
}
Acad::ErrorStatus FileDwgFiler::writeUInt32(Adesk::UInt32 value) {
    putUnsigned(DwgItemType::kUInt32, value);
    return m_status;
}
// The largest value needs ten varint bytes after the tag, which is the 11 bytes putUnsigned asks
// room for.
Acad::ErrorStatus FileDwgFiler::writeUInt64(Adesk::UInt64 value) {
    putUnsigned(DwgItemType::kUInt64, value);
    return m_status;
}
// Any nonzero value is filed as 1, since readBool refuses anything above 1.
Acad::ErrorStatus FileDwgFiler::writeBool(Adesk::Boolean value) {
    putUnsigned(DwgItemType::kBool, value ? 1 : 0);
    return m_status;
}

Acad::ErrorStatus FileDwgFiler::writeBytes(const void* buffer, Adesk::UInt32 length) {
    putUnsigned(DwgItemType::kBytes, length);
    // room is called after putUnsigned has moved m_size, so the bytes go right behind their
    // length. With length 0 the buffer is not touched and may be null.
    if (length > 0)
        std::memcpy(room(length), buffer, length);
    m_size += length;
    return m_status;
}

// For (1.0, 0.5) the forms are 1 and 2, packed as 1 | 2 << 2 = 9; only 0.5 has bytes of its own,
// four as a float, so the point takes 6 bytes.
Acad::ErrorStatus FileDwgFiler::writePoint2d(const AcGePoint2d& value) {
    const double xy[2] = {value.x, value.y};
    putCoordinates<2>(DwgItemType::kPoint2d, xy);
    return m_status;
}
Acad::ErrorStatus FileDwgFiler::writeVector2d(const AcGeVector2d& value) {
    const double xy[2] = {value.x, value.y};
    putCoordinates<2>(DwgItemType::kVector2d, xy);
    return m_status;
}
Acad::ErrorStatus FileDwgFiler::writeAcDbHandle(const AcDbHandle& value) {
    putUnsigned(DwgItemType::kHandle, value.value());
    return m_status;
}
Acad::ErrorStatus FileDwgFiler::writeSoftOwnershipId(const AcDbSoftOwnershipId& value) {
    return putId(DwgItemType::kSoftOwnershipId, value);
}
// --- reading -------------------------------------------------------------------

namespace {

// The two failures are kept apart because takeUnsigned reports them differently: input that ends
// too soon is eEndOfFile, a number beyond 64 bits is eFilerError.
enum class Varint { kRead, kCut, kTooLong };

/// Reads a varint at p (moved past it) before end.
Varint readVarint(const std::uint8_t*& p, const std::uint8_t* end, std::uint64_t& value) {
    // Works on copies, so p and value change only on success. The bytes AC 02 give 0x2C + (2 << 7)
    // = 44 + 256 = 300.
    std::uint64_t v = 0;
    const std::uint8_t* q = p;
    for (unsigned shift = 0; shift < 64; shift += 7) {
        if (q == end)
            return Varint::kCut;
        const std::uint8_t b = *q++;
        // The tenth byte holds only the top bit of 64.
        if (shift == 63 && b > 1)
            return Varint::kTooLong;
        v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
        if ((b & 0x80) == 0) {
            p = q;
            value = v;
            return Varint::kRead;
        }
    }
    return Varint::kTooLong;
}

} // namespace

// Neither looks at the filer's status nor sets it, unlike the typed reads; the caller has to act
// on false.
bool FileDwgFiler::takeVarint(std::uint64_t& value) {
    return readVarint(m_in, m_end, value) == Varint::kRead;
}

// The gate of the typed reads: once the status is an error they all fail here without moving. A
// type other than the one asked for is an error, so values must be read in the order and with the
// types they were written. The input moves past the tag only on success.
Acad::ErrorStatus FileDwgFiler::takeTag(DwgItemType type, unsigned& form) {
    if (m_status != Acad::eOk)
        return m_status;
    if (m_in == m_end)
        return fail(Acad::eEndOfFile);
    const std::uint8_t b = *m_in;
    if ((b & kTypeBits) != static_cast<unsigned>(type))
        return fail(Acad::eFilerError);
    ++m_in;
    form = b >> kFormShift;
    return Acad::eOk;
}

Acad::ErrorStatus FileDwgFiler::takeUnsigned(DwgItemType type, std::uint64_t& value) {
    const std::uint8_t* start = m_in;
    unsigned form = 0;
    if (takeTag(type, form) != Acad::eOk)
        return m_status;
    if (form < kVarintForm) {
        value = form;
        return Acad::eOk;
    }
    if (const Varint r = readVarint(m_in, m_end, value); r != Varint::kRead) {
        // readVarint has not moved m_in, but takeTag has; this puts the tag back, so that a failed
        // read leaves the input at the start of its value.
        m_in = start;
        return fail(r == Varint::kCut ? Acad::eEndOfFile : Acad::eFilerError);
    }
    return Acad::eOk;
}

Acad::ErrorStatus FileDwgFiler::takeSigned(DwgItemType type, std::int64_t& value) {
    std::uint64_t raw = 0;
    if (takeUnsigned(type, raw) != Acad::eOk)
        return m_status;
    value = unzigzag(raw);
    return Acad::eOk;
}

// Reads what follows the form, using memcpy because the bytes may be unaligned. On failure the tag
// is already consumed, so the callers restore the input. Forms above 3 can come from a double's
// three-bit form, not from the two-bit forms of coordinates.
Acad::ErrorStatus FileDwgFiler::takeReal(unsigned form, double& value) {
    switch (form) {
    case kZero:
        value = 0.0;
        return Acad::eOk;
    case kOne:
        value = 1.0;
        return Acad::eOk;
    case kFloat: {
        if (m_end - m_in < 4)
            return fail(Acad::eEndOfFile);
        float f;
        std::memcpy(&f, m_in, 4);
        m_in += 4;
        value = f;
        return Acad::eOk;
    }
    case kDouble:
        if (m_end - m_in < 8)
            return fail(Acad::eEndOfFile);
        std::memcpy(&value, m_in, 8);
        m_in += 8;
        return Acad::eOk;
    default:
        return fail(Acad::eFilerError);
    }
}

Acad::ErrorStatus FileDwgFiler::takeCoordinates(DwgItemType type, double* values, int count) {
    const std::uint8_t* start = m_in;
    unsigned form = 0;
    if (takeTag(type, form) != Acad::eOk)
        return m_status;
    // Points and vectors have no form of their own, so a tag with another form is damaged. The
    // byte of packed forms must exist before it is read.
    if (form != 0 || m_in == m_end) {
        m_in = start;
        return fail(form != 0 ? Acad::eFilerError : Acad::eEndOfFile);
    }
    const unsigned packed = *m_in++;
    // Bits beyond the last coordinate must be 0: for two coordinates 0x10 is refused, while for
    // three it is a valid form for z.
    if ((packed >> (2 * count)) != 0) {
        m_in = start;
        return fail(Acad::eFilerError);
    }
    // Collected here first, so that a failure at y or z leaves the caller's values unchanged. The
    // array sets the bound on count: 3.
    double read[3];
    for (int i = 0; i < count; ++i) {
        if (takeReal((packed >> (2 * i)) & 3, read[i]) != Acad::eOk) {
            m_in = start;
            return m_status;
        }
    }
    std::memcpy(values, read, sizeof(double) * static_cast<std::size_t>(count));
    return Acad::eOk;
}

// Hands out a pointer into the input, not a copy: it is good only as long as that memory is. The
// run must be contiguous there.
Acad::ErrorStatus FileDwgFiler::takeRun(DwgItemType type, const std::uint8_t*& bytes,
                                        std::size_t& length) {
    const std::uint8_t* start = m_in;
    std::uint64_t n = 0;
    if (takeUnsigned(type, n) != Acad::eOk)
        return m_status;
    // Both tests are made in 64 bits, before n is narrowed to size_t, so a damaged length can
    // neither wrap nor cause a huge allocation in the callers.
    if (n > kMaxRun || n > static_cast<std::uint64_t>(m_end - m_in)) {
        m_in = start;
        return fail(Acad::eEndOfFile);
    }
    bytes = m_in;
    length = static_cast<std::size_t>(n);
    m_in += length;
    return Acad::eOk;
}

// The inverse of putId: with the last position at 10, a filed 3 gives unzigzag(2) = 1 and so
// position 11. Values must be read in file order, null ids included, because each position builds
// on the one before.
Acad::ErrorStatus FileDwgFiler::takeId(DwgItemType kind, AcDbObjectId* id) {
    const std::uint8_t* start = m_in;
    std::uint64_t position = 0;
    if (takeUnsigned(kind, position) != Acad::eOk)
        return m_status;
    if (position == 0) {
        *id = AcDbObjectId();
        return Acad::eOk;
    }
    // A step back is added as a huge unsigned number and wraps to the right position; one that
    // leads outside the table is caught by the next test.
    position = m_lastId + static_cast<std::uint64_t>(unzigzag(position - 1));
    if (m_ids == nullptr || position == 0 || position > m_ids->size()) {
        m_in = start;
        return fail(Acad::eFilerError);
    }
    // Changed only once the position has proved valid. Positions count from 1 and the vector from
    // 0, hence the - 1 below.
    m_lastId = position;
    *id = (*m_ids)[static_cast<std::size_t>(position - 1)];
    return Acad::eOk;
}

// An integer of the file that does not fit the type asked for is a damaged
// value, not one to cut down.
#define CAD_READ_SIGNED(Name, T, TYPE)                                                             \
    Acad::ErrorStatus FileDwgFiler::read##Name(T* value) {                                         \
        const std::uint8_t* start = m_in;                                                          \
        std::int64_t v = 0;                                                                        \
        if (takeSigned(DwgItemType::TYPE, v) != Acad::eOk)                                         \
            return m_status;                                                                       \
        if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) {              \
            m_in = start;                                                                          \
            return fail(Acad::eFilerError);                                                        \
        }                                                                                          \
        *value = static_cast<T>(v);                                                                \
        return Acad::eOk;                                                                          \
    }
// Needs no lower bound, as the value is unsigned: 300 read as UInt8 is refused with the input put
// back at its tag.
#define CAD_READ_UNSIGNED(Name, T, TYPE)                                                           \
    Acad::ErrorStatus FileDwgFiler::read##Name(T* value) {                                         \
        const std::uint8_t* start = m_in;                                                          \
        std::uint64_t v = 0;                                                                       \
        if (takeUnsigned(DwgItemType::TYPE, v) != Acad::eOk)                                       \
            return m_status;                                                                       \
        if (v > std::numeric_limits<T>::max()) {                                                   \
            m_in = start;                                                                          \
            return fail(Acad::eFilerError);                                                        \
        }                                                                                          \
        *value = static_cast<T>(v);                                                                \
        return Acad::eOk;                                                                          \
    }
CAD_READ_SIGNED(Int8, Adesk::Int8, kInt8)
CAD_READ_SIGNED(Int16, Adesk::Int16, kInt16)
CAD_READ_SIGNED(Int32, Adesk::Int32, kInt32)
CAD_READ_SIGNED(Int64, Adesk::Int64, kInt64)
CAD_READ_UNSIGNED(UInt8, Adesk::UInt8, kUInt8)
CAD_READ_UNSIGNED(UInt16, Adesk::UInt16, kUInt16)
CAD_READ_UNSIGNED(UInt32, Adesk::UInt32, kUInt32)
CAD_READ_UNSIGNED(UInt64, Adesk::UInt64, kUInt64)
#undef CAD_READ_SIGNED
#undef CAD_READ_UNSIGNED

Acad::ErrorStatus FileDwgFiler::readBool(Adesk::Boolean* value) {
    const std::uint8_t* start = m_in;
    std::uint64_t v = 0;
    if (takeUnsigned(DwgItemType::kBool, v) != Acad::eOk)
        return m_status;
    // A bool has just the values 0 and 1; a 2 is treated as damage instead of as true.
    if (v > 1) {
        m_in = start;
        return fail(Acad::eFilerError);
    }
    *value = v != 0;
    return Acad::eOk;
}

Acad::ErrorStatus FileDwgFiler::readDouble(double* value) {
    const std::uint8_t* start = m_in;
    unsigned form = 0;
    double v = 0.0;
    if (takeTag(DwgItemType::kDouble, form) != Acad::eOk)
        return m_status;
    // takeReal has already recorded the error; what remains is to put the tag back.
    if (takeReal(form, v) != Acad::eOk) {
        m_in = start;
        return m_status;
    }
    *value = v;
    return Acad::eOk;
}

Acad::ErrorStatus FileDwgFiler::readString(std::string& value) {
    const std::uint8_t* bytes = nullptr;
    std::size_t n = 0;
    if (takeRun(DwgItemType::kString, bytes, n) != Acad::eOk)
        return m_status;
    // Takes the length from the file, so zero bytes inside the string are kept.
    value.assign(reinterpret_cast<const char*>(bytes), n);
    return Acad::eOk;
}

// Gives the caller a newly allocated C string to release. It goes through c_str(), so a zero byte
// inside the filed string ends the result there. On failure *value is not written.
Acad::ErrorStatus FileDwgFiler::readString(char** value) {
    std::string s;
    if (readString(s) != Acad::eOk)
        return m_status;
    *value = acutNewString(s.c_str());
    return Acad::eOk;
}

Acad::ErrorStatus FileDwgFiler::readBytes(void* buffer, Adesk::UInt32 length) {
    const std::uint8_t* start = m_in;
    const std::uint8_t* bytes = nullptr;
    std::size_t n = 0;
    if (takeRun(DwgItemType::kBytes, bytes, n) != Acad::eOk)
        return m_status;
    // The filed length must be exactly the one asked for: neither a shorter nor a longer run is
    // copied in part, and the buffer stays untouched.
    if (n != length) {
        m_in = start;
        return fail(Acad::eFilerError);
    }
    if (n > 0)
        std::memcpy(buffer, bytes, n);
    return Acad::eOk;
}

Acad::ErrorStatus FileDwgFiler::readPoint2d(AcGePoint2d* value) {
    double xy[2] = {};
    if (takeCoordinates(DwgItemType::kPoint2d, xy, 2) != Acad::eOk)
        return m_status;
    *value = AcGePoint2d(xy[0], xy[1]);
    return Acad::eOk;
}
// A vector at this place is refused although its bytes have the same layout, because the tag's
// type differs.
Acad::ErrorStatus FileDwgFiler::readPoint3d(AcGePoint3d* value) {
    double xyz[3] = {};
    if (takeCoordinates(DwgItemType::kPoint3d, xyz, 3) != Acad::eOk)
        return m_status;
    *value = AcGePoint3d(xyz[0], xyz[1], xyz[2]);
    return Acad::eOk;
}
Acad::ErrorStatus FileDwgFiler::readVector2d(AcGeVector2d* value) {
    double xy[2] = {};
    if (takeCoordinates(DwgItemType::kVector2d, xy, 2) != Acad::eOk)
        return m_status;
    *value = AcGeVector2d(xy[0], xy[1]);
    return Acad::eOk;
}
Acad::ErrorStatus FileDwgFiler::readVector3d(AcGeVector3d* value) {
    double xyz[3] = {};
    if (takeCoordinates(DwgItemType::kVector3d, xyz, 3) != Acad::eOk)
        return m_status;
    *value = AcGeVector3d(xyz[0], xyz[1], xyz[2]);
    return Acad::eOk;
}
Acad::ErrorStatus FileDwgFiler::readAcDbHandle(AcDbHandle* value) {
    std::uint64_t v = 0;
    if (takeUnsigned(DwgItemType::kHandle, v) != Acad::eOk)
        return m_status;
    *value = AcDbHandle(v);
    return Acad::eOk;
}
// The kind of reference is part of the tag, so an id filed as a soft pointer cannot be read back
// as a hard ownership one, though all four share takeId.
Acad::ErrorStatus FileDwgFiler::readHardOwnershipId(AcDbHardOwnershipId* value) {
    return takeId(DwgItemType::kHardOwnershipId, value);
}
Acad::ErrorStatus FileDwgFiler::readSoftOwnershipId(AcDbSoftOwnershipId* value) {
    return takeId(DwgItemType::kSoftOwnershipId, value);
}
Acad::ErrorStatus FileDwgFiler::readHardPointerId(AcDbHardPointerId* value) {
    return takeId(DwgItemType::kHardPointerId, value);
}
Acad::ErrorStatus FileDwgFiler::readSoftPointerId(AcDbSoftPointerId* value) {
    return takeId(DwgItemType::kSoftPointerId, value);
}

// Reads whatever value comes next, for callers that do not know the types. The end of the input is
// answered as eEndOfObject without touching the filer's status, so a loop can stop there normally;
// the typed reads make the same place an eEndOfFile error.
Acad::ErrorStatus FileDwgFiler::readNextItem(DwgItem* item) {
    if (m_status != Acad::eOk)
        return m_status;
    if (m_in == m_end)
        return Acad::eEndOfObject;
    DwgItem out;
    // Only looks at the tag. The reads below check and consume it themselves.
    out.type = static_cast<DwgItemType>(*m_in & kTypeBits);
    Acad::ErrorStatus es = Acad::eOk;
    switch (out.type) {
// Reads with the value's own type, so its range check applies, then widens to Int64. A UInt64
// above the Int64 maximum keeps its bits and shows as negative.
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
        const std::uint8_t* bytes = nullptr;
        std::size_t n = 0;
        // Not readBytes, which needs the length beforehand; here the run itself tells it.
        es = takeRun(DwgItemType::kBytes, bytes, n);
        if (es == Acad::eOk)
            out.bytes.assign(reinterpret_cast<const char*>(bytes), n);
        break;
    }
    case DwgItemType::kPoint2d:
    case DwgItemType::kVector2d:
        es = takeCoordinates(out.type, out.real, 2);
        break;
    case DwgItemType::kPoint3d:
    case DwgItemType::kVector3d:
        es = takeCoordinates(out.type, out.real, 3);
        break;
    case DwgItemType::kHandle:
        es = readAcDbHandle(&out.handle);
        break;
    case DwgItemType::kHardOwnershipId:
    case DwgItemType::kSoftOwnershipId:
    case DwgItemType::kHardPointerId:
    case DwgItemType::kSoftPointerId:
        // Goes through takeId for every kind, which also keeps m_lastId in step for the ids after
        // this one.
        es = takeId(out.type, &out.id);
        break;
    default:
        return fail(Acad::eFilerError);
    }
    // The error is already in m_status, and *item keeps what it held before.
    if (es != Acad::eOk)
        return es;
    *item = std::move(out);
    return Acad::eOk;
}

} // namespace cad::persist
