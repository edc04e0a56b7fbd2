// DbStampReactor: the modification rule, the uneven-scale warning and the
// registry upkeep of erased stamps.
#include "stamp/model/DbStampReactor.h"

#include "stamp/model/Clock.h"
#include "stamp/model/DateFormats.h"
#include "stamp/model/StampAttachment.h"
#include "stamp/model/StampDictionary.h"
#include "stamp/model/StampFlags.h"
#include "stamp/model/SysVarText.h"
#include "stamp/model/UpdateEngine.h"
#include "stamp/model/VistagAttach.h"
#include "stamp/model/VistagDict.h"
#include "stamp/model/VistagObj.h"
#include "stamp/model/VistagObjId.h"

#include "host/acdb.h"
#include "host/aced.h"
#include "host/acrx.h"
#include "host/windows.h"

#include <cstring>
#include <memory>

namespace {

using namespace vistag;

bool holdsStampText(AcDbObjectId blockId) {
    AcDbObjectPointer<AcDbBlockTableRecord> block(blockId, AcDb::kForRead);
    if (!block)
        return false;
    AcDbBlockTableRecordIterator* raw = nullptr;
    if (block->newIterator(raw) != Acad::eOk)
        return false;
    std::unique_ptr<AcDbBlockTableRecordIterator> it(raw);
    for (; !it->done(); it->step()) {
        AcDbEntity* entity = nullptr;
        if (it->getEntity(entity, AcDb::kForRead) != Acad::eOk)
            continue;
        AcDbObjectPointer<AcDbEntity> guard(entity);
        if (IsStampText(entity))
            return true;
    }
    return false;
}

void checkUnevenScale(const AcDbObject* object) {
    EngineState& state = engineState();
    if (!state.insertPending)
        return;
    state.insertPending = false;
    if (!commandNamesAre({"INSERT"}))
        return;
    const auto* reference = AcDbBlockReference::cast(object);
    if (reference == nullptr)
        return;
    const AcGeScale3d scale = reference->scaleFactors();
    if (scale.sx == scale.sy || !holdsStampText(reference->blockTableRecord()))
        return;
    MessageBox(adsw_acadMainWnd(),
               "You are inserting a drawing with QELT Plot Stamps at an UNEVEN\n"
               "scale. If this block is exploded, then the Plot Stamp Entities within\n"
               "it will no longer update properly.",
               "QELT Plot Stamp", MB_OK);
}

void onDatabaseEvent(const AcDbObject* object) {
    EngineState& state = engineState();
    const std::time_t now = Now();
    // Class descriptions are unique per name: a pointer comparison rather
    // than a name comparison for each of the thousands of notifications a
    // MOVE or COPY sends.
    const AcRxClass* cls = object->isA();
    const bool isReference = cls == AcDbBlockReference::desc();
    // Within the second of the last event only a block reference (its
    // uneven-scale check) has anything to do; everything else would stop at
    // the throttle after checks that change nothing. Commands that change
    // many objects spend their notifications here.
    if (now == state.lastEventTime && !isReference)
        return;
    if (acdbCurDwg() == nullptr || !CheckDictionary(CreateIfMissing::No))
        return;
    const char* className = cls->name();
    if (std::strcmp(className, "AcMeCommandHistory") == 0 ||
        std::strcmp(className, "AcAmProject") == 0 ||
        std::strcmp(className, "AcDbFontTableRecord") == 0)
        return;
    if (isReference)
        checkUnevenScale(object);

    // The throttle compares the whole local time to the second, so that a
    // change an hour or a month later at the same minute and second counts.
    if (sameLocalSecond(now, state.lastEventTime))
        return;
    state.lastEventTime = now;

    if (commandNamesAre({"SAVE", "QSAVE", "SAVEAS", "OPEN"}))
        return;
    if (commandNamesAre({"WBLOCK"}) && AcDbBlockTableRecord::cast(object) != nullptr)
        return;
    if (trackingOff() || busyFlag())
        return;
    TrackingOffScope tracking;
    if (VistagDict::cast(object) != nullptr || VistagObjId::cast(object) != nullptr ||
        VistagAttach::cast(object) != nullptr)
        return;
    if (UpdateModified()) {
        RewriteStamps({kModBy, kModTime}, object);
    }
}

void updateRegistryOnErase(const AcDbText& text, bool erased) {
    EngineState& state = engineState();
    const AcDbObjectId textId = text.objectId();
    if (state.erasedEntriesDb != text.database()) {
        state.erasedEntries.clear();
        state.erasedEntriesDb = text.database();
    }
    std::vector<AcDbObjectId> entries;
    if (erased) {
        AcDbObjectPointer<AcDbDictionary> dict = openStampDictionary(AcDb::kForRead);
        if (!dict)
            return;
        std::unique_ptr<AcDbDictionaryIterator> it(dict->newIterator());
        for (; !it->done(); it->next()) {
            AcDbObjectPointer<VistagObjId> entry(it->objectId(), AcDb::kForRead);
            if (entry && entry->stampEntityId() == textId)
                entries.push_back(it->objectId());
        }
    } else {
        // Erased entries are invisible to lookups; the ones this reactor
        // erased with the text are remembered.
        auto found = state.erasedEntries.find(textId);
        if (found == state.erasedEntries.end())
            return;
        entries = std::move(found->second);
        state.erasedEntries.erase(found);
    }
    for (AcDbObjectId id : entries) {
        AcDbObjectPointer<VistagObjId> entry(id, AcDb::kForWrite, true);
        // An entry open elsewhere keeps its state: a reactor has nobody to
        // tell, and the entry follows its text at the next erase or undo.
        if (entry)
            (void)entry->erase(erased);
    }
    if (erased && !entries.empty()) {
        auto& remembered = state.erasedEntries[textId];
        remembered.insert(remembered.end(), entries.begin(), entries.end());
    }
}

} // namespace

DbStampReactor::DbStampReactor() = default;

DbStampReactor::~DbStampReactor() = default;

void DbStampReactor::objectAppended(const AcDbDatabase*, const AcDbObject* dbObj) {
    onDatabaseEvent(dbObj);
}

void DbStampReactor::objectModified(const AcDbDatabase*, const AcDbObject* dbObj) {
    onDatabaseEvent(dbObj);
}

void DbStampReactor::goodbye(const AcDbDatabase* dwg) {
    EngineState& state = engineState();
    if (state.erasedEntriesDb == dwg) {
        state.erasedEntries.clear();
        state.erasedEntriesDb = nullptr;
    }
}

void DbStampReactor::objectErased(const AcDbDatabase*, const AcDbObject* dbObj,
                                  Adesk::Boolean pErased) {
    onDatabaseEvent(dbObj);
    const auto* text = AcDbText::cast(dbObj);
    if (text == nullptr || !IsStampText(text))
        return;
    updateRegistryOnErase(*text, pErased != 0);
    FixLinksOnErase(*text, pErased ? EraseChange::Erased : EraseChange::Unerased);
    DropDictionaryIfNoStamps();
}
