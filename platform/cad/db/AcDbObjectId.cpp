// What an id can tell without opening its object.
#include "platform/cad/db/AcDbObjectId.h"

#include "platform/cad/db/DatabaseImpl.h"

// Answers questions about an id from its stub alone, so no object is opened; every method here
// checks for a null stub first.
const AcDbObjectId AcDbObjectId::kNull;

bool AcDbObjectId::isValid() const {
    return m_stub != nullptr && m_stub->object != nullptr;
}

bool AcDbObjectId::isErased() const {
    return m_stub != nullptr && (m_stub->object == nullptr ||
                                 (m_stub->flags & (cad::kStubErased | cad::kStubUnappended)) != 0);
}

AcDbDatabase* AcDbObjectId::database() const {
    return m_stub != nullptr ? m_stub->database : nullptr;
}

AcDbHandle AcDbObjectId::handle() const {
    return m_stub != nullptr ? AcDbHandle(m_stub->handle) : AcDbHandle();
}

Adesk::Int32 AcDbObjectId::asOldId() const {
    // The added 1 keeps 0 free for the null id: index 4 gives 5.
    return m_stub != nullptr ? static_cast<Adesk::Int32>(m_stub->index + 1) : 0;
}
