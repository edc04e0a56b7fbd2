// A plot sink that draws lines and arcs with the dashes of the current
// linetype and hands everything else on unchanged.
#pragma once

#include "platform/cad/plot/PlotSink.h"

#include <cstddef>
#include <vector>

namespace cad::plot {

class DashedSink final : public PlotSink {
public:
    explicit DashedSink(PlotSink& inner) : m_inner(inner) {}

    /// The pattern of what follows (drawing units, already scaled); empty
    /// draws continuous lines.
    void setDashes(const std::vector<double>& dashes) { m_dashes = dashes; }
    /// The pattern `pattern` (unscaled), each length times `scale`.
    void setDashes(std::span<const double> pattern, double scale) {
        m_dashes.clear();
        for (double dash : pattern)
            m_dashes.push_back(dash * scale);
    }

    void setColor(Rgb color) override { m_inner.setColor(color); }
    void polyline(std::span<const Point2> points, Closure closure) override;
    void arc(const Affine2& unitCircle, double start, double end) override;
    void bezier(std::span<const Point2> points) override { m_inner.bezier(points); }
    void fill(std::span<const Point2> polygon) override { m_inner.fill(polygon); }
    void fillLoops(std::span<const std::span<const Point2>> loops) override {
        m_inner.fillLoops(loops);
    }
    void text(const TextLayout& layout, const Affine2& toPlan) override {
        m_inner.text(layout, toPlan);
    }

private:
    PlotSink& m_inner;
    std::vector<double> m_dashes;
};

} // namespace cad::plot
