// Shared DXF helpers of the entity classes.
#include "platform/cad/db/entities/DxfFields.h"

#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbOpenObject.h"
#include "platform/cad/db/AcDbSymbolTable.h"
#include "platform/cad/db/AcDbTextStyleTable.h"
#include "platform/cad/db/DbInternals.h"
#include "platform/cad/db/NoCaseLess.h"
#include "platform/cad/ge/Ocs.h"

#include <cmath>
#include <numbers>
#include <type_traits>

namespace cad::dxf_fields {

bool enterSubclass(AcDbDxfFiler* filer, const char* name) {
    if (filer->atSubclassData(name))
        return true;
    resbuf rb{};
    Acad::ErrorStatus es = filer->readItem(&rb);
    if (es == Acad::eEndOfObject)
        return true;
    if (es != Acad::eOk)
        return false;
    filer->pushBackItem();
    return rb.restype != AcDb::kDxfSubclass;
}

double degrees(double radians) {
    return radians * 180.0 / std::numbers::pi;
}
double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

AcGeVector3d sanitizedNormal(const AcGeVector3d& normal) {
    if (!std::isfinite(normal.x) || !std::isfinite(normal.y) || !std::isfinite(normal.z) ||
        normal.isZeroLength())
        return AcGeVector3d::kZAxis;
    return normal.normal();
}

static bool isWorldZ(const AcGeVector3d& normal) {
    return normal.x == 0.0 && normal.y == 0.0 && normal.z > 0.0;
}

AcGePoint3d toOcs(const AcGePoint3d& wcs, const AcGeVector3d& normal) {
    if (isWorldZ(normal))
        return wcs;
    return cad::wcsToEcs(wcs, normal).value_or(wcs);
}

AcGePoint3d toWcs(const AcGePoint3d& ocs, const AcGeVector3d& normal) {
    if (isWorldZ(normal))
        return ocs;
    return cad::ecsToWcs(ocs, normal).value_or(ocs);
}

namespace {

/// The records of the last text style and block names looked up: reading a
/// drawing asks for the style of every text and the block of every
/// reference, and each lookup opened the table and walked its records. A
/// slot answers only while its record is still a live record of that name
/// in that database's table; names are unique among a table's live
/// records, so it is the record the walk would find.
struct RecordSlot {
    long database = 0; ///< the serial number of the database
    AcDbObjectId table;
    AcDbObjectId record;
};
thread_local RecordSlot t_recordSlots[16];

RecordSlot& recordSlot(AcDbObjectId tableId, const std::string& name) {
    std::size_t h = static_cast<std::size_t>(tableId.asOldId());
    for (const char c : name)
        h = h * 31 + static_cast<unsigned char>(c | 0x20);
    return t_recordSlots[h % 16];
}

} // namespace

template <class Table>
static AcDbObjectId recordIdIn(AcDbDatabase* db, const std::string& name) {
    static_assert(std::is_same_v<Table, AcDbBlockTable> ||
                  std::is_same_v<Table, AcDbTextStyleTable>);
    if (db == nullptr || name.empty())
        return AcDbObjectId::kNull;
    const AcDbObjectId tableId =
        std::is_same_v<Table, AcDbBlockTable> ? db->blockTableId() : db->textStyleTableId();
    RecordSlot& slot = recordSlot(tableId, name);
    if (slot.database == db->serialNumber() && slot.table == tableId && !tableId.isNull() &&
        !slot.record.isErased()) {
        auto* rec = AcDbSymbolTableRecord::cast(cad::DbInternals::peek(slot.record));
        if (rec != nullptr && rec->ownerId() == tableId && rec->database() == db &&
            cad::NoCaseEqual()(rec->nameRef(), name))
            return slot.record;
    }
    Table* table = nullptr;
    if (db->getSymbolTable(table, AcDb::kForRead) != Acad::eOk)
        return AcDbObjectId::kNull;
    AcDbObjectId id;
    if (table->getAt(name.c_str(), id) != Acad::eOk)
        id = AcDbObjectId::kNull;
    const bool sameTable = table->objectId() == tableId;
    table->close();
    if (!id.isNull() && sameTable)
        slot = {db->serialNumber(), tableId, id};
    return id;
}

AcDbObjectId textStyleId(AcDbDatabase* db, const std::string& name) {
    return recordIdIn<AcDbTextStyleTable>(db, name);
}

AcDbObjectId blockId(AcDbDatabase* db, const std::string& name) {
    return recordIdIn<AcDbBlockTable>(db, name);
}

std::string recordName(AcDbObjectId recordId) {
    if (recordId.isNull())
        return {};
    AcDbSymbolTableRecord* record = nullptr;
    if (acdbOpenObject(record, recordId, AcDb::kForRead) != Acad::eOk)
        return {};
    const char* name = nullptr;
    std::string result;
    if (record->getName(name) == Acad::eOk && name)
        result = name;
    record->close();
    return result;
}

Acad::ErrorStatus writeOcsPoint(AcDbDxfFiler* filer, AcDb::DxfCode code, const AcGePoint3d& wcs,
                                const AcGeVector3d& normal) {
    return filer->writeItem(code, toOcs(wcs, normal));
}

Acad::ErrorStatus writeNormal(AcDbDxfFiler* filer, const AcGeVector3d& normal) {
    if (isWorldZ(normal))
        return filer->filerStatus();
    return filer->writeItem(AcDb::kDxfNormalX, normal);
}

} // namespace cad::dxf_fields
