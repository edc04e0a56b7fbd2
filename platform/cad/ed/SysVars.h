// The host's system variables: a table of names with their type, default,
// access and where the value lives (the editor, the current drawing's header,
// or a value computed from the editor's state, such as CMDNAMES).
#pragma once

#include "platform/cad/ge/AcGePoint3d.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace cad::ed {

enum class VarType {
    /// 16-bit integer (RTSHORT).
    Short,
    /// 32-bit integer (RTLONG).
    Long,
    /// RTREAL.
    Real,
    /// RTSTR.
    String,
    /// RTPOINT: a 2D point (z is 0).
    Point2d,
    /// RT3DPOINT.
    Point3d,
};

enum class VarAccess { ReadWrite, ReadOnly };

using VarValue = std::variant<long, double, std::string, AcGePoint3d>;

enum class SetStatus {
    Ok,
    UnknownName,
    ReadOnly,
    /// The value has the wrong type or is out of range.
    BadValue,
    /// Only a user typing at the command line may change the variable, not
    /// a script, AutoLISP or a plug-in's program.
    TypedOnly,
};

struct SysVarDefinition {
    /// Upper case.
    std::string name;
    VarType type = VarType::Short;
    VarAccess access = VarAccess::ReadWrite;
    /// The value of a new session (values the editor keeps itself).
    VarValue defaultValue;
    /// Bounds for Short, Long and Real; unchecked when equal.
    double minimum = 0;
    double maximum = 0;
    /// A value computed or kept elsewhere (the drawing's header, the command
    /// loop's state). Without them the editor stores the value.
    std::function<std::optional<VarValue>()> get;
    /// Returns BadValue or ReadOnly to refuse.
    std::function<SetStatus(const VarValue&)> set;
};

class SysVars {
public:
    /// Adds or replaces a definition; the value of a stored variable starts
    /// at its default.
    void define(SysVarDefinition definition);
    bool isDefined(std::string_view name) const;
    const SysVarDefinition* definition(std::string_view name) const;

    /// The value (name in any letter case), or nullopt for an unknown name or
    /// a value its source cannot give now (no drawing for a header variable).
    std::optional<VarValue> get(std::string_view name) const;
    /// Sets a value; an integer value is accepted for a Real variable and a
    /// whole real for an integer one. ReadOnly when the definition says so,
    /// unless `force` is used by the editor itself for its own computed
    /// values.
    SetStatus set(std::string_view name, const VarValue& value);
    enum class Force { No, Yes };
    SetStatus set(std::string_view name, const VarValue& value, Force force);

    // Conveniences for the editor's own reads; fallback when unreadable.
    long getInt(std::string_view name, long fallback) const;
    double getReal(std::string_view name, double fallback) const;
    std::string getString(std::string_view name, std::string fallback = {}) const;

    /// Names in alphabetical order.
    std::vector<std::string> names() const;

    /// Called after every successful set, with the upper-case name.
    std::function<void(const std::string&)> onChanged;

private:
    struct Entry {
        SysVarDefinition definition;
        VarValue value;
    };
    std::map<std::string, Entry, std::less<>> m_vars;
};

/// The text a variable's value shows on the command line ("0.2000",
/// "\"STANDARD\"" without quotes, "0.0000,0.0000,0.0000").
std::string formatVarValue(const VarValue& value, VarType type);

} // namespace cad::ed
