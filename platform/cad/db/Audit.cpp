// AUDIT's engine: the checks and repairs of a drawing's structure.
//
// The scan opens each object for read and notes what is wrong; the repairs
// run after the object is closed again, each through its own open, so the
// scan never holds two opens of one object.
#include "platform/cad/db/Audit.h"

#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbDictionary.h"
#include "platform/cad/db/AcDbEntity.h"
#include "platform/cad/db/AcDbLayerTable.h"
#include "platform/cad/db/AcDbObjectPointer.h"
#include "platform/cad/db/AcDbRegAppTable.h"
#include "platform/cad/db/AcDbSymbolTable.h"
#include "platform/cad/db/AcDbTextStyleTable.h"
#include "platform/cad/db/DbInternals.h"
#include "platform/cad/db/SymbolNames.h"
#include "platform/cad/db/entities/AcDbBlockReference.h"
#include "platform/cad/db/entities/AcDbMText.h"
#include "platform/cad/db/entities/AcDbText.h"
#include "platform/cad/rx/AcRxClass.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace cad {

// Adds the flags as 0 or 1, so three findings of which two were repaired give 2. A run without
// fixing gives 0, because the flag is raised only when a repair succeeds.
std::size_t AuditReport::fixedCount() const {
    std::size_t n = 0;
    for (const AuditFinding& f : findings)
        n += f.fixed;
    return n;
}

namespace {

std::string hex(AcDbHandle handle) {
    char text[24];
    // A 64-bit value needs at most 16 hex digits and the terminator, so 24 characters cannot
    // overflow. Handle 42 comes out as "2A", with no prefix or padding.
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(handle.value()));
    return text;
}

std::string nameOf(const AcDbObject& obj) {
    // isA gives the object's run-time class, so a derived object is reported under its own class
    // even when the caller holds a base reference.
    return std::string(obj.isA()->name()) + " (" + hex(obj.objectId().handle()) + ")";
}

// A live object of the class (or derived), without opening it.
template <typename T>
bool isLive(AcDbObjectId id) {
    // Reading through peek takes no open, so this may be asked while the entity under check is
    // held for read. An id without an object, an erased object and an object of another class all
    // answer false.
    const AcDbObject* obj = DbInternals::peek(id);
    return obj && !obj->isErased() && T::cast(obj) != nullptr;
}

// Runs one audit over one database. The scan records findings through note, which with fixing on
// also queues a repair; repairNow then runs the queue once the scanned object is closed. Repairs
// capture ids instead of pointers and look the object up again when they run. The look-up tables
// (defaults, roots, block contents) must be filled before the first object is checked, since the
// checks and their repairs read them.
class Auditor {
public:
    Auditor(AcDbDatabase& db, AuditFix fix) : m_db(db), m_fix(fix) {}

    AuditReport run() {
        // The handle seed is checked, and if asked repaired, before the other checks, while
        // nothing is open.
        checkHandles();
        const DbInternals::RootIds roots = DbInternals::rootIds(m_db);
        for (AcDbObjectId id : {roots.blockTable, roots.layerTable, roots.textStyleTable,
                                roots.regAppTable, roots.namedObjects})
            m_roots.insert(id);
        // These two passes must come before checkObject: they supply model space, layer 0, the
        // STANDARD style and the map of which block lists which entity.
        findDefaults(roots);
        listBlockContents();
        // The ids are gathered first and checked afterwards, so that repairs, which may erase
        // objects or append them to blocks, do not run in the middle of the walk over the
        // database.
        std::vector<AcDbObjectId> ids;
        DbInternals::forEachObject(m_db, [&](AcDbObjectId id) { ids.push_back(id); });
        for (AcDbObjectId id : ids)
            checkObject(id);
        for (AcDbObjectId table : {roots.blockTable, roots.layerTable, roots.textStyleTable,
                                   roots.regAppTable})
            checkNames(table);
        // Moves the report out of the member, so an Auditor serves for one run only.
        return std::move(m_report);
    }

private:
    // Notes a finding; with fixing on, runs the repair once nothing is open.
    void note(std::string object, std::string problem, std::string remedy,
              std::function<bool()> repair) {
        // The queue refers to a finding by its index, because later push_backs may reallocate the
        // vector and would leave a pointer or reference dangling.
        m_report.findings.push_back({std::move(object), std::move(problem), std::move(remedy),
                                     false});
        // Without fixing, the repair is dropped here and the finding keeps fixed == false.
        if (m_fix == AuditFix::Yes)
            m_repairs.emplace_back(m_report.findings.size() - 1, std::move(repair));
    }

    void repairNow() {
        // Repairs run in the order they were noted, and each one's answer becomes the finding's
        // fixed flag. A repair must not call note, which would grow m_repairs during this loop.
        for (auto& [index, repair] : m_repairs)
            m_report.findings[index].fixed = repair();
        // Emptied so that the next object's call does not run the same repairs again.
        m_repairs.clear();
    }

    void checkHandles() {
        AcDbHandle highest = DbInternals::maxHandle(m_db);
        AcDbHandle seed = m_db.handseed();
        // The seed is the next handle to hand out, so being equal is already an error: with
        // highest handle 2A and seed 2A, a new object would get a handle in use. The repair then
        // sets the seed to 2B.
        if (highest < seed)
            return;
        AcDbHandle next = highest;
        ++next;
        note("Header", "HANDSEED " + hex(seed) + " is not above the highest handle " + hex(highest),
             "HANDSEED set to " + hex(next),
             [this, next] { return m_db.setHandseed(next) == Acad::eOk; });
        repairNow();
    }

    // A default that is missing stays null; the checks below report it.
    void findDefaults(const DbInternals::RootIds& roots) {
        if (AcDbObjectPointer<AcDbBlockTable> blocks(roots.blockTable, AcDb::kForRead); blocks) {
            // A failed look-up resets the id to null, so that later code can rely on null meaning
            // missing, whatever getAt left in it.
            if (blocks->getAt(ACDB_MODEL_SPACE, m_modelSpace) != Acad::eOk)
                m_modelSpace = AcDbObjectId();
        }
        if (AcDbObjectPointer<AcDbLayerTable> layers(roots.layerTable, AcDb::kForRead); layers) {
            if (layers->getAt("0", m_layerZero) != Acad::eOk)
                m_layerZero = AcDbObjectId();
        }
        if (AcDbObjectPointer<AcDbTextStyleTable> styles(roots.textStyleTable, AcDb::kForRead);
            styles) {
            if (styles->getAt("STANDARD", m_standard) != Acad::eOk)
                m_standard = AcDbObjectId();
        }
    }

    // Which block lists each entity.
    void listBlockContents() {
        AcDbObjectPointer<AcDbBlockTable> blocks(DbInternals::rootIds(m_db).blockTable,
                                                 AcDb::kForRead);
        if (!blocks)
            return;
        AcDbBlockTableIterator* raw = nullptr;
        if (blocks->newIterator(raw) != Acad::eOk)
            return;
        // Declared after the table pointer and therefore destroyed before it, so the iterator is
        // gone by the time the table closes. The same holds for the entity iterator and its block
        // below.
        std::unique_ptr<AcDbBlockTableIterator> it(raw);
        for (; !it->done(); it->step()) {
            AcDbObjectId blockId;
            if (it->getRecordId(blockId) != Acad::eOk)
                continue;
            AcDbObjectPointer<AcDbBlockTableRecord> block(blockId, AcDb::kForRead);
            if (!block)
                continue;
            AcDbBlockTableRecordIterator* rawEntities = nullptr;
            if (block->newIterator(rawEntities) != Acad::eOk)
                continue;
            std::unique_ptr<AcDbBlockTableRecordIterator> entities(rawEntities);
            for (; !entities->done(); entities->step()) {
                AcDbObjectId entityId;
                // emplace keeps the first entry, so an entity listed by two blocks counts as
                // belonging to the one met first.
                if (entities->getEntityId(entityId) == Acad::eOk)
                    m_listedIn.emplace(entityId, blockId);
            }
        }
    }

    void checkObject(AcDbObjectId id) {
        {
            // The inner braces end this open before repairNow, whose repairs may need to open the
            // same object for write.
            AcDbObjectGuard obj(id, AcDb::kForRead);
            if (!obj)
                return; // erased, or not an object of this drawing
            ++m_report.objectsChecked;
            // The root tables and the root dictionary are exempt from the owner check only; the
            // dictionary's entries are still checked below.
            if (!m_roots.count(id))
                checkOwner(*obj.object());
            if (auto* entity = AcDbEntity::cast(obj.object()))
                checkReferences(*entity);
            if (auto* dict = AcDbDictionary::cast(obj.object()))
                checkEntries(*dict);
        }
        repairNow();
    }

    void checkOwner(const AcDbObject& obj) {
        const AcDbObjectId id = obj.objectId();
        const AcDbObjectId owner = obj.ownerId();
        const AcDbObject* ownerObj = DbInternals::peek(owner);
        const bool isEntity = AcDbEntity::cast(&obj) != nullptr;
        // An erased owner is treated like a missing one. The remedy depends on what is known: an
        // entity some block lists takes that block as owner, an unlisted entity goes to model
        // space, and any other object is erased, since nothing tells where it belongs.
        if (!ownerObj || ownerObj->isErased()) {
            std::string problem = owner.isNull() ? "it has no owner"
                                                 : "its owner (" + hex(owner.handle()) +
                                                       ") does not exist";
            if (auto listed = m_listedIn.find(id); isEntity && listed != m_listedIn.end()) {
                AcDbObjectId lister = listed->second;
                note(nameOf(obj), problem, "owner set to the block that lists it", [id, lister] {
                    // The object is looked up afresh, because the reference used by the scan is
                    // not valid to keep once the object is closed.
                    AcDbObject* o = DbInternals::peek(id);
                    if (!o)
                        return false;
                    DbInternals::setOwnerQuietly(*o, lister);
                    return true;
                });
            } else if (isEntity)
                note(nameOf(obj), problem, "moved to model space", [this, id] {
                    return moveToBlock(id, m_modelSpace);
                });
            else
                note(nameOf(obj), problem, "erased", [id] { return eraseObject(id); });
            return;
        }
        if (!isEntity)
            return;
        // An attribute belongs to its reference; every other entity to a
        // block, which must list it.
        if (AcDbEntity::cast(ownerObj))
            return;
        if (!AcDbBlockTableRecord::cast(ownerObj)) {
            note(nameOf(obj), "its owner " + nameOf(*ownerObj) + " cannot hold entities",
                 "moved to model space", [this, id] { return moveToBlock(id, m_modelSpace); });
            return;
        }
        // From here the owner is a live block, and its list is compared with the entity's owner
        // field. When they disagree the list wins: an entity naming block 1F but listed by block
        // 2C gets 2C as owner. Only an entity that no block lists is appended to the owner it
        // names.
        auto listed = m_listedIn.find(id);
        if (listed == m_listedIn.end()) {
            note(nameOf(obj), "its block " + nameOf(*ownerObj) + " does not list it",
                 "listed in its block again", [this, id, owner] { return moveToBlock(id, owner); });
        } else if (listed->second != owner) {
            AcDbObjectId lister = listed->second;
            note(nameOf(obj),
                 "it names " + nameOf(*ownerObj) + " as owner but block (" +
                     hex(lister.handle()) + ") lists it",
                 "owner set to the block that lists it", [id, lister] {
                     AcDbObject* o = DbInternals::peek(id);
                     if (!o)
                         return false;
                     DbInternals::setOwnerQuietly(*o, lister);
                     return true;
                 });
        }
    }

    // The checks here are independent, so one entity can yield several findings, each with its own
    // repair.
    void checkReferences(const AcDbEntity& e) {
        const AcDbObjectId id = e.objectId();
        const AcDbObjectId layer = e.layerId();
        if (!isLive<AcDbLayerTableRecord>(layer)) {
            AcDbObjectId zero = m_layerZero;
            note(nameOf(e), "its layer (" + hex(layer.handle()) + ") does not exist",
                 "put on layer 0", [id, zero] {
                     AcDbObjectPointer<AcDbEntity> w(id, AcDb::kForWrite);
                     // When the drawing has no layer 0 the captured id is null and the repair
                     // answers false, which leaves the finding reported as not fixed.
                     return w && !zero.isNull() && w->setLayer(zero) == Acad::eOk;
                 });
        }
        AcDbObjectId style;
        if (auto* text = AcDbText::cast(&e))
            style = text->textStyle();
        else if (auto* mtext = AcDbMText::cast(&e))
            style = mtext->textStyle();
        else
            style = m_standard; // no style to check
        if (!isLive<AcDbTextStyleTableRecord>(style)) {
            AcDbObjectId standard = m_standard;
            note(nameOf(e), "its text style (" + hex(style.handle()) + ") does not exist",
                 "given text style STANDARD", [id, standard] {
                     if (standard.isNull())
                         return false;
                     // The id alone does not tell which of the two text classes it is, so each is
                     // tried in turn; a typed open of the wrong class yields no object. The first
                     // open is confined to its if statement.
                     if (AcDbObjectPointer<AcDbText> t(id, AcDb::kForWrite); t)
                         return t->setTextStyle(standard) == Acad::eOk;
                     AcDbObjectPointer<AcDbMText> m(id, AcDb::kForWrite);
                     return m && m->setTextStyle(standard) == Acad::eOk;
                 });
        }
        if (auto* ref = AcDbBlockReference::cast(&e)) {
            AcDbObjectId block = ref->blockTableRecord();
            bool usable = isLive<AcDbBlockTableRecord>(block);
            // A layout block is live but may not be inserted, so a reference to one is treated as
            // a reference to a missing block and erased too. Whether it is a layout can only be
            // asked of the opened record.
            if (usable) {
                AcDbObjectPointer<AcDbBlockTableRecord> b(block, AcDb::kForRead);
                usable = b && !b->isLayout();
            }
            if (!usable)
                note(nameOf(e), "its block (" + hex(block.handle()) + ") does not exist",
                     "erased", [id] { return eraseObject(id); });
        }
    }

    // Compares each entry's object with the owner it names. If that owner is gone, or is a
    // dictionary that does not list the object, this dictionary adopts it. If the owner is live
    // and its claim is not disproved, the entry here is the surplus one and is removed: when
    // dictionaries C and D both list an object owned by D, C loses its entry.
    void checkEntries(const AcDbDictionary& dict) {
        const AcDbObjectId dictId = dict.objectId();
        std::unique_ptr<AcDbDictionaryIterator> it(dict.newIterator());
        for (; !it->done(); it->next()) {
            const AcDbObjectId entry = it->objectId();
            // Copied into a string because the repair uses the key after the iterator and the
            // dictionary's open are gone.
            const std::string key = it->name();
            const AcDbObject* obj = DbInternals::peek(entry);
            if (!obj)
                continue;
            const AcDbObjectId owner = obj->ownerId();
            if (owner == dictId)
                continue;
            const AcDbObject* ownerObj = DbInternals::peek(owner);
            // Null when the owner is missing or is not a dictionary; unlisted is then false, so a
            // live owner of another class keeps the object and the entry is removed.
            const auto* ownerDict = ownerObj ? AcDbDictionary::cast(ownerObj) : nullptr;
            // The owner it names does not list it: this dictionary is its
            // owner in fact.
            const bool unlisted = ownerDict && ownerDict->findKeyOf(entry).empty();
            if (!ownerObj || ownerObj->isErased() || unlisted) {
                note(nameOf(dict),
                     "entry \"" + key + "\" " + nameOf(*obj) +
                         (unlisted ? " names as owner " + nameOf(*ownerObj) + ", which does not list it"
                                   : std::string(" names no living owner")),
                     "owner set to the dictionary", [entry, dictId] {
                         AcDbObject* o = DbInternals::peek(entry);
                         if (!o)
                             return false;
                         DbInternals::setOwnerQuietly(*o, dictId);
                         return true;
                     });
            } else {
                note(nameOf(dict),
                     "entry \"" + key + "\" " + nameOf(*obj) + " belongs to " + nameOf(*ownerObj),
                     "entry removed", [dictId, key] {
                         AcDbObjectPointer<AcDbDictionary> w(dictId, AcDb::kForWrite);
                         return w && w->remove(key.c_str()) == Acad::eOk;
                     });
            }
        }
    }

    // Collects the faulty names with the table open for read, then closes it before any record is
    // renamed.
    void checkNames(AcDbObjectId tableId) {
        std::vector<SymbolRecordRepair> repairs;
        std::string table;
        {
            AcDbObjectPointer<AcDbSymbolTable> t(tableId, AcDb::kForRead);
            if (!t)
                return;
            table = nameOf(*t.object());
            repairs = checkSymbolTableNames(*t.object());
        }
        for (const SymbolRecordRepair& r : repairs) {
            std::string record = table;
            // Falls back to the table's own name when the record cannot be looked up.
            if (const AcDbObject* rec = DbInternals::peek(r.record))
                record = nameOf(*rec);
            // Each rename is applied by its own call, so that every finding gets its own fixed
            // flag and one failure does not hide the others.
            SymbolRecordRepair one = r;
            note(record,
                 "the name \"" + r.repair.oldName + "\" " +
                     describeSymbolNameFault(r.repair.fault),
                 "renamed \"" + r.repair.newName + "\"",
                 [one] { return applySymbolNameRepairs({one}) == Acad::eOk; });
        }
        repairNow();
    }

    // Answers false when the block cannot be opened for write or the object is not there, as when
    // model space was not found.
    bool moveToBlock(AcDbObjectId id, AcDbObjectId blockId) {
        AcDbObjectPointer<AcDbBlockTableRecord> block(blockId, AcDb::kForWrite);
        AcDbObject* obj = DbInternals::peek(id);
        if (!block || !obj)
            return false;
        if (auto old = m_listedIn.find(id); old != m_listedIn.end() && old->second == blockId)
            return true;
        DbInternals::appendEntity(*block.object(), id);
        DbInternals::setOwnerQuietly(*obj, blockId);
        // Keeps the map in step with the block's list, so that checks and repairs still to come
        // see the entity as listed.
        m_listedIn[id] = blockId;
        return true;
    }

    static bool eraseObject(AcDbObjectId id) {
        // Goes through an ordinary open for write, so the erase can be undone. An object that
        // cannot be opened leaves the finding unfixed.
        AcDbObjectGuard w(id, AcDb::kForWrite);
        return w && w->erase() == Acad::eOk;
    }

    AcDbDatabase& m_db;
    AuditFix m_fix;
    AuditReport m_report;
    // Index into m_report.findings and the repair for it; empty again after each repairNow.
    std::vector<std::pair<std::size_t, std::function<bool()>>> m_repairs;
    std::unordered_set<AcDbObjectId> m_roots;
    // Entity id to the id of the block that lists it; filled by listBlockContents and kept current
    // by moveToBlock.
    std::unordered_map<AcDbObjectId, AcDbObjectId> m_listedIn;
    // This id and the two after it are null when the drawing lacks the default.
    AcDbObjectId m_modelSpace;
    AcDbObjectId m_layerZero;
    AcDbObjectId m_standard;
};

} // namespace

AuditReport auditDatabase(AcDbDatabase& db, AuditFix fix) {
    return Auditor(db, fix).run();
}

} // namespace cad
