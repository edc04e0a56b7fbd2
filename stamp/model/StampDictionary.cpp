// The stamp dictionary's operations. Every open is held by a guard, so every
// way out closes what it opened.
#include "stamp/model/StampDictionary.h"

#include "stamp/model/Clock.h"
#include "stamp/model/DateFormats.h"
#include "stamp/model/StampFlags.h"
#include "stamp/model/SysVarText.h"
#include "stamp/model/VistagDict.h"
#include "stamp/model/VistagObjId.h"

#include "host/acdb.h"
#include "host/aced.h"
#include "host/windows.h"

#include <memory>
#include <optional>
#include <string_view>

namespace vistag {

namespace {

using DictionaryPointer = AcDbObjectPointer<AcDbDictionary>;

} // namespace

// Keeps the drawing's named stamp values and its registry of stamp texts in one dictionary,
// reached afresh from the current drawing on each operation. Reads and writes of a named value go
// through GetVistagDictVal and SetVistagDictVal, and the Update functions compare the stored value
// with the present one before writing, so their result tells whether stamps need new text. Writing
// a value requires a complete dictionary, while reading does not, so CreateDictionary has to have
// run before updates can take effect. Registry entries share the dictionary with the named values
// and are told apart by their class.
DictionaryPointer openStampDictionary(AcDb::OpenMode mode) {
    AcDbDatabase* db = acdbCurDwg();
    if (db == nullptr)
        return {};
    DictionaryPointer named(db->namedObjectsDictionaryId(), AcDb::kForRead);
    if (!named)
        return {};
    AcDbObjectId id;
    if (named->getAt(kStampDictionaryName, id) != Acad::eOk)
        return {};
    named.close();
    return DictionaryPointer(id, mode);
}

namespace {

// Registry entries play no part here: a dictionary with many stamps but without "PlotBy" is still
// incomplete.
bool isComplete(const AcDbDictionary& dict) {
    for (const char* name : kNamedValues)
        if (!dict.has(name))
            return false;
    return true;
}

/// The named value open for write (also when erased) in a complete
/// dictionary; empty, with the message of `caller` when the name is
/// absent.
AcDbObjectPointer<VistagDict> openNamedValueForWrite(const char* name, const char* caller) {
    DictionaryPointer dict = openStampDictionary(AcDb::kForRead);
    if (!dict || !isComplete(*dict.object()))
        return {};
    AcDbObjectId id;
    if (dict->getAt(name, id) != Acad::eOk) {
        ads_printf("\n%s: unable to locate %s Dictionary item!", caller, name);
        return {};
    }
    // Only the id is needed from here on, so the dictionary is closed before the value is opened
    // for write.
    dict.close();
    return AcDbObjectPointer<VistagDict>(id, AcDb::kForWrite, true);
}

/// The user and time steps shared by UpdateModified and UpdatePlotted.
bool updateEvent(const char* byName, const char* timeName) {
    // User and time are checked separately: the same user a minute later changes only the time,
    // and that alone makes the result true.
    bool changed = false;
    const std::string user = logonName();
    std::string storedUser;
    GetVistagDictVal(byName, storedUser);
    if (user != storedUser) {
        SetVistagDictVal(byName, user);
        changed = true;
    }
    const std::time_t now = Now();
    // Starting from neverTime gives the comparison a defined value when the read below leaves it
    // untouched.
    std::time_t stored = neverTime();
    GetVistagDictVal(timeName, stored);
    if (!sameLocalSecond(stored, now)) {
        SetVistagDictVal(timeName, now);
        changed = true;
    }
    return changed;
}

} // namespace

std::string logonName() {
    char buffer[256] = {0};
    DWORD size = sizeof buffer;
    if (!GetUserName(buffer, &size))
        return {};
    return buffer;
}

void CreateDictionary() {
    AcDbDatabase* db = acdbCurDwg();
    if (db == nullptr)
        return;
    BusyScope busy;
    DictionaryPointer named(db->namedObjectsDictionaryId(), AcDb::kForWrite);
    if (!named) {
        ads_printf("\nCreateDictionary: Unable to open Named Objects Dictionary!");
        return;
    }
    AcDbDictionary* rawStamps = nullptr;
    AcDbObjectId stampsId;
    Acad::ErrorStatus es = named->getAt(kStampDictionaryName, stampsId);
    // Only a missing key leads to a new dictionary. Any other error returns without touching what
    // is there, so an existing dictionary that cannot be opened is not replaced.
    if (es == Acad::eKeyNotFound) {
        auto fresh = std::make_unique<AcDbDictionary>();
        if (named->setAt(kStampDictionaryName, fresh.get(), stampsId) != Acad::eOk) {
            ads_printf("\nCreateDictionary: Unable to create QELT_VISTAG_DICT Dictionary!");
            return;
        }
        // After setAt the database owns the new dictionary, but it is still open; the guard below
        // closes it, just as it does for one opened by id.
        rawStamps = fresh.release();
    } else if (es != Acad::eOk ||
               acdbOpenObject(rawStamps, stampsId, AcDb::kForWrite) != Acad::eOk) {
        return;
    }
    DictionaryPointer stamps(rawStamps);
    named.close();

    for (const char* name : kNamedValues) {
        auto value = std::make_unique<VistagDict>();
        if (std::string_view(name) == "DwgName") {
            if (std::optional<std::string> dwgName = stringVar("DWGNAME"))
                value->setValue(*dwgName);
            else
                ads_printf("\nUnable to set the Drawing Name for the Plot Stamp!");
        } else if (std::string_view(name) == "ModTime") {
            // One clock reading serves both the time and its text, so the two cannot disagree.
            const std::time_t now = Now();
            value->setTime(now);
            value->setValue(NamedTimeText(now));
        }
        // A name already present keeps its stored value, and the fresh object is deleted by its
        // unique_ptr. This makes a repeated call harmless and lets it fill gaps: with only
        // "PlotTime" missing, only "PlotTime" is added.
        if (stamps->has(name))
            continue;
        AcDbObjectId id;
        es = stamps->setAt(name, value.get(), id);
        if (es != Acad::eOk) {
            ads_printf("\nUnable to add %s to QELT_VISTAG_DICT Dictionary! (%d)", name,
                       static_cast<int>(es));
            // One failed name does not stop the others, but the dictionary stays incomplete until
            // a later call adds it.
            continue;
        }
        value.release()->close();
    }
}

bool CheckDictionary(CreateIfMissing create) {
    AcDbDatabase* db = acdbCurDwg();
    if (db == nullptr)
        return false;
    {
        DictionaryPointer named(db->namedObjectsDictionaryId(), AcDb::kForRead);
        if (!named)
            return false;
        AcDbObjectId id;
        // This block closes its dictionaries before CreateDictionary runs, which needs the
        // named-objects dictionary for write and could not get it while a reader holds it open.
        if (named->getAt(kStampDictionaryName, id) == Acad::eOk) {
            named.close();
            DictionaryPointer stamps(id, AcDb::kForRead);
            if (stamps && isComplete(*stamps.object()))
                return true;
        }
    }
    if (create == CreateIfMissing::Yes)
        CreateDictionary();
    return false;
}

bool SetVistagDictVal(const char* name, const std::string& text) {
    if (acdbCurDwg() == nullptr)
        return false;
    BusyScope busy;
    AcDbObjectPointer<VistagDict> value = openNamedValueForWrite(name, "SetVistagDictVal");
    if (!value)
        return false;
    // An equal text is not written again, and the call still returns true: the result says that
    // the value is in place, not that it changed.
    if (value->value() != text)
        value->setValue(text);
    return true;
}

bool SetVistagDictVal(const char* name, std::time_t time) {
    if (acdbCurDwg() == nullptr)
        return false;
    BusyScope busy;
    AcDbObjectPointer<VistagDict> value = openNamedValueForWrite(name, "SetVistagDictVal");
    if (!value)
        return false;
    // The time decides for both parts: when it is equal, the text is not formatted again either.
    if (value->time() != time) {
        value->setTime(time);
        value->setValue(NamedTimeText(time));
    }
    return true;
}

void GetVistagDictVal(const char* name, std::string& text, std::time_t& time) {
    DictionaryPointer dict = openStampDictionary(AcDb::kForRead);
    if (!dict)
        return;
    AcDbObjectId id;
    if (dict->getAt(name, id) != Acad::eOk) {
        ads_printf("\nGetVistagDictVal: unable to locate %s Dictionary item!", name);
        return;
    }
    dict.close();
    AcDbObjectPointer<VistagDict> value(id, AcDb::kForRead);
    if (!value)
        return;
    // The results are assigned only after every open has succeeded, so a caller's starting values
    // survive a failure and serve as its defaults.
    text = value->value();
    time = value->time();
}

void GetVistagDictVal(const char* name, std::string& text) {
    std::time_t unused = neverTime();
    GetVistagDictVal(name, text, unused);
}

void GetVistagDictVal(const char* name, std::time_t& time) {
    std::string unused;
    GetVistagDictVal(name, unused, time);
}

bool UpdateDwgName() {
    BusyScope busy;
    std::optional<std::string> dwgName = stringVar("DWGNAME");
    if (!dwgName) {
        ads_printf("\nUnable to set the Drawing Name for the Plot Stamp!");
        return false;
    }
    std::string stored;
    GetVistagDictVal("DwgName", stored);
    // With "A.dwg" stored and DWGNAME now "B.dwg", the first call stores the new name and returns
    // true; the next finds them equal and returns false.
    if (*dwgName == stored)
        return false;
    SetVistagDictVal("DwgName", *dwgName);
    return true;
}

bool UpdateModified() {
    BusyScope busy;
    return updateEvent("ModBy", "ModTime");
}

bool UpdatePlotted(std::string& previousPlotBy, std::time_t& previousPlotTime) {
    BusyScope busy;
    // The old values must be read before updateEvent overwrites them, because RestorePlotted can
    // put back only what the caller was given here.
    GetVistagDictVal("PlotBy", previousPlotBy);
    GetVistagDictVal("PlotTime", previousPlotTime);
    return updateEvent("PlotBy", "PlotTime");
}

bool RestorePlotted(const std::string& plotBy, std::time_t plotTime) {
    BusyScope busy;
    SetVistagDictVal("PlotBy", plotBy);
    // Setting the time also rebuilds its text, so the earlier text does not have to be passed in.
    SetVistagDictVal("PlotTime", plotTime);
    return true;
}

bool RegisterStamp(AcDbObjectId textId) {
    auto entry = std::make_unique<VistagObjId>();
    BusyScope busy;
    AcDbDatabase* db = acdbCurDwg();
    DictionaryPointer named;
    if (db != nullptr)
        named.open(db->namedObjectsDictionaryId(), AcDb::kForWrite);
    DictionaryPointer stamps;
    AcDbObjectId stampsId;
    if (named && named->getAt(kStampDictionaryName, stampsId) == Acad::eOk)
        stamps.open(stampsId, AcDb::kForWrite);
    if (!named || !stamps) {
        ads_printf("\nUnable to add Plot Stamp Object Id to Named Objects Dictionary!");
        return false;
    }
    named.close();
    AcDbObjectId entryId;
    // The key "*" asks the dictionary to make up a unique anonymous name, so entries for different
    // stamps do not replace one another. Registering the same text twice adds two entries.
    Acad::ErrorStatus es = stamps->setAt("*", entry.get(), entryId);
    if (es != Acad::eOk) {
        ads_printf("\nUnable to add Plot Stamp Object Id to QELT_VISTAG_DICT Dictionary! (%d)",
                   static_cast<int>(es));
        return false;
    }
    entry.release()->close();
    stamps.close();
    AcDbObjectPointer<VistagObjId> stored(entryId, AcDb::kForWrite);
    if (!stored) {
        ads_printf("\nUnable to store new Plot Stamp Id in Dictionary!");
        // The entry is already in the dictionary at this point, so the call counts as successful
        // although the text's id was not stored in it.
        return true;
    }
    stored->setStampEntityId(textId);
    return true;
}

void DropDictionaryIfNoStamps() {
    DictionaryPointer dict = openStampDictionary(AcDb::kForRead);
    if (!dict)
        return;
    std::vector<AcDbObjectId> entries;
    {
        std::unique_ptr<AcDbDictionaryIterator> it(dict->newIterator());
        for (; !it->done(); it->next()) {
            AcDbObjectPointer<AcDbObject> entry(it->objectId(), AcDb::kForRead);
            // A single registry entry ends the whole operation before anything is erased. An entry
            // that cannot be opened is collected like a named value; if it still cannot be opened
            // below, the dictionary stays.
            if (entry && VistagObjId::cast(entry.object()) != nullptr)
                return;
            entries.push_back(it->objectId());
        }
    }
    // A value that cannot go now (open elsewhere) keeps the dictionary, so
    // nothing is left without its owner; the next drop takes both.
    bool allErased = true;
    for (AcDbObjectId id : entries) {
        AcDbObjectPointer<AcDbObject> entry(id, AcDb::kForWrite);
        // After the first failure the && chain skips the remaining erases. If the third of five
        // values is held open elsewhere, the first two are erased, the last two are left and the
        // dictionary is kept.
        allErased = allErased && entry && entry->erase() == Acad::eOk;
    }
    // The dictionary has been open for read until now, so it must be upgraded before it can be
    // erased; if the upgrade fails, it stays.
    if (allErased && dict->upgradeOpen() == Acad::eOk)
        (void)dict->erase();
}

std::vector<AcDbObjectId> StampTextIds() {
    std::vector<AcDbObjectId> ids;
    DictionaryPointer dict = openStampDictionary(AcDb::kForRead);
    if (!dict)
        return ids;
    std::unique_ptr<AcDbDictionaryIterator> it(dict->newIterator());
    for (; !it->done(); it->next()) {
        // The typed open doubles as the filter: a named value is a VistagDict, so opening it as
        // VistagObjId fails and it is skipped. The ids are not checked, so one may refer to a text
        // that has since been erased.
        AcDbObjectPointer<VistagObjId> entry(it->objectId(), AcDb::kForRead);
        if (entry)
            ids.push_back(entry->stampEntityId());
    }
    return ids;
}

} // namespace vistag
