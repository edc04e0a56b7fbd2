// The database: stubs and handles, the default drawing, root objects,
// database reactors and the typed header variables.
#include "platform/cad/db/AcDbDatabase.h"

#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDictionary.h"
#include "platform/cad/db/AcDbHostApplicationServices.h"
#include "platform/cad/db/AcDbLayerTable.h"
#include "platform/cad/db/AcDbOpenObject.h"
#include "platform/cad/db/AcDbReactors.h"
#include "platform/cad/db/AcDbRegAppTable.h"
#include "platform/cad/db/AcDbTextStyleTable.h"
#include "platform/cad/db/DatabaseImpl.h"
#include "platform/cad/db/Linetypes.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

// Holds a drawing in memory: objects sit behind stubs, which carry the handle and are what object
// ids point to. Stubs live in chunks and are found by index or by handle, so an id stays good when
// its object arrives later or its handle changes. Adding an object takes the next handle from the
// seed, attaches the object to a new stub and tells the undo recorder. The constructor can build
// the default tables and dictionaries, and the destructor says goodbye to listeners before it
// deletes anything. Header variables change through one helper that informs the undo recorder and
// the reactors.
ACRX_CONS_DEFINE_MEMBERS(AcDbDatabase, AcRxObject)

namespace {

// Never destroyed, for the same reason as the host services object.
std::vector<AcDbDatabase*>& liveDatabases() {
    static auto* s_live = new std::vector<AcDbDatabase*>();
    return *s_live;
}

// Serials start at 1 and aren't given out again within a run, so an old serial can't match a newer
// database created at the same address.
long nextSerial() {
    static long s_serial = 0;
    return ++s_serial;
}

// A reactor may add or remove reactors while it is being called, so the loop runs over a copy and
// checks the live list before each call. If the list is A, B and A removes B, the copy still holds
// B but the check skips it, which matters because B may already be deleted. Reactors added during
// the round wait for the next one.
void forEachDatabaseReactor(cad::DatabaseImpl& impl,
                            const std::function<void(AcDbDatabaseReactor*)>& fn) {
    if (impl.reactors.empty())
        return;
    const std::vector<AcDbDatabaseReactor*> snapshot = impl.reactors;
    for (AcDbDatabaseReactor* r : snapshot) {
        if (std::find(impl.reactors.begin(), impl.reactors.end(), r) != impl.reactors.end())
            fn(r);
    }
}

/// The record of that name in the block table, without opening anything.
AcDbObjectId findBlock(AcDbObjectId blockTableId, const char* name) {
    auto* table = AcDbBlockTable::cast(cad::DbInternals::peek(blockTableId));
    if (table == nullptr)
        return AcDbObjectId();
    // Erased records are passed over, so an erased block doesn't hide a live one of the same name.
    for (AcDbObjectId id : table->recordIds()) {
        auto* rec = AcDbSymbolTableRecord::cast(cad::DbInternals::peek(id));
        if (rec != nullptr && !id.isErased() && cad::NoCaseEqual()(rec->nameRef(), name))
            return id;
    }
    return AcDbObjectId();
}

} // namespace

namespace cad {

// Handle 0 asks for the next free handle; another value is used as given, and the caller must have
// checked that it isn't taken. With the seed at 10, a request for 0 gets 10 and leaves 11, a
// request for 20 moves the seed to 21, and a request for 5 leaves it alone. The largest 64-bit
// handle wraps the seed to 0, which addAcDbObject tests for.
ObjectStub* DatabaseImpl::newStub(AcDbDatabase* owner, std::uint64_t handle) {
    if (handle == 0)
        handle = handseed++;
    else if (handle >= handseed)
        handseed = handle + 1;
    // Tracked apart from the seed, because the seed may be set further ahead; setHandseed uses
    // this as its lower limit.
    maxHandle = std::max(maxHandle, handle);
    const std::uint32_t index = stubCount;
    // The shifted index is the chunk number. Chunks made by reserve() are used up before another
    // is added.
    if ((index >> kChunkBits) >= chunks.size())
        addChunks(1);
    ++stubCount;
    // Built in place in raw memory, because object ids keep the stub's address and it must not
    // move. Memory from stubCount onwards holds no stubs yet, so loops must stop there.
    ObjectStub* stub = new (stubAt(index)) ObjectStub{nullptr, owner, handle, index, 0};
    byHandle.insert(stub);
    return stub;
}

// Makes one allocation for all the chunks and records where each begins: for a count of 3 that is
// first, first + kChunkSize and first + 2 * kChunkSize. When the chunks vector grows it moves
// these pointers, not the stubs.
void DatabaseImpl::addChunks(std::size_t count) {
    BulkMemory& memory = stubMemory.emplace_back(
        count * std::size_t{kChunkSize} * sizeof(ObjectStub), BulkFill::kUnset);
    auto* first = static_cast<ObjectStub*>(memory.data());
    for (std::size_t c = 0; c < count; ++c)
        chunks.push_back(first + c * kChunkSize);
}

void DatabaseImpl::reserve(std::size_t count) {
    // Rounds up to whole chunks, so kChunkSize + 1 objects need 2. The count is the total wanted,
    // not an addition to the stubs already there.
    const std::size_t needed = (count + kChunkSize - 1) / kChunkSize;
    if (needed > chunks.size())
        addChunks(needed - chunks.size());
    byHandle.reserve(count);
}

// Lets a caller keep a number in place of a pointer: the result is null once that database is
// gone, as its destructor takes it off the live list.
AcDbDatabase* databaseOfSerial(long serial) {
    for (AcDbDatabase* db : liveDatabases()) {
        if (db->serialNumber() == serial)
            return db;
    }
    return nullptr;
}

DatabaseImpl& DbInternals::impl(const AcDbDatabase& db) {
    return *db.m_impl;
}

Acad::ErrorStatus DbInternals::addObjectWithHandle(AcDbDatabase& db, AcDbObject* obj,
                                                   AcDbHandle handle, AcDbObjectId& id) {
    id = AcDbObjectId();
    if (obj == nullptr)
        return Acad::eNullObjectPointer;
    if (!obj->objectId().isNull())
        return Acad::eAlreadyInDb;
    if (handle.isNull())
        return Acad::eNullHandle;
    ObjectStub* stub = db.m_impl->findHandle(handle.value());
    // A stub without an object is a placeholder made by getAcDbObjectId for a handle that was
    // referred to early. Filling that same stub makes the ids already handed out lead to the
    // object. Only a stub that has an object counts as a clash.
    if (stub != nullptr && stub->object != nullptr)
        return Acad::eHandleInUse;
    if (stub == nullptr)
        stub = db.m_impl->newStub(&db, handle.value());
    attach(*obj, stub, false);
    id = AcDbObjectId(stub);
    return Acad::eOk;
}

void DbInternals::reserveObjects(AcDbDatabase& db, std::size_t count) {
    db.m_impl->reserve(count);
}

DbInternals::RootIds DbInternals::rootIds(const AcDbDatabase& db) {
    return db.m_impl->roots;
}

void DbInternals::setRootIds(AcDbDatabase& db, const RootIds& roots) {
    db.m_impl->roots = roots;
}

// Visits objects in the order their stubs were made and skips placeholders, but doesn't test for
// erasure. The stub count is read again on each turn, so objects that fn adds are visited too.
void DbInternals::forEachObject(const AcDbDatabase& db,
                                const std::function<void(AcDbObjectId)>& fn) {
    const DatabaseImpl& impl = *db.m_impl;
    for (std::uint32_t i = 0; i < impl.stubCount; ++i) {
        ObjectStub* stub = impl.stubAt(i);
        if (stub->object != nullptr)
            fn(AcDbObjectId(stub));
    }
}

std::vector<AcDbDatabase*> DbInternals::liveDatabases() {
    return ::liveDatabases();
}

AcDbHandle DbInternals::maxHandle(const AcDbDatabase& db) {
    return AcDbHandle(db.m_impl->maxHandle);
}

Acad::ErrorStatus DbInternals::renumber(AcDbDatabase& db, const std::vector<AcDbObjectId>& ids,
                                        std::uint64_t first) {
    DatabaseImpl& impl = *db.m_impl;
    if (ids.empty())
        return Acad::eOk;
    // Refuses a range that runs past the largest handle: first = 2^64 - 2 with 5 ids adds up to 3,
    // which is less than first. The sum is also the seed that would follow the range, so a range
    // ending exactly on the last handle is refused as well.
    if (first == 0 || first + ids.size() < first)
        return Acad::eNullHandle;
    // The whole target range is checked before anything changes, so a refusal leaves all handles
    // as they were. Handles of the listed objects themselves count as taken, so the new range
    // can't overlap the old one.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (impl.byHandle.find(first + i) != nullptr)
            return Acad::eHandleInUse;
    }
    std::uint64_t next = first;
    for (AcDbObjectId id : ids) {
        ObjectStub* stub = impl.findHandle(id.handle().value());
        // An id whose handle isn't found here is skipped without using up a number.
        if (stub == nullptr)
            continue;
        // The index is keyed by handle, so the stub has to leave it under the old value and come
        // back under the new one. The stub itself stays where it is, and existing ids remain good.
        impl.byHandle.erase(stub->handle);
        stub->handle = next++;
        impl.byHandle.insert(stub);
    }
    // Counted again from nothing, because renumbering can lower the largest handle as well as
    // raise it. Placeholder stubs take part too, since their handles are also in use.
    impl.maxHandle = 0;
    for (std::uint32_t i = 0; i < impl.stubCount; ++i)
        impl.maxHandle = std::max(impl.maxHandle, impl.stubAt(i)->handle);
    impl.handseed = impl.maxHandle + 1;
    return Acad::eOk;
}

} // namespace cad

AcDbDatabase::AcDbDatabase(Adesk::Boolean buildDefaultDrawing, Adesk::Boolean)
    : m_impl(std::make_unique<cad::DatabaseImpl>()) {
    m_impl->serial = nextSerial();
    liveDatabases().push_back(this);
    // The recorder is made after the serial and the live list entry are set, since the factory
    // receives this database. Without a factory there is no recorder, and undo stays null.
    if (cad::UndoRecorderFactory factory = cad::undoRecorderFactory())
        m_impl->undo = factory(*this);
    if (!buildDefaultDrawing)
        return;

    // The default objects exist before anyone can listen: they are added
    // and closed without notifications and without undo records.
    std::vector<AcDbObject*> made;
    // Every step below works on a database that holds nothing else yet, with
    // names that are valid and distinct, so a failure is this code's fault.
    auto must = [](Acad::ErrorStatus es) {
        assert(es == Acad::eOk && "the default objects of a new drawing");
        (void)es;
    };
    // Adds a root object and remembers it for the common close at the end. Root objects pass a
    // null owner.
    auto add = [&](AcDbObject* obj, AcDbObjectId owner) {
        AcDbObjectId id;
        must(addAcDbObject(id, obj));
        obj->setOwnerId(owner);
        made.push_back(obj);
        return id;
    };
    // The earlier setting is put back at the end instead of being forced to false, in case it was
    // already switched on.
    const bool undoWasDisabled = m_impl->undoDisabled;
    m_impl->undoDisabled = true;
    cad::DbInternals::RootIds& roots = m_impl->roots;

    // New objects take their handles from the seed as they are added, so the order of these steps
    // decides the handles in every new drawing.
    auto* nod = new AcDbDictionary();
    roots.namedObjects = add(nod, AcDbObjectId());
    auto* groups = new AcDbDictionary();
    AcDbObjectId groupsId;
    must(nod->setAt("ACAD_GROUP", groups, groupsId));
    made.push_back(groups);

    auto* blocks = new AcDbBlockTable();
    roots.blockTable = add(blocks, AcDbObjectId());
    // modelSpaceId() and paperSpaceId() find these two records by name, and currentSpaceId()
    // relies on them.
    for (const char* name : {ACDB_MODEL_SPACE, ACDB_PAPER_SPACE}) {
        auto* rec = new AcDbBlockTableRecord();
        must(rec->setName(name));
        must(blocks->add(rec));
        made.push_back(rec);
    }

    auto* layers = new AcDbLayerTable();
    roots.layerTable = add(layers, AcDbObjectId());
    auto* layer0 = new AcDbLayerTableRecord();
    must(layer0->setName("0"));
    layer0->setColorIndex(7);
    // The new id is written straight into the header field, making "0" the current layer without
    // setClayer and its notifications. Entities appended without a layer pick it up from there.
    must(layers->add(m_impl->header.clayer, layer0));
    made.push_back(layer0);

    auto* styles = new AcDbTextStyleTable();
    roots.textStyleTable = add(styles, AcDbObjectId());
    auto* standard = new AcDbTextStyleTableRecord();
    must(standard->setName("STANDARD"));
    standard->setFileName("txt");
    // As with the layer, the id goes directly into the header, so "STANDARD" is the current text
    // style from the start.
    must(styles->add(m_impl->header.textstyle, standard));
    made.push_back(standard);

    auto* apps = new AcDbRegAppTable();
    roots.regAppTable = add(apps, AcDbObjectId());
    auto* acad = new AcDbRegAppTableRecord();
    must(acad->setName("ACAD"));
    must(apps->add(acad));
    made.push_back(acad);

    // The objects stay open while later steps still add to them, and are closed together once the
    // drawing is complete.
    for (AcDbObject* obj : made)
        cad::DbInternals::closeQuietly(*obj);
    m_impl->undoDisabled = undoWasDisabled;
}

AcDbDatabase::~AcDbDatabase() {
    // Database reactors hear first, while every object still exists. The list is then emptied, so
    // nothing that happens during the rest of the teardown reaches them.
    forEachDatabaseReactor(*m_impl, [this](AcDbDatabaseReactor* r) { r->goodbye(this); });
    m_impl->reactors.clear();
    // All objects send their goodbyes before the first one is deleted, so a listener can still
    // look at the other objects of the drawing.
    for (std::uint32_t i = 0; i < m_impl->stubCount; ++i) {
        AcDbObject* obj = m_impl->stubAt(i)->object;
        if (obj != nullptr)
            cad::sendGoodbye(*obj);
    }
    // The host services would otherwise go on holding a pointer to a database that no longer
    // exists.
    if (acdbHostApplicationServices()->workingDatabase() == this)
        acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    m_impl->destroying = true;
    for (std::uint32_t i = 0; i < m_impl->stubCount; ++i) {
        cad::ObjectStub* stub = m_impl->stubAt(i);
        delete stub->object;
        // Cleared at once, so the stub doesn't point at a deleted object while the remaining ones
        // are destroyed.
        stub->object = nullptr;
    }
    auto& live = liveDatabases();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

Acad::ErrorStatus AcDbDatabase::addAcDbObject(AcDbObjectId& objId, AcDbObject* pObj) {
    objId = AcDbObjectId();
    if (pObj == nullptr)
        return Acad::eNullObjectPointer;
    if (!pObj->objectId().isNull())
        return Acad::eAlreadyInDb;
    // A seed that went past the last handle would hand out handle 0, the
    // null handle, and then handles other objects hold.
    if (m_impl->handseed == 0)
        return Acad::eNullHandle;
    cad::ObjectStub* stub = m_impl->newStub(this, 0);
    // The stub is attached before the undo recorder is told, so the recorder sees an object that
    // already has its id and handle.
    cad::DbInternals::attach(*pObj, stub, true);
    objId = AcDbObjectId(stub);
    cad::UndoRecorder* undo = m_impl->undo.get();
    // Nothing is recorded while an undo is running, as the recorder would otherwise log its own
    // work as new changes.
    if (undo != nullptr && !m_impl->undoDisabled && !undo->isUndoing())
        undo->objectAppended(*pObj);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::addAcDbObject(AcDbObject* pObj) {
    AcDbObjectId id;
    return addAcDbObject(id, pObj);
}

Acad::ErrorStatus AcDbDatabase::getAcDbObjectId(AcDbObjectId& retId,
                                                Adesk::Boolean createIfNotFound,
                                                const AcDbHandle& objHandle, Adesk::UInt32) {
    retId = AcDbObjectId();
    if (objHandle.isNull())
        return Acad::eNullHandle;
    cad::ObjectStub* stub = m_impl->findHandle(objHandle.value());
    if (stub == nullptr) {
        if (!createIfNotFound)
            return Acad::eUnknownHandle;
        // Makes a stub with no object, so a reference can be resolved before its target has been
        // read; addObjectWithHandle fills it later. This also moves the seed past the handle when
        // needed.
        stub = m_impl->newStub(this, objHandle.value());
    }
    retId = AcDbObjectId(stub);
    return Acad::eOk;
}

Adesk::Int32 AcDbDatabase::approxNumObjects() const {
    // Counts stubs, so placeholders without an object and erased objects are included.
    return static_cast<Adesk::Int32>(m_impl->stubCount);
}

AcDbObjectId AcDbDatabase::blockTableId() const {
    return m_impl->roots.blockTable;
}
AcDbObjectId AcDbDatabase::layerTableId() const {
    return m_impl->roots.layerTable;
}
AcDbObjectId AcDbDatabase::textStyleTableId() const {
    return m_impl->roots.textStyleTable;
}
AcDbObjectId AcDbDatabase::regAppTableId() const {
    return m_impl->roots.regAppTable;
}
AcDbObjectId AcDbDatabase::namedObjectsDictionaryId() const {
    return m_impl->roots.namedObjects;
}

AcDbObjectId AcDbDatabase::groupDictionaryId() const {
    // Looked up in the named objects dictionary on each call and not stored with the root ids, so
    // the answer follows the dictionary. It is null when there is no such dictionary or entry.
    auto* nod = AcDbDictionary::cast(cad::DbInternals::peek(m_impl->roots.namedObjects));
    return nod != nullptr ? nod->findEntry("ACAD_GROUP") : AcDbObjectId();
}

AcDbObjectId AcDbDatabase::modelSpaceId() const {
    return findBlock(m_impl->roots.blockTable, ACDB_MODEL_SPACE);
}

AcDbObjectId AcDbDatabase::paperSpaceId() const {
    return findBlock(m_impl->roots.blockTable, ACDB_PAPER_SPACE);
}

AcDbObjectId AcDbDatabase::currentSpaceId() const {
    // Follows TILEMODE: model space when it is on, paper space when it is off.
    return m_impl->header.tilemode ? modelSpaceId() : paperSpaceId();
}

Acad::ErrorStatus AcDbDatabase::getBlockTable(AcDbBlockTable*& pTable, AcDb::OpenMode mode) const {
    return acdbOpenObject(pTable, m_impl->roots.blockTable, mode);
}

Acad::ErrorStatus AcDbDatabase::getLayerTable(AcDbLayerTable*& pTable, AcDb::OpenMode mode) const {
    return acdbOpenObject(pTable, m_impl->roots.layerTable, mode);
}

Acad::ErrorStatus AcDbDatabase::getTextStyleTable(AcDbTextStyleTable*& pTable,
                                                  AcDb::OpenMode mode) const {
    return acdbOpenObject(pTable, m_impl->roots.textStyleTable, mode);
}

Acad::ErrorStatus AcDbDatabase::getRegAppTable(AcDbRegAppTable*& pTable,
                                               AcDb::OpenMode mode) const {
    return acdbOpenObject(pTable, m_impl->roots.regAppTable, mode);
}

Acad::ErrorStatus AcDbDatabase::getNamedObjectsDictionary(AcDbDictionary*& pDict,
                                                          AcDb::OpenMode mode) const {
    return acdbOpenObject(pDict, m_impl->roots.namedObjects, mode);
}

Acad::ErrorStatus AcDbDatabase::getGroupDictionary(AcDbDictionary*& pDict,
                                                   AcDb::OpenMode mode) const {
    // Cleared first, because the early return below doesn't reach the open call.
    pDict = nullptr;
    AcDbObjectId id = groupDictionaryId();
    if (id.isNull())
        return Acad::eKeyNotFound;
    return acdbOpenObject(pDict, id, mode);
}

void AcDbDatabase::addReactor(AcDbDatabaseReactor* pReactor) const {
    auto& list = m_impl->reactors;
    // Null and repeated registrations are ignored, so a reactor is called once for each event and
    // a single removeReactor takes it off.
    if (pReactor != nullptr && std::find(list.begin(), list.end(), pReactor) == list.end())
        list.push_back(pReactor);
}

void AcDbDatabase::removeReactor(AcDbDatabaseReactor* pReactor) const {
    auto& list = m_impl->reactors;
    // Does nothing for a reactor that isn't registered. It may be called from inside a
    // notification, because forEachDatabaseReactor walks a copy.
    list.erase(std::remove(list.begin(), list.end(), pReactor), list.end());
}

// Every setter goes through here so database reactors hear about the change.
template <typename T>
static Acad::ErrorStatus setHeader(AcDbDatabase* db, cad::DatabaseImpl& impl, const char* name,
                                   T& field, const T& value) {
    // The undo recorder and the "will change" calls come before the assignment, while the old
    // value can still be read from the database; the "changed" calls come after it and see the new
    // one. Values aren't compared, so setting a variable to what it already holds notifies as
    // well.
    if (impl.undo)
        impl.undo->headerWillChange(name);
    forEachDatabaseReactor(impl,
                           [&](AcDbDatabaseReactor* r) { r->headerSysVarWillChange(db, name); });
    field = value;
    forEachDatabaseReactor(impl,
                           [&](AcDbDatabaseReactor* r) { r->headerSysVarChanged(db, name, true); });
    return Acad::eOk;
}

// Checks the owner and not just that the id is alive. This keeps a layer from being set as the
// text style, and also refuses records of another database, whose tables have different ids.
static bool isRecordOf(AcDbObjectId id, AcDbObjectId tableId) {
    AcDbObject* obj = cad::DbInternals::peek(id);
    return obj != nullptr && !id.isErased() && obj->ownerId() == tableId;
}

// The valid argument is an expression in terms of value. Testing !(valid) instead of the opposite
// comparison also turns away NaN, for which every ordered comparison is false.
#define CAD_REAL_VAR(getter, setter, field, NAME, valid)                                           \
    double AcDbDatabase::getter() const {                                                          \
        return m_impl->header.field;                                                               \
    }                                                                                              \
    Acad::ErrorStatus AcDbDatabase::setter(double value) {                                         \
        if (!(valid))                                                                              \
            return Acad::eInvalidInput;                                                            \
        return setHeader(this, *m_impl, NAME, m_impl->header.field, value);                        \
    }

// The limits differ on purpose of use: DIMSCALE and DIMASZ may be 0, while DIMTXT and the scales
// must be above it. DIMGAP's value == value fails only for NaN, so a gap of -0.09 is accepted.
CAD_REAL_VAR(dimscale, setDimscale, dimscale, "DIMSCALE", value >= 0.0)
CAD_REAL_VAR(dimtxt, setDimtxt, dimtxt, "DIMTXT", value > 0.0)
CAD_REAL_VAR(dimgap, setDimgap, dimgap, "DIMGAP", value == value)
CAD_REAL_VAR(dimasz, setDimasz, dimasz, "DIMASZ", value >= 0.0)
CAD_REAL_VAR(textsize, setTextsize, textsize, "TEXTSIZE", value > 0.0)
CAD_REAL_VAR(ltscale, setLtscale, ltscale, "LTSCALE", value > 0.0)
CAD_REAL_VAR(celtscale, setCeltscale, celtscale, "CELTSCALE", value > 0.0)
#undef CAD_REAL_VAR

#define CAD_INT_VAR(T, getter, setter, field, NAME, lo, hi)                                        \
    T AcDbDatabase::getter() const {                                                               \
        return m_impl->header.field;                                                               \
    }                                                                                              \
    Acad::ErrorStatus AcDbDatabase::setter(T value) {                                              \
        if (value < (lo) || value > (hi))                                                          \
            return Acad::eInvalidInput;                                                            \
        return setHeader(this, *m_impl, NAME, m_impl->header.field, value);                        \
    }

CAD_INT_VAR(Adesk::UInt16, dimclrt, setDimclrt, dimclrt, "DIMCLRT", 0, 256)
CAD_INT_VAR(Adesk::UInt16, cecolor, setCecolor, cecolor, "CECOLOR", 0, 256)
CAD_INT_VAR(Adesk::Int16, lunits, setLunits, lunits, "LUNITS", 1, 5)
CAD_INT_VAR(Adesk::Int16, luprec, setLuprec, luprec, "LUPREC", 0, 8)
CAD_INT_VAR(Adesk::Int16, aunits, setAunits, aunits, "AUNITS", 0, 4)
CAD_INT_VAR(Adesk::Int16, auprec, setAuprec, auprec, "AUPREC", 0, 8)
#undef CAD_INT_VAR

AcDbObjectId AcDbDatabase::textstyle() const {
    return m_impl->header.textstyle;
}
Acad::ErrorStatus AcDbDatabase::setTextstyle(AcDbObjectId styleId) {
    // An erased style or an id from another table is refused before anyone is notified, and the
    // current style stays.
    if (!isRecordOf(styleId, m_impl->roots.textStyleTable))
        return Acad::eInvalidInput;
    return setHeader(this, *m_impl, "TEXTSTYLE", m_impl->header.textstyle, styleId);
}

const char* AcDbDatabase::celtype() const {
    // An unset field stands for the by-layer linetype, so callers don't get a null name from here.
    return m_impl->header.celtype ? m_impl->header.celtype->c_str() : cad::kLinetypeByLayer;
}
Acad::ErrorStatus AcDbDatabase::setCeltype(const char* name) {
    if (name == nullptr || !cad::isKnownLinetype(*this, name))
        return Acad::eKeyNotFound;
    // What is stored is the interned name, not the caller's pointer.
    return setHeader(this, *m_impl, "CELTYPE", m_impl->header.celtype, cad::internLinetype(name));
}

AcDbObjectId AcDbDatabase::clayer() const {
    return m_impl->header.clayer;
}
Acad::ErrorStatus AcDbDatabase::setClayer(AcDbObjectId layerId) {
    if (!isRecordOf(layerId, m_impl->roots.layerTable))
        return Acad::eInvalidInput;
    return setHeader(this, *m_impl, "CLAYER", m_impl->header.clayer, layerId);
}

Adesk::Boolean AcDbDatabase::tilemode() const {
    return m_impl->header.tilemode;
}
Acad::ErrorStatus AcDbDatabase::setTilemode(Adesk::Boolean value) {
    // currentSpaceId() reads this flag, so changing it also switches the space that call returns.
    return setHeader(this, *m_impl, "TILEMODE", m_impl->header.tilemode, value);
}

Adesk::Boolean AcDbDatabase::mirrtext() const {
    return m_impl->header.mirrtext;
}
Acad::ErrorStatus AcDbDatabase::setMirrtext(Adesk::Boolean value) {
    return setHeader(this, *m_impl, "MIRRTEXT", m_impl->header.mirrtext, value);
}

AcGePoint3d AcDbDatabase::insbase() const {
    return m_impl->header.insbase;
}
Acad::ErrorStatus AcDbDatabase::setInsbase(const AcGePoint3d& value) {
    return setHeader(this, *m_impl, "INSBASE", m_impl->header.insbase, value);
}
AcGePoint3d AcDbDatabase::extmin() const {
    return m_impl->header.extmin;
}
Acad::ErrorStatus AcDbDatabase::setExtmin(const AcGePoint3d& value) {
    return setHeader(this, *m_impl, "EXTMIN", m_impl->header.extmin, value);
}
AcGePoint3d AcDbDatabase::extmax() const {
    return m_impl->header.extmax;
}
Acad::ErrorStatus AcDbDatabase::setExtmax(const AcGePoint3d& value) {
    return setHeader(this, *m_impl, "EXTMAX", m_impl->header.extmax, value);
}
AcGePoint2d AcDbDatabase::limmin() const {
    return m_impl->header.limmin;
}
Acad::ErrorStatus AcDbDatabase::setLimmin(const AcGePoint2d& value) {
    return setHeader(this, *m_impl, "LIMMIN", m_impl->header.limmin, value);
}
AcGePoint2d AcDbDatabase::limmax() const {
    return m_impl->header.limmax;
}
Acad::ErrorStatus AcDbDatabase::setLimmax(const AcGePoint2d& value) {
    return setHeader(this, *m_impl, "LIMMAX", m_impl->header.limmax, value);
}

AcGePoint3d AcDbDatabase::viewctr() const {
    return m_impl->header.viewctr;
}
Acad::ErrorStatus AcDbDatabase::setViewctr(const AcGePoint3d& value) {
    // One infinite or NaN coordinate is enough to refuse the point, and the old view centre stays.
    if (!std::isfinite(value.x) || !std::isfinite(value.y) || !std::isfinite(value.z))
        return Acad::eInvalidInput;
    return setHeader(this, *m_impl, "VIEWCTR", m_impl->header.viewctr, value);
}
double AcDbDatabase::viewsize() const {
    return m_impl->header.viewsize;
}
Acad::ErrorStatus AcDbDatabase::setViewsize(double value) {
    // The first test rejects zero, negative numbers and NaN; infinity passes it and needs the
    // second.
    if (!(value > 0.0) || !std::isfinite(value))
        return Acad::eInvalidInput;
    return setHeader(this, *m_impl, "VIEWSIZE", m_impl->header.viewsize, value);
}

AcDbHandle AcDbDatabase::handseed() const {
    return AcDbHandle(m_impl->handseed);
}
Acad::ErrorStatus AcDbDatabase::setHandseed(const AcDbHandle& value) {
    // The seed must lie above every handle in use, or new objects would get handles that are
    // already taken. With 2F (hex) as the largest, 2F is refused and 30 is accepted; a null handle
    // always fails.
    if (value.value() <= m_impl->maxHandle)
        return Acad::eInvalidInput;
    // setHeader takes field and value as the same type, so the handle is first turned into the
    // plain number the seed is stored as.
    std::uint64_t seed = value.value();
    return setHeader(this, *m_impl, "HANDSEED", m_impl->handseed, seed);
}

const char* AcDbDatabase::dwgcodepage() const {
    return m_impl->header.dwgcodepage.c_str();
}
Acad::ErrorStatus AcDbDatabase::setDwgcodepage(const char* value) {
    if (value == nullptr || value[0] == '\0')
        return Acad::eInvalidInput;
    std::string page = value;
    return setHeader(this, *m_impl, "DWGCODEPAGE", m_impl->header.dwgcodepage, page);
}

Acad::ErrorStatus AcDbDatabase::getFilename(const char*& pOutput) const {
    // The pointer leads into the stored string, so it is good only until the next setFilename or
    // the end of the database. Without a name it points to an empty string.
    pOutput = m_impl->fileName.c_str();
    return Acad::eOk;
}

void AcDbDatabase::setFilename(const char* fileName) {
    m_impl->fileName = fileName != nullptr ? fileName : "";
}

const char* AcDbDatabase::lastFileError() const {
    return m_impl->lastFileError.c_str();
}

void AcDbDatabase::setLastFileError(const char* message) {
    // Null clears the message. Pointers obtained earlier from lastFileError() shouldn't be used
    // after this call.
    m_impl->lastFileError = message != nullptr ? message : "";
}

cad::UndoRecorder* AcDbDatabase::undoRecorder() const {
    return m_impl->undo.get();
}

void AcDbDatabase::setUndoRecorder(std::unique_ptr<cad::UndoRecorder> recorder) {
    // The database owns the recorder, so the previous one is destroyed here, and passing null
    // leaves the database without undo.
    m_impl->undo = std::move(recorder);
}

void AcDbDatabase::disableUndoRecording(Adesk::Boolean disable) {
    // A plain switch and not a counter: the last call wins, so nested users have to restore the
    // state they found.
    m_impl->undoDisabled = disable;
}

Adesk::Boolean AcDbDatabase::undoRecording() const {
    // Also false when there is no recorder at all, so a false result doesn't prove that recording
    // was switched off.
    return m_impl->undo != nullptr && !m_impl->undoDisabled;
}

long AcDbDatabase::serialNumber() const {
    return m_impl->serial;
}
