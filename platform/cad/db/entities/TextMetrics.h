// How the database measures texts for extents and multiline text heights.
// The measurement lives with the stroke fonts in the plot library, which sits
// above the database; it installs itself here when it is loaded, so an
// entity's extents match what a plot draws.
#pragma once

#include "platform/cad/db/AcDbObjectId.h"
#include "platform/cad/ge/AcGePoint2d.h"

#include <optional>
#include <string_view>

class AcDbDatabase;

namespace cad {

/// A box relative to a text's insertion point and axes: x along the
/// baseline, y up from it.
struct TextBox2d {
    AcGePoint2d lowerLeft;
    AcGePoint2d upperRight;
};

class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    /// The box of a single-line string in the font of the style `styleId`
    /// (of `db`); nothing when it cannot be measured.
    virtual std::optional<TextBox2d> textBox(const AcDbDatabase* db, AcDbObjectId styleId,
                                             std::string_view text, double height,
                                             double widthFactor, double obliqueAngle) const = 0;
    /// How far the descenders of the style's font reach below the baseline
    /// at that text height (positive): where a bottom-justified text's
    /// point lies. Nothing when it cannot be told; the string's own lowest
    /// ink is used then.
    virtual std::optional<double> descent(const AcDbDatabase* db, AcDbObjectId styleId,
                                          double height) const {
        return std::nullopt;
    }
    /// The height of a multiline text's whole block of wrapped lines.
    virtual std::optional<double> mtextHeight(const AcDbDatabase* db, AcDbObjectId styleId,
                                              std::string_view contents, double height,
                                              double width, double lineSpacingFactor) const = 0;
    /// The width of its widest wrapped line.
    virtual std::optional<double> mtextWidth(const AcDbDatabase* db, AcDbObjectId styleId,
                                             std::string_view contents, double height, double width,
                                             double lineSpacingFactor) const = 0;
};

/// Installs the measurement (not owned; it must outlive its use). Null
/// removes it.
void setTextMetrics(const TextMetrics* metrics);
/// The installed measurement, or an estimate (every character 0.6 heights
/// wide times the width factor, "\P" paragraphs 5/3 heights apart, no
/// wrapping) when none is installed, so a bare database still answers.
const TextMetrics& textMetrics();

} // namespace cad
