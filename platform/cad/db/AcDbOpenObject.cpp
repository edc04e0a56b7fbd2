// Opening by id and the ads entity names of ids.
#include "platform/cad/db/AcDbOpenObject.h"

#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbEntity.h"
#include "platform/cad/db/DatabaseImpl.h"

// Opens objects by id through the database internals and turns ids into entity names and back. A
// name is two numbers, the id's old-style number and its database's serial number, so it holds no
// pointer and is looked up again on each use.
Acad::ErrorStatus acdbOpenAcDbObject(AcDbObject*& pObj, AcDbObjectId id, AcDb::OpenMode mode,
                                     Adesk::Boolean openErasedObject) {
    return cad::DbInternals::open(pObj, id, mode, openErasedObject);
}

Acad::ErrorStatus acdbOpenAcDbEntity(AcDbEntity*& pEnt, AcDbObjectId id, AcDb::OpenMode mode,
                                     Adesk::Boolean openErasedEntity) {
    return acdbOpenObject(pEnt, id, mode, openErasedEntity);
}

Acad::ErrorStatus acdbGetObjectId(AcDbObjectId& objId, const ads_name objName) {
    objId = AcDbObjectId();
    if (objName == nullptr)
        return Acad::eInvalidAdsName;
    AcDbDatabase* db = cad::databaseOfSerial(objName[1]);
    if (db == nullptr)
        return Acad::eInvalidAdsName;
    const cad::DatabaseImpl& impl = cad::DbInternals::impl(*db);
    const long oldId = objName[0];
    // Numbers start at 1: with stubCount 3, names 1 to 3 pass and become indexes 0 to 2. The test
    // must precede the cast, as 0 would wrap to a huge index.
    if (oldId <= 0 || static_cast<unsigned long>(oldId) > impl.stubCount)
        return Acad::eInvalidAdsName;
    objId = AcDbObjectId(impl.stubAt(static_cast<std::uint32_t>(oldId - 1)));
    return Acad::eOk;
}

Acad::ErrorStatus acdbGetAdsName(ads_name& objName, AcDbObjectId objId) {
    if (objId.isNull()) {
        objName[0] = 0;
        objName[1] = 0;
        return Acad::eNullObjectId;
    }
    objName[0] = objId.asOldId();
    objName[1] = objId.database()->serialNumber();
    return Acad::eOk;
}
