// Stamp strings: composition by kind and the refresh of a text.
#include "stamp/model/StampText.h"

#include "stamp/model/DateFormats.h"
#include "stamp/model/StampDictionary.h"
#include "stamp/model/StampFlags.h"
#include "stamp/model/SysVarText.h"
#include "stamp/model/VistagObj.h"

#include "host/acdb.h"
#include "host/aced.h"
#include "host/windows.h"

#include <map>
#include <string_view>
#include <strings.h>
#include <utility>
#include <vector>

namespace vistag {

namespace {

constexpr const char* kStampKey = "SheetmarkObject";

struct NamedValue {
    std::string text;
    std::time_t time;
    std::tm local;
};

struct Snapshot {
    /// The named values read so far, by name.
    std::map<std::string, NamedValue, std::less<>> values;
    /// The values composed so far: a rewrite of thousands of stamps formats
    /// each date once per set of options instead of once per stamp.
    std::vector<std::pair<VistagObj::ValueOptions, std::string>> composed;
    /// The string being written, kept for the next stamp's: a rewrite of
    /// thousands allocated and freed one each.
    std::string writing;
    /// The buffer holds a string being set; a stamp written by a reactor
    /// meanwhile composes its own.
    bool writingBusy = false;
};

/// The named values read under the current snapshot; null when no snapshot
/// is active.
Snapshot* g_snapshot = nullptr;

const NamedValue& namedValue(const char* name, NamedValue& scratch) {
    if (g_snapshot != nullptr) {
        auto found = g_snapshot->values.find(name);
        if (found != g_snapshot->values.end())
            return found->second;
    }
    scratch.text.clear();
    scratch.time = neverTime();
    GetVistagDictVal(name, scratch.text, scratch.time);
    scratch.local = localTime(scratch.time);
    if (g_snapshot == nullptr)
        return scratch;
    return g_snapshot->values.emplace(name, scratch).first->second;
}

std::string drawingNameValue(const VistagObj& stamp) {
    NamedValue scratch;
    std::string v = namedValue("DwgName", scratch).text;
    if (stamp.includeExt() != 0 && !v.empty() && strcasecmp(v.c_str(), "unnamed") != 0)
        v += ".dwg";
    // Linux paths separate folders with "/"; a backslash is an ordinary
    // character of a file name, so the name is cut at the last "/" only.
    if (stamp.includePath() == 0) {
        std::size_t slash = v.rfind('/');
        if (slash != std::string::npos)
            v.erase(0, slash + 1);
    }
    return v;
}

std::string environmentValue(const std::string& name) {
    std::vector<char> buffer(512);
    DWORD n =
        GetEnvironmentVariable(name.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n >= buffer.size()) {
        buffer.resize(n);
        n = GetEnvironmentVariable(name.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n >= buffer.size())
            n = 0;
    }
    return std::string(buffer.data(), n);
}

std::string userValue(const VistagObj& stamp, const char* name) {
    if (stamp.userType() == 1)
        return stringVar("LOGINNAME").value_or(std::string());
    NamedValue scratch;
    std::string v = namedValue(name, scratch).text;
    if (stamp.userType() == 0 || v.empty())
        return v;
    const std::string envVar = stamp.envVar();
    if (envVar.empty())
        return "<No Env.Variable Specified!>";
    v = environmentValue(envVar);
    if (v.empty())
        return "<Env. Variable Not Found!>";
    return v;
}

std::string timeValue(const VistagObj& stamp, const char* name) {
    NamedValue scratch;
    const NamedValue& value = namedValue(name, scratch);
    if (value.text.empty())
        return {};
    return DateText(value.local, stamp.dateFormat(), stamp.dateSep()) +
           TimeOfDayText(value.local, stamp.timeFormat());
}

} // namespace

NamedValueSnapshot::NamedValueSnapshot() : m_owner(g_snapshot == nullptr) {
    if (m_owner)
        g_snapshot = new Snapshot();
}

NamedValueSnapshot::~NamedValueSnapshot() {
    if (m_owner) {
        delete g_snapshot;
        g_snapshot = nullptr;
    }
}

bool StoreStampObject(VistagObj* stamp, AcDbObjectId extDictId) {
    BusyScope busy;
    AcDbObjectPointer<AcDbDictionary> dict(extDictId, AcDb::kForWrite);
    if (!dict) {
        ads_printf("\nAn error occured while adding the Plot Stamp Entity dictionary data!");
        return false;
    }
    AcDbObjectId id;
    return dict->setAt(kStampKey, stamp, id) == Acad::eOk;
}

VistagObj* FindStampObject(const AcDbText* text) {
    AcDbObjectId dictId = text->extensionDictionary();
    if (dictId.isNull())
        return nullptr;
    AcDbObjectPointer<AcDbDictionary> dict(dictId, AcDb::kForRead);
    if (!dict)
        return nullptr;
    AcDbObjectId id;
    if (dict->getAt(kStampKey, id) != Acad::eOk)
        return nullptr;
    dict.close();
    VistagObj* stamp = nullptr;
    if (acdbOpenObject(stamp, id, AcDb::kForRead) != Acad::eOk)
        return nullptr;
    return stamp;
}

namespace {

std::string composeValue(const VistagObj& stamp) {
    switch (stamp.stampKind()) {
    case kDwgName:
        return drawingNameValue(stamp);
    case kModBy:
        return userValue(stamp, "ModBy");
    case kPlotBy:
        return userValue(stamp, "PlotBy");
    case kModTime:
        return timeValue(stamp, "ModTime");
    case kPlotTime:
        return timeValue(stamp, "PlotTime");
    default:
        break;
    }
    return {};
}

/// The value part of the stamp's string: under a snapshot composed once per
/// set of options (and kept there), otherwise into `scratch`.
const std::string& stampValue(const VistagObj& stamp, std::string& scratch) {
    if (g_snapshot == nullptr) {
        scratch = composeValue(stamp);
        return scratch;
    }
    const VistagObj::ValueOptions& options = stamp.valueOptions();
    for (const auto& [key, value] : g_snapshot->composed) {
        if (key == options)
            return value;
    }
    std::string value = composeValue(stamp);
    return g_snapshot->composed.emplace_back(options, std::move(value)).second;
}

/// Whether `shown` is prefix + value + suffix, compared piece by piece.
bool shows(std::string_view shown, const std::string& prefix, const std::string& value,
           const std::string& suffix) {
    if (shown.size() != prefix.size() + value.size() + suffix.size())
        return false;
    return shown.substr(0, prefix.size()) == prefix &&
           shown.substr(prefix.size(), value.size()) == value &&
           shown.substr(prefix.size() + value.size()) == suffix;
}

} // namespace

std::string ComposeStampString(const VistagObj* stamp) {
    std::string scratch;
    const std::string& value = stampValue(*stamp, scratch);
    std::string composed;
    composed.reserve(stamp->prefix().size() + value.size() + stamp->suffix().size());
    composed += stamp->prefix();
    composed += value;
    composed += stamp->suffix();
    return composed;
}

const std::string& StampValue(const VistagObj* stamp, std::string& scratch) {
    return stampValue(*stamp, scratch);
}

bool ShowsStamp(const AcDbText* text, const VistagObj* stamp, const std::string& value) {
    const char* shown = text->textStringConst();
    return shows(shown != nullptr ? std::string_view(shown) : std::string_view(), stamp->prefix(),
                 value, stamp->suffix());
}

bool StampIsCurrent(const AcDbText* text, const VistagObj* stamp) {
    std::string scratch;
    return ShowsStamp(text, stamp, stampValue(*stamp, scratch));
}

bool RefreshStamp(AcDbText* text, const VistagObj* stamp) {
    if (StampIsCurrent(text, stamp))
        return false;
    WriteStampString(text, stamp);
    return true;
}

void WriteStampString(AcDbText* text, const VistagObj* stamp) {
    std::string scratch;
    WriteStampString(text, stamp, stampValue(*stamp, scratch));
}

void WriteStampString(AcDbText* text, const VistagObj* stamp, const std::string& value) {
    // Composed in the snapshot's buffer, or in one of the exact size. Not a
    // thread_local kept for the next stamp: the plug-in is a loaded module,
    // and the sanitizers' leak check at exit trips over the thread storage
    // of unloaded modules.
    std::string local;
    Snapshot* shared = g_snapshot != nullptr && !g_snapshot->writingBusy ? g_snapshot : nullptr;
    std::string& composed = shared != nullptr ? shared->writing : local;
    const std::string_view prefix = stamp->prefix(), suffix = stamp->suffix();
    composed.clear();
    composed.reserve(prefix.size() + value.size() + suffix.size());
    composed.append(prefix).append(value).append(suffix);
    if (shared != nullptr)
        shared->writingBusy = true;
    // The new string flags the text's graphics as modified itself; a
    // further recordGraphicsModified would file the whole text for undo.
    text->setTextString(composed.c_str());
    if (shared != nullptr)
        shared->writingBusy = false;
}

} // namespace vistag
