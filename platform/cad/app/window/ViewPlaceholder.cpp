// The stand-in view: the world point at the centre and the height of the
// visible part of the drawing make the whole mapping.
#include "platform/cad/app/window/ViewPlaceholder.h"

#include "platform/cad/db/AcDbDatabase.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace cad::view {

// Keeps the view as a centre point and a visible height in world units, from which one scale
// serves both axes. Zooming and panning change that pair, schedule a repaint and emit viewChanged.
// Mouse events go through toWorld and leave as signals carrying world points, while painting fills
// the background and hands the painter to the overlay.
DrawingView::DrawingView(QWidget* parent) : QWidget(parent) {
    // Without tracking, Qt sends move events only while a button is held, and pointerMoved would
    // miss plain hovering.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(200, 150);
}

void DrawingView::setDatabase(AcDbDatabase* db) {
    m_db = db;
    zoomExtents();
}

void DrawingView::refresh() {
    update();
}

double DrawingView::unitsPerPixel() const {
    // The max keeps a widget of zero height from dividing by zero. A height of 10 over 200 pixels
    // gives 0.05 units per pixel.
    return m_height / std::max(1, height());
}

QPointF DrawingView::toPixel(const AcGePoint3d& world) const {
    double upp = unitsPerPixel();
    // Y is subtracted because pixel rows grow downward. In a 400 by 200 widget centred on the
    // origin at 0.05, world (1, 1) lands on pixel (220, 80).
    return {width() / 2.0 + (world.x - m_centre.x) / upp,
            height() / 2.0 - (world.y - m_centre.y) / upp};
}

AcGePoint3d DrawingView::toWorld(const QPointF& pixel) const {
    double upp = unitsPerPixel();
    return {m_centre.x + (pixel.x() - width() / 2.0) * upp,
            m_centre.y - (pixel.y() - height() / 2.0) * upp, 0};
}

void DrawingView::zoomExtents() {
    if (!m_db)
        return;
    AcGePoint3d lo = m_db->extmin(), hi = m_db->extmax();
    // The negated test also catches NaN; inverted or infinite extents leave the view as it was.
    if (!(hi.x >= lo.x && hi.y >= lo.y) || !std::isfinite(hi.x - lo.x) ||
        !std::isfinite(hi.y - lo.y))
        return;
    zoomWindow(lo, hi);
}

void DrawingView::zoomWindow(const AcGePoint3d& a, const AcGePoint3d& b) {
    m_centre = {(a.x + b.x) / 2, (a.y + b.y) / 2, 0};
    double aspect = static_cast<double>(std::max(1, width())) / std::max(1, height());
    // Dividing the width by the aspect makes both sides fit: a 40 by 10 box at aspect 2 needs
    // max(10, 20), and the margin makes it 22. The 1e-6 keeps the height above zero when both
    // corners coincide.
    m_height = std::max({std::abs(b.y - a.y), std::abs(b.x - a.x) / aspect, 1e-6}) * 1.1;
    update();
    emit viewChanged();
}

void DrawingView::zoomScale(double factor) {
    if (factor > 0)
        m_height /= factor;
    update();
    emit viewChanged();
}

void DrawingView::panBy(const AcGeVector3d& worldDelta) {
    // The centre moves against the delta, so the drawing appears to move with it.
    m_centre = {m_centre.x - worldDelta.x, m_centre.y - worldDelta.y, 0};
    update();
    emit viewChanged();
}

void DrawingView::setOverlay(std::function<void(QPainter&)> overlay) {
    m_overlay = std::move(overlay);
    update();
}

void DrawingView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(33, 40, 48));
    if (m_overlay)
        m_overlay(painter);
}

void DrawingView::mouseMoveEvent(QMouseEvent* event) {
    emit pointerMoved(toWorld(event->position()));
}

void DrawingView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit leftPressed(toWorld(event->position()), event->modifiers());
}

void DrawingView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit leftReleased(toWorld(event->position()), event->modifiers());
}

} // namespace cad::view
