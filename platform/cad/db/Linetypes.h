// The dash patterns of linetypes, as plots draw them: from the drawing's
// LTYPE records (kept as the file had them) or, for the standard names a
// drawing may use without defining, the host's own.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

class AcDbDatabase;

namespace cad {

/// Dash lengths in drawing units: positive drawn, negative gaps, zero dots.
/// Empty for a continuous line.
using DashPattern = std::vector<double>;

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
