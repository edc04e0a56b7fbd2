// Draws what a drawing walk hands on onto a cairo surface: strokes of one
// fixed width with round ends, gathered into one path per colour.
#pragma once

#include "platform/cad/plot/PlotSink.h"

#include <cairo.h>

namespace cad::plot {

class CairoSink final : public PlotSink {
public:
    /// Draws on `cr` (not owned), mapping plan coordinates by `toDevice`,
    /// with strokes `lineWidth` device units wide.
    CairoSink(cairo_t* cr, const Affine2& toDevice, double lineWidth);
    ~CairoSink() override;
    CairoSink(const CairoSink&) = delete;
    CairoSink& operator=(const CairoSink&) = delete;

    /// Strokes what is gathered; done by the destructor too.
    void flush();

    void setColor(Rgb color) override;
    void polyline(std::span<const Point2> points, Closure closure) override;
    void arc(const Affine2& unitCircle, double start, double end) override;
    void bezier(std::span<const Point2> points) override;
    void fill(std::span<const Point2> polygon) override;
    void fillLoops(std::span<const std::span<const Point2>> loops) override;
    void text(const TextLayout& layout, const Affine2& toPlan) override;

private:
    /// Every point lands on finite device coordinates.
    bool reaches(std::span<const Point2> points) const;
    void moveTo(Point2 device);
    void lineTo(Point2 device);
    void grew();

    cairo_t* m_cr;
    Affine2 m_toDevice;
    Rgb m_color;
    bool m_colorSet = false;
    std::size_t m_pending = 0;
};

} // namespace cad::plot
