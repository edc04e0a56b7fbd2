// Ids as handles in the native file's value stream.
#include "platform/cad/db/persist/FileDwgFiler.h"

#include "platform/cad/db/AcDbDatabase.h"

#include <cstdint>

namespace cad::persist {

FileDwgFiler::FileDwgFiler(AcDbDatabase* database) : MemoryDwgFiler(database, AcDb::kFileFiler) {}

Acad::ErrorStatus FileDwgFiler::writeId(DwgItemType kind, const AcDbObjectId& id) {
    if (filerStatus() != Acad::eOk)
        return filerStatus();
    // An id of another database (a reference nobody translated) cannot be
    // written as a handle of this one; it is filed as null.
    Adesk::UInt64 handle = 0;
    if (!id.isNull() && id.database() == database())
        handle = id.handle().value();
    std::uint8_t bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<std::uint8_t>(handle >> (8 * i));
    putTag(kind);
    putRaw(bytes, sizeof bytes);
    return Acad::eOk;
}

Acad::ErrorStatus FileDwgFiler::readId(DwgItemType kind, AcDbObjectId* id) {
    if (Acad::ErrorStatus es = takeTag(kind); es != Acad::eOk)
        return es;
    std::uint8_t bytes[8];
    if (Acad::ErrorStatus es = takeRaw(bytes, sizeof bytes); es != Acad::eOk)
        return es;
    Adesk::UInt64 handle = 0;
    for (int i = 0; i < 8; ++i)
        handle |= static_cast<Adesk::UInt64>(bytes[i]) << (8 * i);
    AcDbObjectId result;
    if (handle != 0 && database()->getAcDbObjectId(result, true, AcDbHandle(handle)) != Acad::eOk) {
        setFilerStatus(Acad::eFilerError);
        return Acad::eFilerError;
    }
    *id = result;
    return Acad::eOk;
}

} // namespace cad::persist
