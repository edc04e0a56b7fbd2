// The drawing view: the current space of a drawing as the plot draws it,
// on a dark or light background, navigated with the wheel (zoom about the
// cursor) and the middle button (pan). The view shown is the drawing's own
// (VIEWCTR, VIEWSIZE), so each drawing keeps its view and the ZOOM and PAN
// commands move this widget. Frames are drawn from a display list of the
// drawing kept current from its notifications (taken at refresh()); the
// last frame is kept, so an overlay repaints without drawing the drawing,
// a pan draws only what it uncovers and a change only where it was.
#pragma once

#include "platform/cad/ge/AcGePoint3d.h"
#include "platform/cad/ge/AcGeVector3d.h"
#include "platform/cad/view/Renderer.h"
#include "platform/cad/view/ViewTransform.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <functional>
#include <memory>
#include <unordered_map>

class AcDbDatabase;
class QPainter;

namespace cad::view {

class DrawingScene;

class DrawingView : public QWidget {
    Q_OBJECT
public:
    explicit DrawingView(QWidget* parent = nullptr);
    ~DrawingView() override;

    /// The drawing shown; nullptr: none. A drawing shown before keeps its
    /// display list while it lives, so going back to it draws at once.
    void setDatabase(AcDbDatabase* db);
    AcDbDatabase* database() const { return m_db; }
    /// Takes the drawing's changes (entities, VIEWCTR/VIEWSIZE) and repaints
    /// what they touched; after each command and at a graphics flush.
    void refresh();
    /// Records the whole drawing again (REGEN) and repaints.
    void regen();
    /// Draws the whole frame again from the display list (REDRAW).
    void redraw();

    QPointF toPixel(const AcGePoint3d& world) const;
    AcGePoint3d toWorld(const QPointF& pixel) const;
    double unitsPerPixel() const;
    void zoomExtents();
    void zoomWindow(const AcGePoint3d& a, const AcGePoint3d& b);
    /// 2 shows half the height, about the centre.
    void zoomScale(double factor);
    /// Zooms by `factor` keeping the world point under `pixel` where it is.
    void zoomAbout(const QPointF& pixel, double factor);
    void panBy(const AcGeVector3d& worldDelta);

    /// Drawn over the drawing after each paint (rubber band, pick box,
    /// window, crosshair); cheap to repaint, the drawing is not drawn again.
    void setOverlay(std::function<void(QPainter&)> overlay);

    /// The background; at first the one cadhost.ini's [View] Background
    /// names ("Dark", the default, or "Light").
    void setBackground(Background background);
    Background background() const { return m_background; }
    /// The view shown now.
    const ViewTransform& transform() const { return m_view; }
    /// The display list of the drawing shown; null without one (tests and
    /// the window's object snap read it).
    const DrawingScene* scene() const { return m_scene; }
    /// The last frame drawn (without the overlay), brought up to date.
    const QImage& frame();
    /// Frames drawn whole, and drawn in part (a pan's strip, a change's box).
    std::size_t fullFrames() const { return m_fullFrames; }
    std::size_t partialFrames() const { return m_partialFrames; }

signals:
    void pointerMoved(AcGePoint3d world);
    void leftPressed(AcGePoint3d world, Qt::KeyboardModifiers modifiers);
    void leftReleased(AcGePoint3d world, Qt::KeyboardModifiers modifiers);
    void viewChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    /// Keeps `view` for ZOOM Previous (a wheel zoom, a drag).
    void noteEarlierView(const ViewTransform& view);
    void setView(const ViewTransform& view);
    void followDrawing();
    void bringFrameUpToDate();
    void renderPart(PixelRect part);
    bool scrollFrame();
    DrawingScene* sceneOf(AcDbDatabase* db);

    AcDbDatabase* m_db = nullptr;
    DrawingScene* m_scene = nullptr;
    std::unordered_map<AcDbDatabase*, std::unique_ptr<DrawingScene>> m_scenes;
    ViewTransform m_view;
    Background m_background = Background::Dark;
    std::function<void(QPainter&)> m_overlay;

    QImage m_frame;
    ViewTransform m_frameView;
    /// The view the frame was last drawn whole through, and the whole
    /// pixels it was panned by since: what every piece is drawn through.
    ViewTransform m_anchor;
    PixelShift m_shift;
    bool m_frameWhole = false;
    /// What changed in the drawing since the frame was drawn (world).
    Box2 m_dirty;

    bool m_panning = false;
    QPoint m_panFrom;
    /// The view a middle-button drag started from.
    ViewTransform m_panStart;
    std::size_t m_fullFrames = 0;
    std::size_t m_partialFrames = 0;
};

} // namespace cad::view
