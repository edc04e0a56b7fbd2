// Writes a plot file from a walk that hands its strokes to a sink: the
// page set-up, the cairo surfaces of the three formats and the safe
// replacement of the output file. Knows nothing of drawings.
#pragma once

#include "platform/cad/plot/Affine2.h"
#include "platform/cad/plot/Box2.h"
#include "platform/cad/plot/PlotSettings.h"
#include "platform/cad/plot/PlotSink.h"

#include <filesystem>
#include <functional>
#include <string>

namespace cad::plot {

enum class PlotStatus {
    Ok,
    /// A setting is out of range (the message names it).
    BadSettings,
    /// The format is not given and the path's extension is none of ours.
    UnknownFormat,
    /// The file cannot be written; the message holds the system's reason.
    CannotWrite,
    /// Cairo failed while drawing or encoding.
    RenderFailed,
    /// PlotSettings::interrupted answered true; no file was written.
    Interrupted,
};

struct PlotResult {
    PlotStatus status = PlotStatus::Ok;
    /// Empty on success; otherwise says what failed, naming the path.
    std::string message;
    /// The plotted area in the space's coordinates (empty for a drawing that
    /// draws nothing).
    Box2 area;
    /// From the space's coordinates to the paper, in millimetres from the
    /// paper's top left corner, y downwards.
    Affine2 toPaperMm;

    bool ok() const { return status == PlotStatus::Ok; }
};

/// What a plot draws: called with a sink, hands it everything the plotted
/// space holds. It is called twice when the plot area is the extents (once
/// to measure, once to draw), so it must hand on the same each time.
using PlotWalk = std::function<void(PlotSink&)>;

/// The format that `settings.format` or the path's extension chooses;
/// FromExtension when neither does.
OutputFormat resolveFormat(OutputFormat requested, const std::filesystem::path& path);

/// Plots onto one page of the paper and writes it to `path`, replacing an
/// existing file only once the new one is complete. Whatever fails, no
/// partial file is left at the path or beside it. A drawing that draws
/// nothing gives a blank page.
PlotResult writePlot(const PlotWalk& walk, const PlotSettings& settings,
                     const std::filesystem::path& path);

} // namespace cad::plot
