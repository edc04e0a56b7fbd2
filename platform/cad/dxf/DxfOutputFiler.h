// The DXF filer objects write themselves to while a drawing is saved as DXF:
// result buffers from dxfOutFields become groups of the tag writer, ids
// become handles.
#pragma once

#include "platform/cad/db/AcDbDxfFiler.h"

namespace cad::dxf {

class TagWriter;

class DxfOutputFiler : public AcDbDxfFiler {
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

protected:
    /// Points (10-18, 110-112, 210, 1010-1013) write three groups; entity
    /// names the handle of their id ("0" for a name that is not one); other
    /// codes by their kind; codes of no kind (85) as the text the input
    /// filer gave them, or not at all without one. eInvalidDxfCode for a
    /// code outside 0..1071.
    Acad::ErrorStatus writeGroup(const resbuf& item, int precision) override;

private:
    TagWriter& m_writer;
    AcDbDatabase* m_db;
};

} // namespace cad::dxf
