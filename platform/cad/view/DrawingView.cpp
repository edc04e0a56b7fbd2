// The drawing view widget. The frame is a QImage the renderer draws into;
// paintEvent only copies it and draws the overlay, so nothing of the
// drawing itself is read while Qt paints.
#include "platform/cad/view/DrawingView.h"

#include "platform/cad/view/ViewHistory.h"

#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/plot/FontRegistry.h"
#include "platform/cad/view/DrawingScene.h"
#include "platform/cad/view/ViewHooks.h"
#include "platform/win/Profile.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace cad::view {

namespace {

// One wheel notch zooms by this.
constexpr double kWheelZoom = 1.25;
// A change covering more of the frame than this redraws all of it.
constexpr double kMostOfTheFrame = 0.3;

// A value other than "Light", in whatever letter case, gives the dark background, and so does a
// missing key.
Background backgroundFromSettings() {
    char value[32] = {};
    GetPrivateProfileString("View", "Background", "Dark", value, sizeof value, "cadhost.ini");
    return strcasecmp(value, "Light") == 0 ? Background::Light : Background::Dark;
}

Point2 plan(const AcGePoint3d& p) {
    return {p.x, p.y};
}

// The view of a new drawing, which the readers leave to a file without one.
constexpr Point2 kNewDrawingCenter{6.0, 4.5};
constexpr double kNewDrawingHeight = 9.0;

// The comparison is exact on purpose of matching untouched defaults, so a file that really stored
// centre (6, 4.5) and height 9 counts as carrying no view too.
bool carriesNoView(const AcDbDatabase& db) {
    return db.viewctr().x == kNewDrawingCenter.x && db.viewctr().y == kNewDrawingCenter.y &&
           db.viewsize() == kNewDrawingHeight;
}

// Boxes that merely touch overlap; an empty box overlaps nothing, so a drawing without extents
// counts as off the screen.
bool overlaps(const Box2& a, const Box2& b) {
    return !a.isEmpty() && !b.isEmpty() && a.lowerLeft().x <= b.upperRight().x &&
           b.lowerLeft().x <= a.upperRight().x && a.lowerLeft().y <= b.upperRight().y &&
           b.lowerLeft().y <= a.upperRight().y;
}

} // namespace

DrawingView::DrawingView(QWidget* parent)
    : QWidget(parent), m_background(backgroundFromSettings()) {
    // Without tracking Qt sends moves only while a button is down, and pointerMoved would fall
    // silent in between.
    setMouseTracking(true);
    // paintEvent covers the widget with the frame, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(64, 48);
    // The pixel sizes are held at 1 or more here and wherever the view is resized, since the view
    // divides the world by them.
    m_view = ViewTransform(kNewDrawingCenter, kNewDrawingHeight, std::max(width(), 1),
                           std::max(height(), 1));
    // REDRAW and REGEN reach the view on the screen.
    lendViewHooks(this, {[this] { redraw(); }, [this] { regen(); }});
}

// The lent hooks capture this, so they must not outlive the widget.
DrawingView::~DrawingView() {
    takeBackViewHooks(this);
}

// Finds or makes the scene of a drawing. Scenes whose drawing is gone are dropped first, because
// the map is keyed by address and a stale entry could otherwise answer for a new drawing.
DrawingScene* DrawingView::sceneOf(AcDbDatabase* db) {
    // A drawing that went may leave its address to a new one.
    for (auto it = m_scenes.begin(); it != m_scenes.end();) {
        if (it->second->database() == nullptr)
            it = m_scenes.erase(it);
        else
            ++it;
    }
    if (db == nullptr)
        return nullptr;
    auto found = m_scenes.find(db);
    if (found != m_scenes.end()) {
        // Shown before: only what changed since is recorded.
        found->second->update();
        return found->second.get();
    }
    auto scene = std::make_unique<DrawingScene>(*db, plot::FontRegistry::shared());
    // The map owns the scene; the raw pointer stays good when the map grows, since only the
    // unique_ptr moves.
    DrawingScene* raw = scene.get();
    m_scenes.emplace(db, std::move(scene));
    return raw;
}

void DrawingView::setDatabase(AcDbDatabase* db) {
    // Asked before sceneOf, which adds the drawing to the map and would make every drawing look
    // known.
    const auto known = m_scenes.find(db);
    const bool firstShown =
        db != nullptr && (known == m_scenes.end() || known->second->database() == nullptr);
    // Cleared first, because sceneOf may erase the very scene this points to.
    m_scene = nullptr;
    m_db = db;
    m_scene = sceneOf(db);
    // The kept pixels and the dirty box belong to the previous drawing, so both are given up.
    m_frameWhole = false;
    m_dirty = Box2();
    followDrawing();
    if (firstShown && m_scene != nullptr && carriesNoView(*db) &&
        !overlaps(m_view.visibleBox(), m_scene->list().extents())) {
        // A file that kept no view (many writers leave it out) would open
        // on an empty screen: it opens at its extents instead.
        setView(m_view.fitting(m_scene->list().extents()));
        return;
    }
    update();
    emit viewChanged();
}

// Takes the view from the drawing, at the widget's size. It neither repaints nor emits
// viewChanged; that is left to the callers.
void DrawingView::followDrawing() {
    if (m_scene == nullptr || m_scene->database() == nullptr)
        return;
    const AcDbDatabase& db = *m_scene->database();
    m_view = ViewTransform(plan(db.viewctr()), db.viewsize(), std::max(width(), 1),
                           std::max(height(), 1));
}

void DrawingView::refresh() {
    if (m_scene != nullptr && m_scene->database() == nullptr) {
        // The drawing went.
        setDatabase(nullptr);
        return;
    }
    if (m_scene == nullptr) {
        update();
        return;
    }
    DrawingScene::Update changes = m_scene->update();
    // A new recording has no box to go by, so the whole frame is drawn again. Otherwise the box
    // joins those of earlier refreshes and waits in m_dirty for the next frame.
    if (changes.rerecorded)
        m_frameWhole = false;
    else
        m_dirty.add(changes.changedBox);
    if (changes.viewChanged) {
        // Kept for comparison, so that writing the same view back into the drawing raises no
        // viewChanged.
        const ViewTransform before = m_view;
        followDrawing();
        if (!(before == m_view))
            emit viewChanged();
    }
    if (changes.anything())
        update();
}

void DrawingView::regen() {
    if (m_scene != nullptr)
        m_scene->rerecord();
    redraw();
}

void DrawingView::redraw() {
    m_frameWhole = false;
    update();
}

// The view is a plan: z is dropped here, and toWorld gives points at z 0.
QPointF DrawingView::toPixel(const AcGePoint3d& world) const {
    Point2 p = m_view.toPixel(plan(world));
    return {p.x, p.y};
}

AcGePoint3d DrawingView::toWorld(const QPointF& pixel) const {
    Point2 p = m_view.toWorld({pixel.x(), pixel.y()});
    return {p.x, p.y, 0.0};
}

double DrawingView::unitsPerPixel() const {
    return m_view.unitsPerPixel();
}

// The one way navigation changes the view: it stores it here and in the drawing, then repaints and
// signals. An equal view stops at the top, so nothing is written or emitted for it.
void DrawingView::setView(const ViewTransform& view) {
    if (view == m_view)
        return;
    m_view = view;
    if (m_scene != nullptr && m_scene->database() != nullptr) {
        AcDbDatabase& db = *m_scene->database();
        const Point2 c = view.center();
        // When the drawing refuses a value, the view goes back to what the drawing holds. A
        // refused centre also skips the height, while a refused height leaves the new centre with
        // the old height.
        if (db.setViewctr({c.x, c.y, 0.0}) != Acad::eOk ||
            db.setViewsize(view.height()) != Acad::eOk)
            followDrawing();
    }
    update();
    emit viewChanged();
}

void DrawingView::zoomExtents() {
    if (m_scene == nullptr)
        return;
    setView(m_view.fitting(m_scene->list().extents()));
}

void DrawingView::zoomWindow(const AcGePoint3d& a, const AcGePoint3d& b) {
    Box2 box;
    box.add(plan(a));
    box.add(plan(b));
    // Two equal corners give no window to fit; a window flat in just one direction is still
    // accepted.
    if (box.width() <= 0.0 && box.height() <= 0.0)
        return;
    setView(m_view.fitting(box, 0.0));
}

void DrawingView::zoomScale(double factor) {
    setView(m_view.zoomedAbout(m_view.center(), factor));
}

void DrawingView::zoomAbout(const QPointF& pixel, double factor) {
    setView(m_view.zoomedAbout(m_view.toWorld({pixel.x(), pixel.y()}), factor));
}

void DrawingView::panBy(const AcGeVector3d& worldDelta) {
    setView(m_view.panned({worldDelta.x, worldDelta.y}));
}

// Only a repaint is asked for and the frame stays valid, so the next paint copies it and runs the
// new overlay.
void DrawingView::setOverlay(std::function<void(QPainter&)> overlay) {
    m_overlay = std::move(overlay);
    update();
}

void DrawingView::setBackground(Background background) {
    if (background == m_background)
        return;
    m_background = background;
    // The background and the black and white swap are baked into the frame's pixels, so all of it
    // must be drawn again.
    redraw();
}

const QImage& DrawingView::frame() {
    bringFrameUpToDate();
    return m_frame;
}

// Draws one rectangle of the frame through m_anchor and m_shift, not through m_view. Each piece
// then rounds its coordinates as the last whole frame did, and lines meet across the edges of
// strips. The canvas stride is in pixels of 4 bytes, hence the division.
void DrawingView::renderPart(PixelRect part) {
    Canvas canvas{reinterpret_cast<std::uint32_t*>(m_frame.bits()), m_frame.width(),
                  m_frame.height(), static_cast<int>(m_frame.bytesPerLine() / 4)};
    // An empty list still makes the renderer fill the part with background.
    if (m_scene == nullptr) {
        DisplayList none;
        view::render(none, m_anchor, m_background, canvas, part, 4, m_shift);
        return;
    }
    view::render(m_scene->list(), m_anchor, m_background, canvas, part, 4, m_shift);
}

// Moves the frame's pixels by a pan of whole pixels and draws the strips it
// uncovered; false when the view changed otherwise.
bool DrawingView::scrollFrame() {
    if (m_frameView.height() != m_view.height() || m_frameView.widthPx() != m_view.widthPx() ||
        m_frameView.heightPx() != m_view.heightPx())
        return false;
    // Where the old centre falls in the new view tells how far the picture moved: in a frame 800
    // wide, an old centre now at x 410 gives fx = 10, ten pixels to the right.
    const Point2 shift = m_view.toPixel(m_frameView.center());
    const double fx = shift.x - m_view.widthPx() * 0.5, fy = shift.y - m_view.heightPx() * 0.5;
    const double rx = std::round(fx), ry = std::round(fy);
    // A pan by a fraction of a pixel would round lines differently, so copied pixels would not
    // match freshly drawn ones.
    if (std::fabs(fx - rx) > 1e-6 || std::fabs(fy - ry) > 1e-6)
        return false;
    const int dx = static_cast<int>(rx), dy = static_cast<int>(ry);
    const int w = m_frame.width(), h = m_frame.height();
    // Nothing of the old frame would remain in sight.
    if (std::abs(dx) >= w || std::abs(dy) >= h)
        return false;
    // Added before the strips are drawn, because renderPart draws through the shift.
    m_shift.dx += dx;
    m_shift.dy += dy;
    // The drawing moves by (dx, dy): what was at p is now at p + (dx, dy).
    const int rowBytes = (w - std::abs(dx)) * 4;
    auto row = [this](int y) { return reinterpret_cast<std::uint32_t*>(m_frame.scanLine(y)); };
    // Moving down, rows are filled from the bottom up so each source row is read before it is
    // overwritten: with h = 100 and dy = 3, row 99 takes row 96 first. Moving up, the order is
    // reversed. With dy = 0 source and target share a row, which memmove allows.
    if (dy > 0) {
        for (int y = h - 1; y >= dy; --y)
            std::memmove(row(y) + std::max(dx, 0), row(y - dy) + std::max(-dx, 0), rowBytes);
    } else {
        for (int y = 0; y < h + dy; ++y)
            std::memmove(row(y) + std::max(dx, 0), row(y - dy) + std::max(-dx, 0), rowBytes);
    }
    // The uncovered strips: rows at the top or bottom, columns at a side.
    if (dy > 0)
        renderPart({0, 0, w, dy});
    else if (dy < 0)
        renderPart({0, h + dy, w, h});
    // The side strip leaves out rows the top or bottom strip has drawn. For 800 by 600 with dx = 5
    // and dy = -3, rows 597 to 599 are drawn across, then columns 0 to 4 of rows 0 to 596.
    const int y0 = std::max(dy, 0), y1 = h + std::min(dy, 0);
    if (dx > 0)
        renderPart({0, y0, dx, y1});
    else if (dx < 0)
        renderPart({w + dx, y0, w, y1});
    return true;
}

// Brings the frame to the current size, view and drawing with the least work: scroll for a pan,
// then redraw the dirty box, or else draw everything. Scrolling comes first, since the dirty box
// is placed by the new view.
void DrawingView::bringFrameUpToDate() {
    const int w = std::max(width(), 1), h = std::max(height(), 1);
    if (m_view.widthPx() != w || m_view.heightPx() != h)
        m_view = m_view.resized(w, h);
    if (m_frame.width() != w || m_frame.height() != h) {
        // A new QImage has undefined pixels, so no part of it can be kept.
        m_frame = QImage(w, h, QImage::Format_RGB32);
        m_frameWhole = false;
    }
    bool whole = !m_frameWhole;
    if (!whole && !(m_frameView == m_view)) {
        if (scrollFrame())
            ++m_partialFrames;
        else
            whole = true;
    }
    // Set only after scrollFrame, which measures the pan from the old value.
    m_frameView = m_view;
    if (!whole && !m_dirty.isEmpty()) {
        // Screen y runs downward, so the lower left corner has the larger y. Corners (100.4, 50.6)
        // and (120.2, 30.3) give x 98 to 123 and y 28 to 53 with the two-pixel margin. Clamping is
        // done in double, before the casts to int.
        const Point2 a = m_view.toPixel(m_dirty.lowerLeft()),
                     b = m_view.toPixel(m_dirty.upperRight());
        const double x0 = std::max(std::floor(a.x) - 2, 0.0),
                     x1 = std::min(std::ceil(b.x) + 2, double(w));
        const double y0 = std::max(std::floor(b.y) - 2, 0.0),
                     y1 = std::min(std::ceil(a.y) + 2, double(h));
        if (x1 > x0 && y1 > y0) {
            if ((x1 - x0) * (y1 - y0) > kMostOfTheFrame * w * h) {
                whole = true;
            } else {
                renderPart({int(x0), int(y0), int(x1), int(y1)});
                ++m_partialFrames;
            }
        }
    }
    // Emptied in all cases: the changes are drawn, lie outside the frame, or are covered by the
    // whole redraw below.
    m_dirty = Box2();
    if (whole) {
        // A new anchor unless the view is the anchor's panned by whole pixels.
        const Point2 moved = m_view.toPixel(m_anchor.center());
        const double sx = moved.x - w * 0.5, sy = moved.y - h * 0.5;
        // Keeping the anchor makes a redraw after a pan give the same line pixels as the scrolled
        // frame. The limit of 1e9 keeps the rounded shift within an int.
        if (m_anchor.height() == m_view.height() && m_anchor.widthPx() == w &&
            m_anchor.heightPx() == h && std::fabs(sx - std::round(sx)) < 1e-6 &&
            std::fabs(sy - std::round(sy)) < 1e-6 && std::fabs(sx) < 1e9 && std::fabs(sy) < 1e9) {
            m_shift = {static_cast<int>(std::round(sx)), static_cast<int>(std::round(sy))};
        } else {
            m_anchor = m_view;
            m_shift = {};
        }
        renderPart({0, 0, w, h});
        ++m_fullFrames;
        m_frameWhole = true;
    }
}

// The overlay is painted on the widget and not into m_frame, so it leaves no trace in the kept
// pixels.
void DrawingView::paintEvent(QPaintEvent*) {
    bringFrameUpToDate();
    QPainter painter(this);
    painter.drawImage(0, 0, m_frame);
    if (m_overlay)
        m_overlay(painter);
}

void DrawingView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Set directly instead of through setView, so resizing the window does not write to the
    // drawing's view.
    m_view = m_view.resized(std::max(width(), 1), std::max(height(), 1));
    setScreenSize(m_view.widthPx(), m_view.heightPx());
    emit viewChanged();
}

void DrawingView::noteEarlierView(const ViewTransform& view) {
    if (m_scene != nullptr && m_scene->database() != nullptr)
        rememberView(*m_scene->database(), {view.center(), view.height()});
}

void DrawingView::wheelEvent(QWheelEvent* event) {
    // Qt reports 120 for a notch. Two notches zoom by 1.5625, one notch back by 0.8, and a half
    // step of a fine wheel by about 1.118.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0.0) {
        event->ignore();
        return;
    }
    // Noted before the zoom replaces m_view.
    noteEarlierView(m_view);
    zoomAbout(event->position(), std::pow(kWheelZoom, notches));
    event->accept();
}

void DrawingView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton) {
        m_panning = true;
        // Whole pixels are kept, so a drag pans by whole pixels and scrollFrame can reuse the
        // frame.
        m_panFrom = event->position().toPoint();
        m_panStart = m_view;
        setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        emit leftPressed(toWorld(event->position()), event->modifiers());
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void DrawingView::mouseMoveEvent(QMouseEvent* event) {
    if (m_panning) {
        const QPoint at = event->position().toPoint();
        const QPoint d = at - m_panFrom;
        m_panFrom = at;
        // The sign of y flips between screen and world: at 0.01 units a pixel, a move of (30, 20)
        // pixels pans by (0.3, -0.2).
        if (!d.isNull())
            panBy({d.x() * unitsPerPixel(), -d.y() * unitsPerPixel(), 0.0});
    }
    // Sent after the pan, so the world point is reckoned in the view now shown.
    emit pointerMoved(toWorld(event->position()));
}

void DrawingView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton && m_panning) {
        m_panning = false;
        // One earlier view for the whole drag.
        if (!(m_view == m_panStart))
            noteEarlierView(m_panStart);
        unsetCursor();
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        emit leftReleased(toWorld(event->position()), event->modifiers());
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace cad::view
