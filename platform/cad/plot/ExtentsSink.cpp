// Extents of plotted strokes.
#include "platform/cad/plot/ExtentsSink.h"

#include <cmath>
#include <numbers>

namespace cad::plot {

namespace {

bool allFinite(std::span<const Point2> points) {
    for (Point2 p : points) {
        if (!isFinite(p))
            return false;
    }
    return true;
}

} // namespace

void ExtentsSink::polyline(std::span<const Point2> points, Closure) {
    if (!allFinite(points))
        return;
    for (Point2 p : points)
        m_box.add(p);
}

void ExtentsSink::arc(const Affine2& m, double start, double end) {
    if (!m.isFinite() || !std::isfinite(start) || !std::isfinite(end))
        return;
    auto at = [&](double t) { return m.apply({std::cos(t), std::sin(t)}); };
    m_box.add(at(start));
    m_box.add(at(end));
    // x(t) = xx cos t + xy sin t + x0 is extreme where tan t = xy / xx, and
    // half a turn further; likewise y.
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    for (double base : {std::atan2(m.xy, m.xx), std::atan2(m.yy, m.yx)}) {
        for (double t : {base, base + std::numbers::pi}) {
            double k = std::ceil((start - t) / kTwoPi);
            double within = t + k * kTwoPi;
            if (within <= end)
                m_box.add(at(within));
        }
    }
}

void ExtentsSink::bezier(std::span<const Point2> points) {
    if (!allFinite(points))
        return;
    for (Point2 p : points)
        m_box.add(p);
}

void ExtentsSink::fill(std::span<const Point2> polygon) {
    if (!allFinite(polygon))
        return;
    for (Point2 p : polygon)
        m_box.add(p);
}

void ExtentsSink::fillLoops(std::span<const std::span<const Point2>> loops) {
    for (std::span<const Point2> loop : loops)
        fill(loop);
}

void ExtentsSink::text(const TextLayout& layout, const Affine2& toPlan) {
    if (!toPlan.isFinite())
        return;
    // Without rotation or shear each plan coordinate follows one layout
    // coordinate alone, so the corners of the layout's box (the box of its
    // points) give the box of all its points: a plot of thousands of texts
    // spent most of this pass mapping every point of every glyph.
    if (toPlan.xy == 0.0 && toPlan.yx == 0.0 && layout.strokeCount() + layout.loopCount() > 0) {
        const Box2& box = layout.box();
        const Point2 a = toPlan.apply(box.lowerLeft());
        const Point2 b = toPlan.apply(box.upperRight());
        if (isFinite(a) && isFinite(b)) {
            m_box.add(a);
            m_box.add(b);
            return;
        }
    }
    for (std::size_t i = 0; i < layout.strokeCount(); ++i) {
        for (Point2 p : layout.stroke(i)) {
            Point2 q = toPlan.apply(p);
            if (isFinite(q))
                m_box.add(q);
        }
    }
    for (std::size_t i = 0; i < layout.loopCount(); ++i) {
        for (Point2 p : layout.loop(i)) {
            Point2 q = toPlan.apply(p);
            if (isFinite(q))
                m_box.add(q);
        }
    }
}

} // namespace cad::plot
