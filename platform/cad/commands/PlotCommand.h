// PLOT: the current space to a PDF, SVG or PNG file, and the host system
// variables that set the paper, orientation, scale and margin.
#pragma once

namespace cad::ed {
class Editor;
}

namespace cad::commands {

/// The dialog template of the plot dialog in the "cadhost" resources.
inline constexpr int kPlotDialogId = 300;

/// Defines PLOTPAPER ("A3"), PLOTORIENT (1 landscape, 0 portrait),
/// PLOTSCALE (0 fits the extents to the paper, n > 0 plots 1:n, one
/// millimetre of paper per n drawing units) and PLOTMARGIN (10 mm) on the
/// editor.
void definePlotVariables(ed::Editor& editor);

void registerPlotCommand();

} // namespace cad::commands
