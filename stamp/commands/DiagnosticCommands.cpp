// The diagnostic commands and PSFIND. Their output formats are fixed: other
// programs and users read them.
#include "stamp/commands/DiagnosticCommands.h"

#include "stamp/commands/PluginState.h"
#include "stamp/model/StampDictionary.h"
#include "stamp/model/StampText.h"
#include "stamp/model/VistagAttach.h"
#include "stamp/model/VistagObj.h"
#include "stamp/model/VistagObjId.h"

#include "host/PickEntity.h"

#include "host/acdb.h"
#include "host/aced.h"

#include <cstring>
#include <memory>

namespace vistag {

namespace {

// Prints the stamp data stored in a drawing to the text screen, switches the database reactor and
// collects the stamp texts for AutoLISP. The two picking commands get an entity from
// pickForInspection, then follow its extension dictionary or its persistent reactors to the
// plug-in's own objects. Objects are opened one at a time and held by AcDbObjectPointer guards or
// closed by hand, so that nothing stays open once a command returns. Ids and handles pass through
// the same two helpers, which keeps them alike in the fixed output formats.
std::string handleOf(const AcDbObject& object) {
    AcDbHandle handle;
    object.getAcDbHandle(handle);
    char text[32] = {0};
    handle.getIntoAsciiBuffer(text);
    return text;
}

// Converts an id to the long that the %ld fields of the reports expect.
long idNumber(AcDbObjectId id) {
    return static_cast<long>(id.asOldId());
}

// Picks until the answer is a pick or a cancel; null after a cancel or
// when the pick could not be opened ("\nUnable to open entity!").
AcDbEntity* pickForInspection(const char* prompt) {
    // A miss gives neither RTCAN nor RTNORM, so the question is asked again. The entity comes back
    // open for read and the caller has to close it.
    for (;;) {
        AcDbEntity* entity = nullptr;
        int rc = PickEntity(prompt, AcDb::kForRead, entity);
        if (rc == RTCAN)
            return nullptr;
        if (rc == RTNORM) {
            if (entity == nullptr)
                ads_printf("\nUnable to open entity!");
            return entity;
        }
    }
}

} // namespace

void listDict() {
    AcDbDatabase* db = acdbCurDwg();
    if (db == nullptr)
        return;
    AcDbDictionary* named = nullptr;
    if (db->getNamedObjectsDictionary(named, AcDb::kForRead) != Acad::eOk)
        return;
    // The guard takes over the dictionary that is already open and closes it on the early returns
    // below.
    AcDbObjectPointer<AcDbDictionary> namedGuard(named);
    AcDbObjectId stampDictId;
    // When the lookup by name fails, the iterator is used to tell an entry that exists but is
    // erased or locked from one that is not there.
    if (named->getAt(kStampDictionaryName, stampDictId) != Acad::eOk) {
        bool found = false;
        std::unique_ptr<AcDbDictionaryIterator> it(named->newIterator());
        for (; !it->done(); it->next()) {
            if (std::strcmp(it->name(), kStampDictionaryName) != 0)
                continue;
            found = true;
            AcDbObject* entry = nullptr;
            // Opening for write is itself the test: nothing is changed, and the entry is closed
            // again at once.
            Acad::ErrorStatus es = it->getObject(entry, AcDb::kForWrite);
            if (es == Acad::eWasErased) {
                ads_printf("\nFound QELT_VISTAG_DICT, but it was permanently erased!");
                break;
            }
            if (es != Acad::eOk) {
                ads_printf("\nFound QELT_VISTAG_DICT, but unable to open for write!");
                break;
            }
            entry->close();
            ads_printf("\nFound QELT_VISTAG_DICT, and opened it successfully!");
        }
        if (!found)
            ads_printf("\nUnable to access QELT_VISTAG_DICT dictionary.");
        return;
    }
    AcDbObjectPointer<AcDbDictionary> stampDict(stampDictId, AcDb::kForRead);
    // The named objects dictionary is no longer needed once the stamp dictionary has been opened
    // through its id, so it is released before the long listing.
    namedGuard.close();
    if (!stampDict)
        return;
    std::unique_ptr<AcDbDictionaryIterator> it(stampDict->newIterator());
    for (; !it->done(); it->next()) {
        const char* name = it->name();
        AcDbObject* entry = nullptr;
        Acad::ErrorStatus es = it->getObject(entry, AcDb::kForWrite);
        // An entry that cannot be opened still gets a line with its name, and the listing goes on
        // with the next one.
        if (es == Acad::eWasErased) {
            ads_printf("\nDictionary Entry Name = %s, Permanently Erased!", name);
            continue;
        }
        if (es != Acad::eOk) {
            ads_printf("\nDictionary Entry Name = %s, Unable to open for write!", name);
            continue;
        }
        ads_printf("\nDictionary Entry Name = %s, Id = %ld, Is erased = %d, Handle = %s", name,
                   idNumber(entry->objectId()), entry->isErased() ? 1 : 0,
                   handleOf(*entry).c_str());
        // The cast gives null for entries of another class, which then have just the general line.
        // The IsXRef column shows the noUpdate flag as 1 or 0.
        if (VistagObjId* reg = VistagObjId::cast(entry))
            ads_printf("\n        PSId = %ld, IsXRef = %d", idNumber(reg->stampEntityId()),
                       reg->noUpdate() ? 1 : 0);
        entry->close();
    }
}

void getId() {
    AcDbEntity* entity = pickForInspection("Choose entity to get id of:");
    if (entity == nullptr)
        return;
    AcDbObjectPointer<AcDbEntity> guard(entity);
    ads_printf("\nObjectId = %d, Handle = %s", static_cast<int>(idNumber(entity->objectId())),
               handleOf(*entity).c_str());
    AcDbObjectPointer<VistagAttach> attach;
    AcDbObjectPointer<VistagObj> stamp;
    // Both pointers stay null when there is no extension dictionary or a key is absent; the
    // reports below test them for that.
    if (!entity->extensionDictionary().isNull()) {
        AcDbObjectPointer<AcDbDictionary> dict(entity->extensionDictionary(), AcDb::kForRead);
        if (dict) {
            AcDbObjectId id;
            if (dict->getAt("SheetmarkAttach", id) == Acad::eOk)
                attach.open(id, AcDb::kForRead);
            if (dict->getAt("SheetmarkObject", id) == Acad::eOk)
                stamp.open(id, AcDb::kForRead);
        }
    }
    if (attach) {
        ads_printf("\n    VistagAttach: ReactorId = %ld, Handle = %s", idNumber(attach->objectId()),
                   handleOf(*attach.object()).c_str());
        ads_printf("\n        AttachTo = %ld, MReactorId = %ld", idNumber(attach->attachTo()),
                   idNumber(attach->mReactorId()));
    } else {
        ads_printf("\n    No Extenstion Dictionary Data!");
    }
    if (stamp)
        ads_printf("\n    VistagObj: ReactorId = %ld, Handle = %s", idNumber(stamp->objectId()),
                   handleOf(*stamp.object()).c_str());
}

void getReactor() {
    AcDbEntity* entity = pickForInspection("Choose entity to get reactor of:");
    if (entity == nullptr)
        return;
    AcDbObjectPointer<AcDbEntity> guard(entity);
    // Reactors that do not open as VistagAttach for write are passed over. The command reports the
    // first one that does and ends; if there is none, it prints nothing.
    for (AcDbObjectId id : entity->persistentReactorIds()) {
        AcDbObjectPointer<VistagAttach> attach(id, AcDb::kForWrite);
        if (!attach)
            continue;
        ads_printf("\nReactorId = %ld, Handle = %s", idNumber(attach->objectId()),
                   handleOf(*attach.object()).c_str());
        return;
    }
}

// The database keeps the address of the reactor, so it must be the one in the plug-in state, which
// outlives the command. stopReactor passes the same address to remove it.
void startReactor() {
    if (AcDbDatabase* db = acdbCurDwg())
        db->addReactor(&pluginState().dbReactor);
}

void stopReactor() {
    if (AcDbDatabase* db = acdbCurDwg())
        db->removeReactor(&pluginState().dbReactor);
}

// The result goes to AutoLISP through ads_retname or ads_retnil; the return value is RTNORM on all
// paths, also when the search fails.
int psFind() {
    if (!CheckDictionary(CreateIfMissing::No)) {
        ads_retnil();
        return RTNORM;
    }
    ads_name found = {0, 0};
    // Adding with two null arguments creates an empty selection set. From here on each way out
    // must free it or hand it over.
    ads_ssadd(nullptr, nullptr, found);
    resbuf* filter = acutBuildList(0, "TEXT", 0);
    ads_name all = {0, 0};
    int rc = ads_ssget("X", nullptr, nullptr, filter, all);
    acutRelRb(filter);
    if (rc != RTNORM) {
        ads_ssfree(found);
        ads_retnil();
        return RTNORM;
    }
    long count = 0;
    ads_sslength(all, &count);
    for (long i = 0; i < count; ++i) {
        ads_name name = {0, 0};
        // One name that cannot be read abandons the whole search: both sets are freed and the
        // result is nil, not a partial set.
        if (ads_ssname(all, i, name) != RTNORM) {
            ads_printf("\nPSFIND:ads_ssname failure on entity #%d", static_cast<int>(i));
            ads_ssfree(all);
            ads_ssfree(found);
            ads_retnil();
            return RTNORM;
        }
        AcDbObjectId id;
        if (acdbGetObjectId(id, name) != Acad::eOk)
            continue;
        // Opening as AcDbText fails for an entity of another class, which is then skipped.
        AcDbObjectPointer<AcDbText> text(id, AcDb::kForRead);
        if (!text)
            continue;
        // FindStampObject returns the stamp object open. Only its existence matters here, so it is
        // closed before the text joins the result.
        if (VistagObj* stamp = FindStampObject(text.object())) {
            stamp->close();
            ads_ssadd(name, found, found);
        }
    }
    ads_ssfree(all);
    long stamps = 0;
    ads_sslength(found, &stamps);
    // A set with members passes to AutoLISP and must not be freed here. An empty one is freed and
    // reported as nil, so that a caller can test the result directly.
    if (stamps > 0) {
        ads_retname(found, RTPICKS);
    } else {
        ads_ssfree(found);
        ads_retnil();
    }
    return RTNORM;
}

} // namespace vistag
