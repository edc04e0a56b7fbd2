// Opening objects by id, and converting ads entity names to ids and back.
#pragma once

#include "platform/cad/db/AcDbObject.h"
#include "platform/cad/rx/adsdef.h"

class AcDbEntity;

/// Opens the object. Statuses: eNullObjectId (16) for a null id,
/// eUnknownHandle for an id without an object, eWasErased for an erased
/// object unless openErasedObject, and for the mode:
///   kForRead:   eWasOpenedForWrite (80) while someone writes it;
///               eAtMaxReaders at 65535 readers.
///   kForWrite:  eWasOpenedForNotify (82) while it is being notified,
///               eWasOpenedForWrite (80) while someone writes it,
///               eWasOpenedForRead (81) while someone reads it.
///   kForNotify: always (except the erased case).
/// pObj is null on failure.
[[nodiscard]] Acad::ErrorStatus acdbOpenAcDbObject(AcDbObject*& pObj, AcDbObjectId id, AcDb::OpenMode mode,
                                     Adesk::Boolean openErasedObject = false);
/// As acdbOpenAcDbObject, and the object must be an entity: otherwise it is
/// closed again and the answer is eNotThatKindOfClass.
[[nodiscard]] Acad::ErrorStatus acdbOpenAcDbEntity(AcDbEntity*& pEnt, AcDbObjectId id, AcDb::OpenMode mode,
                                     Adesk::Boolean openErasedEntity = false);

/// Opens the object as a T (T or derived); an object of another class is
/// closed again and the answer is eNotThatKindOfClass.
template <typename T>
[[nodiscard]] Acad::ErrorStatus acdbOpenObject(T*& pObj, AcDbObjectId id, AcDb::OpenMode mode,
                                 Adesk::Boolean openErased = false) {
    pObj = nullptr;
    AcDbObject* obj = nullptr;
    Acad::ErrorStatus es = acdbOpenAcDbObject(obj, id, mode, openErased);
    if (es != Acad::eOk)
        return es;
    T* typed = T::cast(obj);
    if (typed == nullptr) {
        obj->close();
        return Acad::eNotThatKindOfClass;
    }
    pObj = typed;
    return Acad::eOk;
}

/// The id of an entity name made by acdbGetAdsName. eInvalidAdsName for a
/// name that does not denote an id of a live drawing (objId set null).
Acad::ErrorStatus acdbGetObjectId(AcDbObjectId& objId, const ads_name objName);
/// The entity name of an id; eNullObjectId for null (name set to 0,0).
Acad::ErrorStatus acdbGetAdsName(ads_name& objName, AcDbObjectId objId);
