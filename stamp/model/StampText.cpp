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
#include <strings.h>
#include <vector>

namespace vistag {

namespace {

constexpr const char* kStampKey = "SheetmarkObject";

struct NamedValue {
    std::string text;
    std::time_t time;
    std::tm local;
};

/// The named values read under the current snapshot, by name; null when no
/// snapshot is active.
std::map<std::string, NamedValue, std::less<>>* g_snapshot = nullptr;

const NamedValue& namedValue(const char* name, NamedValue& scratch) {
    if (g_snapshot != nullptr) {
        auto found = g_snapshot->find(name);
        if (found != g_snapshot->end())
            return found->second;
    }
    scratch.text.clear();
    scratch.time = neverTime();
    GetVistagDictVal(name, scratch.text, scratch.time);
    scratch.local = localTime(scratch.time);
    if (g_snapshot == nullptr)
        return scratch;
    return g_snapshot->emplace(name, scratch).first->second;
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
        g_snapshot = new std::map<std::string, NamedValue, std::less<>>();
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

std::string ComposeStampString(const VistagObj* stamp) {
    std::string value;
    switch (stamp->stampKind()) {
    case kDwgName:
        value = drawingNameValue(*stamp);
        break;
    case kModBy:
        value = userValue(*stamp, "ModBy");
        break;
    case kPlotBy:
        value = userValue(*stamp, "PlotBy");
        break;
    case kModTime:
        value = timeValue(*stamp, "ModTime");
        break;
    case kPlotTime:
        value = timeValue(*stamp, "PlotTime");
        break;
    default:
        break;
    }
    return stamp->prefix() + value + stamp->suffix();
}

bool RefreshStamp(AcDbText* text, const VistagObj* stamp) {
    const std::string wanted = ComposeStampString(stamp);
    if (wanted == text->textStringConst())
        return false;
    text->setTextString(wanted.c_str());
    text->recordGraphicsModified(true);
    return true;
}

} // namespace vistag
