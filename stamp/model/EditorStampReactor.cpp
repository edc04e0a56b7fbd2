// EditorStampReactor: command handling and the deep-clone contexts.
#include "stamp/model/EditorStampReactor.h"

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

#include <cstring>
#include <memory>
#include <string_view>

namespace {

using namespace vistag;

// Follows the host's commands, Lisp runs and clone operations so that stamps and their registry
// entries keep up with the drawing. The command methods update the plot, name and modification
// values, rewrite or flag the stamps, and put the plot values back when a plot is cancelled.
// beginInsert only notes two databases for the next beginDeepCloneXlation, which moves or clones
// registry entries as the clone context requires. For copies and symbol table merges it leaves a
// flag in the shared engine state, and endDeepClone finishes that work and clears the flag.
bool is(const char* cmd, std::initializer_list<const char*> names) {
    if (cmd == nullptr)
        return false;
    for (const char* name : names)
        if (std::strcmp(cmd, name) == 0)
            return true;
    return false;
}

// Takes back what commandWillStart did for PLOT, from the same two saved fields it passed to
// UpdatePlotted. The stamps are rewritten only when RestorePlotted answers true.
void restorePlot() {
    EngineState& state = engineState();
    if (RestorePlotted(state.savedPlotBy, state.savedPlotTime)) {
        RewriteStamps({kPlotBy, kPlotTime}, nullptr);
    }
    flushGraphics();
}

/// The ids that are members of the previous selection set (what the
/// command selected).
std::vector<AcDbObjectId> inPreviousSelection(const std::vector<AcDbObjectId>& ids) {
    std::vector<AcDbObjectId> members;
    if (ids.empty())
        return members;
    ads_name set;
    // "P" asks for the previous selection set. When there is none the answer is an empty list, so
    // callers flag nothing.
    if (ads_ssget("P", nullptr, nullptr, nullptr, set) != RTNORM)
        return members;
    for (AcDbObjectId id : ids) {
        ads_name name;
        if (acdbGetAdsName(name, id) == Acad::eOk && ads_ssmemb(name, set) == RTNORM)
            members.push_back(id);
    }
    // The host allows only a limited number of open selection sets, so this one must be released;
    // the returns above happen before a set exists.
    ads_ssfree(set);
    return members;
}

/// Whether the object of the id is a stamp text (it is opened for read).
bool isStampTextId(AcDbObjectId id) {
    // An id that is null, erased or not a text fails to open here and so counts as no stamp.
    AcDbObjectPointer<AcDbText> text(id, AcDb::kForRead);
    return text && IsStampText(text.object());
}

/// The stamp dictionary of a drawing (not necessarily the current one).
AcDbObjectId stampDictionaryOf(AcDbDatabase* db) {
    // A null id covers no database, a named objects dictionary that cannot be opened and a drawing
    // without stamps alike; beginDeepCloneXlation then has nothing to do.
    if (db == nullptr)
        return {};
    AcDbObjectPointer<AcDbDictionary> named(db->namedObjectsDictionaryId(), AcDb::kForRead);
    if (!named)
        return {};
    AcDbObjectId id;
    if (named->getAt(kStampDictionaryName, id) != Acad::eOk)
        return {};
    return id;
}

/// The registry entries of a dictionary, with their keys.
std::vector<std::pair<std::string, AcDbObjectId>> registryEntries(const AcDbDictionary& dict) {
    // The entries are gathered first, so callers can open them for write or add to a dictionary
    // with no iterator running. Named values share the dictionary but are not VistagObjId objects,
    // so they fail to open and are left out.
    std::vector<std::pair<std::string, AcDbObjectId>> entries;
    std::unique_ptr<AcDbDictionaryIterator> it(dict.newIterator());
    for (; !it->done(); it->next()) {
        AcDbObjectPointer<VistagObjId> entry(it->objectId(), AcDb::kForRead);
        if (entry)
            entries.emplace_back(it->name(), it->objectId());
    }
    return entries;
}

std::vector<AcDbIdPair> pairsOf(const AcDbIdMapping& idMap) {
    // A snapshot is needed because wblockClone adds clones to the same map while it works through
    // the pairs.
    std::vector<AcDbIdPair> pairs;
    AcDbIdMappingIter it(idMap);
    for (it.start(); !it.done(); it.next()) {
        AcDbIdPair pair;
        if (it.getMap(pair))
            pairs.push_back(pair);
    }
    return pairs;
}

/// Points every registry entry of the current drawing that names `from` at
/// `to`; with `clearNoUpdate` their NoUpdate is cleared too. The number of
/// entries changed.
int retarget(AcDbObjectId from, AcDbObjectId to, bool clearNoUpdate) {
    AcDbObjectPointer<AcDbDictionary> dict = openStampDictionary(AcDb::kForRead);
    if (!dict)
        return 0;
    int changed = 0;
    for (const auto& [key, id] : registryEntries(*dict.object())) {
        AcDbObjectPointer<VistagObjId> entry(id, AcDb::kForWrite);
        if (!entry || entry->stampEntityId() != from)
            continue;
        entry->setStampEntityId(to);
        if (clearNoUpdate)
            entry->setNoUpdate(false);
        ++changed;
    }
    // explodeClone takes 0 as the sign that it must add an entry itself.
    return changed;
}

void explodeClone(const AcDbIdMapping& idMap, AcDbDictionary& source) {
    for (const AcDbIdPair& pair : pairsOf(idMap)) {
        // A pair without a value has no clone to point at, and objects other than stamp texts have
        // no registry entry to move.
        if (pair.value().isNull() || !isStampTextId(pair.key()))
            continue;
        if (retarget(pair.key(), pair.value(), false) > 0)
            continue;
        auto entry = std::make_unique<VistagObjId>();
        entry->setStampEntityId(pair.value());
        // The dictionary arrives open for read from beginDeepCloneXlation, and setAt needs it open
        // for write. It is upgraded on the first new entry and found writable after that.
        if (!source.isWriteEnabled() && source.upgradeOpen() != Acad::eOk)
            continue;
        AcDbObjectId id;
        // The key "*" lets the dictionary choose a fresh anonymous key. On success the dictionary
        // owns the entry, so the pointer lets go and the entry is only closed; on failure the
        // unique_ptr deletes it.
        if (source.setAt("*", entry.get(), id) == Acad::eOk)
            entry.release()->close();
    }
}

// Moves existing entries to the bound clones and clears their NoUpdate. Unlike explodeClone, it
// adds no entry when none names the source text.
void xrefBindClone(const AcDbIdMapping& idMap) {
    for (const AcDbIdPair& pair : pairsOf(idMap))
        if (!pair.value().isNull() && isStampTextId(pair.key()))
            retarget(pair.key(), pair.value(), true);
}

/// Whether the map already holds a clone of the object.
AcDbObjectId cloneOf(const AcDbIdMapping& idMap, AcDbObjectId id) {
    AcDbIdPair pair(id, AcDbObjectId(), false);
    // An id can be in the map without having been cloned, so isCloned is asked as well; otherwise
    // a merely mapped object would be taken for a clone.
    if (idMap.compute(pair) && pair.isCloned())
        return pair.value();
    return {};
}

/// Whether a clone keeps its source's key in a dictionary that did not come
/// from the source.
enum class AnonymousKey { Keep, Renew };

/// Makes the clone an entry of the dictionary under the key unless it is
/// one already, and closes it. With Renew an anonymous key of the source
/// gets a new anonymous key: each dictionary counts its own, so the source's
/// "*A1" would replace (and erase) the target's own "*A1" entry.
void adoptClone(AcDbDictionary& owner, const char* key, AcDbObject* clone,
                AnonymousKey anonymous = AnonymousKey::Keep) {
    if (clone == nullptr)
        return;
    // Cloning may already have put the object into its owner; adding it again would give it a
    // second key.
    if (!owner.has(clone->objectId())) {
        AcDbObjectId id;
        const char* entryKey = anonymous == AnonymousKey::Renew && key[0] == '*' ? "*" : key;
        // A clone may be deleted only while it has no id. One with an id belongs to a database and
        // must be closed instead, even if setAt failed, which is what happens below.
        if (owner.setAt(entryKey, clone, id) != Acad::eOk && clone->objectId().isNull()) {
            // Never added to the drawing, so nothing else owns it.
            delete clone;
            return;
        }
    }
    if (!clone->objectId().isNull())
        clone->close();
}

// Brings the stamp dictionary into the target in one of two ways. A target without one gets a
// clone of the whole dictionary; a target that has one gets only the registry entries, so its own
// named values stay as they are.
void insertClone(AcDbIdMapping& idMap, AcDbDatabase* target, const AcDbDictionary& source,
                 Acad::ErrorStatus* pRetStat) {
    if (target == nullptr)
        return;
    AcDbObjectPointer<AcDbDictionary> named(target->namedObjectsDictionaryId(), AcDb::kForWrite);
    if (!named)
        return;
    AcDbObjectId existing;
    if (named->getAt(kStampDictionaryName, existing) != Acad::eOk) {
        AcDbObject* clone = nullptr;
        source.deepClone(named.object(), clone, idMap, true);
        if (clone == nullptr) {
            // The caller learns of the failure only through this status, and it may pass null when
            // it does not want one.
            if (pRetStat != nullptr)
                *pRetStat = Acad::eNullObjectId;
            return;
        }
        adoptClone(*named.object(), kStampDictionaryName, clone);
        return;
    }
    named.close();
    AcDbObjectPointer<AcDbDictionary> into(existing, AcDb::kForWrite);
    if (!into)
        return;
    for (const auto& [key, id] : registryEntries(source)) {
        // An entry the host has already cloned is in the map; cloning it again would register the
        // same text twice.
        if (!cloneOf(idMap, id).isNull())
            continue;
        AcDbObjectPointer<VistagObjId> entry(id, AcDb::kForRead);
        if (!entry)
            continue;
        AcDbObject* clone = nullptr;
        entry->deepClone(into.object(), clone, idMap, true);
        adoptClone(*into.object(), key.c_str(), clone, AnonymousKey::Renew);
    }
}

// Carries over only the registry entries whose texts are in the map, so writing out part of a
// drawing leaves the other stamps' entries behind. Each text is matched against the registry by
// id.
void wblockClone(AcDbIdMapping& idMap, AcDbDatabase* target, const AcDbDictionary& source) {
    if (target == nullptr)
        return;
    // Stays null until the first registered text turns up, so a target that receives no stamps
    // gets no stamp dictionary from here.
    AcDbObjectId dictCloneId;
    for (const AcDbIdPair& pair : pairsOf(idMap)) {
        {
            // The inner scope closes the text before any cloning starts. Plain texts pass too;
            // they simply match no registry entry below.
            AcDbObjectPointer<AcDbText> text(pair.key(), AcDb::kForRead);
            if (!text)
                continue;
        }
        for (const auto& [key, id] : registryEntries(source)) {
            AcDbObjectPointer<VistagObjId> entry(id, AcDb::kForRead);
            if (!entry || entry->stampEntityId() != pair.key())
                continue;
            if (dictCloneId.isNull()) {
                // The host may have cloned the dictionary already, in which case that clone is
                // used and no second one is made.
                dictCloneId = cloneOf(idMap, source.objectId());
                if (dictCloneId.isNull()) {
                    AcDbObject* clone = nullptr;
                    source.wblockClone(target, clone, idMap, true);
                    if (clone == nullptr)
                        return;
                    dictCloneId = clone->objectId();
                    AcDbObjectPointer<AcDbDictionary> named(target->namedObjectsDictionaryId(),
                                                            AcDb::kForWrite);
                    if (named)
                        adoptClone(*named.object(), kStampDictionaryName, clone);
                    else if (!clone->objectId().isNull())
                        clone->close();
                }
                AcDbObjectPointer<AcDbDictionary> into(dictCloneId, AcDb::kForWrite);
                if (!into)
                    return;
                // Runs once, when the dictionary clone is first found or made. Values already in
                // the map are skipped, so a named value is not cloned twice.
                for (const char* name : kNamedValues) {
                    AcDbObjectId valueId;
                    if (source.getAt(name, valueId) != Acad::eOk ||
                        !cloneOf(idMap, valueId).isNull())
                        continue;
                    AcDbObjectPointer<VistagDict> value(valueId, AcDb::kForRead);
                    if (!value)
                        continue;
                    AcDbObject* clone = nullptr;
                    value->wblockClone(into.object(), clone, idMap, true);
                    adoptClone(*into.object(), name, clone);
                }
            }
            if (!cloneOf(idMap, id).isNull())
                continue;
            AcDbObjectPointer<AcDbDictionary> into(dictCloneId, AcDb::kForWrite);
            if (!into)
                return;
            AcDbObject* clone = nullptr;
            entry->wblockClone(into.object(), clone, idMap, true);
            // The target's dictionary is itself a clone of the source's, so keys are kept here,
            // where insertClone has to renew them.
            adoptClone(*into.object(), key.c_str(), clone);
        }
    }
}

} // namespace

EditorStampReactor::EditorStampReactor() = default;

EditorStampReactor::~EditorStampReactor() = default;

void EditorStampReactor::commandWillStart(const char* cmdStr) {
    EngineState& state = engineState();
    // These flags are set before the dictionary check, so they also hold in a drawing without
    // stamps. Tracking stays off for the whole of NEW, and insertPending arms the database
    // reactor's uneven-scale check.
    if (is(cmdStr, {"NEW"}))
        setTrackingOff(true);
    else if (is(cmdStr, {"INSERT", "EXPLODE"}))
        state.insertPending = true;
    if (!CheckDictionary(CreateIfMissing::No) || trackingOff() || busyFlag())
        return;
    // The database reactor ignores changes while tracking is off, so rewriting the plot stamps
    // does not count as a modification of the drawing.
    TrackingOffScope tracking;
    if (is(cmdStr, {"PLOT"})) {
        // The values have to change before the plot is made, so that the paper shows them;
        // restorePlot undoes this if the plot does not go ahead.
        if (UpdatePlotted(state.savedPlotBy, state.savedPlotTime)) {
            RewriteStamps({kPlotBy, kPlotTime}, nullptr);
        }
        flushGraphics();
    }
}

void EditorStampReactor::commandEnded(const char* cmdStr) {
    EngineState& state = engineState();
    if (is(cmdStr, {"NEW"}))
        setTrackingOff(false);
    else if (is(cmdStr, {"INSERT"}))
        state.insertPending = false;
    if (!trackingOff() && !busyFlag()) {
        TrackingOffScope tracking;
        // Saving or opening can change the drawing's name, and INSERT can bring in stamps that
        // show another one.
        if (is(cmdStr, {"SAVEAS", "INSERT", "OPEN", "SAVE", "QSAVE"})) {
            UpdateDwgName();
            RewriteStamps(kDwgName, nullptr);
        }
        // Every stamp text is registered, so the masters among the selected
        // objects are found from the few stamps rather than by opening every
        // selected object.
        if (is(cmdStr, {"ROTATE", "MOVE", "STRETCH", "SCALE", "MIRROR", "EXPLODE"}))
            flagGraphics(inPreviousSelection(unattachedMasters(StampTextIds())));
        // INSERT has no selection of existing objects to narrow the search, so all unattached
        // masters are flagged.
        if (is(cmdStr, {"INSERT"}))
            flagGraphics(unattachedMasters(StampTextIds()));
        // DBMOD is 0 when the drawing has no unsaved changes, and WBLOCK then leaves "ModBy" and
        // "ModTime" alone. An unreadable variable is treated the same way.
        if (integerVar("DBMOD").value_or(0) != 0 && is(cmdStr, {"WBLOCK"})) {
            if (UpdateModified()) {
                RewriteStamps({kModBy, kModTime}, nullptr);
            }
        }
    }
    // DIASTAT is 0 when the last dialog was cancelled, so a PLOT that ends normally after its
    // dialog was dismissed is also taken back. If it cannot be read, 1 stands for OK and the plot
    // values stay.
    if (is(cmdStr, {"PLOT"}) && shortVar("DIASTAT").value_or(1) == 0)
        restorePlot();
    // Comes last, after the code above has flagged its stamps, and runs whether or not tracking is
    // off.
    DrainRefreshList();
}

void EditorStampReactor::commandCancelled(const char* cmdStr) {
    if (is(cmdStr, {"PLOT"}))
        restorePlot();
}

void EditorStampReactor::lispWillStart(const char* firstLine) {
    EngineState& state = engineState();
    // Applies only when the StartUp preference is on. The text must match exactly, parentheses and
    // case included.
    if (state.ignoreStartupMods &&
        is(firstLine, {"(S::STARTUP)", "(ad_convertr1)", "(AMLTYPECHECK)"})) {
        // Records that this method turned tracking off, so that lispEnded does not turn it back on
        // when something else, such as NEW, switched it off.
        state.startupLisp = true;
        setTrackingOff(true);
    }
}

void EditorStampReactor::lispEnded() {
    EngineState& state = engineState();
    if (state.startupLisp) {
        state.startupLisp = false;
        setTrackingOff(false);
    }
    DrainRefreshList();
}

// Both overloads only note the databases. The notes serve the next beginDeepCloneXlation, which
// clears insertSeen, so a later clone does not pick them up.
void EditorStampReactor::beginInsert(AcDbDatabase* pTo, const char*, AcDbDatabase* pFrom) {
    EngineState& state = engineState();
    state.insertSeen = true;
    state.insertFromDb = pFrom;
    state.insertToDb = pTo;
}

void EditorStampReactor::beginInsert(AcDbDatabase* pTo, const AcGeMatrix3d&, AcDbDatabase* pFrom) {
    EngineState& state = engineState();
    state.insertSeen = true;
    state.insertFromDb = pFrom;
    state.insertToDb = pTo;
}

void EditorStampReactor::beginDeepCloneXlation(AcDbIdMapping& idMap, Acad::ErrorStatus* pRetStat) {
    EngineState& state = engineState();
    // Drops a flag left by a merge that never reached endDeepClone, which would otherwise mark the
    // entries of this clone.
    state.mergeClone = false;
    const int context = static_cast<int>(idMap.deepCloneContext());
    if (context < AcDb::kDcCopy || context > AcDb::kDcObjects)
        return;
    AcDbDatabase* source = nullptr;
    AcDbDatabase* target = nullptr;
    idMap.origDb(source);
    idMap.destDb(target);
    if (state.insertSeen) {
        state.insertSeen = false;
        // When the map gives one database as both source and target, it cannot tell where the
        // stamps come from, so the pair noted by beginInsert is used.
        if (source == target) {
            source = state.insertFromDb;
            target = state.insertToDb;
        }
    }
    // Everything below starts from the source's stamp dictionary; without one there are no
    // registered stamps to carry over.
    const AcDbObjectId sourceDictId = stampDictionaryOf(source);
    if (sourceDictId.isNull())
        return;
    AcDbObjectPointer<AcDbDictionary> sourceDict(sourceDictId, AcDb::kForRead);
    if (!sourceDict)
        return;
    switch (context) {
    case AcDb::kDcCopy:
        // Only noted here; endDeepClone goes through the finished copies and registers them.
        state.copyClone = true;
        break;
    case AcDb::kDcExplode:
        explodeClone(idMap, *sourceDict.object());
        break;
    case AcDb::kDcXrefBind:
        xrefBindClone(idMap);
        break;
    case AcDb::kDcSymTableMerge:
        // Same cloning as for kDcInsert, but the flag makes endDeepClone set NoUpdate on the new
        // entries.
        state.mergeClone = true;
        insertClone(idMap, target, *sourceDict.object(), pRetStat);
        break;
    case AcDb::kDcInsert:
        insertClone(idMap, target, *sourceDict.object(), pRetStat);
        break;
    case AcDb::kDcWblock:
        wblockClone(idMap, target, *sourceDict.object());
        break;
    default:
        break;
    }
}

void EditorStampReactor::endDeepClone(AcDbIdMapping& idMap) {
    EngineState& state = engineState();
    if (state.copyClone) {
        for (const AcDbIdPair& pair : pairsOf(idMap)) {
            // Copies that are not texts, and pairs without a value, fail to open and are passed
            // over.
            AcDbObjectPointer<AcDbText> copy(pair.value(), AcDb::kForRead);
            if (!copy || !IsStampText(copy.object()))
                continue;
            {
                AcDbObjectPointer<VistagAttach> attach(FindAttachment(copy.object()));
                if (attach) {
                    // The copied attachment still holds the links of the source, so both ids are
                    // cleared and the copy starts out unattached.
                    attach->setAttachTo(AcDbObjectId());
                    attach->setMReactorId(AcDbObjectId());
                }
            }
            copy.close();
            // Each copy needs an entry of its own, because the source's entry goes on naming the
            // source text. commandEnded finds stamps through the registry and would miss an
            // unregistered copy.
            auto entry = std::make_unique<VistagObjId>();
            entry->setStampEntityId(pair.value());
            AcDbObjectPointer<AcDbDictionary> dict = openStampDictionary(AcDb::kForWrite);
            AcDbObjectId id;
            // On failure the copied text stays in the drawing, the unique_ptr frees the entry, and
            // the loop goes on with the next copy.
            if (!dict || dict->setAt("*", entry.get(), id) != Acad::eOk) {
                ads_printf("\nUnable to add Id to QELT dictionary for this copy of a Plot Stamp "
                           "Entity.");
                continue;
            }
            entry.release()->close();
        }
        state.copyClone = false;
    }
    if (state.mergeClone) {
        state.mergeClone = false;
        for (const AcDbIdPair& pair : pairsOf(idMap)) {
            // The map holds clones of many classes; opening as VistagObjId picks out the registry
            // entries and skips the rest.
            AcDbObjectPointer<VistagObjId> entry(pair.value(), AcDb::kForWrite);
            if (entry)
                entry->setNoUpdate(true);
        }
    }
}
