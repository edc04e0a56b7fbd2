// Layer, colour, linetype and graphics flag of entities, and their base
// filing.
#include "platform/cad/db/AcDbEntity.h"

#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbDwgFiler.h"
#include "platform/cad/db/AcDbDxfFiler.h"
#include "platform/cad/db/AcDbHostApplicationServices.h"
#include "platform/cad/db/AcDbLayerTable.h"
#include "platform/cad/db/DatabaseImpl.h"
#include "platform/cad/db/Linetypes.h"
#include "platform/cad/db/persist/FileDwgFiler.h"

#include <cmath>
#include <string>

// Keeps the properties shared by drawable objects and files them to DWG and DXF. The layer is held
// as an id, while linetype name and scale sit together behind one interned pointer, so a change to
// one of them alone has to pass the other along. Setters check the value first and ask for write
// access after that, so a refused value changes nothing. Names are looked up in the entity's
// database, or in the working database while it has none. The geometric operations are refusals
// for derived classes to override, except getTransformedCopy, which builds on clone and
// transformBy.
ACRX_NO_CONS_DEFINE_MEMBERS(AcDbEntity, AcDbObject)

namespace {

/// The records of the last layer names looked up. Reading a drawing asks
/// for the layer of every entity, and the walk over the table costs as much
/// as the rest of reading a line. A slot is only taken when its record is
/// still a record of that name in that database's layer table, not erased:
/// names are unique among a table's live records, so that record is the
/// one the walk would find.
struct LayerSlot {
    // Compared before the record is looked at, so a slot filled for another database is passed
    // over without touching its id.
    long database = 0; ///< the serial number of the database
    AcDbObjectId record;
};
// Each thread has its own slots, so reading and refilling them needs no lock.
thread_local LayerSlot t_layerSlots[16];

// Picks a slot from a hash of the name with bit 0x20 set in each byte, so that both cases of an
// ASCII letter land together: "A" and "a" each give 97, and 97 % 16 is slot 1. Different names may
// share a slot; findLayer compares the full name, so a clash costs a walk over the table and no
// wrong answer.
LayerSlot& layerSlot(const char* name) {
    std::size_t h = 0;
    for (const char* c = name; *c != '\0'; ++c)
        h = h * 31 + static_cast<unsigned char>(*c | 0x20);
    return t_layerSlots[h % 16];
}

/// The layer record of that name in db, without opening anything.
AcDbObjectId findLayer(AcDbDatabase* db, const char* name) {
    // A missing database or name ends as a null id, which setLayer reports as eKeyNotFound.
    if (db == nullptr || name == nullptr)
        return AcDbObjectId();
    const AcDbObjectId tableId = db->layerTableId();
    LayerSlot& slot = layerSlot(name);
    if (slot.database == db->serialNumber() && !slot.record.isErased()) {
        auto* rec = AcDbLayerTableRecord::cast(cad::DbInternals::peek(slot.record));
        // The name is compared again because the layer may have been renamed since the slot was
        // filled. The walk below then runs and refills the slot.
        if (rec != nullptr && rec->ownerId() == tableId && rec->database() == db &&
            cad::NoCaseEqual()(rec->nameRef(), name))
            return slot.record;
    }
    auto* table = AcDbLayerTable::cast(cad::DbInternals::peek(tableId));
    if (table == nullptr)
        return AcDbObjectId();
    for (AcDbObjectId id : table->recordIds()) {
        auto* rec = AcDbSymbolTableRecord::cast(cad::DbInternals::peek(id));
        if (rec != nullptr && !id.isErased() && cad::NoCaseEqual()(rec->nameRef(), name)) {
            // Only a hit is remembered, so a name that is not in the table costs the full walk
            // each time.
            slot = {db->serialNumber(), id};
            return id;
        }
    }
    return AcDbObjectId();
}

/// True when the owner is the database's paper space block. Only a block
/// of that name can be, so entities of model space and of other blocks are
/// answered without the walk over the block table.
bool ownedByPaperSpace(AcDbDatabase* db, AcDbObjectId owner) {
    if (db == nullptr || owner.isNull())
        return false;
    auto* rec = AcDbSymbolTableRecord::cast(cad::DbInternals::peek(owner));
    if (rec == nullptr || !cad::NoCaseEqual()(rec->nameRef(), ACDB_PAPER_SPACE))
        return false;
    // A block of another database can carry the same name, so the id has the last word.
    return owner == db->paperSpaceId();
}

} // namespace

AcDbEntity::AcDbEntity() = default;
AcDbEntity::~AcDbEntity() = default;

AcDbObjectId AcDbEntity::layerId() const {
    assertReadEnabled();
    return m_layerId;
}

char* AcDbEntity::layer() const {
    assertReadEnabled();
    // Only the id is stored, so the name comes from the record at each call and follows a rename
    // of the layer.
    auto* rec = AcDbSymbolTableRecord::cast(cad::DbInternals::peek(m_layerId));
    return rec != nullptr ? acutNewString(rec->nameRef().c_str()) : nullptr;
}

// Turns the name into an id and leaves the type check and the write check to the overload below.
// The second argument is ignored here, as in the other setters.
Acad::ErrorStatus AcDbEntity::setLayer(const char* newVal, Adesk::Boolean) {
    AcDbDatabase* db = database();
    if (db == nullptr)
        db = acdbHostApplicationServices()->workingDatabase();
    const AcDbObjectId id = findLayer(db, newVal);
    if (id.isNull())
        return Acad::eKeyNotFound;
    return setLayer(id);
}

Acad::ErrorStatus AcDbEntity::setLayer(AcDbObjectId newVal, Adesk::Boolean) {
    // Tests the kind of record as well as its presence: the id of a linetype or a block fails the
    // cast.
    if (AcDbLayerTableRecord::cast(cad::DbInternals::peek(newVal)) == nullptr)
        return Acad::eInvalidInput;
    Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk)
        return es;
    m_layerId = newVal;
    return Acad::eOk;
}

Adesk::UInt16 AcDbEntity::colorIndex() const {
    assertReadEnabled();
    return m_colorIndex;
}

Acad::ErrorStatus AcDbEntity::setColorIndex(Adesk::UInt16 color, Adesk::Boolean) {
    // The type is unsigned, so the upper bound is the only test needed: 256 passes and 257 is
    // refused.
    if (color > 256)
        return Acad::eInvalidInput;
    Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk)
        return es;
    m_colorIndex = color;
    return Acad::eOk;
}

char* AcDbEntity::linetype() const {
    assertReadEnabled();
    const std::string* name = linetypeRef();
    return acutNewString(name ? name->c_str() : cad::kLinetypeByLayer);
}

AcDbObjectId AcDbEntity::linetypeId() const {
    assertReadEnabled();
    const AcDbDatabase* db = database();
    const std::string* name = linetypeRef();
    // ByBlock is recognised by pointer and not by text. This holds only as long as names reach
    // m_linetype through cad::internLinetype.
    if (name == nullptr || name == cad::linetypeByBlock() || db == nullptr)
        return AcDbObjectId();
    return cad::findLinetypeRecord(*db, *name);
}

Acad::ErrorStatus AcDbEntity::setLinetype(const char* newVal, Adesk::Boolean) {
    if (newVal == nullptr)
        return Acad::eInvalidInput;
    AcDbDatabase* db = database();
    if (db == nullptr)
        db = acdbHostApplicationServices()->workingDatabase();
    // Names are kept as the drawing's record spells them.
    std::string name = newVal;
    // Special and standard names need no record, so they can be set without a database. Other
    // names must have a record in db.
    if (!cad::isSpecialLinetype(name) && cad::standardLinetype(name) == nullptr) {
        const AcDbObjectId record = db ? cad::findLinetypeRecord(*db, name) : AcDbObjectId();
        if (record.isNull())
            return Acad::eKeyNotFound;
        name = cad::linetypeRecordName(record);
    }
    Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk)
        return es;
    // The present scale is handed back in, otherwise a new linetype would lose it.
    setLinetypeUse(cad::internLinetype(name), linetypeScale());
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::setLinetype(AcDbObjectId newVal, Adesk::Boolean) {
    const std::string name = cad::linetypeRecordName(newVal);
    // An empty name is how linetypeRecordName tells that the id gives no linetype.
    if (name.empty())
        return Acad::eInvalidInput;
    Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk)
        return es;
    setLinetypeUse(cad::internLinetype(name), linetypeScale());
    return Acad::eOk;
}

double AcDbEntity::linetypeScale() const {
    assertReadEnabled();
    return m_linetype ? m_linetype->scale : 1.0;
}

Acad::ErrorStatus AcDbEntity::setLinetypeScale(double newVal, Adesk::Boolean) {
    // The comparison is negated so that NaN is refused too, since NaN > 0.0 is false. The second
    // test then stops infinity.
    if (!(newVal > 0.0) || !std::isfinite(newVal))
        return Acad::eInvalidInput;
    Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk)
        return es;
    setLinetypeUse(linetypeRef(), newVal);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::setPropertiesFrom(const AcDbEntity* pEntity, Adesk::Boolean) {
    if (pEntity == nullptr)
        return Acad::eInvalidInput;
    Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk)
        return es;
    // A source without a layer leaves this entity on the layer it has.
    if (!pEntity->layerId().isNull())
        m_layerId = pEntity->layerId();
    m_colorIndex = pEntity->colorIndex();
    // One pointer carries both name and scale. Neither entity owns the interned pair, so sharing
    // it needs no copy.
    m_linetype = pEntity->m_linetype;
    return Acad::eOk;
}

const std::string* AcDbEntity::linetypeRef() const {
    return m_linetype ? m_linetype->name : nullptr;
}

void AcDbEntity::setLinetypeUse(const std::string* name, double scale) {
    // Swaps the whole pair and never edits the one pointed to, because other entities may share
    // it.
    m_linetype = cad::internLinetypeUse(name, scale);
}

void AcDbEntity::setDatabaseDefaults() {
    setDatabaseDefaults(nullptr);
}

void AcDbEntity::setDatabaseDefaults(AcDbDatabase* pDb) {
    if (pDb == nullptr)
        pDb = database();
    if (pDb == nullptr)
        pDb = acdbHostApplicationServices()->workingDatabase();
    // There is no status to return, so without a database or write access the entity silently
    // keeps its values.
    if (pDb == nullptr || assertWriteEnabled() != Acad::eOk)
        return;
    m_layerId = pDb->clayer();
    m_colorIndex = pDb->cecolor();
    setLinetypeUse(cad::internLinetype(pDb->celtype()), pDb->celtscale());
}

void AcDbEntity::recordGraphicsModified(Adesk::Boolean setModified) {
    if (assertWriteEnabled() != Acad::eOk)
        return;
    cad::DbInternals::setGraphicsModified(*this, setModified);
}

// A class that does not override this also gets eNotApplicable from getTransformedCopy.
Acad::ErrorStatus AcDbEntity::transformBy(const AcGeMatrix3d&) {
    return Acad::eNotApplicable;
}

// Transforms a clone and leaves this entity as it is. On success the caller owns the copy.
Acad::ErrorStatus AcDbEntity::getTransformedCopy(const AcGeMatrix3d& xform,
                                                 AcDbEntity*& pEnt) const {
    // Cleared first, so that after a failure the caller holds null and not an old pointer.
    pEnt = nullptr;
    AcRxObject* copy = clone();
    auto* ent = AcDbEntity::cast(copy);
    if (ent == nullptr) {
        // Also right when clone gave null, since deleting null does nothing.
        delete copy;
        return Acad::eNotApplicable;
    }
    Acad::ErrorStatus es = ent->transformBy(xform);
    if (es != Acad::eOk) {
        // The copy has not been handed out yet, so it must be released here.
        delete ent;
        return es;
    }
    pEnt = ent;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::getGeomExtents(AcDbExtents&) const {
    return Acad::eInvalidExtents;
}

Acad::ErrorStatus AcDbEntity::explode(AcDbVoidPtrArray&) const {
    return Acad::eNotApplicable;
}

// The order layer, colour, linetype name, scale must stay the same as in dwgInFields, because the
// fields carry no tags.
Acad::ErrorStatus AcDbEntity::dwgOutFields(AcDbDwgFiler* filer) const {
    Acad::ErrorStatus es = AcDbObject::dwgOutFields(filer);
    if (es != Acad::eOk)
        return es;
    const std::string* linetypeName = linetypeRef();
    // The generic parameter lets the same four writes serve the native writer's own type and the
    // general filer, so the two cannot drift apart in order.
    auto file = [&](auto& f) {
        f.writeHardPointerId(m_layerId);
        f.writeUInt16(m_colorIndex);
        f.writeString(linetypeName ? linetypeName->c_str() : "");
        f.writeDouble(m_linetype ? m_linetype->scale : 1.0);
    };
    if (cad::persist::FileDwgFiler* native = filer->nativeFileWriter())
        file(*native);
    else
        file(*filer);
    // The single writes are not checked; a failure shows in the filer's status.
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbEntity::dwgInFields(AcDbDwgFiler* filer) {
    Acad::ErrorStatus es = AcDbObject::dwgInFields(filer);
    if (es != Acad::eOk)
        return es;
    AcDbHardPointerId layerId;
    Adesk::UInt16 color = 256;
    // Both values are read into locals, so a failure here leaves the layer and colour unchanged.
    if (filer->readHardPointerId(&layerId) != Acad::eOk || filer->readUInt16(&color) != Acad::eOk)
        return filer->filerStatus();
    m_layerId = layerId;
    // A colour out of range becomes by layer: 300 is stored as 256.
    m_colorIndex = color <= 256 ? color : 256;
    // Reading must stop here for these versions, or the next reads would take values that belong
    // to the fields after this part.
    if (filer->nativeFormatVersion() < 3) { // no linetype before version 3
        m_linetype = nullptr;
        return filer->filerStatus();
    }
    std::string linetype;
    double scale = 1.0;
    // Layer and colour are already replaced at this point, so a failure now keeps the new ones
    // along with the old linetype.
    if (filer->readString(linetype) != Acad::eOk || filer->readDouble(&scale) != Acad::eOk)
        return filer->filerStatus();
    // A scale that setLinetypeScale would refuse is replaced and does not fail the read: -2, NaN
    // and infinity all become 1.0.
    setLinetypeUse(cad::internLinetype(linetype),
                   scale > 0.0 && std::isfinite(scale) ? scale : 1.0);
    return filer->filerStatus();
}

// Properties at their default are left out, apart from the layer name, which is written even when
// the record cannot be read, then as "0".
Acad::ErrorStatus AcDbEntity::dxfOutFields(AcDbDxfFiler* filer) const {
    Acad::ErrorStatus es = AcDbObject::dxfOutFields(filer);
    if (es != Acad::eOk)
        return es;
    filer->writeItem(AcDb::kDxfSubclass, "AcDbEntity");
    if (ownedByPaperSpace(database(), ownerId()))
        filer->writeItem(AcDb::kDxfViewportVisibility, static_cast<Adesk::Int16>(1));
    auto* rec = AcDbSymbolTableRecord::cast(cad::DbInternals::peek(m_layerId));
    filer->writeItem(AcDb::kDxfLayerName, rec != nullptr ? rec->nameRef().c_str() : "0");
    if (const std::string* linetypeName = linetypeRef())
        filer->writeItem(AcDb::kDxfLinetypeName, linetypeName->c_str());
    // The cast to a signed 16-bit value loses nothing, as the index stays within 0 to 256.
    if (m_colorIndex != AcDb::kColorByLayer)
        filer->writeItem(AcDb::kDxfColor, static_cast<Adesk::Int16>(m_colorIndex));
    if (m_linetype != nullptr && m_linetype->scale != 1.0)
        filer->writeItem(AcDb::kDxfLinetypeScale, m_linetype->scale);
    return filer->filerStatus();
}

// Takes the groups in whatever order they come, up to the next subclass marker or the end of the
// object. Codes it does not know are skipped.
Acad::ErrorStatus AcDbEntity::dxfInFields(AcDbDxfFiler* filer) {
    Acad::ErrorStatus es = AcDbObject::dxfInFields(filer);
    if (es != Acad::eOk)
        return es;
    if (!filer->atSubclassData("AcDbEntity"))
        return Acad::eBadDxfSequence;
    // The filer's database comes first, as an entity being read may not belong to one yet.
    AcDbDatabase* db = filer->database() != nullptr ? filer->database() : database();
    std::string name;
    int code = 0;
    while ((es = filer->readGroupCode(code)) == Acad::eOk) {
        if (code == AcDb::kDxfSubclass) {
            // The marker opens the next class's data and must be put back, or that class's
            // atSubclassData would not find it.
            filer->pushBackItem();
            break;
        }
        if (code == AcDb::kDxfLayerName) {
            // A name with no record in db leaves the entity with a null layer id.
            if (filer->readString(name) == Acad::eOk)
                m_layerId = findLayer(db, name.c_str());
        } else if (code == AcDb::kDxfColor) {
            Adesk::Int16 color = 0;
            (void)filer->readInt16(color);
            // Negative values and those above 256 become by layer: -7 is stored as 256, while 7
            // stays 7.
            m_colorIndex = static_cast<Adesk::UInt16>(color >= 0 && color <= 256 ? color : 256);
        } else if (code == AcDb::kDxfLinetypeName) {
            // Kept as the file names it, defined or not: the plot draws a
            // name it cannot find continuous, and writing keeps it.
            name.clear();
            (void)filer->readString(name);
            // Keeps a scale that was read earlier, as the scale branch keeps the name, so the two
            // groups may come in either order.
            setLinetypeUse(cad::internLinetype(name), m_linetype ? m_linetype->scale : 1.0);
        } else if (code == AcDb::kDxfLinetypeScale) {
            double scale = 0.0;
            (void)filer->readDouble(scale);
            setLinetypeUse(linetypeRef(), scale > 0.0 && std::isfinite(scale) ? scale : 1.0);
        }
    }
    // After the break es is still eOk, and eEndOfObject is the normal end of the data. Other
    // values are real read errors.
    if (es != Acad::eOk && es != Acad::eEndOfObject)
        return es;
    return filer->filerStatus();
}
