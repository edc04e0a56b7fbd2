// The plan view's arithmetic, kept apart from the widget so that commands,
// tests and benchmarks share it.
#include "platform/cad/view/ViewTransform.h"

#include <algorithm>
#include <cmath>

namespace cad::view {

namespace {
// Past these the view's arithmetic loses every digit of the drawing.
constexpr double kMinHeight = 1e-9;
constexpr double kMaxHeight = 1e15;
} // namespace

ViewTransform::ViewTransform(Point2 center, double height, int widthPx, int heightPx)
    : m_center(isFinite(center) ? center : Point2{0.0, 0.0}),
      m_height(std::isfinite(height) && height > 0.0 ? std::clamp(height, kMinHeight, kMaxHeight)
                                                     : 1.0),
      m_widthPx(std::max(widthPx, 1)), m_heightPx(std::max(heightPx, 1)) {
    m_unitsPerPixel = m_height / m_heightPx;
    m_pixelsPerUnit = 1.0 / m_unitsPerPixel;
}

Box2 ViewTransform::visibleBox() const {
    const double halfW = width() * 0.5;
    const double halfH = m_height * 0.5;
    return Box2({m_center.x - halfW, m_center.y - halfH}, {m_center.x + halfW, m_center.y + halfH});
}

ViewTransform ViewTransform::fitting(const Box2& box, double margin) const {
    if (box.isEmpty() || !isFinite(box.lowerLeft()) || !isFinite(box.upperRight()))
        return *this;
    const double aspect = static_cast<double>(m_widthPx) / m_heightPx;
    double height = std::max(box.height(), box.width() / aspect) * (1.0 + 2.0 * margin);
    if (!(height > 0.0))
        height = m_height;
    return ViewTransform(box.center(), height, m_widthPx, m_heightPx);
}

ViewTransform ViewTransform::zoomedAbout(Point2 fixed, double factor) const {
    if (!(factor > 0.0) || !std::isfinite(factor))
        return *this;
    ViewTransform zoomed(m_center, m_height / factor, m_widthPx, m_heightPx);
    // The height may have been held at its limit: the centre moves by what
    // the height really changed.
    const double kept = zoomed.m_height / m_height;
    Point2 center = fixed + (m_center - fixed) * kept;
    return ViewTransform(center, zoomed.m_height, m_widthPx, m_heightPx);
}

ViewTransform ViewTransform::panned(Point2 worldDelta) const {
    return ViewTransform(m_center - worldDelta, m_height, m_widthPx, m_heightPx);
}

ViewTransform ViewTransform::resized(int widthPx, int heightPx) const {
    return ViewTransform(m_center, m_height, widthPx, heightPx);
}

} // namespace cad::view
