// Registers the database core's classes when the library is loaded, so
// readers find them by name and by DXF name before anyone asked for desc().
#include "platform/cad/db/MemoryDwgFiler.h"
#include "platform/cad/db/db.h"

namespace {

void registerCoreClasses() {
    AcDbObject::rxInit();
    AcDbEntity::rxInit();
    AcDbDictionary::rxInit();
    AcDbGroup::rxInit();
    AcDbSymbolTable::rxInit();
    AcDbSymbolTableRecord::rxInit();
    AcDbBlockTable::rxInit();
    AcDbBlockTableRecord::rxInit();
    AcDbLayerTable::rxInit();
    AcDbLayerTableRecord::rxInit();
    AcDbTextStyleTable::rxInit();
    AcDbTextStyleTableRecord::rxInit();
    AcDbRegAppTable::rxInit();
    AcDbRegAppTableRecord::rxInit();
    AcDbProxyObject::rxInit();
    AcDbProxyEntity::rxInit();
    AcDbDatabase::rxInit();
    AcDbDwgFiler::rxInit();
    AcDbDxfFiler::rxInit();
    AcDbIdMapping::rxInit();
    AcDbIdMappingIter::rxInit();
    AcDbObjectReactor::rxInit();
    AcDbDatabaseReactor::rxInit();
    AcDbHostApplicationServices::rxInit();
    AcTransaction::rxInit();
    AcTransactionManager::rxInit();
}

const cad::rx::LoadRegistration kRegisterCore(&registerCoreClasses);

} // namespace
