// The system-variable table.
#include "platform/cad/ed/SysVars.h"

#include "platform/base/Ascii.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace cad::ed {

namespace {

// The value converted to the variable's type, or nullopt when it does not
// fit (a string for a number, a fraction for an integer, out of range).
std::optional<VarValue> coerce(const SysVarDefinition& def, const VarValue& value) {
    switch (def.type) {
    case VarType::Short:
    case VarType::Long: {
        long v = 0;
        if (const long* i = std::get_if<long>(&value))
            v = *i;
        else if (const double* d = std::get_if<double>(&value)) {
            // A real must be finite, whole and of 32-bit magnitude before the cast, since
            // converting a double that long cannot hold is undefined: 12.0 becomes 12, while 12.5
            // and 3e9 are refused.
            if (!std::isfinite(*d) || std::floor(*d) != *d || std::fabs(*d) > 2147483647.0)
                return std::nullopt;
            v = static_cast<long>(*d);
        } else
            return std::nullopt;
        // Tested apart from the definition's own bounds, so those can narrow the 16-bit range but
        // not widen it: 40000 fails for a Short even with a maximum of 50000.
        if (def.type == VarType::Short && (v < -32768 || v > 32767))
            return std::nullopt;
        if (def.minimum != def.maximum && (v < def.minimum || v > def.maximum))
            return std::nullopt;
        return VarValue(v);
    }
    case VarType::Real: {
        double v = 0;
        if (const double* d = std::get_if<double>(&value))
            v = *d;
        else if (const long* i = std::get_if<long>(&value))
            v = static_cast<double>(*i);
        else
            return std::nullopt;
        // NaN compares false with both bounds and would pass the range check below, so it is
        // caught here.
        if (!std::isfinite(v))
            return std::nullopt;
        if (def.minimum != def.maximum && (v < def.minimum || v > def.maximum))
            return std::nullopt;
        return VarValue(v);
    }
    case VarType::String:
        if (std::holds_alternative<std::string>(value))
            return value;
        return std::nullopt;
    case VarType::Point2d:
    case VarType::Point3d:
        if (const AcGePoint3d* p = std::get_if<AcGePoint3d>(&value)) {
            AcGePoint3d q = *p;
            // Drops whatever z the caller passed, so a setter or the table receives a flat point.
            if (def.type == VarType::Point2d)
                q.z = 0;
            return VarValue(q);
        }
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

void SysVars::define(SysVarDefinition definition) {
    definition.name = base::upperAscii(definition.name);
    // Name and default are copied before the definition is moved away. Redefining a name resets
    // its value without calling onChanged. The default skips coerce, so it must already hold the
    // alternative that fits the type.
    std::string name = definition.name;
    VarValue initial = definition.defaultValue;
    m_vars.insert_or_assign(name, Entry{std::move(definition), std::move(initial)});
}

bool SysVars::isDefined(std::string_view name) const {
    return m_vars.find(base::upperAscii(name)) != m_vars.end();
}

// The pointer aims into the map, whose nodes stay in place when other names are added; defining
// the same name again changes what it points to.
const SysVarDefinition* SysVars::definition(std::string_view name) const {
    auto it = m_vars.find(base::upperAscii(name));
    return it == m_vars.end() ? nullptr : &it->second.definition;
}

std::optional<VarValue> SysVars::get(std::string_view name) const {
    auto it = m_vars.find(base::upperAscii(name));
    if (it == m_vars.end())
        return std::nullopt;
    // A getter takes precedence over the stored value, and its result is returned without
    // conversion or range check.
    if (it->second.definition.get)
        return it->second.definition.get();
    return it->second.value;
}

SetStatus SysVars::set(std::string_view name, const VarValue& value) {
    return set(name, value, Force::No);
}

// Access is checked before type and range, and a setter receives a value already converted to the
// variable's type. Force::Yes lifts the access check alone; a bad value is still refused.
SetStatus SysVars::set(std::string_view name, const VarValue& value, Force force) {
    auto it = m_vars.find(base::upperAscii(name));
    if (it == m_vars.end())
        return SetStatus::UnknownName;
    Entry& entry = it->second;
    if (entry.definition.access == VarAccess::ReadOnly && force == Force::No)
        return SetStatus::ReadOnly;
    std::optional<VarValue> fitted = coerce(entry.definition, value);
    if (!fitted)
        return SetStatus::BadValue;
    if (entry.definition.set) {
        SetStatus status = entry.definition.set(*fitted);
        if (status != SetStatus::Ok)
            return status;
    } else {
        entry.value = std::move(*fitted);
    }
    // Runs after the setter or the store has succeeded, and also when the new value equals the old
    // one.
    if (onChanged)
        onChanged(entry.definition.name);
    return SetStatus::Ok;
}

// A double yields the fallback here, even a whole one; getReal, in contrast, also accepts a long.
long SysVars::getInt(std::string_view name, long fallback) const {
    auto v = get(name);
    if (v)
        if (const long* i = std::get_if<long>(&*v))
            return *i;
    return fallback;
}

double SysVars::getReal(std::string_view name, double fallback) const {
    auto v = get(name);
    if (v) {
        if (const double* d = std::get_if<double>(&*v))
            return *d;
        if (const long* i = std::get_if<long>(&*v))
            return static_cast<double>(*i);
    }
    return fallback;
}

std::string SysVars::getString(std::string_view name, std::string fallback) const {
    auto v = get(name);
    if (v)
        if (const std::string* s = std::get_if<std::string>(&*v))
            return *s;
    return fallback;
}

std::vector<std::string> SysVars::names() const {
    std::vector<std::string> out;
    for (const auto& [name, entry] : m_vars)
        out.push_back(name);
    return out;
}

std::string formatVarValue(const VarValue& value, VarType type) {
    char buffer[128];
    if (const long* i = std::get_if<long>(&value))
        return std::to_string(*i);
    if (const double* d = std::get_if<double>(&value)) {
        std::snprintf(buffer, sizeof buffer, "%.4f", *d);
        return buffer;
    }
    if (const std::string* s = std::get_if<std::string>(&value))
        return *s;
    // The other three alternatives have returned by now, so a point is left; type just chooses
    // between two and three coordinates.
    const AcGePoint3d& p = std::get<AcGePoint3d>(value);
    if (type == VarType::Point2d)
        std::snprintf(buffer, sizeof buffer, "%.4f,%.4f", p.x, p.y);
    else
        std::snprintf(buffer, sizeof buffer, "%.4f,%.4f,%.4f", p.x, p.y, p.z);
    return buffer;
}

} // namespace cad::ed
