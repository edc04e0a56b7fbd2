// Writes a plot as a one-page PDF of our own making: paths in a compressed
// content stream, and texts as text. Every glyph a plot uses becomes a glyph
// of a Type 3 font, described once, and each text is one text-showing
// operator; a ToUnicode map gives every code its character, so viewers find,
// select and copy what the drawing says.
#pragma once

#include "platform/cad/plot/PlotSink.h"
#include "platform/cad/plot/PngEncoder.h"

#include <memory>
#include <string>

namespace cad::plot {

/// The page's device space is that of cairo's surfaces: points from the
/// top left corner, y downwards.
struct PdfPage {
    double widthPt = 0.0;
    double heightPt = 0.0;
    /// Nothing is drawn outside this rectangle of device space.
    Point2 clipTopLeft;
    Point2 clipBottomRight;
};

class PdfSink final : public PlotSink {
public:
    /// Maps plan coordinates by `toDevice`; strokes are `lineWidth` points
    /// wide with round ends and joins, texts' included.
    PdfSink(const PdfPage& page, const Affine2& toDevice, double lineWidth);
    ~PdfSink() override;
    PdfSink(const PdfSink&) = delete;
    PdfSink& operator=(const PdfSink&) = delete;

    void setColor(Rgb color) override;
    void polyline(std::span<const Point2> points, Closure closure) override;
    void arc(const Affine2& unitCircle, double start, double end) override;
    void bezier(std::span<const Point2> points) override;
    void fill(std::span<const Point2> polygon) override;
    void fillLoops(std::span<const std::span<const Point2>> loops) override;
    void text(const TextLayout& layout, const Affine2& toPlan) override;

    /// Writes the whole file to `sink`. False when the sink refuses bytes
    /// or compression fails; `error` then says which.
    [[nodiscard]] bool write(const ByteSink& sink, std::string& error);

    /// The Type 3 fonts made so far (one per shape of glyph and pen width,
    /// and per 256 glyphs).
    std::size_t fontCount() const;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace cad::plot
