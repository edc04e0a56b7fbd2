// Dashed lines and arcs.
#include "platform/cad/plot/DashedSink.h"

#include "platform/cad/ge/Dashes.h"

#include <algorithm>
#include <cmath>

namespace cad::plot {

namespace {

// The most pieces one stroke is dashed into; a pattern far finer than the
// stroke draws it whole from there on.
constexpr std::size_t kMaxPieces = 100000;
// Arcs are dashed along chords of at most this angle.
constexpr double kArcStep = 2.0 * 3.14159265358979323846 / 180.0;

} // namespace

void DashedSink::polyline(std::span<const Point2> points, Closure closure) {
    if (m_dashes.empty() || points.size() < 2) {
        m_inner.polyline(points, closure);
        return;
    }
    std::size_t budget = kMaxPieces;
    double phase = 0.0;
    auto draw = [&](const AcGePoint2d& a, const AcGePoint2d& b) {
        Point2 piece[] = {{a.x, a.y}, {b.x, b.y}};
        m_inner.polyline(piece[0] == piece[1] ? std::span<const Point2>(piece, 1)
                                              : std::span<const Point2>(piece),
                         Closure::Open);
    };
    auto ge = [](Point2 p) { return AcGePoint2d(p.x, p.y); };
    // The pattern runs on along the whole stroke, corners included.
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        phase = dashSegment(ge(points[i]), ge(points[i + 1]), m_dashes, phase, budget, draw);
    if (closure == Closure::Closed)
        dashSegment(ge(points.back()), ge(points.front()), m_dashes, phase, budget, draw);
}

void DashedSink::arc(const Affine2& unitCircle, double start, double end) {
    if (m_dashes.empty() || !std::isfinite(start) || !std::isfinite(end)) {
        m_inner.arc(unitCircle, start, end);
        return;
    }
    const int steps = std::clamp(static_cast<int>(std::ceil((end - start) / kArcStep)), 2, 720);
    std::vector<Point2> points;
    points.reserve(static_cast<std::size_t>(steps) + 1);
    for (int k = 0; k <= steps; ++k) {
        const double t = start + (end - start) * k / steps;
        points.push_back(unitCircle.apply({std::cos(t), std::sin(t)}));
    }
    polyline(points, Closure::Open);
}

} // namespace cad::plot
