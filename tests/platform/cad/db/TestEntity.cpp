// The tests' minimal entity.
#include "tests/platform/cad/db/TestEntity.h"

#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbDwgFiler.h"
#include "platform/cad/db/AcDbDxfFiler.h"
#include "platform/cad/db/AcDbOpenObject.h"

// Ties the class to AcDbEntity as its parent and to the DXF name TESTENTITY. The number and the
// point below go through two pairs of filing methods, and a field added to one method of a pair
// has to be added to the other.
ACRX_DXF_DEFINE_MEMBERS(TestEntity, AcDbEntity, 0, TESTENTITY, "CoreTests")

double TestEntity::value() const {
    assertReadEnabled();
    return m_value;
}

// Write access is asked for before the member changes; if it is refused, the value stays as it was
// and the caller gets the status.
Acad::ErrorStatus TestEntity::setValue(double value) {
    Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk)
        m_value = value;
    return es;
}

AcGePoint3d TestEntity::point() const {
    assertReadEnabled();
    return m_point;
}

Acad::ErrorStatus TestEntity::setPoint(const AcGePoint3d& point) {
    Acad::ErrorStatus es = assertWriteEnabled();
    if (es == Acad::eOk)
        m_point = point;
    return es;
}

Acad::ErrorStatus TestEntity::dwgOutFields(AcDbDwgFiler* filer) const {
    Acad::ErrorStatus es = AcDbEntity::dwgOutFields(filer);
    if (es != Acad::eOk)
        return es;
    // DWG data carries no field names, so the order is the format: base class first, then the
    // number, then the point, just as dwgInFields reads them.
    filer->writeDouble(m_value);
    filer->writePoint3d(m_point);
    return filer->filerStatus();
}

Acad::ErrorStatus TestEntity::dwgInFields(AcDbDwgFiler* filer) {
    Acad::ErrorStatus es = AcDbEntity::dwgInFields(filer);
    if (es != Acad::eOk)
        return es;
    filer->readDouble(&m_value);
    filer->readPoint3d(&m_point);
    return filer->filerStatus();
}

// The marker comes after the base class's groups and before the entity's own, because dxfInFields
// looks for it there.
Acad::ErrorStatus TestEntity::dxfOutFields(AcDbDxfFiler* filer) const {
    Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer);
    if (es != Acad::eOk)
        return es;
    filer->writeItem(AcDb::kDxfSubclass, "TestEntity");
    filer->writeItem(AcDb::kDxfReal, m_value);
    filer->writeItem(AcDb::kDxfXCoord, m_point);
    return filer->filerStatus();
}

Acad::ErrorStatus TestEntity::dxfInFields(AcDbDxfFiler* filer) {
    Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer);
    if (es != Acad::eOk)
        return es;
    if (!filer->atSubclassData("TestEntity"))
        return Acad::eBadDxfSequence;
    resbuf rb{};
    // Groups are matched by code, so their order does not matter. Other codes are skipped, and a
    // code that does not occur leaves its member unchanged.
    while ((es = filer->readItem(&rb)) == Acad::eOk) {
        if (rb.restype == AcDb::kDxfReal)
            m_value = rb.resval.rreal;
        else if (rb.restype == AcDb::kDxfXCoord)
            m_point = AcGePoint3d(rb.resval.rpoint[0], rb.resval.rpoint[1], rb.resval.rpoint[2]);
    }
    // Reaching the end of the object is the normal way out of the loop; another status is a read
    // error and is passed on.
    return es == Acad::eEndOfObject ? filer->filerStatus() : es;
}

AcDbObjectId appendTestEntity(AcDbDatabase* db, double value) {
    AcDbBlockTableRecord* space = nullptr;
    if (acdbOpenObject(space, db->modelSpaceId(), AcDb::kForWrite) != Acad::eOk)
        return AcDbObjectId();
    auto* ent = new TestEntity(value);
    AcDbObjectId id;
    // Once appended, the entity belongs to the database and is only closed. If the append fails
    // nobody else owns it, so it is deleted here.
    if (space->appendAcDbEntity(id, ent) == Acad::eOk)
        ent->close();
    else
        delete ent;
    space->close();
    return id;
}
