// A DWG filer on a byte buffer in memory: the copy filer of clone(), and the
// base the undo and clone filers build on. Each value is stored after a type
// tag (cad::DwgItemType), so a read of the wrong type is caught (eFilerError)
// and proxies can take values they do not know. Ids are stored as the
// address of their stub: the bytes mean something only inside this process
// while the database lives, never in a file.
//
// Stream layout, per value: 1 byte tag, then little-endian payload:
//   integers and bool   1/2/4/8 bytes by type (bool 1 byte, 0 or 1)
//   double              8 bytes IEEE
//   point/vector        2 or 3 doubles
//   string, bytes       UInt32 length, then the bytes (no terminator)
//   handle              8 bytes
//   ids                 8 bytes, the stub address (0 for null)
#pragma once

#include "platform/cad/db/AcDbDwgFiler.h"
#include "platform/cad/db/FiledItem.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace cad {

class MemoryDwgFiler : public AcDbDwgFiler {
public:
    explicit MemoryDwgFiler(AcDbDatabase* database = nullptr,
                            AcDb::FilerType type = AcDb::kCopyFiler);
    ~MemoryDwgFiler() override;

    const std::vector<std::uint8_t>& buffer() const { return m_buffer; }
    /// Replaces the data and starts reading at its beginning.
    void setBuffer(std::vector<std::uint8_t> bytes);
    /// Hands the data over, leaving the filer empty (a caller that files
    /// many objects reuses one buffer's room).
    std::vector<std::uint8_t> takeBuffer() { return std::exchange(m_buffer, {}); }
    /// Starts reading again at the beginning; keeps the data and the status.
    void rewind() { m_readPos = 0; }
    std::size_t readPosition() const { return m_readPos; }
    /// Marks where the current object's data ends (readNextItem answers
    /// eEndOfObject there); by default the end of the buffer.
    void setObjectEnd(std::size_t position) { m_objectEnd = position; }
    void setFilerType(AcDb::FilerType type) { m_type = type; }
    void setDatabase(AcDbDatabase* database) { m_database = database; }

    Acad::ErrorStatus filerStatus() const override { return m_status; }
    AcDb::FilerType filerType() const override { return m_type; }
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

protected:
    /// How ids are filed. Clone filers override these to collect owned ids
    /// or translate through an id map; the defaults store the stub address.
    virtual Acad::ErrorStatus writeId(DwgItemType kind, const AcDbObjectId& id);
    virtual Acad::ErrorStatus readId(DwgItemType kind, AcDbObjectId* id);

    /// Low-level access for derived filers.
    void putTag(DwgItemType type);
    void putRaw(const void* data, std::size_t length);
    /// A tag and a value of N bytes in one step: undo filing writes every
    /// field of every object a command changes through here.
    template <std::size_t N>
    void putTagged(DwgItemType type, const void* data) {
        const std::size_t at = m_buffer.size();
        m_buffer.resize(at + 1 + N);
        m_buffer[at] = static_cast<std::uint8_t>(type);
        std::memcpy(m_buffer.data() + at + 1, data, N);
    }
    Acad::ErrorStatus writeText(std::string_view value);
    /// Checks the next tag is type and consumes it; sets the status on
    /// failure (eEndOfFile, eFilerError).
    Acad::ErrorStatus takeTag(DwgItemType type);
    Acad::ErrorStatus takeRaw(void* data, std::size_t length);

private:
    Acad::ErrorStatus fail(Acad::ErrorStatus status);

    std::vector<std::uint8_t> m_buffer;
    std::size_t m_readPos = 0;
    std::size_t m_objectEnd = SIZE_MAX;
    AcDbDatabase* m_database = nullptr;
    AcDb::FilerType m_type = AcDb::kCopyFiler;
    Acad::ErrorStatus m_status = Acad::eOk;
};

} // namespace cad
