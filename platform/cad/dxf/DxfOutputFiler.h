// The DXF filer objects write themselves to while a drawing is saved as DXF:
// result buffers from dxfOutFields become groups of the tag writer, ids
// become handles.
#pragma once

#include "platform/cad/db/AcDbDxfFiler.h"
#include "platform/cad/dxf/TagWriter.h"

namespace cad::dxf {

class DxfOutputFiler final : public AcDbDxfFiler {
public:
    /// Writes to `writer` on behalf of `db`; both must outlive the filer.
    DxfOutputFiler(TagWriter& writer, const AcDbDatabase& db);
    ~DxfOutputFiler() override;

    AcDb::FilerType filerType() const override { return AcDb::kFileFiler; }
    AcDbDatabase* database() const override { return m_db; }

    /// A writing filer has nothing to read: eEndOfFile.
    Acad::ErrorStatus readItem(resbuf* item) override;
    void pushBackItem() override {}
    Adesk::Boolean atEOF() override { return true; }
    Adesk::Boolean atEndOfObject() override { return true; }

    TagWriter& writer() { return m_writer; }

    // The typed writers go to the tag writer directly for the codes whose
    // kind takes their value, and through writeGroup for the rest, so the
    // groups are the same either way.
    using AcDbDxfFiler::writeItem;
    Acad::ErrorStatus writeItem(AcDb::DxfCode code, const char* value) override;
    Acad::ErrorStatus writeItem(AcDb::DxfCode code, const AcDbObjectId& id) override;
    Acad::ErrorStatus writeItem(AcDb::DxfCode code, const AcDbHandle& handle) override;
    Acad::ErrorStatus writeItem(AcDb::DxfCode code, Adesk::Int16 value) override;
    Acad::ErrorStatus writeItem(AcDb::DxfCode code, Adesk::Int32 value) override;
    Acad::ErrorStatus writeItem(AcDb::DxfCode code, double value,
                                int precision = AcDb::kDfltPrec) override;
    Acad::ErrorStatus writeItem(AcDb::DxfCode code, const AcGePoint2d& value,
                                int precision = AcDb::kDfltPrec) override;
    Acad::ErrorStatus writeItem(AcDb::DxfCode code, const AcGePoint3d& value,
                                int precision = AcDb::kDfltPrec) override;
    Acad::ErrorStatus writeItem(AcDb::DxfCode code, const AcGeVector3d& value,
                                int precision = AcDb::kDfltPrec) override;

protected:
    /// Points (10-18, 110-112, 210, 1010-1013) write three groups; entity
    /// names the handle of their id ("0" for a name that is not one); other
    /// codes by their kind; codes of no kind (85) as the text the input
    /// filer gave them, or not at all without one. eInvalidDxfCode for a
    /// code outside 0..1071.
    Acad::ErrorStatus writeGroup(const resbuf& item, int precision) override;

private:
    /// Significant digits for the tag writer: 0 for the shortest form.
    int digitsFor(int precision) const;
    Acad::ErrorStatus written() const {
        return m_writer.failed() ? Acad::eFileAccessErr : Acad::eOk;
    }
    void writePoint(int code, double x, double y, double z, int digits);

    TagWriter& m_writer;
    AcDbDatabase* m_db;
};

} // namespace cad::dxf
