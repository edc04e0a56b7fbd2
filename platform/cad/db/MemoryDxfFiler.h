// A DXF filer on a list of groups in memory: round trips of dxfOutFields /
// dxfInFields without a file, the tag list that proxies keep, and the base
// of the DXF engine's own filers if they want it. Object boundaries are 0
// groups, as in a file.
#pragma once

#include "platform/cad/db/AcDbDxfFiler.h"
#include "platform/cad/db/FiledItem.h"

#include <vector>

namespace cad {

class MemoryDxfFiler : public AcDbDxfFiler {
public:
    explicit MemoryDxfFiler(AcDbDatabase* database = nullptr,
                            AcDb::FilerType type = AcDb::kFileFiler);
    ~MemoryDxfFiler() override;

    const std::vector<DxfItem>& items() const { return m_items; }
    /// Replaces the groups and starts reading at the first.
    void setItems(std::vector<DxfItem> items);
    /// Starts reading again at the first group.
    void rewind();
    std::size_t readPosition() const { return m_readPos; }

    AcDb::FilerType filerType() const override { return m_type; }
    AcDbDatabase* database() const override { return m_database; }

    Acad::ErrorStatus readItem(resbuf* item) override;
    void pushBackItem() override;
    Adesk::Boolean atEOF() override;
    Adesk::Boolean atEndOfObject() override;

    /// Appends a group directly (for building fixtures, or a 0 group that
    /// starts the next object).
    void append(DxfItem item) { m_items.push_back(std::move(item)); }

protected:
    Acad::ErrorStatus writeGroup(const resbuf& item, int precision) override;

private:
    std::vector<DxfItem> m_items;
    std::size_t m_readPos = 0;
    bool m_canPushBack = false;
    AcDbDatabase* m_database = nullptr;
    AcDb::FilerType m_type = AcDb::kFileFiler;
};

} // namespace cad
