// Cairo drawing of plot primitives.
#include "platform/cad/plot/CairoSink.h"

#include <cmath>
#include <numbers>

namespace cad::plot {

namespace {

// Long paths slow cairo's stroker down more than extra stroke calls do.
constexpr std::size_t kSegmentsPerStroke = 4096;

} // namespace

bool CairoSink::reaches(std::span<const Point2> points) const {
    for (Point2 p : points) {
        if (!isFinite(m_toDevice.apply(p)))
            return false;
    }
    return true;
}

CairoSink::CairoSink(cairo_t* cr, const Affine2& toDevice, double lineWidth)
    : m_cr(cr), m_toDevice(toDevice) {
    cairo_set_line_width(m_cr, lineWidth);
    cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_source_rgb(m_cr, 0, 0, 0);
}

CairoSink::~CairoSink() {
    flush();
}

void CairoSink::flush() {
    if (m_pending == 0)
        return;
    cairo_stroke(m_cr);
    m_pending = 0;
}

void CairoSink::grew() {
    if (++m_pending >= kSegmentsPerStroke)
        flush();
}

void CairoSink::moveTo(Point2 p) {
    cairo_move_to(m_cr, p.x, p.y);
}

void CairoSink::lineTo(Point2 p) {
    cairo_line_to(m_cr, p.x, p.y);
    grew();
}

void CairoSink::setColor(Rgb color) {
    if (m_colorSet && color == m_color)
        return;
    flush();
    m_color = color;
    m_colorSet = true;
    cairo_set_source_rgb(m_cr, color.r / 255.0, color.g / 255.0, color.b / 255.0);
}

void CairoSink::polyline(std::span<const Point2> points, Closure closure) {
    if (points.empty() || !reaches(points))
        return;
    Point2 first = m_toDevice.apply(points[0]);
    moveTo(first);
    if (points.size() == 1) {
        // A round cap on a zero-length segment is a dot.
        lineTo(first);
        return;
    }
    for (std::size_t i = 1; i < points.size(); ++i)
        lineTo(m_toDevice.apply(points[i]));
    if (closure == Closure::Closed)
        cairo_close_path(m_cr);
}

void CairoSink::arc(const Affine2& unitCircle, double start, double end) {
    Affine2 m = m_toDevice * unitCircle;
    // A matrix that is not finite would put cairo in an error state for good.
    if (!m.isFinite() || !std::isfinite(start) || !std::isfinite(end))
        return;
    double scale = std::sqrt(std::fabs(m.det()));
    double size = std::max(std::hypot(m.xx, m.yx), std::hypot(m.xy, m.yy));
    if (!(scale > 1e-9 * size) || !std::isfinite(scale)) {
        // Seen edge on the arc is a line; cairo cannot take the flat matrix.
        constexpr int kSteps = 64;
        for (int i = 0; i <= kSteps; ++i) {
            double t = start + (end - start) * i / kSteps;
            Point2 p = m.apply({std::cos(t), std::sin(t)});
            i == 0 ? moveTo(p) : lineTo(p);
        }
        return;
    }
    cairo_new_sub_path(m_cr);
    cairo_save(m_cr);
    cairo_matrix_t matrix{m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
    cairo_transform(m_cr, &matrix);
    cairo_arc(m_cr, 0.0, 0.0, 1.0, start, end);
    cairo_restore(m_cr);
    // An arc is a few Bezier segments per quarter turn.
    m_pending += 1 + static_cast<std::size_t>((end - start) / (std::numbers::pi / 2));
    grew();
}

void CairoSink::bezier(std::span<const Point2> points) {
    if (points.empty() || !reaches(points))
        return;
    moveTo(m_toDevice.apply(points[0]));
    for (std::size_t i = 1; i + 2 < points.size(); i += 3) {
        Point2 a = m_toDevice.apply(points[i]);
        Point2 b = m_toDevice.apply(points[i + 1]);
        Point2 c = m_toDevice.apply(points[i + 2]);
        cairo_curve_to(m_cr, a.x, a.y, b.x, b.y, c.x, c.y);
        grew();
    }
}

void CairoSink::fill(std::span<const Point2> polygon) {
    if (polygon.size() < 3 || !reaches(polygon))
        return;
    flush();
    Point2 first = m_toDevice.apply(polygon[0]);
    cairo_move_to(m_cr, first.x, first.y);
    for (std::size_t i = 1; i < polygon.size(); ++i) {
        Point2 p = m_toDevice.apply(polygon[i]);
        cairo_line_to(m_cr, p.x, p.y);
    }
    cairo_close_path(m_cr);
    // Filled and outlined, so a small arrow head is not thinner than a line.
    cairo_fill_preserve(m_cr);
    cairo_stroke(m_cr);
}

void CairoSink::fillLoops(std::span<const std::span<const Point2>> loops) {
    flush();
    bool any = false;
    for (std::span<const Point2> loop : loops) {
        if (loop.size() < 3 || !reaches(loop))
            continue;
        Point2 first = m_toDevice.apply(loop[0]);
        cairo_move_to(m_cr, first.x, first.y);
        for (std::size_t i = 1; i < loop.size(); ++i) {
            Point2 p = m_toDevice.apply(loop[i]);
            cairo_line_to(m_cr, p.x, p.y);
        }
        cairo_close_path(m_cr);
        any = true;
    }
    if (!any)
        return;
    cairo_set_fill_rule(m_cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(m_cr);
    cairo_set_fill_rule(m_cr, CAIRO_FILL_RULE_WINDING);
}

void CairoSink::text(const TextLayout& layout, const Affine2& toPlan) {
    Affine2 m = m_toDevice * toPlan;
    Box2 box = layout.box();
    Point2 corners[] = {m.apply(box.lowerLeft()), m.apply(box.upperRight()),
                        m.apply({box.lowerLeft().x, box.upperRight().y}),
                        m.apply({box.upperRight().x, box.lowerLeft().y})};
    if (!m.isFinite() || !isFinite(corners[0]) || !isFinite(corners[1]) || !isFinite(corners[2]) ||
        !isFinite(corners[3]))
        return;
    if (layout.loopCount() > 0) {
        // Outline glyphs are filled, apart from the strokes gathered so far.
        flush();
        for (std::size_t i = 0; i < layout.loopCount(); ++i) {
            std::span<const Point2> loop = layout.loop(i);
            Point2 first = m.apply(loop[0]);
            cairo_move_to(m_cr, first.x, first.y);
            for (std::size_t k = 1; k < loop.size(); ++k) {
                Point2 p = m.apply(loop[k]);
                cairo_line_to(m_cr, p.x, p.y);
            }
            cairo_close_path(m_cr);
        }
        cairo_fill(m_cr);
    }
    for (std::size_t i = 0; i < layout.strokeCount(); ++i) {
        std::span<const Point2> stroke = layout.stroke(i);
        Point2 first = m.apply(stroke[0]);
        moveTo(first);
        if (stroke.size() == 1)
            lineTo(first);
        for (std::size_t k = 1; k < stroke.size(); ++k)
            lineTo(m.apply(stroke[k]));
    }
}

} // namespace cad::plot
