// Recording what the walk draws. A primitive with a coordinate that is not
// finite is dropped whole, as the plot's sinks drop it.
#include "platform/cad/view/RecordingSink.h"

#include "platform/cad/plot/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace cad::view {

namespace {
constexpr int kBezierChords = 16;

// True for an empty span, so callers that need points test for that themselves.
bool allFinite(std::span<const Point2> points) {
    return std::all_of(points.begin(), points.end(), [](Point2 p) { return plot::isFinite(p); });
}
} // namespace

// The extents start afresh for each entity, while the colour carries over until setColor is
// called.
void RecordingSink::begin(AcDbObjectId id) {
    m_extents = plot::ExtentsSink();
    m_list.begin(id);
}

void RecordingSink::end() {
    m_list.end(m_extents.box());
}

void RecordingSink::setColor(Rgb color) {
    m_color = color;
}

// A closed outline of one or two points is recorded as an open line, as it has no separate closing
// edge. The op goes in before its points, and its count must equal the points that follow, since
// drawing finds them by counting.
void RecordingSink::polyline(std::span<const Point2> points, plot::Closure closure) {
    if (points.empty() || !allFinite(points))
        return;
    m_extents.polyline(points, closure);
    m_list.addOp(closure == plot::Closure::Closed && points.size() > 2 ? OpKind::Loop
                                                                       : OpKind::Line,
                 m_color, static_cast<std::uint32_t>(points.size()));
    for (Point2 p : points)
        m_list.addPoint(p);
}

void RecordingSink::arc(const plot::Affine2& m, double start, double end) {
    if (!m.isFinite() || !std::isfinite(start) || !std::isfinite(end) || !(end > start))
        return;
    if (end - start >= 2.0 * std::numbers::pi) {
        // A whole ellipse reaches as far as its axes' lengths along x and y
        // allow, without the search for its extreme angles.
        const double rx = std::hypot(m.xx, m.xy), ry = std::hypot(m.yx, m.yy);
        const Point2 corners[] = {{m.x0 - rx, m.y0 - ry}, {m.x0 + rx, m.y0 + ry}};
        m_extents.polyline(corners, plot::Closure::Open);
    } else {
        m_extents.arc(m, start, end);
    }
    // Four points hold the arc: the images of the two unit axes, the centre, and the start and end
    // angles packed as x and y. drawArc reads them in this order.
    m_list.addOp(OpKind::Arc, m_color, 4);
    m_list.addPoint({m.xx, m.yx});
    m_list.addPoint({m.xy, m.yy});
    m_list.addPoint({m.x0, m.y0});
    m_list.addPoint({start, end});
}

void RecordingSink::bezier(std::span<const Point2> points) {
    if (points.empty() || !allFinite(points))
        return;
    std::vector<Point2> flat{points[0]};
    // Segments share end points, so 7 points make two segments and 33 flattened points. Points
    // left over after the last full segment are ignored. At k = 16 u is 0, so each segment ends on
    // p3 and the next starts there.
    for (std::size_t i = 1; i + 2 < points.size(); i += 3) {
        const Point2 p0 = flat.back(), p1 = points[i], p2 = points[i + 1], p3 = points[i + 2];
        for (int k = 1; k <= kBezierChords; ++k) {
            const double t = static_cast<double>(k) / kBezierChords, u = 1.0 - t;
            flat.push_back(p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) +
                           p3 * (t * t * t));
        }
    }
    polyline(flat, plot::Closure::Open);
}

void RecordingSink::fill(std::span<const Point2> polygon) {
    if (polygon.size() < 3 || !allFinite(polygon))
        return;
    m_extents.fill(polygon);
    m_list.addOp(OpKind::Fill, m_color, static_cast<std::uint32_t>(polygon.size()));
    for (Point2 p : polygon)
        m_list.addPoint(p);
}

// One loop with a bad coordinate drops the whole fill, since leaving out a hole would paint it
// solid.
void RecordingSink::fillLoops(std::span<const std::span<const Point2>> loops) {
    for (std::span<const Point2> loop : loops)
        if (!allFinite(loop))
            return;
    m_extents.fillLoops(loops);
    // The header is written with count 0 and patched at the end, because loops of fewer than three
    // points are skipped and the number kept is not known yet.
    const std::size_t head = m_list.opCount();
    m_list.addOp(OpKind::Loops, m_color, 0);
    std::uint32_t parts = 0;
    for (std::span<const Point2> loop : loops) {
        if (loop.size() < 3)
            continue;
        m_list.addOp(OpKind::Part, m_color, static_cast<std::uint32_t>(loop.size()));
        for (Point2 p : loop)
            m_list.addPoint(p);
        ++parts;
    }
    m_list.setLastCount(head, parts);
}

// Records a text as a header with its four box corners, followed by its glyph loops and strokes.
// The renderer draws either those ops or, when the text is tiny, one line made from the corners.
void RecordingSink::text(const plot::TextLayout& layout, const plot::Affine2& toPlan) {
    const Box2& box = layout.box();
    if (box.isEmpty() || !toPlan.isFinite())
        return;
    const Point2 ll = box.lowerLeft(), ur = box.upperRight();
    // The order is lower left, lower right, upper right, upper left; the renderer takes the text's
    // height from the first and last.
    const Point2 corners[] = {toPlan.apply(ll), toPlan.apply({ur.x, ll.y}), toPlan.apply(ur),
                              toPlan.apply({ll.x, ur.y})};
    if (!allFinite(corners))
        return;
    m_extents.text(layout, toPlan);
    const std::size_t head = m_list.opCount();
    m_list.addOp(OpKind::Text, m_color, 0);
    for (Point2 c : corners)
        m_list.addPoint(c);
    if (layout.loopCount() > 0) {
        const std::size_t glyphs = m_list.opCount();
        // Glyph outlines fill by winding number, so outlines that overlap in the same direction
        // stay solid.
        m_list.addOp(OpKind::WindingLoops, m_color, 0);
        for (std::size_t i = 0; i < layout.loopCount(); ++i) {
            std::span<const Point2> loop = layout.loop(i);
            m_list.addOp(OpKind::Part, m_color, static_cast<std::uint32_t>(loop.size()));
            for (Point2 p : loop)
                m_list.addPoint(toPlan.apply(p));
        }
        m_list.setLastCount(glyphs, static_cast<std::uint32_t>(layout.loopCount()));
    }
    for (std::size_t i = 0; i < layout.strokeCount(); ++i) {
        std::span<const Point2> stroke = layout.stroke(i);
        m_list.addOp(OpKind::Line, m_color, static_cast<std::uint32_t>(stroke.size()));
        for (Point2 p : stroke)
            m_list.addPoint(toPlan.apply(p));
    }
    // The count covers each op after the header, including the loops' own header: two loops and
    // three strokes give 1 + 2 + 3 = 6. The renderer skips that many for tiny text.
    m_list.setLastCount(head, static_cast<std::uint32_t>(m_list.opCount() - head - 1));
}

} // namespace cad::view
