// Linetype patterns from LTYPE records and the standard set.
#include "platform/cad/db/Linetypes.h"

#include "platform/cad/db/AcDbProxyObject.h"
#include "platform/cad/db/DbInternals.h"

#include <cctype>
#include <cmath>

namespace cad {

namespace {

std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The standard linetypes, in drawing units of inches, for drawings that
// name them without an LTYPE record of their own.
const std::unordered_map<std::string, DashPattern>& standardPatterns() {
    static const std::unordered_map<std::string, DashPattern> patterns = {
        {"DASHED", {0.5, -0.25}},
        {"HIDDEN", {0.25, -0.125}},
        {"CENTER", {1.25, -0.25, 0.25, -0.25}},
        {"PHANTOM", {1.25, -0.25, 0.25, -0.25, 0.25, -0.25}},
        {"DOT", {0.0, -0.25}},
        {"DASHDOT", {0.5, -0.25, 0.0, -0.25}},
        {"DIVIDE", {0.5, -0.25, 0.0, -0.25, 0.0, -0.25}},
        {"BORDER", {0.5, -0.25, 0.5, -0.25, 0.0, -0.25}},
    };
    return patterns;
}

} // namespace

LinetypePatterns::LinetypePatterns(const AcDbDatabase& db) {
    DbInternals::forEachObject(db, [&](AcDbObjectId id) {
        if (id.isErased())
            return;
        const auto* record = AcDbProxyObject::cast(DbInternals::peek(id));
        if (record == nullptr || record->proxyData().dxfName != "LTYPE")
            return;
        std::string name;
        DashPattern dashes;
        for (const DxfItem& item : record->proxyData().dxfItems) {
            if (item.code == 2)
                name = item.text;
            else if (item.code == 49 && std::isfinite(item.real[0]))
                dashes.push_back(item.real[0]);
        }
        if (!name.empty())
            m_patterns[upper(name)] = std::move(dashes);
    });
}

const DashPattern& LinetypePatterns::pattern(const std::string& name) const {
    static const DashPattern kContinuous;
    const std::string key = upper(name);
    if (auto found = m_patterns.find(key); found != m_patterns.end())
        return found->second;
    if (auto found = standardPatterns().find(key); found != standardPatterns().end())
        return found->second;
    return kContinuous;
}

} // namespace cad
