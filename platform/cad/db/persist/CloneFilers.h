// The filers of deep and wblock cloning: one that notes the objects a clone
// must bring along while the source files itself out, and one that turns the
// source's ids into the clones' ids while the clone files itself back in.
#pragma once

#include "platform/cad/db/MemoryDwgFiler.h"

#include <vector>

class AcDbIdMapping;

namespace cad {

/// The source's dwgOutFields goes through this filer (type kDeepCloneFiler or
/// kWblockCloneFiler); its bytes are then read by the new object. It notes,
/// in filing order, the ids the object owns (hard and soft ownership) and,
/// for a wblock clone, the ids it names with hard pointers (objects the
/// destination must have too). Null ids are not noted.
class CloneFiler final : public MemoryDwgFiler {
public:
    CloneFiler(AcDbDatabase* database, AcDb::FilerType type);

    const std::vector<AcDbObjectId>& ownedIds() const { return m_owned; }
    const std::vector<AcDbObjectId>& hardPointerIds() const { return m_hardPointers; }

protected:
    Acad::ErrorStatus writeId(DwgItemType kind, const AcDbObjectId& id) override;

private:
    std::vector<AcDbObjectId> m_owned;
    std::vector<AcDbObjectId> m_hardPointers;
};

/// The id-translation filer (kIdXlateFiler): a clone files itself out and
/// back in through it; every id read is replaced by its pair's value in the
/// map. An id the map does not know is kept when it names an object of the
/// destination (within one drawing a clone still points at the source's
/// objects it did not copy) and becomes null otherwise (another drawing's
/// object); an owned id the map does not know becomes null unless the object
/// names the clone as its owner (a clone never owns what it was not given a
/// copy of, and one translated twice keeps what it owns).
class IdTranslationFiler final : public MemoryDwgFiler {
public:
    IdTranslationFiler(AcDbDatabase* destination, const AcDbIdMapping& map, AcDbObjectId clone);

protected:
    Acad::ErrorStatus readId(DwgItemType kind, AcDbObjectId* id) override;

private:
    const AcDbIdMapping& m_map;
    AcDbObjectId m_clone;
};

} // namespace cad
