// What a plot puts where: the space, the paper, the scale, the margins, the
// area of the drawing and the output file's format.
#pragma once

#include "platform/cad/plot/Point2.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace cad::plot {

class FontRegistry;

enum class PlotSpace { Model, Paper };

enum class PaperSize { A4, A3, A2, A1, A0, Letter };

enum class Orientation { Portrait, Landscape };

/// The file format; by default the path's extension (".pdf", ".svg",
/// ".png", without regard to case) decides.
enum class OutputFormat { FromExtension, Pdf, Svg, Png };

/// Which part of the space is plotted.
enum class PlotArea {
    /// Everything the space draws.
    Extents,
    /// The rectangle between PlotSettings::windowCorner1 and windowCorner2.
    Window,
};

class PlotScale {
public:
    enum class Kind { Fit, Fixed };

    /// As large as fits inside the margins.
    static PlotScale fit() { return PlotScale(Kind::Fit, 0.0); }
    /// `mmPerUnit` millimetres of paper per drawing unit; must be positive.
    static PlotScale fixed(double mmPerUnit) { return PlotScale(Kind::Fixed, mmPerUnit); }
    /// 1:n: one millimetre of paper for n drawing units.
    static PlotScale oneTo(double n) { return PlotScale(Kind::Fixed, 1.0 / n); }

    Kind kind() const { return m_kind; }
    double mmPerUnit() const { return m_mmPerUnit; }

private:
    PlotScale(Kind kind, double mmPerUnit) : m_kind(kind), m_mmPerUnit(mmPerUnit) {}
    Kind m_kind;
    double m_mmPerUnit;
};

struct PaperDimensions {
    double widthMm = 0.0;
    double heightMm = 0.0;
};

struct PlotSettings {
    PlotSpace space = PlotSpace::Model;
    PaperSize paper = PaperSize::A4;
    Orientation orientation = Orientation::Landscape;
    PlotScale scale = PlotScale::fit();
    /// Kept clear on every side of the paper.
    double marginMm = 10.0;
    PlotArea area = PlotArea::Extents;
    /// Opposite corners of the window, in the plotted space's coordinates.
    Point2 windowCorner1;
    Point2 windowCorner2;
    /// Every stroke is this wide; there are no per-entity line weights.
    double lineWeightMm = 0.25;
    /// Resolution of PNG output.
    double pngDotsPerInch = 150.0;
    OutputFormat format = OutputFormat::FromExtension;
    /// Fonts for the texts; the shared registry when null.
    FontRegistry* fonts = nullptr;
    /// Asked when the plot starts and then every few strokes while it runs;
    /// when it answers true the plot stops (PlotStatus::Interrupted) and
    /// leaves no file. Never asked when empty.
    std::function<bool()> interrupted;
};

/// The paper's width and height in millimetres as it lies for the
/// orientation (landscape: the long side across).
PaperDimensions paperDimensions(PaperSize paper, Orientation orientation);

/// "A4", "a3", "Letter", ... to the paper size; nothing for other names.
std::optional<PaperSize> paperSizeFromName(std::string_view name);
std::string_view paperSizeName(PaperSize paper);

} // namespace cad::plot
