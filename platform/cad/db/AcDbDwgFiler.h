// The binary filer interface every object files itself through
// (dwgInFields/dwgOutFields): typed values in a fixed order, ids by the kind
// of reference. Implementations decide the encoding: the native file writes
// handles, the in-process copy, undo and clone filers write stub addresses.
#pragma once

#include "platform/cad/db/AcDbConstants.h"
#include "platform/cad/db/AcDbHandle.h"
#include "platform/cad/db/AcDbObjectId.h"
#include "platform/cad/db/ErrorStatus.h"
#include "platform/cad/rx/AcRxObject.h"
#include "platform/cad/rx/AdeskTypes.h"

#include <string>

class AcDbDatabase;
class AcGePoint2d;
class AcGePoint3d;
class AcGeVector2d;
class AcGeVector3d;
namespace cad {
struct DwgItem;
}
namespace cad::persist {
class FileDwgFiler;
}

class AcDbDwgFiler : public AcRxObject {
    ACRX_DECLARE_MEMBERS(AcDbDwgFiler);

public:
    ~AcDbDwgFiler() override;

    /// eOk until a read or write fails; the first failure sticks until
    /// resetFilerStatus. Every read after a failure fails too.
    virtual Acad::ErrorStatus filerStatus() const = 0;
    virtual AcDb::FilerType filerType() const = 0;
    virtual void setFilerStatus(Acad::ErrorStatus status) = 0;
    virtual void resetFilerStatus() = 0;
    /// The database being read or written; null when none applies.
    virtual AcDbDatabase* database() const = 0;

    // Each read answers eOk, or the failure (eEndOfFile past the end of the
    // data, eFilerError for a value of another type); on failure the output
    // is left unchanged and filerStatus() is set.
    virtual Acad::ErrorStatus readInt8(Adesk::Int8* value) = 0;
    virtual Acad::ErrorStatus readInt16(Adesk::Int16* value) = 0;
    virtual Acad::ErrorStatus readInt32(Adesk::Int32* value) = 0;
    virtual Acad::ErrorStatus readInt64(Adesk::Int64* value) = 0;
    virtual Acad::ErrorStatus readUInt8(Adesk::UInt8* value) = 0;
    virtual Acad::ErrorStatus readUInt16(Adesk::UInt16* value) = 0;
    virtual Acad::ErrorStatus readUInt32(Adesk::UInt32* value) = 0;
    virtual Acad::ErrorStatus readUInt64(Adesk::UInt64* value) = 0;
    virtual Acad::ErrorStatus readBool(Adesk::Boolean* value) = 0;
    Acad::ErrorStatus readBoolean(Adesk::Boolean* value) { return readBool(value); }
    virtual Acad::ErrorStatus readDouble(double* value) = 0;
    /// A new string (UTF-8 bytes, release with acutDelString).
    virtual Acad::ErrorStatus readString(char** value) = 0;
    virtual Acad::ErrorStatus readString(std::string& value) = 0;
    /// Exactly length bytes.
    virtual Acad::ErrorStatus readBytes(void* buffer, Adesk::UInt32 length) = 0;
    virtual Acad::ErrorStatus readPoint2d(AcGePoint2d* value) = 0;
    virtual Acad::ErrorStatus readPoint3d(AcGePoint3d* value) = 0;
    virtual Acad::ErrorStatus readVector2d(AcGeVector2d* value) = 0;
    virtual Acad::ErrorStatus readVector3d(AcGeVector3d* value) = 0;
    virtual Acad::ErrorStatus readAcDbHandle(AcDbHandle* value) = 0;
    virtual Acad::ErrorStatus readHardOwnershipId(AcDbHardOwnershipId* value) = 0;
    virtual Acad::ErrorStatus readSoftOwnershipId(AcDbSoftOwnershipId* value) = 0;
    virtual Acad::ErrorStatus readHardPointerId(AcDbHardPointerId* value) = 0;
    virtual Acad::ErrorStatus readSoftPointerId(AcDbSoftPointerId* value) = 0;

    virtual Acad::ErrorStatus writeInt8(Adesk::Int8 value) = 0;
    virtual Acad::ErrorStatus writeInt16(Adesk::Int16 value) = 0;
    virtual Acad::ErrorStatus writeInt32(Adesk::Int32 value) = 0;
    virtual Acad::ErrorStatus writeInt64(Adesk::Int64 value) = 0;
    virtual Acad::ErrorStatus writeUInt8(Adesk::UInt8 value) = 0;
    virtual Acad::ErrorStatus writeUInt16(Adesk::UInt16 value) = 0;
    virtual Acad::ErrorStatus writeUInt32(Adesk::UInt32 value) = 0;
    virtual Acad::ErrorStatus writeUInt64(Adesk::UInt64 value) = 0;
    virtual Acad::ErrorStatus writeBool(Adesk::Boolean value) = 0;
    Acad::ErrorStatus writeBoolean(Adesk::Boolean value) { return writeBool(value); }
    virtual Acad::ErrorStatus writeDouble(double value) = 0;
    /// A null string is filed as the empty string.
    virtual Acad::ErrorStatus writeString(const char* value) = 0;
    virtual Acad::ErrorStatus writeString(const std::string& value) = 0;
    virtual Acad::ErrorStatus writeBytes(const void* buffer, Adesk::UInt32 length) = 0;
    virtual Acad::ErrorStatus writePoint2d(const AcGePoint2d& value) = 0;
    virtual Acad::ErrorStatus writePoint3d(const AcGePoint3d& value) = 0;
    virtual Acad::ErrorStatus writeVector2d(const AcGeVector2d& value) = 0;
    virtual Acad::ErrorStatus writeVector3d(const AcGeVector3d& value) = 0;
    virtual Acad::ErrorStatus writeAcDbHandle(const AcDbHandle& value) = 0;
    virtual Acad::ErrorStatus writeHardOwnershipId(const AcDbHardOwnershipId& value) = 0;
    virtual Acad::ErrorStatus writeSoftOwnershipId(const AcDbSoftOwnershipId& value) = 0;
    virtual Acad::ErrorStatus writeHardPointerId(const AcDbHardPointerId& value) = 0;
    virtual Acad::ErrorStatus writeSoftPointerId(const AcDbSoftPointerId& value) = 0;

    /// The version of the native drawing format being written, or that of
    /// the file being read. The file writes what every class files with
    /// the filer of its current version; a class that files more than it
    /// did in an older version reads the new fields only from a version
    /// that has them (and the format's version goes up with such a change).
    /// Every other filer answers the current version.
    /// 3: entities file their linetype and linetype scale, and a rotated
    /// dimension what it measures (2 has neither). 4: the same values, the
    /// file's records in chunks that each name their classes.
    static constexpr Adesk::UInt32 kNativeFormatVersion = 4;
    virtual Adesk::UInt32 nativeFormatVersion() const { return kNativeFormatVersion; }

    /// Reads the next value whatever its type, for proxies that keep the
    /// data of a class nobody registered. eEndOfObject when the current
    /// object's data is used up (filerStatus() stays eOk);
    /// eNotApplicable from filers whose data does not say its own types.
    virtual Acad::ErrorStatus readNextItem(cad::DwgItem* item);

    /// The native file's writer when this filer is one, else null: the
    /// classes filed most often (a drawing's texts and lines) write their
    /// values through it with its inline writers, the same values without
    /// a virtual call each.
    cad::persist::FileDwgFiler* nativeFileWriter() const { return m_nativeFileWriter; }

protected:
    AcDbDwgFiler() = default;
    void setNativeFileWriter(cad::persist::FileDwgFiler* writer) { m_nativeFileWriter = writer; }

private:
    cad::persist::FileDwgFiler* m_nativeFileWriter = nullptr;
};
