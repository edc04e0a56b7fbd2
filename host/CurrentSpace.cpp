// AppendToCurrentSpace: the block table, CVPORT and TILEMODE decide the
// record; each failure is an alert of its own.
#include "host/CurrentSpace.h"

#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbEntity.h"
#include "platform/cad/db/AcDbHostApplicationServices.h"
#include "platform/cad/ed/ads.h"

namespace {

/// CVPORT, or 0 when it cannot be read as a number.
int currentViewport() {
    resbuf rb;
    if (ads_getvar("CVPORT", &rb) != RTNORM)
        return 0;
    // restype tells which member of the union is valid, so it is checked before any value is read.
    if (rb.restype == RTSHORT)
        return rb.resval.rint;
    if (rb.restype == RTLONG)
        return static_cast<int>(rb.resval.rlong);
    // A string result belongs to the caller and must be freed, even though it is not used.
    if (rb.restype == RTSTR)
        acutDelString(rb.resval.rstring);
    return 0;
}

} // namespace

AcDbEntity* AppendToCurrentSpace(std::unique_ptr<AcDbEntity> entity) {
    AcDbDatabase* db = acdbCurDwg();
    AcDbBlockTable* table = nullptr;
    if (db == nullptr || db->getBlockTable(table, AcDb::kForRead) != Acad::eOk) {
        ads_alert("\nFailed to get block table!");
        return nullptr;
    }
    // CVPORT is read only when TILEMODE is 0. With CVPORT at 2, or at the 0 that stands for
    // unreadable, the entity goes to model space.
    const char* space =
        (!db->tilemode() && currentViewport() == 1) ? "*PAPER_SPACE" : "*MODEL_SPACE";
    AcDbBlockTableRecord* record = nullptr;
    if (table->getAt(space, record, AcDb::kForWrite) != Acad::eOk) {
        ads_alert("\nFailed to get block table record!");
        table->close();
        return nullptr;
    }
    // Only the raw pointer is lent here, so a refused entity is still deleted on return; release
    // follows once the drawing owns it.
    Acad::ErrorStatus es = record->appendAcDbEntity(entity.get());
    record->close();
    table->close();
    if (es != Acad::eOk) {
        ads_alert("\nFailed to append entity!");
        return nullptr;
    }
    return entity.release();
}
