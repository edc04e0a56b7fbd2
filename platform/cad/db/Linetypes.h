// The linetypes of a drawing: the names entities and layers hold, the
// LTYPE records kept as the file had them, the host's own standard set for
// drawings that name a standard linetype without defining it, and the dash
// patterns plots draw them with.
#pragma once

#include "platform/cad/db/AcDbObjectId.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class AcDbDatabase;

namespace cad {

/// Dash lengths in drawing units: positive drawn, negative gaps, zero dots.
/// Empty for a continuous line.
using DashPattern = std::vector<double>;

/// The names that mean no linetype of their own.
inline constexpr const char* kLinetypeByLayer = "ByLayer";
inline constexpr const char* kLinetypeByBlock = "ByBlock";
inline constexpr const char* kLinetypeContinuous = "Continuous";

/// The one copy of a linetype name for the whole process, so an entity
/// holds a pointer instead of a string of its own. Null for ByLayer and an
/// empty name (in any case); ByBlock comes back as the one "ByBlock" copy
/// whatever its case, so `name == linetypeByBlock()` tests it. Other names
/// keep their spelling. Safe from any thread; the copies live to the end.
const std::string* internLinetype(std::string_view name);
const std::string* linetypeByBlock();

/// A linetype and its scale as an entity holds them, kept once for the
/// whole process: an entity holds one pointer, null for ByLayer at scale 1
/// (most entities). Safe from any thread; the copies live to the end.
struct LinetypeUse {
    const std::string* name; ///< interned (internLinetype); null for ByLayer
    double scale;
};
const LinetypeUse* internLinetypeUse(const std::string* name, double scale);

/// True for ByLayer, ByBlock and Continuous in any case.
bool isSpecialLinetype(std::string_view name);

/// The LTYPE record of that name (without regard to case) kept in the
/// drawing, or null. Walks the drawing's objects.
AcDbObjectId findLinetypeRecord(const AcDbDatabase& db, std::string_view name);
/// The name in group 2 of an LTYPE record kept in the drawing; empty for
/// anything else.
std::string linetypeRecordName(AcDbObjectId record);

/// A standard linetype the host knows without a record: description and
/// pattern in inches.
struct StandardLinetype {
    const char* name; ///< upper case
    const char* description;
    DashPattern pattern;
};
/// Null for names outside the standard set.
const StandardLinetype* standardLinetype(std::string_view name);

/// Whether an entity or layer may take the name in that drawing: a
/// special name, a record of the drawing or a standard linetype.
bool isKnownLinetype(const AcDbDatabase& db, std::string_view name);

/// The linetypes of one drawing, looked up by name without regard to case.
class LinetypePatterns {
public:
    /// Reads the drawing's LTYPE records once.
    explicit LinetypePatterns(const AcDbDatabase& db);

    /// The pattern of the named linetype, unscaled; empty for Continuous,
    /// ByLayer, ByBlock and names neither the drawing nor the host knows.
    const DashPattern& pattern(const std::string& name) const;

private:
    std::unordered_map<std::string, DashPattern> m_patterns; ///< by upper-case name
};

} // namespace cad
