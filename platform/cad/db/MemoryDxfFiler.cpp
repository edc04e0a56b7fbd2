// The in-memory DXF filer: a list of groups, read one at a time.
#include "platform/cad/db/MemoryDxfFiler.h"

#include <cstring>

namespace cad {

MemoryDxfFiler::MemoryDxfFiler(AcDbDatabase* database, AcDb::FilerType type)
    : m_database(database), m_type(type) {}

MemoryDxfFiler::~MemoryDxfFiler() = default;

void MemoryDxfFiler::setItems(std::vector<DxfItem> items) {
    m_items = std::move(items);
    // A position kept from the old list could lie past the end of the new one.
    rewind();
}

void MemoryDxfFiler::rewind() {
    m_readPos = 0;
    m_canPushBack = false;
}

// A status already set on the filer is returned before anything is read. Reaching the end returns
// eEndOfObject without advancing, so the 0 group stays current and further calls give the same
// answer.
Acad::ErrorStatus MemoryDxfFiler::readItem(resbuf* item) {
    if (filerStatus() != Acad::eOk)
        return filerStatus();
    if (atEndOfObject()) {
        m_canPushBack = false;
        return Acad::eEndOfObject;
    }
    dxfItemToResbufView(m_items[m_readPos], *item);
    item->rbnext = nullptr;
    ++m_readPos;
    m_canPushBack = true;
    return Acad::eOk;
}

// Undoes one successful read at most: the flag is cleared here and set again only by readItem, so
// a second call in a row does nothing.
void MemoryDxfFiler::pushBackItem() {
    if (m_canPushBack && m_readPos > 0) {
        --m_readPos;
        m_canPushBack = false;
    }
}

Adesk::Boolean MemoryDxfFiler::atEOF() {
    return m_readPos >= m_items.size();
}

Adesk::Boolean MemoryDxfFiler::atEndOfObject() {
    if (m_readPos >= m_items.size() || m_items[m_readPos].code == 0)
        return true;
    // Outside extended data, a group code from kDxfXdAsciiString up also ends the object's own
    // fields.
    return !readingExtendedData() && m_items[m_readPos].code >= AcDb::kDxfXdAsciiString;
}

Acad::ErrorStatus MemoryDxfFiler::writeGroup(const resbuf& item, int) {
    if (filerStatus() != Acad::eOk)
        return filerStatus();
    m_items.push_back(dxfItemFromResbuf(item));
    return Acad::eOk;
}

} // namespace cad
