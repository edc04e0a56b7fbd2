// The DXF filer interface objects file themselves through (dxfInFields /
// dxfOutFields): group-coded values, one at a time, with subclass markers.
// Ids travel as entity names in result buffers and are written as handles.
#pragma once

#include "platform/cad/db/AcDbConstants.h"
#include "platform/cad/db/AcDbHandle.h"
#include "platform/cad/db/AcDbObjectId.h"
#include "platform/cad/db/ErrorStatus.h"
#include "platform/cad/rx/AcRxObject.h"
#include "platform/cad/rx/AdeskTypes.h"
#include "platform/cad/rx/adsdef.h"

#include <string>

class AcDbDatabase;
class AcGePoint2d;
class AcGePoint3d;
class AcGeVector3d;

class AcDbDxfFiler : public AcRxObject {
    ACRX_DECLARE_MEMBERS(AcDbDxfFiler);

public:
    ~AcDbDxfFiler() override;

    /// eOk until something fails; the first failure sticks until
    /// resetFilerStatus. Reaching the end of an object is not a failure.
    virtual Acad::ErrorStatus filerStatus() const { return m_status; }
    virtual void resetFilerStatus();
    virtual void setFilerStatus(Acad::ErrorStatus status);
    virtual AcDb::FilerType filerType() const = 0;
    virtual AcDbDatabase* database() const = 0;

    // --- reading ----------------------------------------------------------
    /// Reads the next group into item (restype = group code; rbnext set to
    /// null). Strings and binary data in item belong to the filer and stay
    /// valid until the next read: do not release them. Ids (codes 320-369,
    /// 390-399) come as entity names (resval.rlname; acdbGetObjectId gives
    /// the id). Answers eEndOfObject, without reading and without changing
    /// filerStatus(), when the object's data is used up: the next group is a
    /// 0, or xdata (1000 and up) while readingExtendedData() is false, or the
    /// data ended. So a class that reads "until not eOk" stops before the
    /// xdata, which AcDbObject::dxfIn reads with readingExtendedData() set.
    virtual Acad::ErrorStatus readItem(resbuf* item) = 0;
    Acad::ErrorStatus readResBuf(resbuf* item) { return readItem(item); }
    /// Makes the group just read the next one to read again (one level).
    virtual void pushBackItem() = 0;
    virtual Adesk::Boolean atEOF() = 0;
    /// readItem would answer eEndOfObject (see there).
    virtual Adesk::Boolean atEndOfObject() = 0;
    /// Whether xdata groups are being read (set by AcDbObject::dxfIn).
    bool readingExtendedData() const { return m_readingXData; }
    void setReadingExtendedData(bool reading) { m_readingXData = reading; }
    /// True, consuming the marker, when the next group is 100 with exactly
    /// this name; otherwise false and nothing is consumed.
    virtual Adesk::Boolean atSubclassData(const char* subClassName);
    /// The next group is xdata (1001 and up); nothing is consumed.
    virtual Adesk::Boolean atExtendedData();
    /// The next group is 101 (an embedded object); nothing is consumed.
    virtual Adesk::Boolean atEmbeddedObjectStart();

    // --- typed reading ----------------------------------------------------
    // A class reads a group in two steps: readGroupCode reads the next group
    // whole (a point with its 20 and 30, every check readItem makes) and
    // answers its code, then one of the value readers below puts the value
    // straight into the class's member. A group whose value is not asked for
    // is simply passed over. readGroupCode answers what readItem would
    // (eEndOfObject, failures, groups it drops); pushBackItem makes the
    // group read last, by either way, the next one again. The defaults go
    // through readItem, so every filer has them; a filer reading text
    // overrides them to skip the result buffer and, for texts and ids, the
    // copies and lookups it needs.
    virtual Acad::ErrorStatus readGroupCode(int& code);
    // The value of the group readGroupCode answered last. eInvalidResBuf,
    // the destination untouched, when the group's kind is not the one asked
    // for (or no group was read). Integers take both 16- and 32-bit groups;
    // a real takes the real groups (40-59, 140-149, ... and the 3x of a
    // point read alone, such as 39); points and vectors take the point
    // groups, a 2D point dropping z.
    virtual Acad::ErrorStatus readDouble(double& value);
    virtual Acad::ErrorStatus readPoint2d(AcGePoint2d& value);
    virtual Acad::ErrorStatus readPoint3d(AcGePoint3d& value);
    virtual Acad::ErrorStatus readVector3d(AcGeVector3d& value);
    virtual Acad::ErrorStatus readInt16(Adesk::Int16& value);
    virtual Acad::ErrorStatus readInt32(Adesk::Int32& value);
    /// A text group (0-9, 100-109, 300-309, 1000, ... and codes of no known
    /// kind), in UTF-8. Handles written as text (5, 105, 320-329, 1005)
    /// come as their text too.
    virtual Acad::ErrorStatus readString(std::string& value);
    /// A reference (330-369, 390-399, 480-481): the id of its handle in the
    /// filer's database; the null id for a null handle.
    virtual Acad::ErrorStatus readObjectId(AcDbObjectId& value);
    /// A handle written as text (5, 105, 320-329, 1005).
    virtual Acad::ErrorStatus readHandle(AcDbHandle& value);

    // --- writing ----------------------------------------------------------
    /// Writes one group; the value member follows from the code's kind.
    /// Entity names (330-369) are written as the handles of their ids.
    Acad::ErrorStatus writeItem(const resbuf& item) { return writeGroup(item, precision()); }
    Acad::ErrorStatus writeResBuf(const resbuf& item) { return writeItem(item); }
    // The typed writers make one result buffer for writeGroup. They are
    // virtual so that a filer writing text can take the value as it is,
    // without the result buffer, for the codes whose kind it matches; it
    // must write what writeGroup would.
    virtual Acad::ErrorStatus writeItem(AcDb::DxfCode code, const char* value);
    virtual Acad::ErrorStatus writeItem(AcDb::DxfCode code, const AcDbObjectId& id);
    virtual Acad::ErrorStatus writeItem(AcDb::DxfCode code, const AcDbHandle& handle);
    Acad::ErrorStatus writeItem(AcDb::DxfCode code, Adesk::Int8 value);
    virtual Acad::ErrorStatus writeItem(AcDb::DxfCode code, Adesk::Int16 value);
    virtual Acad::ErrorStatus writeItem(AcDb::DxfCode code, Adesk::Int32 value);
    Acad::ErrorStatus writeItem(AcDb::DxfCode code, Adesk::UInt16 value);
    Acad::ErrorStatus writeItem(AcDb::DxfCode code, Adesk::UInt32 value);
    Acad::ErrorStatus writeItem(AcDb::DxfCode code, bool value);
    /// precision: significant digits for text output; kDfltPrec uses the
    /// filer's precision().
    virtual Acad::ErrorStatus writeItem(AcDb::DxfCode code, double value,
                                        int precision = AcDb::kDfltPrec);
    virtual Acad::ErrorStatus writeItem(AcDb::DxfCode code, const AcGePoint2d& value,
                                        int precision = AcDb::kDfltPrec);
    virtual Acad::ErrorStatus writeItem(AcDb::DxfCode code, const AcGePoint3d& value,
                                        int precision = AcDb::kDfltPrec);
    virtual Acad::ErrorStatus writeItem(AcDb::DxfCode code, const AcGeVector3d& value,
                                        int precision = AcDb::kDfltPrec);
    Acad::ErrorStatus writeBytes(AcDb::DxfCode code, const void* data, Adesk::UInt32 length);
    Acad::ErrorStatus writeString(AcDb::DxfCode code, const char* value) {
        return writeItem(code, value);
    }
    Acad::ErrorStatus writeObjectId(AcDb::DxfCode code, const AcDbObjectId& id) {
        return writeItem(code, id);
    }
    Acad::ErrorStatus writeInt32(AcDb::DxfCode code, Adesk::Int32 value) {
        return writeItem(code, value);
    }
    Acad::ErrorStatus writeInt16(AcDb::DxfCode code, Adesk::Int16 value) {
        return writeItem(code, value);
    }
    Acad::ErrorStatus writeDouble(AcDb::DxfCode code, double value,
                                  int precision = AcDb::kDfltPrec) {
        return writeItem(code, value, precision);
    }

    /// Significant digits of reals written as text (1..16, default 16).
    virtual int precision() const { return m_precision; }
    virtual void setPrecision(int decimalDigits);

protected:
    AcDbDxfFiler() = default;
    /// Writes one group with the given precision (already resolved, 1..16).
    virtual Acad::ErrorStatus writeGroup(const resbuf& item, int precision) = 0;

private:
    Acad::ErrorStatus m_status = Acad::eOk;
    int m_precision = AcDb::kMaxPrec;
    bool m_readingXData = false;
    /// The group the default typed readers answer from.
    bool m_haveGroup = false;
    resbuf m_group{};
};
