// The database's clone operations: deepCloneObjects, wblockCloneObjects,
// insert (as a block, or merged with a transform) and wblock.
//
// STAGES AND NOTIFICATIONS (cad::CloneObserver, the editor's reactors):
//   [beginInsert(to, name | xform, from)]   insert only
//   [beginWblock(to, from)]                 wblock only
//   beginDeepClone(to, idMap)
//   the objects are cloned (DefaultCloneEngine.h); clones are closed, so
//   objectAppended has gone out for each, with the source's references
//   beginDeepCloneXlation(idMap, &status)   a failure status aborts
//   every clone of the map is translated: opened for write, filed out and
//   back in through the id-translation filer, closed
//   endDeepClone(idMap)
//   [endInsert(to)] / [endWblock(to)]
// A failure at any stage (a class's filing, an open, an observer's status)
// rolls everything back: clones are unappended (objectUnAppended), changed
// objects of the destination are restored through their undo filing, the
// pairs of the operation are removed from the map, then abortDeepClone(idMap)
// [and abortInsert(to)] go out and the failure is returned. The drawing and
// its undo stack are as before the call.
#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbDictionary.h"
#include "platform/cad/db/AcDbEntity.h"
#include "platform/cad/db/AcDbIdMapping.h"
#include "platform/cad/db/AcDbLayerTable.h"
#include "platform/cad/db/AcDbOpenObject.h"
#include "platform/cad/db/AcDbRegAppTable.h"
#include "platform/cad/db/AcDbTextStyleTable.h"
#include "platform/cad/db/CloneEngine.h"
#include "platform/cad/db/DbInternals.h"
#include "platform/cad/db/HeaderVariables.h"
#include "platform/cad/db/persist/ChangeScope.h"
#include "platform/cad/db/persist/CloneFilers.h"
#include "platform/cad/db/persist/DefaultCloneEngine.h"
#include "platform/cad/ge/AcGeMatrix3d.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using cad::DbInternals;

enum class CloneMode : std::uint8_t { kDeep, kWblock };

/// One clone operation: what it changed (to roll back on failure) and the
/// pairs it added to the map.
class CloneOperation {
public:
    CloneOperation(AcDbDatabase* dest, AcDbIdMapping& map)
        : m_dest(dest), m_map(map), m_firstPair(map.numPairs()) {
        cad::ChangeScope::activate(&m_scope);
    }
    ~CloneOperation() { cad::ChangeScope::deactivate(&m_scope); }
    CloneOperation(const CloneOperation&) = delete;
    CloneOperation& operator=(const CloneOperation&) = delete;

    /// Clones the objects as primaries into owner.
    Acad::ErrorStatus cloneInto(const AcDbObjectIdArray& ids, AcDbObjectId ownerId,
                                CloneMode mode) {
        if (ids.isEmpty())
            return Acad::eOk;
        AcDbObject* owner = nullptr;
        Acad::ErrorStatus es = acdbOpenAcDbObject(owner, ownerId, AcDb::kForWrite);
        if (es != Acad::eOk)
            return es;
        for (int i = 0; i < ids.length() && es == Acad::eOk; ++i) {
            AcDbObject* source = nullptr;
            es = acdbOpenAcDbObject(source, ids[i], AcDb::kForRead);
            if (es != Acad::eOk)
                break;
            AcDbObject* clone = nullptr;
            es = mode == CloneMode::kWblock ? source->wblockClone(owner, clone, m_map, true)
                                            : source->deepClone(owner, clone, m_map, true);
            source->close();
            if (clone != nullptr) {
                m_primaries.push_back(clone->objectId());
                clone->close();
            }
        }
        owner->close();
        return es;
    }

    /// The clones cloneInto made.
    const std::vector<AcDbObjectId>& primaries() const { return m_primaries; }

    /// Clones objects to their natural place in the destination (symbol
    /// table records, dictionary entries), not as primaries.
    Acad::ErrorStatus cloneToNaturalPlace(const std::vector<AcDbObjectId>& ids) {
        for (AcDbObjectId id : ids) {
            AcDbIdPair pair(id, AcDbObjectId(), false);
            if (id.isErased() || m_map.compute(pair))
                continue;
            AcDbObject* source = nullptr;
            Acad::ErrorStatus es = acdbOpenAcDbObject(source, id, AcDb::kForRead);
            if (es != Acad::eOk)
                return es;
            AcDbObject* clone = nullptr;
            es = source->wblockClone(m_dest, clone, m_map, false);
            source->close();
            if (clone != nullptr)
                clone->close();
            if (es != Acad::eOk)
                return es;
        }
        return Acad::eOk;
    }

    /// Tells the observers, then translates the references of every clone
    /// of the map.
    Acad::ErrorStatus translate() {
        Acad::ErrorStatus es = Acad::eOk;
        cad::notifyBeginDeepCloneXlation(m_map, &es);
        if (es != Acad::eOk)
            return es;
        std::vector<AcDbObjectId> clones;
        AcDbIdMappingIter it(m_map);
        for (it.start(); !it.done(); it.next()) {
            AcDbIdPair pair;
            if (it.getMap(pair) && pair.isCloned() && !pair.value().isNull() &&
                pair.value().database() == m_dest)
                clones.push_back(pair.value());
        }
        for (AcDbObjectId id : clones) {
            AcDbObject* clone = nullptr;
            if ((es = acdbOpenAcDbObject(clone, id, AcDb::kForWrite, true)) != Acad::eOk)
                return es;
            const AcDbObjectId owner = clone->ownerId();
            cad::IdTranslationFiler filer(m_dest, m_map, id);
            es = clone->dwgOutFields(&filer);
            if (es == Acad::eOk) {
                filer.rewind();
                es = clone->dwgInFields(&filer);
            }
            // The clone keeps the owner it was given, even when that owner is
            // itself a source object of this map (a copy within one block).
            DbInternals::setOwnerQuietly(*clone, owner);
            clone->close();
            if (es != Acad::eOk)
                return es;
        }
        return Acad::eOk;
    }

    /// Puts the drawing back, drops the operation's pairs, tells the
    /// observers.
    void abort() {
        m_scope.rollback(cad::RestoreMode::kNotify);
        std::vector<AcDbObjectId> added;
        AcDbIdMappingIter it(m_map);
        int index = 0;
        for (it.start(); !it.done(); it.next(), ++index) {
            AcDbIdPair pair;
            if (index >= m_firstPair && it.getMap(pair))
                added.push_back(pair.key());
        }
        for (AcDbObjectId key : added)
            m_map.del(key);
        cad::notifyAbortDeepClone(m_map);
    }

private:
    AcDbDatabase* m_dest;
    AcDbIdMapping& m_map;
    int m_firstPair;
    std::vector<AcDbObjectId> m_primaries;
    cad::ChangeScope m_scope;
};

bool allIn(const AcDbObjectIdArray& ids, const AcDbDatabase* db) {
    for (int i = 0; i < ids.length(); ++i) {
        if (ids[i].isNull() || ids[i].database() != db)
            return false;
    }
    return true;
}

/// The entities of a block that are not erased.
AcDbObjectIdArray entitiesOf(AcDbObjectId blockId) {
    AcDbObjectIdArray ids;
    auto* block = AcDbBlockTableRecord::cast(DbInternals::peek(blockId));
    if (block == nullptr)
        return ids;
    for (AcDbObjectId id : block->entityIds()) {
        if (!id.isErased())
            ids.append(id);
    }
    return ids;
}

/// The records of the source's tables that an insert or a whole wblock
/// brings along (layouts excepted: they map to the destination's own).
std::vector<AcDbObjectId> tableRecords(const AcDbDatabase& source) {
    std::vector<AcDbObjectId> ids;
    const AcDbObjectId tables[] = {source.regAppTableId(), source.layerTableId(),
                                   source.textStyleTableId(), source.blockTableId()};
    for (AcDbObjectId tableId : tables) {
        auto* table = AcDbSymbolTable::cast(DbInternals::peek(tableId));
        if (table == nullptr)
            continue;
        for (AcDbObjectId id : table->recordIds()) {
            if (id == source.modelSpaceId() || id == source.paperSpaceId() || id.isErased())
                continue;
            ids.push_back(id);
        }
    }
    return ids;
}

/// The entries of a dictionary, without the ones listed, and the entries of
/// the dictionaries among them (a wblock clone of a named dictionary brings
/// no entries by itself), each after its dictionary.
void collectEntries(AcDbObjectId dictId, const std::vector<AcDbObjectId>& except,
                    std::vector<AcDbObjectId>& ids) {
    AcDbDictionary* dict = nullptr;
    if (acdbOpenObject(dict, dictId, AcDb::kForRead) != Acad::eOk)
        return;
    std::vector<AcDbObjectId> entries;
    std::unique_ptr<AcDbDictionaryIterator> it(dict->newIterator());
    for (; !it->done(); it->next()) {
        const AcDbObjectId id = it->objectId();
        if (std::find(except.begin(), except.end(), id) == except.end())
            entries.push_back(id);
    }
    dict->close();
    for (AcDbObjectId id : entries) {
        ids.push_back(id);
        if (AcDbDictionary::cast(DbInternals::peek(id)) != nullptr)
            collectEntries(id, {}, ids);
    }
}

std::vector<AcDbObjectId> dictionaryEntries(AcDbObjectId dictId,
                                            const std::vector<AcDbObjectId>& except) {
    std::vector<AcDbObjectId> ids;
    collectEntries(dictId, except, ids);
    return ids;
}

/// The operation after the objects are cloned: translation and the end
/// notification, or the rollback.
Acad::ErrorStatus finish(CloneOperation& op, AcDbIdMapping& map, Acad::ErrorStatus es,
                         bool translate) {
    if (es == Acad::eOk && translate)
        es = op.translate();
    if (es != Acad::eOk) {
        op.abort();
        return es;
    }
    if (translate)
        cad::notifyEndDeepClone(map);
    return Acad::eOk;
}

/// A new drawing for wblock: undo recording off while it is filled.
std::unique_ptr<AcDbDatabase> newOutputDatabase() {
    auto out = std::make_unique<AcDbDatabase>(true);
    out->disableUndoRecording(true);
    return out;
}

/// The header variables of a whole-drawing wblock.
void copyHeader(const AcDbDatabase& from, AcDbDatabase& to) {
    for (const cad::HeaderVariableInfo& info : cad::headerVariables()) {
        if (!info.writable || std::strcmp(info.name, "HANDSEED") == 0)
            continue;
        resbuf* value = cad::getHeaderVariable(from, info.name);
        if (value != nullptr)
            cad::setHeaderVariable(to, info.name, *value);
        acutRelRb(value);
    }
}

Acad::ErrorStatus wblockInto(AcDbDatabase& source, AcDbDatabase*& pOutputDb,
                             const AcDbObjectIdArray& ids, const AcGePoint3d& basePoint,
                             AcDb::DuplicateRecordCloning drc) {
    pOutputDb = nullptr;
    if (!allIn(ids, &source))
        return Acad::eWrongDatabase;
    std::unique_ptr<AcDbDatabase> out = newOutputDatabase();
    cad::notifyBeginWblock(out.get(), &source);
    AcDbIdMapping map;
    map.setDeepCloneContext(AcDb::kDcWblock);
    map.setDuplicateRecordCloning(drc);
    map.setOrigDb(&source);
    map.setDestDb(out.get());
    Acad::ErrorStatus es = Acad::eOk;
    {
        CloneOperation op(out.get(), map);
        cad::mapRootObjects(source, *out, map);
        cad::notifyBeginDeepClone(out.get(), map);
        es = op.cloneInto(ids, out->modelSpaceId(), CloneMode::kWblock);
        es = finish(op, map, es, true);
    }
    if (es != Acad::eOk)
        return es;
    out->setInsbase(basePoint);
    out->disableUndoRecording(false);
    cad::notifyEndWblock(out.get());
    pOutputDb = out.release();
    return Acad::eOk;
}

} // namespace

Acad::ErrorStatus AcDbDatabase::deepCloneObjects(AcDbObjectIdArray& objectIds, AcDbObjectId& owner,
                                                 AcDbIdMapping& idMap,
                                                 Adesk::Boolean deferXlation) {
    if (owner.isNull())
        return Acad::eNullObjectId;
    if (owner.database() != this || !allIn(objectIds, this))
        return Acad::eWrongDatabase;
    idMap.setOrigDb(this);
    idMap.setDestDb(this);
    cad::notifyBeginDeepClone(this, idMap);
    CloneOperation op(this, idMap);
    Acad::ErrorStatus es = op.cloneInto(objectIds, owner, CloneMode::kDeep);
    return finish(op, idMap, es, !deferXlation);
}

Acad::ErrorStatus AcDbDatabase::wblockCloneObjects(AcDbObjectIdArray& objectIds,
                                                   AcDbObjectId& owner, AcDbIdMapping& idMap,
                                                   AcDb::DuplicateRecordCloning drc,
                                                   Adesk::Boolean deferXlation) {
    if (owner.isNull())
        return Acad::eNullObjectId;
    if (objectIds.isEmpty())
        return Acad::eOk;
    AcDbDatabase* source = objectIds[0].database();
    if (owner.database() != this || source == nullptr || !allIn(objectIds, source))
        return Acad::eWrongDatabase;
    idMap.setOrigDb(source);
    idMap.setDestDb(this);
    idMap.setDuplicateRecordCloning(drc);
    CloneOperation op(this, idMap);
    if (source != this)
        cad::mapRootObjects(*source, *this, idMap);
    cad::notifyBeginDeepClone(this, idMap);
    Acad::ErrorStatus es = op.cloneInto(objectIds, owner, CloneMode::kWblock);
    return finish(op, idMap, es, !deferXlation);
}

Acad::ErrorStatus AcDbDatabase::insert(AcDbObjectId& blockId, const char* pBlockName,
                                       AcDbDatabase* pDb, Adesk::Boolean) {
    blockId = AcDbObjectId();
    if (pDb == nullptr)
        return Acad::eNullObjectPointer;
    if (pDb == this)
        return Acad::eSelfReference;
    if (pBlockName == nullptr || pBlockName[0] == '\0')
        return Acad::eInvalidBlockName;
    cad::notifyBeginInsert(this, pBlockName, pDb);
    AcDbIdMapping map;
    map.setDeepCloneContext(AcDb::kDcInsert);
    map.setDuplicateRecordCloning(AcDb::kDrcIgnore);
    map.setOrigDb(pDb);
    map.setDestDb(this);
    Acad::ErrorStatus es = Acad::eOk;
    {
        CloneOperation op(this, map);
        AcDbBlockTable* table = nullptr;
        es = getBlockTable(table, AcDb::kForWrite);
        if (es == Acad::eOk) {
            if (table->has(pBlockName)) {
                es = Acad::eDuplicateRecordName;
            } else {
                auto block = std::make_unique<AcDbBlockTableRecord>();
                es = block->setName(pBlockName);
                if (es == Acad::eOk)
                    es = block->setOrigin(pDb->insbase());
                if (es == Acad::eOk)
                    es = table->add(blockId, block.get());
                if (es == Acad::eOk)
                    block.release()->close();
            }
            table->close();
        }
        if (es == Acad::eOk) {
            // The source's model space becomes the new block.
            map.assign(AcDbIdPair(pDb->modelSpaceId(), blockId, false, false));
            cad::mapRootObjects(*pDb, *this, map);
            cad::notifyBeginDeepClone(this, map);
            es = op.cloneInto(entitiesOf(pDb->modelSpaceId()), blockId, CloneMode::kWblock);
            if (es == Acad::eOk)
                es = op.cloneToNaturalPlace(tableRecords(*pDb));
            es = finish(op, map, es, true);
        }
    }
    if (es != Acad::eOk) {
        blockId = AcDbObjectId();
        cad::notifyAbortInsert(this);
        return es;
    }
    cad::notifyEndInsert(this);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::insert(const AcGeMatrix3d& xform, AcDbDatabase* pDb,
                                       Adesk::Boolean) {
    if (pDb == nullptr)
        return Acad::eNullObjectPointer;
    if (pDb == this)
        return Acad::eSelfReference;
    cad::notifyBeginInsert(this, xform, pDb);
    AcDbIdMapping map;
    map.setDeepCloneContext(AcDb::kDcInsert);
    map.setDuplicateRecordCloning(AcDb::kDrcIgnore);
    map.setOrigDb(pDb);
    map.setDestDb(this);
    Acad::ErrorStatus es = Acad::eOk;
    {
        CloneOperation op(this, map);
        cad::mapRootObjects(*pDb, *this, map);
        cad::notifyBeginDeepClone(this, map);
        es = op.cloneInto(entitiesOf(pDb->modelSpaceId()), modelSpaceId(), CloneMode::kWblock);
        if (es == Acad::eOk)
            es = op.cloneToNaturalPlace(tableRecords(*pDb));
        if (es == Acad::eOk)
            es = op.translate();
        // The source's model-space entities land transformed.
        for (std::size_t i = 0; es == Acad::eOk && i < op.primaries().size(); ++i) {
            AcDbEntity* entity = nullptr;
            if ((es = acdbOpenObject(entity, op.primaries()[i], AcDb::kForWrite)) != Acad::eOk)
                break;
            es = entity->transformBy(xform);
            entity->close();
        }
        if (es != Acad::eOk)
            op.abort();
        else
            cad::notifyEndDeepClone(map);
    }
    if (es != Acad::eOk) {
        cad::notifyAbortInsert(this);
        return es;
    }
    cad::notifyEndInsert(this);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::wblock(AcDbDatabase*& pOutputDb, const AcDbObjectIdArray& outObjIds,
                                       const AcGePoint3d& basePoint,
                                       AcDb::DuplicateRecordCloning drc) {
    return wblockInto(*this, pOutputDb, outObjIds, basePoint, drc);
}

Acad::ErrorStatus AcDbDatabase::wblock(AcDbDatabase*& pOutputDb, AcDbObjectId blockId) {
    pOutputDb = nullptr;
    auto* block = AcDbBlockTableRecord::cast(DbInternals::peek(blockId));
    if (block == nullptr || blockId.database() != this)
        return Acad::eInvalidInput;
    AcDbBlockTableRecord* opened = nullptr;
    Acad::ErrorStatus es = acdbOpenObject(opened, blockId, AcDb::kForRead);
    if (es != Acad::eOk)
        return es;
    const AcGePoint3d origin = opened->origin();
    opened->close();
    return wblockInto(*this, pOutputDb, entitiesOf(blockId), origin, AcDb::kDrcIgnore);
}

Acad::ErrorStatus AcDbDatabase::wblock(AcDbDatabase*& pOutputDb) {
    pOutputDb = nullptr;
    std::unique_ptr<AcDbDatabase> out = newOutputDatabase();
    cad::notifyBeginWblock(out.get(), this);
    AcDbIdMapping map;
    map.setDeepCloneContext(AcDb::kDcWblock);
    // The new drawing's default records take the source's fields.
    map.setDuplicateRecordCloning(AcDb::kDrcReplace);
    map.setOrigDb(this);
    map.setDestDb(out.get());
    Acad::ErrorStatus es = Acad::eOk;
    {
        CloneOperation op(out.get(), map);
        cad::mapRootObjects(*this, *out, map);
        cad::notifyBeginDeepClone(out.get(), map);
        es = op.cloneToNaturalPlace(tableRecords(*this));
        if (es == Acad::eOk)
            es = op.cloneInto(entitiesOf(modelSpaceId()), out->modelSpaceId(), CloneMode::kWblock);
        if (es == Acad::eOk)
            es = op.cloneInto(entitiesOf(paperSpaceId()), out->paperSpaceId(), CloneMode::kWblock);
        // The group dictionary maps to the new drawing's own; its groups
        // come as entries of it.
        if (es == Acad::eOk)
            es = op.cloneToNaturalPlace(dictionaryEntries(namedObjectsDictionaryId(), {}));
        es = finish(op, map, es, true);
    }
    if (es != Acad::eOk)
        return es;
    copyHeader(*this, *out);
    out->disableUndoRecording(false);
    cad::notifyEndWblock(out.get());
    pOutputDb = out.release();
    return Acad::eOk;
}
