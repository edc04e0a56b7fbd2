// Measures what a drawing walk would draw: the extents that a plot of the
// drawing's extents fits to the paper.
#pragma once

#include "platform/cad/plot/Box2.h"
#include "platform/cad/plot/PlotSink.h"

namespace cad::plot {

class ExtentsSink final : public PlotSink {
public:
    /// Everything drawn so far; empty when nothing was.
    const Box2& box() const { return m_box; }

    void setColor(Rgb) override {}
    void polyline(std::span<const Point2> points, Closure) override;
    /// Exact for circular and elliptical arcs.
    void arc(const Affine2& unitCircle, double start, double end) override;
    /// The box of the control points, which holds the curve.
    void bezier(std::span<const Point2> points) override;
    void fill(std::span<const Point2> polygon) override;
    void fillLoops(std::span<const std::span<const Point2>> loops) override;
    void text(const TextLayout& layout, const Affine2& toPlan) override;

private:
    Box2 m_box;
};

} // namespace cad::plot
