// A stand-in for the drawing view widget until the view library lands: the
// same interface, a plain world-to-pixel mapping, and no drawing of its own.
#pragma once

#include "platform/cad/ge/AcGePoint3d.h"
#include "platform/cad/ge/AcGeVector3d.h"

#include <QPointF>
#include <QWidget>

#include <functional>

// Declares a widget that maps between world points and its own pixels, reports the mouse in world
// coordinates through signals, and lets its user paint on top through a callback. Both mapping
// directions read the same centre and height, so a change to either moves everything converted
// afterwards.
class AcDbDatabase;
class QPainter;

namespace cad::view {

class DrawingView : public QWidget {
    Q_OBJECT
public:
    explicit DrawingView(QWidget* parent = nullptr);
    void setDatabase(AcDbDatabase* db);
    void refresh();
    QPointF toPixel(const AcGePoint3d& world) const;
    AcGePoint3d toWorld(const QPointF& pixel) const;
    double unitsPerPixel() const;
    void zoomExtents();
    void zoomWindow(const AcGePoint3d& a, const AcGePoint3d& b);
    void zoomScale(double factor);
    void panBy(const AcGeVector3d& worldDelta);
    // The callback runs at every paint, after the background, with a painter in widget pixels;
    // world points need toPixel first. An empty function removes the overlay.
    void setOverlay(std::function<void(QPainter&)> overlay);

signals:
    void pointerMoved(AcGePoint3d world);
    void leftPressed(AcGePoint3d world, Qt::KeyboardModifiers modifiers);
    void leftReleased(AcGePoint3d world, Qt::KeyboardModifiers modifiers);
    void viewChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Not owned: the view never deletes it, and zoomExtents reads through it, so it must outlive
    // such calls. While null, zoomExtents does nothing.
    AcDbDatabase* m_db = nullptr;
    AcGePoint3d m_centre{0, 0, 0};
    // World units from the top edge to the bottom; it must stay above zero because toPixel divides
    // by the scale made from it.
    double m_height = 10;
    std::function<void(QPainter&)> m_overlay;
};

} // namespace cad::view
