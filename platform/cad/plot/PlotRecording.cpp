// The recording of a walk and its replay by tile.
#include "platform/cad/plot/PlotRecording.h"

#include <algorithm>
#include <cmath>

namespace cad::plot {

// Records the primitives of a walk as a flat list of operations and hands them on again, filtered
// by a device rectangle. Each recording call copies its points, loop sizes or text layout into
// shared vectors and stores indices into them, which stay valid while the vectors grow. push() and
// reach() turn a primitive's points into a device box widened by the margin, and replay() tests
// that box. Colours sit in the same list, so their order among the primitives is kept. Replaying
// only reads the recording, but recording calls grow the vectors and must be finished before a
// replay starts.
PlotRecording::PlotRecording(const Affine2& toDevice, double lineWidth)
    // Half the pen and a pixel of antialiased edge around every stroke.
    : m_toDevice(toDevice), m_margin(lineWidth / 2 + 2) {}

std::uint32_t PlotRecording::keep(std::span<const Point2> points) {
    auto first = static_cast<std::uint32_t>(m_points.size());
    m_points.insert(m_points.end(), points.begin(), points.end());
    return first;
}

void PlotRecording::reach(Op& op, std::span<const Point2> devicePoints) const {
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (Point2 p : devicePoints) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    // An empty primitive leaves the starting infinities in place, so it ends up here just like one
    // with an infinite coordinate.
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) {
        // Unknown reach: the sink decides what to do with it, in every tile.
        op.x0 = op.y0 = -INFINITY;
        op.x1 = op.y1 = INFINITY;
        return;
    }
    // With a pen 3 wide the margin is 3.5, so points spanning 10 to 20 reach from 6.5 to 23.5.
    op.x0 = x0 - m_margin;
    op.y0 = y0 - m_margin;
    op.x1 = x1 + m_margin;
    op.y1 = y1 + m_margin;
}

// Stores a copy of `op`, so the caller must have filled in its indices and parameters before. Two
// opposite corners are enough for reach(), which finds the same extremes in them as in all the
// mapped points.
void PlotRecording::push(Op op, std::span<const Point2> planPoints, const Affine2& map) {
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (Point2 p : planPoints) {
        Point2 d = map.apply(p);
        x0 = std::min(x0, d.x);
        y0 = std::min(y0, d.y);
        x1 = std::max(x1, d.x);
        y1 = std::max(y1, d.y);
    }
    Point2 corners[] = {{x0, y0}, {x1, y1}};
    reach(op, corners);
    m_ops.push_back(op);
}

void PlotRecording::setColor(Rgb color) {
    Op op;
    op.kind = Kind::Color;
    op.color = color;
    m_ops.push_back(op);
}

void PlotRecording::polyline(std::span<const Point2> points, Closure closure) {
    Op op;
    op.kind = Kind::Polyline;
    op.closure = closure;
    op.first = keep(points);
    op.count = static_cast<std::uint32_t>(points.size());
    push(op, points, m_toDevice);
}

void PlotRecording::arc(const Affine2& unitCircle, double start, double end) {
    Op op;
    op.kind = Kind::Arc;
    op.affine = unitCircle;
    op.start = start;
    op.end = end;
    // The circle lies inside the mapped square about it.
    const Point2 square[] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    // The angles are not looked at: a short arc may be handed to tiles it misses, but not withheld
    // from one it touches.
    push(op, square, m_toDevice * unitCircle);
}

void PlotRecording::bezier(std::span<const Point2> points) {
    Op op;
    op.kind = Kind::Bezier;
    op.first = keep(points);
    op.count = static_cast<std::uint32_t>(points.size());
    // A Bezier segment lies inside the hull of its control points.
    push(op, points, m_toDevice);
}

void PlotRecording::fill(std::span<const Point2> polygon) {
    Op op;
    op.kind = Kind::Fill;
    op.first = keep(polygon);
    op.count = static_cast<std::uint32_t>(polygon.size());
    push(op, polygon, m_toDevice);
}

void PlotRecording::fillLoops(std::span<const std::span<const Point2>> loops) {
    Op op;
    op.kind = Kind::FillLoops;
    // Here `first` indexes the loop sizes, and `start`, otherwise an angle, carries the index of
    // the first point. Loops of 4 and 3 points, added after 10 points and 2 sizes, give first 2,
    // count 2 and start 10; replay() then reads points 10 to 13 and 14 to 16.
    op.first = static_cast<std::uint32_t>(m_loopSizes.size());
    op.count = static_cast<std::uint32_t>(loops.size());
    const auto firstPoint = m_points.size();
    for (std::span<const Point2> loop : loops) {
        keep(loop);
        m_loopSizes.push_back(static_cast<std::uint32_t>(loop.size()));
    }
    op.start = static_cast<double>(firstPoint);
    push(op, std::span<const Point2>(m_points).subspan(firstPoint), m_toDevice);
}

void PlotRecording::text(const TextLayout& layout, const Affine2& toPlan) {
    Op op;
    op.kind = Kind::Text;
    op.affine = toPlan;
    op.first = static_cast<std::uint32_t>(m_texts.size());
    m_texts.push_back(layout);
    Box2 box = layout.box();
    // All four corners are needed, because under a rotation any of them can become an extreme of
    // the device box.
    const Point2 corners[] = {box.lowerLeft(),
                              box.upperRight(),
                              {box.lowerLeft().x, box.upperRight().y},
                              {box.upperRight().x, box.lowerLeft().y}};
    push(op, corners, m_toDevice * toPlan);
}

void PlotRecording::replay(PlotSink& sink, double x0, double y0, double x1, double y1) const {
    std::vector<std::span<const Point2>> loops;
    for (const Op& op : m_ops) {
        if (op.kind == Kind::Color) {
            // Passed on before the box test: were a colour dropped, the next primitive in this
            // tile would be drawn in an older one.
            sink.setColor(op.color);
            continue;
        }
        // A box from 6.5 to 23.5 across meets both the tile [0, 16) and the tile [16, 32), so both
        // draw the primitive.
        if (!(op.x1 >= x0 && op.x0 < x1 && op.y1 >= y0 && op.y0 < y1))
            continue;
        std::span<const Point2> points(m_points.data() + op.first, op.count);
        switch (op.kind) {
        case Kind::Polyline:
            sink.polyline(points, op.closure);
            break;
        case Kind::Arc:
            sink.arc(op.affine, op.start, op.end);
            break;
        case Kind::Bezier:
            sink.bezier(points);
            break;
        case Kind::Fill:
            sink.fill(points);
            break;
        case Kind::FillLoops: {
            loops.clear();
            auto at = static_cast<std::size_t>(op.start);
            for (std::uint32_t i = 0; i < op.count; ++i) {
                std::uint32_t size = m_loopSizes[op.first + i];
                loops.emplace_back(m_points.data() + at, size);
                at += size;
            }
            sink.fillLoops(loops);
            break;
        }
        case Kind::Text:
            sink.text(m_texts[op.first], op.affine);
            break;
        case Kind::Color:
            break;
        }
    }
}

} // namespace cad::plot
