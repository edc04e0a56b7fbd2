// The DWG filer of the native drawing file: the memory filer's typed value
// stream, with ids written as the handles of their objects, so the bytes
// mean the same in another process. Reading turns each handle back into an
// id of the database being built, creating forward references for objects
// that come later in the file.
#pragma once

#include "platform/cad/db/MemoryDwgFiler.h"

namespace cad::persist {

class FileDwgFiler final : public MemoryDwgFiler {
public:
    explicit FileDwgFiler(AcDbDatabase* database);

protected:
    Acad::ErrorStatus writeId(DwgItemType kind, const AcDbObjectId& id) override;
    Acad::ErrorStatus readId(DwgItemType kind, AcDbObjectId* id) override;
};

} // namespace cad::persist
