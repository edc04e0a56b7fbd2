// Plotting a drawing: model space or paper space of a database onto a page
// of PDF, SVG or PNG.
#pragma once

#include "platform/cad/plot/PlotSettings.h"
#include "platform/cad/plot/PlotWriter.h"

#include <filesystem>
#include <string_view>

class AcDbDatabase;

namespace cad::plot {

/// What of a drawing a plot could not show.
struct PlotCounts {
    /// Entities drawn, block contents and attributes included.
    std::size_t drawn = 0;
    /// Entities that could not be opened (open for write elsewhere, say).
    std::size_t unreadable = 0;
    /// Entities of classes the plot does not draw and that do not explode
    /// into ones it does (proxies, say).
    std::size_t undrawable = 0;
    /// Block references not followed because their block contains itself.
    std::size_t recursiveBlocks = 0;
    /// Texts (and multiline texts) longer than kMaxPlottedTextBytes, drawn
    /// cut at that length.
    std::size_t cutTexts = 0;
};

/// The most of one text's string a plot draws, in bytes. No page shows more
/// of a single text legibly, and a text's drawing time grows with its
/// length: a longer one is cut here (at a character's start) and counted,
/// so no text can keep a plot busy for minutes.
constexpr std::size_t kMaxPlottedTextBytes = 16384;

/// The first kMaxPlottedTextBytes of a text, cut where a UTF-8 character
/// starts; the text itself when it is not longer.
std::string_view plottedPart(std::string_view text);

struct DrawingPlotResult : PlotResult {
    PlotCounts counts;
};

/// Plots the space of `settings.space` of the drawing to `path`.
///
/// What is drawn: lines, circles, arcs, lightweight polylines (bulges as
/// arcs), texts in every justification, attributes (not the invisible
/// ones), attribute definitions outside blocks (as their tags), multiline
/// texts, leaders with their arrow heads, block references with their
/// contents (nested, through their transforms) and attributes, dimensions
/// (their block, or for a linear dimension without one its extension lines,
/// arrows and measurement), and any other entity that explodes into these.
/// Text justification: left, center and right put the ink's start, middle or
/// end at the point; aligned and fit stretch the ink from the position to
/// the alignment point (aligned keeps its proportions); middle centres the
/// ink along the baseline and half the height across; the vertical modes
/// put the baseline, the font's descender line, half the height or the cap
/// line at the point. Entities on layers that
/// are off or frozen are not; inside a block, entities on layer "0" take the
/// reference's layer. Colours: the entity's index, its layer's when by
/// layer, the reference's when by block (7 at the top); index 7 prints
/// black. Strokes all have the settings' line weight; polyline widths and
/// linetypes are not drawn.
///
/// Texts take the font of their text style through the font registry (the
/// settings' or the shared one); a font that cannot be found is drawn with
/// the default font and reported once by the registry. The plot opens every
/// object for read only; an entity that cannot be opened is counted and
/// left out. Paper space plots the entities of the layout itself.
DrawingPlotResult plot(const AcDbDatabase& db, const PlotSettings& settings,
                       const std::filesystem::path& path);

} // namespace cad::plot
