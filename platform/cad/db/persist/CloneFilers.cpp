// Noting what a clone brings along, and translating its references.
#include "platform/cad/db/persist/CloneFilers.h"

#include "platform/cad/db/AcDbIdMapping.h"
#include "platform/cad/db/AcDbObject.h"
#include "platform/cad/db/DbInternals.h"

namespace cad {

CloneFiler::CloneFiler(AcDbDatabase* database, AcDb::FilerType type)
    : MemoryDwgFiler(database, type) {}

// The id is noted on its way through and still written unchanged, so the clone first reads the
// source's own ids; IdTranslationFiler replaces them later.
Acad::ErrorStatus CloneFiler::writeId(DwgItemType kind, const AcDbObjectId& id) {
    if (!id.isNull()) {
        if (kind == DwgItemType::kHardOwnershipId || kind == DwgItemType::kSoftOwnershipId)
            m_owned.push_back(id);
        else if (kind == DwgItemType::kHardPointerId && filerType() == AcDb::kWblockCloneFiler)
            m_hardPointers.push_back(id);
    }
    return MemoryDwgFiler::writeId(kind, id);
}

IdTranslationFiler::IdTranslationFiler(AcDbDatabase* destination, const AcDbIdMapping& map,
                                       AcDbObjectId clone)
    : MemoryDwgFiler(destination, AcDb::kIdXlateFiler), m_map(map), m_clone(clone) {}

// Reads into a local first, so a failed read leaves the caller's id untouched.
Acad::ErrorStatus IdTranslationFiler::readId(DwgItemType kind, AcDbObjectId* id) {
    AcDbObjectId read;
    Acad::ErrorStatus es = MemoryDwgFiler::readId(kind, &read);
    if (es != Acad::eOk)
        return es;
    if (read.isNull()) {
        *id = read;
        return Acad::eOk;
    }
    // Only the key is filled in; compute supplies the value. A pair found with a null value counts
    // as unknown and falls through to the rules below.
    AcDbIdPair pair(read, AcDbObjectId(), false);
    if (m_map.compute(pair) && !pair.value().isNull()) {
        *id = pair.value();
        return Acad::eOk;
    }
    const bool owning =
        kind == DwgItemType::kHardOwnershipId || kind == DwgItemType::kSoftOwnershipId;
    AcDbDatabase* dest = database();
    if (owning) {
        // On a second translation the filed id is already a clone's, so the map may not have it as
        // a key; its owner being m_clone is what keeps it. The owner is checked through peek,
        // without opening the object.
        const AcDbObject* owned = DbInternals::peek(read);
        *id = owned != nullptr && owned->ownerId() == m_clone ? read : AcDbObjectId();
        return Acad::eOk;
    }
    *id = read.database() == dest ? read : AcDbObjectId();
    return Acad::eOk;
}

} // namespace cad
