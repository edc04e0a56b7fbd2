// The DWG filer of the native drawing file (format versions 2 and 3): each value a
// tag byte and a compact payload, ids as positions in the file's object
// table. Writing appends to a buffer the file writer empties into the file
// as it goes; reading takes the values of one span of memory (the mapped
// file) without copying it.
//
// Tag byte: the value's cad::DwgItemType in bits 0-4, a form F in bits 5-7.
//
//   type                        F and what follows the tag
//   integers, bool, handle,     F 0-6: the value is F (integers as
//   ids                         unsigned, signed ones zigzag: 0,-1,1,-2 as
//                               0,1,2,3); F 7: the value as a varint
//   string, bytes               the length as an integer; then the bytes
//   double                      F 0: +0.0; 1: 1.0; 2: 4 bytes, an IEEE
//                               float that is the value exactly; 3: 8 bytes
//                               IEEE double
//   point, vector               F 0; a byte of 2-bit forms, coordinate x in
//                               bits 0-1, then y, z, each as a double's F;
//                               then the coordinates' bytes in order
//
// Varints are little-endian base 128 (7 bits a byte, the high bit set on
// every byte but the last), at most 10 bytes. An id is 0 for null, else
// 1 + the zigzagged difference between the position of its object in the
// file's object table (counted from 1) and that of the id before it that
// was not null, in the same run of values (a record, or the file's values
// before the first record; the first is taken from 0). So the entities a
// block lists one after the other take a byte each. An id of an object the
// file does not hold (another drawing's, one never added) is written as
// null.
#pragma once

#include "platform/cad/db/AcDbDwgFiler.h"
#include "platform/cad/db/FiledItem.h"
#include "platform/cad/ge/AcGePoint3d.h"
#include "platform/cad/ge/AcGeVector3d.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace cad {
struct ObjectStub;
}

namespace cad::persist {

/// The pieces of the values' encoding the inline writers below use.
namespace filed {

constexpr unsigned kFormShift = 5;
constexpr unsigned kVarintForm = 7;

// The forms of a real (a double, or one coordinate of a point).
constexpr unsigned kZero = 0;
constexpr unsigned kOne = 1;
constexpr unsigned kFloat = 2;
constexpr unsigned kDouble = 3;

constexpr std::uint8_t tag(DwgItemType type, unsigned form) {
    return static_cast<std::uint8_t>(static_cast<unsigned>(type) | (form << kFormShift));
}

/// Writes the bytes of a real's form at out (none for 0 and 1) and says
/// the form; answers the byte after them. The form is found and its bytes
/// written in one go, so a coordinate is looked at once.
inline std::uint8_t* putReal(std::uint8_t* out, double value, unsigned& form) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if (bits == 0) {
        form = kZero;
        return out;
    }
    if (value == 1.0) {
        form = kOne;
        return out;
    }
    // The range test keeps the conversion defined; NaN fails it and is
    // written whole, with its payload.
    if (std::fabs(value) <= FLT_MAX) {
        const float f = static_cast<float>(value);
        if (static_cast<double>(f) == value) {
            std::memcpy(out, &f, 4);
            form = kFloat;
            return out + 4;
        }
    }
    std::memcpy(out, &value, 8);
    form = kDouble;
    return out + 8;
}

inline std::uint8_t* putVarintAt(std::uint8_t* out, std::uint64_t value) {
    while (value >= 0x80) {
        *out++ = static_cast<std::uint8_t>(value | 0x80);
        value >>= 7;
    }
    *out++ = static_cast<std::uint8_t>(value);
    return out;
}

constexpr std::uint64_t zigzag(std::int64_t value) {
    return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}

} // namespace filed

class FileDwgFiler final : public AcDbDwgFiler {
public:
    /// A filer that writes. positionOfStub[stub->index] is the file position
    /// + 1 of the object of that stub, 0 when the file does not hold it; it
    /// must outlive the filer. Without it the position of a stub is its
    /// index, for the first `objects` stubs of the database.
    FileDwgFiler(AcDbDatabase* database, const std::vector<std::uint32_t>* positionOfStub,
                 std::uint32_t objects);
    /// A filer that reads. ids[i] is the object at position i of the file's
    /// table; it must outlive the filer. Values come from setInput.
    FileDwgFiler(AcDbDatabase* database, const std::vector<AcDbObjectId>* ids);
    ~FileDwgFiler() override;

    // --- the written bytes -----------------------------------------------
    const std::uint8_t* data() const { return m_out.get(); }
    std::size_t size() const { return m_size; }
    /// Forgets the written bytes (kept capacity); the writer calls it once
    /// it has put them into the file.
    void clearOutput() {
        m_size = 0;
        m_limit = m_capacity;
        m_run = kNoRun;
    }
    /// Hands the written bytes over in buffer (size their count, capacity
    /// the buffer's) and goes on writing into the buffer given, emptied.
    void swapOutput(std::unique_ptr<std::uint8_t[]>& buffer, std::size_t& size,
                    std::size_t& capacity) {
        std::swap(m_out, buffer);
        std::swap(m_capacity, capacity);
        size = m_size;
        m_size = 0;
        m_limit = m_capacity;
    }
    /// Makes room for `bytes` written bytes at once (the memory is taken as
    /// it is written): a buffer that grows by doubling keeps the copies it
    /// grew from.
    void reserveOutput(std::size_t bytes) {
        if (m_capacity - m_size < bytes)
            grow(bytes);
        setLimit();
    }
    /// Called inside a long sized run whenever a piece of it is complete:
    /// the bytes written so far are whole then, and flush may take them
    /// (swapOutput, clearOutput), so a long record need not be held whole.
    /// Empty: the run stays in the buffer.
    void setFlush(std::function<void()> flush) { m_flush = std::move(flush); }
    /// A varint outside the typed values, for the file's own layout.
    void putVarint(std::uint64_t value) {
        std::uint8_t* out = room(10);
        while (value >= 0x80) {
            *out++ = static_cast<std::uint8_t>(value | 0x80);
            value >>= 7;
        }
        *out++ = static_cast<std::uint8_t>(value);
        m_size = static_cast<std::size_t>(out - m_out.get());
    }
    /// Bytes filed before by another filer of the same file.
    void putBytes(const std::uint8_t* bytes, std::size_t size) {
        if (size > 0)
            std::memcpy(room(size), bytes, size);
        m_size += size;
    }
    /// Starts a run of values whose length the caller puts before them:
    /// its ids are counted from 0 again, as in a sized run.
    void beginRun() { m_lastId = 0; }
    /// Starts a run of bytes led by its length (a record); endSizedRun puts
    /// the length there once the run is written. Its ids are counted from 0
    /// again, as setInput does for a reader. A run longer than kPiece is
    /// written in pieces: length 0, then each piece led by its length, then
    /// a 0 (an empty run too is length 0 and no pieces).
    void beginSizedRun();
    void endSizedRun() {
        // Most records take one byte for their length.
        const std::size_t length = m_size - m_run - 1;
        if (!m_pieces && length - 1 < 127) {
            m_out[m_run] = static_cast<std::uint8_t>(length);
            m_run = kNoRun;
            m_limit = m_capacity;
            return;
        }
        endLongerRun();
    }
    /// The bytes of a piece of a long run.
    static constexpr std::size_t kPiece = std::size_t{1} << 14;

    // --- the bytes read ----------------------------------------------------
    /// Reads from [begin, end) from now on; readNextItem ends at end.
    void setInput(const std::uint8_t* begin, const std::uint8_t* end) {
        m_in = begin;
        m_end = end;
        m_lastId = 0;
    }
    const std::uint8_t* inputPosition() const { return m_in; }
    const std::uint8_t* inputEnd() const { return m_end; }
    /// A varint outside the typed values; false (nothing read) when the
    /// input ends inside it or it is longer than 64 bits.
    [[nodiscard]] bool takeVarint(std::uint64_t& value);

    Acad::ErrorStatus filerStatus() const override { return m_status; }
    AcDb::FilerType filerType() const override { return AcDb::kFileFiler; }
    void setFilerStatus(Acad::ErrorStatus status) override;
    void resetFilerStatus() override { m_status = Acad::eOk; }
    AcDbDatabase* database() const override { return m_database; }

    Acad::ErrorStatus readInt8(Adesk::Int8* value) override;
    Acad::ErrorStatus readInt16(Adesk::Int16* value) override;
    Acad::ErrorStatus readInt32(Adesk::Int32* value) override;
    Acad::ErrorStatus readInt64(Adesk::Int64* value) override;
    Acad::ErrorStatus readUInt8(Adesk::UInt8* value) override;
    Acad::ErrorStatus readUInt16(Adesk::UInt16* value) override;
    Acad::ErrorStatus readUInt32(Adesk::UInt32* value) override;
    Acad::ErrorStatus readUInt64(Adesk::UInt64* value) override;
    Acad::ErrorStatus readBool(Adesk::Boolean* value) override;
    Acad::ErrorStatus readDouble(double* value) override;
    Acad::ErrorStatus readString(char** value) override;
    Acad::ErrorStatus readString(std::string& value) override;
    Acad::ErrorStatus readBytes(void* buffer, Adesk::UInt32 length) override;
    Acad::ErrorStatus readPoint2d(AcGePoint2d* value) override;
    Acad::ErrorStatus readPoint3d(AcGePoint3d* value) override;
    Acad::ErrorStatus readVector2d(AcGeVector2d* value) override;
    Acad::ErrorStatus readVector3d(AcGeVector3d* value) override;
    Acad::ErrorStatus readAcDbHandle(AcDbHandle* value) override;
    Acad::ErrorStatus readHardOwnershipId(AcDbHardOwnershipId* value) override;
    Acad::ErrorStatus readSoftOwnershipId(AcDbSoftOwnershipId* value) override;
    Acad::ErrorStatus readHardPointerId(AcDbHardPointerId* value) override;
    Acad::ErrorStatus readSoftPointerId(AcDbSoftPointerId* value) override;

    Acad::ErrorStatus writeInt8(Adesk::Int8 value) override;
    Acad::ErrorStatus writeInt16(Adesk::Int16 value) override;
    Acad::ErrorStatus writeInt32(Adesk::Int32 value) override;
    Acad::ErrorStatus writeInt64(Adesk::Int64 value) override;
    Acad::ErrorStatus writeUInt8(Adesk::UInt8 value) override;
    Acad::ErrorStatus writeUInt16(Adesk::UInt16 value) override;
    Acad::ErrorStatus writeUInt32(Adesk::UInt32 value) override;
    Acad::ErrorStatus writeUInt64(Adesk::UInt64 value) override;
    Acad::ErrorStatus writeBool(Adesk::Boolean value) override;
    Acad::ErrorStatus writeDouble(double value) override;
    Acad::ErrorStatus writeString(const char* value) override;
    Acad::ErrorStatus writeString(const std::string& value) override;
    Acad::ErrorStatus writeBytes(const void* buffer, Adesk::UInt32 length) override;
    Acad::ErrorStatus writePoint2d(const AcGePoint2d& value) override;
    Acad::ErrorStatus writePoint3d(const AcGePoint3d& value) override;
    Acad::ErrorStatus writeVector2d(const AcGeVector2d& value) override;
    Acad::ErrorStatus writeVector3d(const AcGeVector3d& value) override;
    Acad::ErrorStatus writeAcDbHandle(const AcDbHandle& value) override;
    Acad::ErrorStatus writeHardOwnershipId(const AcDbHardOwnershipId& value) override;
    Acad::ErrorStatus writeSoftOwnershipId(const AcDbSoftOwnershipId& value) override;
    Acad::ErrorStatus writeHardPointerId(const AcDbHardPointerId& value) override;
    Acad::ErrorStatus writeSoftPointerId(const AcDbSoftPointerId& value) override;

    Acad::ErrorStatus readNextItem(DwgItem* item) override;

    Adesk::UInt32 nativeFormatVersion() const override { return m_version; }
    /// The version of the file being read (one of this layout's).
    void setNativeFormatVersion(Adesk::UInt32 version) { m_version = version; }

private:
    /// Room for n more bytes at m_out.get() + m_size.
    std::uint8_t* room(std::size_t n) {
        if (m_size + n > m_limit)
            roomInRun(n);
        return m_out.get() + m_size;
    }
    /// room past m_limit: more capacity, or the next piece of a long run.
    void roomInRun(std::size_t n);
    void grow(std::size_t n);
    /// Ends the current piece of a long run (its length before it) and
    /// starts the next.
    void cutPiece();
    /// Puts the length of the bytes after `at` into the byte kept at `at`,
    /// moving them up when it takes more than that byte.
    void putLengthAt(std::size_t at);
    void setLimit();
    /// endSizedRun of a run that is empty, longer than 127 bytes or in
    /// pieces.
    void endLongerRun();
    static constexpr std::size_t kNoRun = ~std::size_t{0};
    void putUnsigned(DwgItemType type, std::uint64_t value);
    template <int N>
    void putCoordinates(DwgItemType type, const double* values);
    Acad::ErrorStatus putId(DwgItemType kind, const AcDbObjectId& id);

    Acad::ErrorStatus fail(Acad::ErrorStatus status);
    /// The form of the next value, which must be of `type`.
    Acad::ErrorStatus takeTag(DwgItemType type, unsigned& form);
    Acad::ErrorStatus takeUnsigned(DwgItemType type, std::uint64_t& value);
    Acad::ErrorStatus takeSigned(DwgItemType type, std::int64_t& value);
    Acad::ErrorStatus takeReal(unsigned form, double& value);
    Acad::ErrorStatus takeCoordinates(DwgItemType type, double* values, int count);
    Acad::ErrorStatus takeRun(DwgItemType type, const std::uint8_t*& bytes, std::size_t& length);
    Acad::ErrorStatus takeId(DwgItemType kind, AcDbObjectId* id);

    AcDbDatabase* m_database = nullptr;
    Acad::ErrorStatus m_status = Acad::eOk;
    Adesk::UInt32 m_version = kNativeFormatVersion;

    const std::vector<std::uint32_t>* m_positionOfStub = nullptr;
    std::uint32_t m_objects = 0;
    std::unique_ptr<std::uint8_t[]> m_out;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
    /// How far m_size may go before room() looks again: the capacity, or
    /// in a sized run the end of its current piece.
    std::size_t m_limit = 0;
    /// The byte kept for the length of the sized run being written (or of
    /// its current piece, when m_pieces); kNoRun outside a run.
    std::size_t m_run = kNoRun;
    bool m_pieces = false;
    std::function<void()> m_flush;

    /// The position of the last id that was not null in this run of values.
    std::uint64_t m_lastId = 0;

    const std::vector<AcDbObjectId>* m_ids = nullptr;
    const std::uint8_t* m_in = nullptr;  ///< next byte to read
    const std::uint8_t* m_end = nullptr; ///< one past the last byte of the input
};

// The writers of the values most objects file, inline: the classes filed
// most often call them through nativeFileWriter() without a virtual call.

inline void FileDwgFiler::putUnsigned(DwgItemType type, std::uint64_t value) {
    std::uint8_t* out = room(11);
    if (value < filed::kVarintForm) {
        *out++ = filed::tag(type, static_cast<unsigned>(value));
    } else {
        *out++ = filed::tag(type, filed::kVarintForm);
        out = filed::putVarintAt(out, value);
    }
    m_size = static_cast<std::size_t>(out - m_out.get());
}

template <int N>
inline void FileDwgFiler::putCoordinates(DwgItemType type, const double* values) {
    std::uint8_t* const start = room(2 + 8 * N);
    std::uint8_t* out = start + 2;
    unsigned packed = 0;
    for (int i = 0; i < N; ++i) {
        unsigned form;
        out = filed::putReal(out, values[i], form);
        packed |= form << (2 * i);
    }
    start[0] = filed::tag(type, 0);
    start[1] = static_cast<std::uint8_t>(packed);
    m_size = static_cast<std::size_t>(out - m_out.get());
}

inline Acad::ErrorStatus FileDwgFiler::writeInt16(Adesk::Int16 value) {
    putUnsigned(DwgItemType::kInt16, filed::zigzag(value));
    return m_status;
}
inline Acad::ErrorStatus FileDwgFiler::writeInt32(Adesk::Int32 value) {
    putUnsigned(DwgItemType::kInt32, filed::zigzag(value));
    return m_status;
}
inline Acad::ErrorStatus FileDwgFiler::writeUInt8(Adesk::UInt8 value) {
    putUnsigned(DwgItemType::kUInt8, value);
    return m_status;
}
inline Acad::ErrorStatus FileDwgFiler::writeUInt16(Adesk::UInt16 value) {
    putUnsigned(DwgItemType::kUInt16, value);
    return m_status;
}

inline Acad::ErrorStatus FileDwgFiler::writeDouble(double value) {
    std::uint8_t* const start = room(9);
    unsigned form;
    std::uint8_t* const out = filed::putReal(start + 1, value, form);
    start[0] = filed::tag(DwgItemType::kDouble, form);
    m_size = static_cast<std::size_t>(out - m_out.get());
    return m_status;
}

inline Acad::ErrorStatus FileDwgFiler::writeString(const char* value) {
    const std::size_t n = value != nullptr ? std::strlen(value) : 0;
    putUnsigned(DwgItemType::kString, n);
    if (n > 0)
        std::memcpy(room(n), value, n);
    m_size += n;
    return m_status;
}

inline Acad::ErrorStatus FileDwgFiler::writeString(const std::string& value) {
    putUnsigned(DwgItemType::kString, value.size());
    std::memcpy(room(value.size()), value.data(), value.size());
    m_size += value.size();
    return m_status;
}

inline Acad::ErrorStatus FileDwgFiler::writePoint3d(const AcGePoint3d& value) {
    const double xyz[3] = {value.x, value.y, value.z};
    putCoordinates<3>(DwgItemType::kPoint3d, xyz);
    return m_status;
}
inline Acad::ErrorStatus FileDwgFiler::writeVector3d(const AcGeVector3d& value) {
    const double xyz[3] = {value.x, value.y, value.z};
    putCoordinates<3>(DwgItemType::kVector3d, xyz);
    return m_status;
}
inline Acad::ErrorStatus FileDwgFiler::writeHardOwnershipId(const AcDbHardOwnershipId& value) {
    return putId(DwgItemType::kHardOwnershipId, value);
}
inline Acad::ErrorStatus FileDwgFiler::writeHardPointerId(const AcDbHardPointerId& value) {
    return putId(DwgItemType::kHardPointerId, value);
}
inline Acad::ErrorStatus FileDwgFiler::writeSoftPointerId(const AcDbSoftPointerId& value) {
    return putId(DwgItemType::kSoftPointerId, value);
}

} // namespace cad::persist
