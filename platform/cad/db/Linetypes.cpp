// Linetype names, records and patterns.
#include "platform/cad/db/Linetypes.h"

#include "platform/cad/db/AcDbProxyObject.h"
#include "platform/cad/db/DbInternals.h"

#include <cctype>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_set>

namespace cad {

namespace {

// Turns linetype names into shared process-wide copies that entities can point to, into LTYPE
// records found among the drawing's proxy objects, and into dash patterns. Interning a name with
// its scale builds on interning the name, since the pair is compared by the name's address.
// Pattern lookup prefers the drawing's own records, then the built-in set, then an empty pattern.
// Lookups ignore case, but interned names keep their spelling, so "Dashed" and "DASHED" are two
// pointers.
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

/// Lets the set of names be searched with a string_view.
struct NameHash {
    using is_transparent = void;
    // A view hashes the same as a string of equal text, so find() can take the view without
    // building a string first.
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The standard linetypes, in drawing units of inches, for drawings that
// name them without an LTYPE record of their own.
const std::vector<StandardLinetype>& standardSet() {
    // In DASHDOT, {0.5, -0.25, 0.0, -0.25} reads as a dash of 0.5, a gap of 0.25, a dot and
    // another gap of 0.25, one unit in all.
    static const std::vector<StandardLinetype> set = {
        {"DASHED", "Dashed __ __ __ __ __ __ __ __ __ __ __ __ __ _", {0.5, -0.25}},
        {"HIDDEN", "Hidden __ __ __ __ __ __ __ __ __ __ __ __ __ __", {0.25, -0.125}},
        {"CENTER", "Center ____ _ ____ _ ____ _ ____ _ ____ _ ____", {1.25, -0.25, 0.25, -0.25}},
        {"PHANTOM",
         "Phantom ______  __  __  ______  __  __  ______",
         {1.25, -0.25, 0.25, -0.25, 0.25, -0.25}},
        {"DOT", "Dot . . . . . . . . . . . . . . . . . . . . . . . .", {0.0, -0.25}},
        {"DASHDOT", "Dash dot __ . __ . __ . __ . __ . __ . __ . __", {0.5, -0.25, 0.0, -0.25}},
        {"DIVIDE",
         "Divide ____ . . ____ . . ____ . . ____ . . ____",
         {0.5, -0.25, 0.0, -0.25, 0.0, -0.25}},
        {"BORDER",
         "Border __ __ . __ __ . __ __ . __ __ . __ __ .",
         {0.5, -0.25, 0.5, -0.25, 0.0, -0.25}},
    };
    return set;
}

// LTYPE records are held as proxy objects carrying their DXF items, so the DXF name tells them
// apart from other proxies. The result points into the record and is valid only as long as the
// record is.
const ProxyData* ltypeData(AcDbObjectId id) {
    if (id.isNull() || id.isErased())
        return nullptr;
    const auto* record = AcDbProxyObject::cast(DbInternals::peek(id));
    if (record == nullptr || record->proxyData().dxfName != "LTYPE")
        return nullptr;
    return &record->proxyData();
}

std::string nameOf(const ProxyData& data) {
    for (const DxfItem& item : data.dxfItems)
        if (item.code == 2)
            return item.text;
    return {};
}

} // namespace

const std::string* linetypeByBlock() {
    static const std::string byBlock = kLinetypeByBlock;
    return &byBlock;
}

const std::string* internLinetype(std::string_view name) {
    if (name.empty() || equalsNoCase(name, kLinetypeByLayer))
        return nullptr;
    if (equalsNoCase(name, kLinetypeByBlock))
        return linetypeByBlock();
    // Files name the same few linetypes entity after entity: the last one
    // answers without the lock.
    thread_local const std::string* last = nullptr;
    // This comparison is exact, case included, so a different spelling goes on to the set and gets
    // its own copy.
    if (last != nullptr && *last == name)
        return last;
    static std::mutex mutex;
    static std::unordered_set<std::string, NameHash, std::equal_to<>> names;
    // The lock spans both search and insertion, so two threads adding the same name get the same
    // pointer.
    std::lock_guard lock(mutex);
    auto found = names.find(name);
    // Set elements keep their addresses across rehashing.
    last = found != names.end() ? &*found : &*names.emplace(name).first;
    return last;
}

// The name must come from internLinetype(): hash and equality look at its address and not its
// text. ByLayer at a scale other than 1 gets an entry of its own with a null name.
const LinetypeUse* internLinetypeUse(const std::string* name, double scale) {
    if (name == nullptr && scale == 1.0)
        return nullptr;
    thread_local const LinetypeUse* last = nullptr;
    if (last != nullptr && last->name == name && last->scale == scale)
        return last;
    struct UseHash {
        std::size_t operator()(const LinetypeUse& u) const {
            return std::hash<const void*>()(u.name) ^ (std::hash<double>()(u.scale) << 1);
        }
    };
    struct UseEqual {
        bool operator()(const LinetypeUse& a, const LinetypeUse& b) const {
            return a.name == b.name && a.scale == b.scale;
        }
    };
    static std::mutex mutex;
    static std::unordered_set<LinetypeUse, UseHash, UseEqual> uses;
    std::lock_guard lock(mutex);
    last = &*uses.insert(LinetypeUse{name, scale}).first;
    return last;
}

bool isSpecialLinetype(std::string_view name) {
    return equalsNoCase(name, kLinetypeByLayer) || equalsNoCase(name, kLinetypeByBlock) ||
           equalsNoCase(name, kLinetypeContinuous);
}

AcDbObjectId findLinetypeRecord(const AcDbDatabase& db, std::string_view name) {
    AcDbObjectId found;
    DbInternals::forEachObject(db, [&](AcDbObjectId id) {
        // The callback cannot end the walk, so after the first hit the remaining calls return at
        // once and the earliest record wins.
        if (!found.isNull())
            return;
        if (const ProxyData* data = ltypeData(id); data && equalsNoCase(nameOf(*data), name))
            found = id;
    });
    return found;
}

std::string linetypeRecordName(AcDbObjectId record) {
    const ProxyData* data = ltypeData(record);
    return data ? nameOf(*data) : std::string();
}

const StandardLinetype* standardLinetype(std::string_view name) {
    for (const StandardLinetype& lt : standardSet())
        if (equalsNoCase(lt.name, name))
            return &lt;
    return nullptr;
}

bool isKnownLinetype(const AcDbDatabase& db, std::string_view name) {
    // The walk over the whole drawing comes last, so common names are answered without it.
    return isSpecialLinetype(name) || standardLinetype(name) != nullptr ||
           !findLinetypeRecord(db, name).isNull();
}

LinetypePatterns::LinetypePatterns(const AcDbDatabase& db) {
    DbInternals::forEachObject(db, [&](AcDbObjectId id) {
        const ProxyData* data = ltypeData(id);
        if (data == nullptr)
            return;
        std::string name;
        DashPattern dashes;
        // Items are taken in stored order, which is the order of the dashes. Lengths that are not
        // finite are left out.
        for (const DxfItem& item : data->dxfItems) {
            if (item.code == 2)
                name = item.text;
            else if (item.code == 49 && std::isfinite(item.real[0]))
                dashes.push_back(item.real[0]);
        }
        // A record without a name cannot be looked up and is dropped; of two records with the same
        // name, the later replaces the earlier.
        if (!name.empty())
            m_patterns[upper(name)] = std::move(dashes);
    });
}

const DashPattern& LinetypePatterns::pattern(const std::string& name) const {
    static const DashPattern kContinuous;
    const std::string key = upper(name);
    // A record with no dashes still counts as found, so a drawing that defines DASHED without
    // lengths gets a continuous line, not the standard pattern. The reference returned here lives
    // only as long as this object.
    if (auto found = m_patterns.find(key); found != m_patterns.end())
        return found->second;
    if (const StandardLinetype* lt = standardLinetype(key))
        return lt->pattern;
    return kContinuous;
}

} // namespace cad
