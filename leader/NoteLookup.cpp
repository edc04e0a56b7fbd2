// Note lookup: classifying a pick and reading the feature data that the
// family's main plug-in leaves on holes and parts.
#include "leader/NoteLookup.h"

#include "leader/NoteDatabase.h"
#include "leader/ResultChain.h"

#include "host/acdb.h"
#include "host/aced.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace brqldr {

namespace {

// Decides which kind of note a picked entity gets and gathers the data that note needs.
// ClassifyPick reads the program straight from a block reference, or goes through CheckBRQGroups
// to the last entity of the feature's group, and the hole_notes table then settles hole or
// general. The feature id it returns is what ReadFeatureData expects, in a separate step that
// opens the entity again. Feature items are read through FeatureText, except the diameter, which
// is a real number.
constexpr const char* kPrefix = "QELT_";

/// The third item of an application's chain: the application name, one
/// leading item, then the value.
const resbuf* valueItem(const resbuf* chain) {
    const resbuf* item = chain;
    for (int i = 0; i < 2 && item != nullptr; ++i)
        item = item->rbnext;
    return item;
}

/// "usr" in any letter case marks a size the user typed as a diameter.
bool isUserSize(const std::string& size) {
    if (size.size() != 3)
        return false;
    const char* usr = "usr";
    // Setting bit 0x20 lowers an ASCII letter, so "U" (0x55) becomes "u" (0x75).
    for (int i = 0; i < 3; ++i)
        if ((size[i] | 0x20) != usr[i])
            return false;
    return true;
}

NoteKind holeOrGeneral(const std::string& program) {
    return HoleNoteExists(program) ? NoteKind::HoleNote : NoteKind::GeneralNote;
}

} // namespace

FeatureItem FeatureText(const AcDbEntity* entity, const char* application, std::string& text) {
    // Cleared first, so the caller's old text never survives; only the return value tells missing
    // data from data without text.
    text.clear();
    ResultChain chain(entity->xData(application));
    if (chain.get() == nullptr)
        return FeatureItem::Missing;
    const resbuf* item = valueItem(chain.get());
    // The type is checked before the string member is read, because resval is a union.
    if (item != nullptr && item->restype == 1000 && item->resval.rstring != nullptr)
        text = item->resval.rstring;
    return FeatureItem::Present;
}

AcDbObjectPointer<AcDbEntity> CheckBRQGroups(const AcDbEntity* entity) {
    // An entity that belongs to no database is looked up in the current drawing.
    AcDbDatabase* db = entity->database() != nullptr ? entity->database() : acdbCurDwg();
    AcDbDictionary* groups = nullptr;
    if (db == nullptr || db->getGroupDictionary(groups, AcDb::kForRead) != Acad::eOk) {
        ads_printf("\nUnable to open Group Dictionary! (CheckBRQGroups)");
        return {};
    }
    AcDbObjectPointer<AcDbDictionary> dictionary(groups);
    // The dictionary keeps its names in alphabetical order, so the feature
    // groups sit together among the names that begin with "Q"; the walk
    // ends at the first name past them.
    bool reached = false;
    bool contained = false;
    AcDbObjectId found;
    for (AcDbDictionaryIterator it(*dictionary.object()); !it.done(); it.next()) {
        const char* name = it.name();
        if (name[0] != 'Q' && name[0] != 'q') {
            if (reached)
                break;
            continue;
        }
        reached = true;
        // The comparison is case-sensitive, so a "qelt_" name is passed over without ending the
        // walk.
        if (std::strncmp(name, kPrefix, 5) != 0)
            continue;
        AcDbObjectPointer<AcDbGroup> group(it.objectId(), AcDb::kForRead);
        if (group && group->has(entity)) {
            // Kept apart from the id: a matching group that yields no ids leaves found null, which
            // is reported below, while a pick in no group returns silently.
            contained = true;
            AcDbObjectIdArray ids;
            if (group->allEntityIds(ids) > 0)
                found = ids[ids.length() - 1];
            break;
        }
    }
    dictionary.close();
    if (!contained)
        return {};
    AcDbObjectPointer<AcDbEntity> last(found, AcDb::kForRead);
    if (found.isNull() || !last) {
        ads_printf("\nUnable to open entity containing QELT_PRG! (CheckBRQGroups)");
        return {};
    }
    ResultChain chain(last->xData("QELT_PRG"));
    if (chain.get() == nullptr) {
        ads_printf("\nLast entity did not contain QELT_PRG! (CheckBRQGroups)");
        return {};
    }
    // The entity is handed over still open for read; the caller's pointer now owns it.
    return last;
}

std::string BlockNameOf(const AcDbBlockReference* reference) {
    AcDbObjectPointer<AcDbBlockTableRecord> block(reference->blockTableRecord(), AcDb::kForRead);
    const char* name = nullptr;
    if (!block || block->getName(name) != Acad::eOk || name == nullptr)
        return {};
    return name;
}

PickClass ClassifyPick(const AcDbEntity* picked, PickTarget target) {
    PickClass result;
    if (target == PickTarget::NoEntity || picked == nullptr)
        return result;
    if (const AcDbBlockReference* reference = AcDbBlockReference::cast(picked)) {
        result.featureId = reference->objectId();
        // Only missing data makes a block note. Data with blank text still goes to the hole_notes
        // check under a blank key.
        if (FeatureText(reference, "QELT_PRG", result.key) == FeatureItem::Missing) {
            result.kind = NoteKind::BlockNote;
            result.key = BlockNameOf(reference);
            return result;
        }
        result.kind = holeOrGeneral(result.key);
        return result;
    }
    AcDbObjectPointer<AcDbEntity> last = CheckBRQGroups(picked);
    if (!last)
        return result;
    FeatureText(last.object(), "QELT_PRG", result.key);
    // From here on the feature is the group's last entity, not the one picked, since that one
    // carries the data.
    result.featureId = last->objectId();
    last.close();
    result.kind = holeOrGeneral(result.key);
    return result;
}

HoleContext ReadFeatureData(AcDbObjectId featureId) {
    HoleContext hole;
    AcDbObjectPointer<AcDbEntity> entity(featureId, AcDb::kForRead);
    if (!entity)
        return hole;
    FeatureText(entity.object(), "QELT_SIZ", hole.Size);
    if (isUserSize(hole.Size)) {
        ResultChain chain(entity->xData("QELT_DIA"));
        const resbuf* item = valueItem(chain.get());
        if (item != nullptr && item->restype == 1040) {
            // Large enough for every double: the biggest takes 309 digits, and sign, point and
            // three decimals bring it to 314 characters. A value of 12.5 becomes "12.500".
            char text[400];
            std::snprintf(text, sizeof text, "%.3f", item->resval.rreal);
            hole.DiameterText = text;
        }
    }
    std::string units;
    FeatureText(entity.object(), "QELT_UN", units);
    // A shorter or empty text is taken whole; "inches" would give "inc".
    hole.Units = units.substr(0, 3);
    return hole;
}

} // namespace brqldr
