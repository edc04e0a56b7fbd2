// Cloning one object and what it owns; see DefaultCloneEngine.h for the
// rules.
#include "platform/cad/db/persist/DefaultCloneEngine.h"

#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbDictionary.h"
#include "platform/cad/db/AcDbEntity.h"
#include "platform/cad/db/AcDbIdMapping.h"
#include "platform/cad/db/AcDbOpenObject.h"
#include "platform/cad/db/AcDbProxyObject.h"
#include "platform/cad/db/AcDbSymbolTable.h"
#include "platform/cad/db/DbInternals.h"
#include "platform/cad/db/NoCaseLess.h"
#include "platform/cad/db/persist/ChangeScope.h"
#include "platform/cad/db/persist/CloneFilers.h"
#include "platform/cad/rx/AcRxClass.h"

#include <memory>
#include <string>

namespace cad {

namespace {

// The instance is built on the first call, so it already exists when the initializer below runs,
// whatever the order of other static objects.
DefaultCloneEngine& engine() {
    static DefaultCloneEngine s_engine;
    return s_engine;
}

// The comma expression registers the engine while this translation unit's statics are initialized;
// the constant exists for that side effect and its value is just true.
const bool kEngineInstalled = (setCloneEngine(&engine()), true);

// In both modes a clone's owned objects are followed. kWblock also follows hard pointers into the
// destination database, and leaves out the owned entries of a named dictionary.
enum class CloneMode : std::uint8_t { kDeep, kWblock };

// Equality is derived from the ordering: two names are the same when neither sorts before the
// other, so a match here agrees with any container ordered by NoCaseLess.
bool sameName(const std::string& a, const std::string& b) {
    return !NoCaseLess()(a, b) && !NoCaseLess()(b, a);
}

/// An object used during a clone: taken as it is when it is open enough
/// already (the operation's owner, open for write), otherwise opened and
/// closed again.
class Access {
public:
    // An object open for write serves either mode, one open for read serves a read request. In
    // both cases m_opened stays false, so the destructor leaves the object open for whoever opened
    // it.
    Access(AcDbObjectId id, AcDb::OpenMode mode) {
        AcDbObject* obj = DbInternals::peek(id);
        if (obj != nullptr &&
            (obj->isWriteEnabled() || (mode == AcDb::kForRead && obj->isReadEnabled()))) {
            m_obj = obj;
            return;
        }
        // On failure m_opened stays false and nothing is closed later; callers learn of it through
        // status() or by casting get().
        m_status = acdbOpenAcDbObject(m_obj, id, mode);
        m_opened = m_status == Acad::eOk;
    }
    ~Access() {
        if (m_opened)
            m_obj->close();
    }
    // A copy would close the same object a second time.
    Access(const Access&) = delete;
    Access& operator=(const Access&) = delete;
    Acad::ErrorStatus status() const { return m_status; }
    AcDbObject* get() const { return m_obj; }

private:
    AcDbObject* m_obj = nullptr;
    Acad::ErrorStatus m_status = Acad::eOk;
    bool m_opened = false;
};

/// The key of entry in the dictionary dictId ("" when it is not an entry).
std::string keyOf(AcDbObjectId dictId, AcDbObjectId entry) {
    Access access(dictId, AcDb::kForRead);
    auto* dict = AcDbDictionary::cast(access.get());
    if (dict == nullptr)
        return {};
    char* name = nullptr;
    std::string key;
    if (dict->nameAt(entry, name) == Acad::eOk && name != nullptr)
        key = name;
    // The name was copied into key above, so the string handed out by nameAt can be freed here.
    acutDelString(name);
    return key;
}

/// "$0$name", or the first "$n$name" the test does not find taken.
template <typename Taken>
std::string mangled(const std::string& name, Taken taken) {
    // There is no upper bound; the loop ends at the first free number. With "$0$WALL" taken,
    // "WALL" becomes "$1$WALL".
    for (int n = 0;; ++n) {
        // Appended piece by piece: GCC 12 misreports the chained operator+.
        std::string candidate(1, '$');
        candidate.append(std::to_string(n));
        candidate.push_back('$');
        candidate.append(name);
        if (!taken(candidate))
            return candidate;
    }
}

/// A proxy's filing carries its data, not what it stands for: the clone of
/// a proxy gets the original class's names and flags from the source.
void copyProxyIdentity(const AcDbObject& source, AcDbObject& clone) {
    const ProxyData* from = nullptr;
    ProxyData* to = nullptr;
    // Both sides must be the same kind of proxy, object or entity. In any other pairing from stays
    // null and the clone is left as it was filed.
    if (auto* p = AcDbProxyObject::cast(&source); p != nullptr && AcDbProxyObject::cast(&clone)) {
        from = &p->proxyData();
        to = &AcDbProxyObject::cast(&clone)->proxyData();
    } else if (auto* e = AcDbProxyEntity::cast(&source);
               e != nullptr && AcDbProxyEntity::cast(&clone)) {
        from = &e->proxyData();
        to = &AcDbProxyEntity::cast(&clone)->proxyData();
    }
    if (from == nullptr)
        return;
    to->className = from->className;
    to->dxfName = from->dxfName;
    to->appName = from->appName;
    to->proxyFlags = from->proxyFlags;
}

/// A dictionary that is an entry of another (or of none), as opposed to an
/// object's extension dictionary.
bool isNamedDictionary(const AcDbObject& obj) {
    if (AcDbDictionary::cast(&obj) == nullptr)
        return false;
    // An extension dictionary is told apart by asking the owner: its extensionDictionary() id is
    // this very object.
    const AcDbObject* owner = DbInternals::peek(obj.ownerId());
    return owner == nullptr || owner->extensionDictionary() != obj.objectId();
}

/// Where a clone goes.
struct Placement {
    AcDbDatabase* db = nullptr;
    AcDbObjectId owner;
    /// The owner is a clone of this operation: the clone only names it as
    /// owner, the owner's translated references hold it.
    bool ownerIsClone = false;
    /// Put under this key of the owner dictionary (natural placement).
    std::string key;
    /// Put into an owner block or table (primary or natural placement).
    bool intoContainer = false;
};

// Carries out one clone call: find the place, settle a name clash, file the source into a new
// object, add it, then follow its ids. Nested objects are cloned through their own deepClone or
// wblockClone with the same id map, so the map is the state that lasts across the recursion; it
// stops cycles and repeated work.
class Cloner {
public:
    Cloner(AcDbIdMapping& map, CloneMode mode) : m_map(map), m_mode(mode) {}

    Acad::ErrorStatus clone(const AcDbObject& source, AcDbObject* owner, AcDbDatabase* ownerDb,
                            AcDbObject*& pClone, bool isPrimary);

private:
    Acad::ErrorStatus place(const AcDbObject& source, AcDbObject* owner, AcDbDatabase* ownerDb,
                            bool isPrimary, Placement& where, bool& done);
    /// A duplicate name or key: true when the source was mapped (or the
    /// existing object taken as the clone) and nothing more is to be made.
    Acad::ErrorStatus resolveDuplicate(const AcDbObject& source, Placement& where,
                                       AcDbObject*& pClone, bool isPrimary, bool& done,
                                       std::string& newName);
    Acad::ErrorStatus replaceInto(const AcDbObject& source, AcDbObjectId existing,
                                  AcDbObject*& pClone, bool isPrimary);
    Acad::ErrorStatus add(AcDbObject* clone, const Placement& where, const std::string& newName);
    Acad::ErrorStatus cloneOwned(const AcDbObjectId& id, AcDbObject* owner);
    Acad::ErrorStatus cloneReferenced(const AcDbObjectId& id, AcDbDatabase* dest);

    AcDbIdMapping& m_map;
    CloneMode m_mode;
};

// A pair that is found but has no target id counts as not mapped. The out pair is written just
// when the result is true.
bool mapped(const AcDbIdMapping& map, AcDbObjectId id, AcDbIdPair* out = nullptr) {
    AcDbIdPair pair(id, AcDbObjectId(), false);
    if (!map.compute(pair) || pair.value().isNull())
        return false;
    if (out != nullptr)
        *out = pair;
    return true;
}

// Fills where from the owner passed in or, without one, from the mapping of the source's own
// owner. Sets done when cloning that owner has already brought the source along, in which case
// there is nothing left to make.
Acad::ErrorStatus Cloner::place(const AcDbObject& source, AcDbObject* owner, AcDbDatabase* ownerDb,
                                bool isPrimary, Placement& where, bool& done) {
    done = false;
    if (owner != nullptr) {
        where.db = owner->database();
        where.owner = owner->objectId();
        if (where.db == nullptr)
            return Acad::eNotInDatabase;
        // An owned object (not primary) is held by its owner's references.
        where.ownerIsClone = !isPrimary;
        where.intoContainer = isPrimary;
        return Acad::eOk;
    }
    where.db = ownerDb;
    // deepClone passes no database, so without an owner object the destination comes from the id
    // map.
    if (where.db == nullptr)
        m_map.destDb(where.db);
    if (where.db == nullptr)
        return Acad::eNoDatabase;
    const AcDbObjectId sourceOwner = source.ownerId();
    // With no owner to look up, where.owner stays null and add() puts the clone straight into the
    // database.
    if (sourceOwner.isNull())
        return Acad::eOk;
    AcDbIdPair ownerPair;
    if (!mapped(m_map, sourceOwner, &ownerPair)) {
        // Clone the owner first; when it owns the source it brings it along.
        AcDbObject* srcOwner = nullptr;
        Acad::ErrorStatus es = acdbOpenAcDbObject(srcOwner, sourceOwner, AcDb::kForRead);
        if (es != Acad::eOk)
            return es;
        AcDbObject* ownerClone = nullptr;
        // A wblock names the destination database as owner; a deep clone passes null and lets the
        // map supply it. The owner is cloned as not primary, since nobody asked for it by itself.
        es = m_mode == CloneMode::kWblock
                 ? srcOwner->wblockClone(where.db, ownerClone, m_map, false)
                 : srcOwner->deepClone(nullptr, ownerClone, m_map, false);
        srcOwner->close();
        // The owner's clone comes back open and is closed here, because add() may need to open it
        // again.
        if (ownerClone != nullptr)
            ownerClone->close();
        if (es != Acad::eOk)
            return es;
        // The owner's clone followed its owned ids, and the source may have been among them. The
        // caller then gets eOk with a null pClone and finds the result in the map.
        if (mapped(m_map, source.objectId())) {
            done = true;
            return Acad::eOk;
        }
        // The owner's clone reported success without mapping the owner, so there is no place to
        // put the source.
        if (!mapped(m_map, sourceOwner, &ownerPair))
            return Acad::eInvalidOwnerObject;
    }
    where.owner = ownerPair.value();
    where.ownerIsClone = ownerPair.isCloned();
    // A mapped owner that was not cloned is an existing container in the destination, such as a
    // pair set by mapRootObjects. The clone must be inserted there under a name, so the key is
    // read from the source's dictionary.
    if (!where.ownerIsClone) {
        where.intoContainer = true;
        if (AcDbDictionary::cast(DbInternals::peek(sourceOwner)) != nullptr)
            where.key = keyOf(sourceOwner, source.objectId());
    }
    return Acad::eOk;
}

// Overwrites the existing record with the source's data instead of making a new object, so its id
// stays valid for whatever refers to it. On success pClone is the existing record, open for write.
Acad::ErrorStatus Cloner::replaceInto(const AcDbObject& source, AcDbObjectId existing,
                                      AcDbObject*& pClone, bool isPrimary) {
    AcDbObject* target = nullptr;
    Acad::ErrorStatus es = acdbOpenAcDbObject(target, existing, AcDb::kForWrite);
    if (es != Acad::eOk)
        return es;
    // Reading the source's data can change the owner, so it is saved here and put back after
    // dwgInFields, before the result is checked.
    const AcDbObjectId keepOwner = target->ownerId();
    CloneFiler filer(source.database(), m_mode == CloneMode::kWblock ? AcDb::kWblockCloneFiler
                                                                     : AcDb::kDeepCloneFiler);
    es = source.dwgOutFields(&filer);
    if (es == Acad::eOk) {
        // The filer was just written to; reading has to start from the beginning again.
        filer.rewind();
        es = target->dwgInFields(&filer);
    }
    target->setOwnerId(keepOwner);
    if (es != Acad::eOk) {
        target->close();
        return es;
    }
    // Mapped before the owned objects are followed, so that one which leads back to the source
    // finds it done and stops.
    m_map.assign(AcDbIdPair(source.objectId(), existing, true, isPrimary));
    for (const AcDbObjectId& id : filer.ownedIds()) {
        if ((es = cloneOwned(id, target)) != Acad::eOk)
            break;
    }
    if (es == Acad::eOk && m_mode == CloneMode::kWblock) {
        for (const AcDbObjectId& id : filer.hardPointerIds()) {
            if ((es = cloneReferenced(id, target->database())) != Acad::eOk)
                break;
        }
    }
    // Set even when following the ids failed, so the caller can close the record; pClone can
    // therefore be non-null beside an error.
    pClone = target;
    return es;
}

// Has three outcomes: no clash, and cloning goes on; a clash settled by a new name, returned in
// newName with done false; or a clash settled by the existing object, with done true.
Acad::ErrorStatus Cloner::resolveDuplicate(const AcDbObject& source, Placement& where,
                                           AcDbObject*& pClone, bool isPrimary, bool& done,
                                           std::string& newName) {
    done = false;
    // Names can clash just in a container that was there before. Under a cloned owner the clone
    // takes its place through the owner's references.
    if (!where.intoContainer || where.ownerIsClone)
        return Acad::eOk;
    const AcDb::DuplicateRecordCloning drc = m_map.duplicateRecordCloning();
    const auto* record = AcDbSymbolTableRecord::cast(&source);
    auto* table = AcDbSymbolTable::cast(DbInternals::peek(where.owner));
    AcDbObjectId existing;
    bool isBlock = false;
    if (record != nullptr && table != nullptr) {
        // Records are looked at through peek, without opening them, and erased ones do not count
        // as a clash.
        for (AcDbObjectId id : table->recordIds()) {
            auto* rec = AcDbSymbolTableRecord::cast(DbInternals::peek(id));
            if (rec != nullptr && !id.isErased() && sameName(rec->nameRef(), record->nameRef()))
                existing = id;
        }
        isBlock = AcDbBlockTableRecord::cast(&source) != nullptr;
        if (existing.isNull())
            return Acad::eOk;
        if (drc == AcDb::kDrcMangleName || drc == AcDb::kDrcXrefMangleName) {
            // The name test here does not look at the erased state, so any listed record with the
            // candidate name blocks it. A clash on "WALL" gives "$0$WALL" if that is free, and
            // add() sets it on the clone.
            newName = mangled(record->nameRef(), [table](const std::string& n) {
                for (AcDbObjectId id : table->recordIds()) {
                    auto* rec = AcDbSymbolTableRecord::cast(DbInternals::peek(id));
                    if (rec != nullptr && sameName(rec->nameRef(), n))
                        return true;
                }
                return false;
            });
            return Acad::eOk;
        }
        // Block records do not take this route: under kDrcReplace they go on to the mapping below
        // and the existing block is used.
        if (drc == AcDb::kDrcReplace && !isBlock) {
            done = true;
            return replaceInto(source, existing, pClone, isPrimary);
        }
    } else if (!where.key.empty()) {
        AcDbObjectId entry;
        {
            // The scope ends this read access before add() asks for the same dictionary for write.
            Access access(where.owner, AcDb::kForRead);
            auto* dict = AcDbDictionary::cast(access.get());
            if (access.status() != Acad::eOk)
                return access.status();
            // The key is free, so the clone can use it unchanged.
            if (dict == nullptr || dict->getAt(where.key.c_str(), entry) != Acad::eOk)
                return Acad::eOk;
            if (drc == AcDb::kDrcMangleName || drc == AcDb::kDrcXrefMangleName) {
                newName = mangled(where.key,
                                  [dict](const std::string& n) { return dict->has(n.c_str()); });
                return Acad::eOk;
            }
        }
        if (drc == AcDb::kDrcReplace)
            return Acad::eOk; // setAt replaces the entry
        existing = entry;
    } else {
        return Acad::eOk;
    }
    // References to the source are to lead to the existing object. The pair is marked as not
    // cloned, and pClone stays null because nothing was made.
    m_map.assign(AcDbIdPair(source.objectId(), existing, false, isPrimary));
    done = true;
    return Acad::eOk;
}

// Picks the insertion by the kind of owner. The caller keeps ownership of the clone until this
// returns eOk.
Acad::ErrorStatus Cloner::add(AcDbObject* clone, const Placement& where,
                              const std::string& newName) {
    if (where.owner.isNull())
        return where.db->addAcDbObject(clone);
    // The cloned owner already refers to this object through its own data, so inserting it again
    // is not wanted; it just joins the database and names its owner.
    if (where.ownerIsClone || !where.intoContainer) {
        Acad::ErrorStatus es = where.db->addAcDbObject(clone);
        if (es == Acad::eOk)
            clone->setOwnerId(where.owner);
        return es;
    }
    // An owner the caller holds open for write is used as it is and stays open afterwards.
    Access owner(where.owner, AcDb::kForWrite);
    if (owner.status() != Acad::eOk)
        return owner.status();
    AcDbObject* target = owner.get();
    if (auto* block = AcDbBlockTableRecord::cast(target)) {
        if (auto* entity = AcDbEntity::cast(clone))
            return block->appendAcDbEntity(entity);
    }
    if (auto* table = AcDbSymbolTable::cast(target)) {
        if (auto* record = AcDbSymbolTableRecord::cast(clone)) {
            if (!newName.empty()) {
                // The rename comes before table->add, so the record enters the table under the
                // free name and not the taken one.
                if (Acad::ErrorStatus es = record->setName(newName.c_str()); es != Acad::eOk)
                    return es;
            }
            return table->add(record);
        }
    }
    if (auto* dict = AcDbDictionary::cast(target); dict != nullptr && !where.key.empty()) {
        AcDbObjectId id;
        // For kDrcReplace newName is empty, so the original key is used and its entry replaced.
        return dict->setAt(newName.empty() ? where.key.c_str() : newName.c_str(), clone, id);
    }
    // Reached when owner and clone do not fit a case above, or when the owner is a dictionary but
    // no key is known; a key is found just in natural placement, not for an owner passed in.
    Acad::ErrorStatus es = where.db->addAcDbObject(clone);
    if (es == Acad::eOk)
        clone->setOwnerId(where.owner);
    return es;
}

// Erased, absent and already mapped ids are skipped as success, so one of them does not end the
// whole clone.
Acad::ErrorStatus Cloner::cloneOwned(const AcDbObjectId& id, AcDbObject* owner) {
    if (id.isErased() || DbInternals::peek(id) == nullptr || mapped(m_map, id))
        return Acad::eOk;
    AcDbObject* obj = nullptr;
    Acad::ErrorStatus es = acdbOpenAcDbObject(obj, id, AcDb::kForRead);
    if (es != Acad::eOk)
        return es;
    AcDbObject* sub = nullptr;
    // Passed as not primary, which makes place() treat owner as a clone that already holds the
    // reference.
    es = m_mode == CloneMode::kWblock ? obj->wblockClone(owner, sub, m_map, false)
                                      : obj->deepClone(owner, sub, m_map, false);
    obj->close();
    // sub can be null after success, for instance when the object turned out to be mapped to an
    // existing one.
    if (sub != nullptr)
        sub->close();
    return es;
}

// Follows a hard pointer during a wblock. An id already in the destination needs no clone and is
// skipped.
Acad::ErrorStatus Cloner::cloneReferenced(const AcDbObjectId& id, AcDbDatabase* dest) {
    if (id.isErased() || DbInternals::peek(id) == nullptr || id.database() == dest ||
        mapped(m_map, id))
        return Acad::eOk;
    AcDbObject* obj = nullptr;
    Acad::ErrorStatus es = acdbOpenAcDbObject(obj, id, AcDb::kForRead);
    if (es != Acad::eOk)
        return es;
    AcDbObject* sub = nullptr;
    // Passing the database instead of an owner object selects natural placement. A layer reached
    // this way has the source's layer table as owner; if mapRootObjects paired that table, the
    // layer goes into the destination's layer table.
    es = obj->wblockClone(dest, sub, m_map, false);
    obj->close();
    if (sub != nullptr)
        sub->close();
    return es;
}

// A null pClone with eOk means the source is settled in the map without a new object. If following
// owned or referenced ids fails, the error comes back with pClone set and open, so callers must
// close it either way.
Acad::ErrorStatus Cloner::clone(const AcDbObject& source, AcDbObject* owner, AcDbDatabase* ownerDb,
                                AcDbObject*& pClone, bool isPrimary) {
    pClone = nullptr;
    const AcDbObjectId sourceId = source.objectId();
    if (sourceId.isNull())
        return Acad::eNotInDatabase;
    // This check ends cycles and makes a second request for the same source a success without
    // work.
    if (mapped(m_map, sourceId))
        return Acad::eOk;
    if (source.isErased())
        return Acad::eWasErased;

    Placement where;
    bool done = false;
    Acad::ErrorStatus es = place(source, owner, ownerDb, isPrimary, where, done);
    if (es != Acad::eOk || done)
        return es;
    std::string newName;
    es = resolveDuplicate(source, where, pClone, isPrimary, done, newName);
    if (es != Acad::eOk || done)
        return es;

    // An empty object of the source's own class receives the data. The unique_ptr deletes it on
    // every early return until add() has succeeded.
    std::unique_ptr<AcDbObject> made(AcDbObject::cast(source.isA()->create()));
    if (made == nullptr)
        return Acad::eNoClassId;
    // One filer serves for both directions: the source writes into it and the clone reads back
    // from it. It also collects the owned and hard pointer ids followed further down.
    CloneFiler filer(source.database(), m_mode == CloneMode::kWblock ? AcDb::kWblockCloneFiler
                                                                     : AcDb::kDeepCloneFiler);
    es = source.dwgOutFields(&filer);
    if (es != Acad::eOk)
        return es;
    filer.rewind();
    if ((es = made->dwgInFields(&filer)) != Acad::eOk)
        return es;
    copyProxyIdentity(source, *made);
    if ((es = add(made.get(), where, newName)) != Acad::eOk)
        return es;
    // The database has taken the object, so the unique_ptr must give it up.
    AcDbObject* clone = made.release();
    for (ChangeScope* scope : ChangeScope::activeScopes())
        scope->addAppended(*clone);
    // Assigned before any id is followed: an owned or referenced object that points back to the
    // source then finds it mapped and does not clone it again.
    m_map.assign(AcDbIdPair(sourceId, clone->objectId(), true, isPrimary));
    DbInternals::notifyCopied(source, *clone);
    pClone = clone;

    // A wblock takes of a named dictionary only the entries asked for (or
    // named by what is taken); an extension dictionary comes whole.
    const bool takeOwned = m_mode == CloneMode::kDeep || !isNamedDictionary(source);
    for (const AcDbObjectId& id : filer.ownedIds()) {
        if (!takeOwned)
            break;
        if ((es = cloneOwned(id, clone)) != Acad::eOk)
            return es;
    }
    // A deep clone stops at owned objects; what it merely points to is not cloned.
    if (m_mode == CloneMode::kWblock) {
        for (const AcDbObjectId& id : filer.hardPointerIds()) {
            if ((es = cloneReferenced(id, where.db)) != Acad::eOk)
                return es;
        }
    }
    return Acad::eOk;
}

} // namespace

// No database is handed on, so the destination is that of pOwner or, when pOwner is null, the one
// in idMap.
Acad::ErrorStatus DefaultCloneEngine::deepClone(const AcDbObject& source, AcDbObject* pOwner,
                                                AcDbObject*& pClone, AcDbIdMapping& idMap,
                                                bool isPrimary) {
    (void)kEngineInstalled;
    Cloner cloner(idMap, CloneMode::kDeep);
    return cloner.clone(source, pOwner, nullptr, pClone, isPrimary);
}

Acad::ErrorStatus DefaultCloneEngine::wblockClone(const AcDbObject& source, AcRxObject* pOwner,
                                                  AcDbObject*& pClone, AcDbIdMapping& idMap,
                                                  bool isPrimary) {
    Cloner cloner(idMap, CloneMode::kWblock);
    AcDbObject* owner = AcDbObject::cast(pOwner);
    // pOwner may be an object or a database. An object takes the clone directly; a database just
    // names the destination, and the place is found from the source's owner.
    AcDbDatabase* ownerDb = owner == nullptr ? AcDbDatabase::cast(pOwner) : nullptr;
    return cloner.clone(source, owner, ownerDb, pClone, isPrimary);
}

// Pairs the fixed containers of two databases so that clones go into the destination's own tables
// and dictionaries. It has to run before cloning starts; an unmapped owner would make place()
// clone the container itself.
void mapRootObjects(AcDbDatabase& source, AcDbDatabase& destination, AcDbIdMapping& idMap) {
    const std::pair<AcDbObjectId, AcDbObjectId> roots[] = {
        {source.blockTableId(), destination.blockTableId()},
        {source.layerTableId(), destination.layerTableId()},
        {source.textStyleTableId(), destination.textStyleTableId()},
        {source.regAppTableId(), destination.regAppTableId()},
        {source.namedObjectsDictionaryId(), destination.namedObjectsDictionaryId()},
        {source.groupDictionaryId(), destination.groupDictionaryId()},
        {source.modelSpaceId(), destination.modelSpaceId()},
        {source.paperSpaceId(), destination.paperSpaceId()},
    };
    for (const auto& [from, to] : roots) {
        // A root missing on either side is left out, and a pair already in the map is kept.
        if (from.isNull() || to.isNull() || mapped(idMap, from))
            continue;
        // Marked as not cloned, which is what makes place() treat the target as an existing
        // container and check names in it.
        idMap.assign(AcDbIdPair(from, to, false, false));
    }
}

} // namespace cad
