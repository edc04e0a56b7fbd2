// The main window's widgets and how the mouse and keys become answers.
#include "platform/cad/app/window/MainWindow.h"

#include "platform/cad/app/window/CommandPanel.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/persist/TransactionEngine.h"
#include "platform/cad/ed/Editor.h"
#include "platform/cad/ed/Selection.h"
#include "platform/cad/ed/Ucs.h"
#include "platform/cad/plot/ColorIndex.h"
#include "platform/cad/view/DrawingScene.h"
#include "platform/cad/view/ViewHooks.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QSplitter>
#include <QStatusBar>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <span>

namespace cad::app::window {

namespace {

/// A press and release further apart than this (pixels) is a drag.
constexpr double kDragPixels = 4.0;

QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

/// A coordinate to as many decimals as tell one pixel from the next (and
/// no trailing zeros), so a click reads as a user would type it.
std::string formatNumber(double v, double unitsPerPixel) {
    if (!(unitsPerPixel > 0) || !std::isfinite(unitsPerPixel)) {
        // Without a pixel size: the fewest digits that read back as v.
        char buffer[400];
        auto [end, error] =
            std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed);
        if (error == std::errc())
            return std::string(buffer, end) == "-0" ? "0" : std::string(buffer, end);
    }
    int decimals = 4;
    if (unitsPerPixel > 0 && std::isfinite(unitsPerPixel))
        decimals = std::clamp(static_cast<int>(std::ceil(-std::log10(unitsPerPixel))) + 1, 0, 10);
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    std::string text = buffer;
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    return text == "-0" ? "0" : text;
}

cad::TransactionManagerImpl& transactionManager() {
    return cad::TransactionManagerImpl::instance();
}

} // namespace

MainWindow::MainWindow(ed::Editor& editor, QWidget* parent)
    : QMainWindow(parent), m_editor(editor), m_view(new view::DrawingView),
      m_panel(new CommandPanel), m_coordinates(new QLabel), m_layer(new QLabel) {
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_view);
    split->addWidget(m_panel);
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 1);
    split->setChildrenCollapsible(false);
    split->setSizes({540, 150});
    setCentralWidget(split);
    m_view->setObjectName("drawingView");
    m_panel->setObjectName("commandLine");
    m_coordinates->setObjectName("coordinates");
    m_layer->setObjectName("layer");
    statusBar()->addWidget(m_coordinates, 1);
    statusBar()->addPermanentWidget(m_layer);
    resize(1000, 720);

    m_panel->onLine = [this](const std::string& line) { lineEntered(line); };
    connect(m_view, &view::DrawingView::pointerMoved, this,
            [this](AcGePoint3d world) { pointerMoved(world); });
    connect(m_view, &view::DrawingView::leftPressed, this,
            [this](AcGePoint3d world, Qt::KeyboardModifiers modifiers) {
                leftPressed(world, modifiers);
            });
    connect(m_view, &view::DrawingView::leftReleased, this,
            [this](AcGePoint3d world, Qt::KeyboardModifiers) { leftReleased(world); });
    m_view->setOverlay([this](QPainter& painter) { paintOverlay(painter); });
    m_view->installEventFilter(this);
    m_panel->inputLine()->installEventFilter(this);

    // A plug-in flushes the graphics when it has changed what shows (the
    // stamps at PLOT): paint now, not when the command is over.
    transactionManager().setFlushHandler([this] {
        refresh();
        m_view->repaint();
    });
    m_editor.setRequestObserver(this);
    // REDRAW and REGEN also take away the vectors programs drew.
    view::lendViewHooks(this, {[this] {
                                   m_vectors.clear();
                                   m_view->redraw();
                               },
                               [this] {
                                   m_vectors.clear();
                                   m_view->regen();
                               }});
    refresh();
    updateTitle();
    updateStatus();
}

MainWindow::~MainWindow() {
    view::takeBackViewHooks(this);
    m_input->close();
    m_editor.setRequestObserver(nullptr);
    m_editor.selection().setViewScale(0);
    transactionManager().setFlushHandler({});
}

void MainWindow::showOutput(std::string_view text) {
    m_panel->append(text);
    // "1 found": what the selection took shows highlighted at once.
    if (m_request && m_request->kind == ed::RequestKind::Selection)
        m_view->update();
}

void MainWindow::refresh() {
    AcDbDatabase* db = m_editor.database();
    if (db != m_shown) {
        m_shown = db;
        m_view->setDatabase(db);
    }
    m_view->refresh();
}

void MainWindow::requestChanged(const ed::InputRequest* now) {
    if (now)
        m_request = *now;
    else
        m_request.reset();
    // A pick measures the screen only for the click that asked for it;
    // typed and script picks keep the editor's own view, so a script picks
    // the same in the window as at the terminal.
    m_editor.selection().setViewScale(0);
    m_boxStart.reset();
    // Moves and keys were for the request that asked for them.
    m_input->dropTracked();
    m_panel->setKeywords(now ? now->keywords : std::vector<std::string>{});
    // What a command did shows when it asks next or ends.
    if (now)
        refresh();
    else
        m_view->update();
    updateTitle();
    updateStatus();
}

void MainWindow::updateTitle() {
    const std::filesystem::path& path = m_editor.drawingPath();
    std::string name = path.empty() ? std::string("UNNAMED") : path.filename().string();
    setWindowTitle(toQString(name + (m_editor.isModified() ? " *" : "") + " - cadhost"));
}

void MainWindow::updateStatus() {
    m_layer->setText("Layer: " + toQString(m_editor.sysvars().getString("CLAYER", "0")));
    if (m_pointer) {
        AcGePoint3d p = m_editor.ucs().fromWorld(*m_pointer);
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, "%.4f, %.4f, %.4f", p.x, p.y, p.z);
        m_coordinates->setText(buffer);
    }
}

bool MainWindow::wantsPoint() const {
    if (!m_request)
        return false;
    switch (m_request->kind) {
    case ed::RequestKind::Point:
    case ed::RequestKind::Corner:
    case ed::RequestKind::Distance:
    case ed::RequestKind::Angle:
    case ed::RequestKind::Track:
        return true;
    default:
        return false;
    }
}

double MainWindow::pickBox() const {
    return std::max(static_cast<double>(m_editor.sysvars().getInt("PICKBOX", 3)), 1.0) *
           m_view->unitsPerPixel();
}

void MainWindow::submitPick(const AcGePoint3d& world) {
    m_editor.selection().setViewScale(m_view->unitsPerPixel());
    submitPoint(world);
}

std::optional<ed::SnapHit> MainWindow::snapAt(const AcGePoint3d& world) const {
    if (!wantsPoint() || m_request->kind == ed::RequestKind::Track || m_request->viewBox)
        return std::nullopt;
    int modes =
        m_snapOverride ? m_snapOverride : static_cast<int>(m_editor.sysvars().getInt("OSMODE", 0));
    modes &= ed::kSnapModesFound;
    if (!modes)
        return std::nullopt;
    double box =
        static_cast<double>(m_editor.sysvars().getInt("APERTURE", 10)) * m_view->unitsPerPixel();
    std::optional<AcGePoint3d> from;
    if (m_request->base)
        from = m_editor.ucs().toWorld(*m_request->base);
    return ed::snapPoint(m_editor.selection(), world, modes, box, from);
}

AcGePoint3d MainWindow::snapped(const AcGePoint3d& world) const {
    if (auto hit = snapAt(world))
        return hit->point;
    return world;
}

std::string MainWindow::pointText(const AcGePoint3d& world, Precision precision) const {
    AcGePoint3d p = m_editor.ucs().fromWorld(world);
    // A snapped point is where the snap found it, not the pixel it shows on.
    double upp = precision == Precision::Exact ? 0 : m_view->unitsPerPixel();
    return formatNumber(p.x, upp) + "," + formatNumber(p.y, upp) + "," + formatNumber(p.z, upp);
}

void MainWindow::submitPoint(const AcGePoint3d& world, Precision precision) {
    m_input->submit(pointText(world, precision));
}

void MainWindow::lineEntered(const std::string& line) {
    // A snap typed at a point request is for the next click, unless the
    // request itself has a keyword of that name.
    if (wantsPoint() && m_request->kind != ed::RequestKind::Track) {
        if (int mode = ed::snapModeNamed(line)) {
            bool keyword = false;
            for (const std::string& k : m_request->keywords)
                keyword = keyword || (k.size() >= 3 && ed::snapModeNamed(k) == mode);
            if (!keyword) {
                m_snapOverride = mode;
                // As the terminal would show it, on stdout as well.
                m_editor.write(line + " of ");
                return;
            }
        }
    }
    m_input->submit(line);
}

bool MainWindow::tracking(ed::Tracking mode) const {
    return m_request && m_request->kind == ed::RequestKind::Track &&
           (mode == ed::Tracking::ClicksAndKeys || m_request->tracking == mode);
}

void MainWindow::pointerMoved(const AcGePoint3d& world) {
    m_pointer = world;
    if (tracking(ed::Tracking::Moves))
        m_input->submitTracked({ed::TrackedKind::Moved, world, 0});
    updateStatus();
    m_view->update();
}

bool MainWindow::choosesFirst() const {
    return m_request && m_request->kind == ed::RequestKind::Command &&
           m_editor.sysvars().getInt("PICKFIRST", 1) != 0;
}

void MainWindow::leftPressed(const AcGePoint3d& world, Qt::KeyboardModifiers modifiers) {
    m_pointer = world;
    m_pressPixel = m_view->toPixel(world);
    if (!m_request)
        return;
    switch (m_request->kind) {
    case ed::RequestKind::Command: {
        // Objects chosen before a command: a click takes the one under the
        // pick box (Shift: puts it back), a click on nothing opens a box.
        if (!choosesFirst())
            return;
        if (m_boxStart) {
            finishBox(world);
            return;
        }
        ed::Selection& selection = m_editor.selection();
        AcDbObjectId hit = selection.pick(world, pickBox());
        if (!hit.isNull()) {
            if (modifiers & Qt::ShiftModifier)
                (void)selection.pickfirst().remove(hit);
            else
                (void)selection.pickfirst().add(hit);
            m_view->update();
            return;
        }
        m_boxStart = world;
        m_boxDragged = false;
        m_view->update();
        return;
    }
    case ed::RequestKind::Point:
    case ed::RequestKind::Corner:
    case ed::RequestKind::Distance:
    case ed::RequestKind::Angle:
    case ed::RequestKind::Track:
        if (auto hit = snapAt(world))
            submitPoint(hit->point, Precision::Exact);
        else
            submitPoint(world);
        m_snapOverride = 0;
        return;
    case ed::RequestKind::Entity:
    case ed::RequestKind::NestedEntity:
        submitPick(world);
        return;
    case ed::RequestKind::Selection:
        if (m_boxStart) {
            finishBox(world);
            return;
        }
        if (!m_editor.selection().pick(world, pickBox()).isNull()) {
            submitPick(world);
            return;
        }
        m_boxStart = world;
        m_boxDragged = false;
        m_view->update();
        return;
    default:
        return;
    }
}

void MainWindow::leftReleased(const AcGePoint3d& world) {
    if (!m_boxStart)
        return;
    QPointF at = m_view->toPixel(world);
    if (std::hypot(at.x() - m_pressPixel.x(), at.y() - m_pressPixel.y()) > kDragPixels)
        finishBox(world);
    // Else a click on nothing: the box stays open until the next click.
}

void MainWindow::finishBox(const AcGePoint3d& world) {
    AcGePoint3d start = *m_boxStart;
    m_boxStart.reset();
    if (m_request && m_request->kind == ed::RequestKind::Command) {
        ed::Selection& selection = m_editor.selection();
        for (AcDbObjectId id : selection.window(start, world,
                                                world.x >= start.x ? ed::WindowMode::Window
                                                                   : ed::WindowMode::Crossing))
            (void)selection.pickfirst().add(id);
        m_view->update();
        return;
    }
    // Left to right takes what lies wholly inside, right to left also
    // what crosses the border.
    m_input->submit(world.x >= start.x ? "W" : "C");
    submitPoint(start);
    submitPoint(world);
    m_view->update();
}

void MainWindow::rightClicked() {
    if (!m_request)
        return;
    m_boxStart.reset();
    if (m_request->kind == ed::RequestKind::Command) {
        if (!m_editor.lastCommand().empty())
            m_input->submit(m_editor.lastCommand());
        return;
    }
    m_input->submit("");
}

bool MainWindow::trackedKey(const QKeyEvent& key) {
    if (!tracking(ed::Tracking::ClicksAndKeys) || !m_pointer)
        return false;
    int code = 0;
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        code = 13;
        break;
    case Qt::Key_Tab:
        code = 9;
        break;
    case Qt::Key_Backspace:
        code = 8;
        break;
    default:
        if (key.text().size() == 1 && key.text().at(0).isPrint())
            code = key.text().at(0).unicode();
        break;
    }
    if (code <= 0 || code > 0x7fff)
        return false;
    m_input->submitTracked({ed::TrackedKind::Key, *m_pointer, code});
    return true;
}

void MainWindow::cancel() {
    m_boxStart.reset();
    m_snapOverride = 0;
    // Escape lets go of what was chosen before a command.
    if (m_request && m_request->kind == ed::RequestKind::Command &&
        !m_editor.selection().pickfirst().empty()) {
        m_editor.selection().pickfirst().clear();
        m_view->update();
    }
    m_panel->inputLine()->clear();
    // Escape during work (a plot) is the work's to hear; only a waiting
    // request is cancelled.
    if (m_request)
        m_input->submit("^C");
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            cancel();
            return true;
        }
        // While a program reads keys, those pressed over the drawing are
        // its own; over the command line they make a line as ever.
        if (trackedKey(*key))
            return true;
        // Typing over the drawing goes to the command line.
        if (watched == m_view && !key->text().isEmpty() && key->text().at(0).isPrint()) {
            m_panel->inputLine()->setFocus();
            m_panel->inputLine()->insert(key->text());
            return true;
        }
        if (watched == m_view && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            lineEntered(m_panel->inputLine()->text().toStdString());
            m_panel->inputLine()->clear();
            return true;
        }
    }
    if (watched == m_view) {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            rightClicked();
            return true;
        }
        if (event->type() == QEvent::Leave && m_pointer) {
            // Off the drawing: no crosshair, and keys are for the command line.
            m_pointer.reset();
            m_view->update();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Closing the window is QUIT, which asks before unsaved changes are
    // lost; the window goes when the editor's loop has ended. A prompt
    // waiting is cancelled first; during work (no prompt) the close waits.
    event->ignore();
    if (m_input->isClosed()) {
        event->accept();
        return;
    }
    if (!m_request)
        return;
    if (m_request->kind != ed::RequestKind::Command)
        m_input->submit("^C");
    m_input->submit("QUIT");
}

void MainWindow::paintHighlight(QPainter& painter) const {
    const view::DrawingScene* scene = m_view->scene();
    if (!scene)
        return;
    // Chosen before a command, or by the "Select objects: " under way.
    std::vector<AcDbObjectId> chosen = m_editor.selection().pickfirst().ids();
    if (const ed::SelectionSet* filling = m_editor.selection().beingChosen())
        chosen.insert(chosen.end(), filling->ids().begin(), filling->ids().end());
    if (chosen.empty())
        return;
    QPen pen(QColor(90, 170, 255), 2, Qt::DashLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const view::DisplayList& list = scene->list();
    auto at = [&](const view::Point2& p) { return m_view->toPixel(AcGePoint3d(p.x, p.y, 0)); };
    for (AcDbObjectId id : chosen) {
        const view::DisplayList::Record* record = id.isErased() ? nullptr : list.find(id);
        if (!record)
            continue;
        std::span<const view::Op> ops = list.ops(*record);
        std::span<const view::Point2> points = list.points(*record);
        std::size_t next = 0;
        for (std::size_t i = 0; i < ops.size(); ++i) {
            const view::Op& op = ops[i];
            std::size_t n = view::pointsOf(op);
            if (next + n > points.size())
                break;
            std::span<const view::Point2> own = points.subspan(next, n);
            next += n;
            QPolygonF shape;
            switch (op.kind) {
            case view::OpKind::Arc: {
                // The unit circle's map: x axis, y axis, centre; then the
                // start and end angles.
                double a0 = own[3].x, a1 = own[3].y;
                if (a1 < a0)
                    a1 += 2 * std::numbers::pi;
                const int steps = 48;
                for (int k = 0; k <= steps; ++k) {
                    double t = a0 + (a1 - a0) * k / steps;
                    shape << at({own[2].x + own[0].x * std::cos(t) + own[1].x * std::sin(t),
                                 own[2].y + own[0].y * std::cos(t) + own[1].y * std::sin(t)});
                }
                painter.drawPolyline(shape);
                break;
            }
            case view::OpKind::Text:
                // A text shows by its box; its strokes are skipped.
                for (const view::Point2& p : own)
                    shape << at(p);
                painter.drawPolygon(shape);
                for (std::uint32_t k = 0; k < op.count && i + 1 < ops.size(); ++k)
                    next += view::pointsOf(ops[++i]);
                break;
            case view::OpKind::Line:
                for (const view::Point2& p : own)
                    shape << at(p);
                if (shape.size() == 1)
                    painter.drawEllipse(shape[0], 2, 2);
                else
                    painter.drawPolyline(shape);
                break;
            case view::OpKind::Loop:
            case view::OpKind::Fill:
            case view::OpKind::Part:
                for (const view::Point2& p : own)
                    shape << at(p);
                painter.drawPolygon(shape);
                break;
            case view::OpKind::Loops:
            case view::OpKind::WindingLoops:
                break;
            }
        }
    }
}

void MainWindow::drawVector(const AcGePoint3d& from, const AcGePoint3d& to, int color,
                            ed::VectorStyle style) {
    // A vector drawn "over what is there" a second time takes itself away,
    // which is how a program erases the rubber band it drew.
    if (color == -1) {
        auto same = std::find_if(m_vectors.begin(), m_vectors.end(), [&](const Vector& v) {
            return v.color == -1 && v.from.distanceTo(from) < 1e-9 && v.to.distanceTo(to) < 1e-9;
        });
        if (same != m_vectors.end()) {
            m_vectors.erase(same);
            m_view->update();
            return;
        }
    }
    m_vectors.push_back({from, to, color, style});
    m_view->update();
}

void MainWindow::clearVectors() {
    m_vectors.clear();
    m_view->update();
}

void MainWindow::paintVectors(QPainter& painter) const {
    for (const Vector& v : m_vectors) {
        QColor color(230, 230, 230);
        if (v.color >= 0) {
            plot::Rgb rgb = plot::colorOfIndex(v.color);
            color = QColor(rgb.r, rgb.g, rgb.b);
        }
        painter.setPen(
            QPen(color, 1, v.style == ed::VectorStyle::Dashed ? Qt::DashLine : Qt::SolidLine));
        painter.drawLine(m_view->toPixel(v.from), m_view->toPixel(v.to));
    }
}

void MainWindow::paintSnapMarker(QPainter& painter, const ed::SnapHit& hit) const {
    // Each mode its own mark, so the user sees which point a click takes.
    const QPointF s = m_view->toPixel(hit.point);
    const double r = 5;
    painter.setPen(QPen(QColor(255, 200, 0), 2));
    painter.setBrush(Qt::NoBrush);
    auto cross = [&] {
        painter.drawLine(QPointF(s.x() - r, s.y() - r), QPointF(s.x() + r, s.y() + r));
        painter.drawLine(QPointF(s.x() - r, s.y() + r), QPointF(s.x() + r, s.y() - r));
    };
    switch (hit.mode) {
    case ed::kSnapEnd:
        painter.drawRect(QRectF(s.x() - r, s.y() - r, 2 * r, 2 * r));
        break;
    case ed::kSnapMid:
        painter.drawPolygon(QPolygonF({QPointF(s.x(), s.y() - r), QPointF(s.x() + r, s.y() + r),
                                       QPointF(s.x() - r, s.y() + r)}));
        break;
    case ed::kSnapCen:
        painter.drawEllipse(s, r, r);
        break;
    case ed::kSnapNod:
        painter.drawEllipse(s, r, r);
        cross();
        break;
    case ed::kSnapQua:
        painter.drawPolygon(QPolygonF({QPointF(s.x(), s.y() - r), QPointF(s.x() + r, s.y()),
                                       QPointF(s.x(), s.y() + r), QPointF(s.x() - r, s.y())}));
        break;
    case ed::kSnapInt:
        cross();
        break;
    case ed::kSnapIns:
        painter.drawRect(QRectF(s.x() - r, s.y() - r, r, r));
        painter.drawRect(QRectF(s.x(), s.y(), r, r));
        break;
    case ed::kSnapPer:
        painter.drawLine(QPointF(s.x() - r, s.y() + r), QPointF(s.x() + r, s.y() + r));
        painter.drawLine(QPointF(s.x() - r, s.y() + r), QPointF(s.x() - r, s.y() - r));
        painter.drawPolyline(QPolygonF(
            {QPointF(s.x() - r, s.y()), QPointF(s.x(), s.y()), QPointF(s.x(), s.y() + r)}));
        break;
    case ed::kSnapTan:
        // A circle with a line on top of it.
        painter.drawEllipse(s, r, r);
        painter.drawLine(QPointF(s.x() - r, s.y() - r), QPointF(s.x() + r, s.y() - r));
        break;
    case ed::kSnapNea:
        // An hourglass.
        painter.drawPolygon(
            QPolygonF({QPointF(s.x() - r, s.y() - r), QPointF(s.x() + r, s.y() - r),
                       QPointF(s.x() - r, s.y() + r), QPointF(s.x() + r, s.y() + r)}));
        break;
    }
}

void MainWindow::paintViewBox(QPainter& painter) const {
    // The box keeps the view's proportions: about the pointer while it is
    // placed, about its centre (the base) with the pointer on its border
    // while it is sized.
    const double aspect = static_cast<double>(m_view->width()) / std::max(1, m_view->height());
    AcGePoint3d center = *m_pointer;
    double height = *m_request->viewBox;
    if (m_request->base) {
        center = m_editor.ucs().toWorld(*m_request->base);
        height = std::max(2 * std::abs(m_pointer->y - center.y),
                          2 * std::abs(m_pointer->x - center.x) / aspect);
    }
    double upp = m_view->unitsPerPixel();
    QPointF c = m_view->toPixel(center);
    double halfW = height * aspect / 2 / upp, halfH = height / 2 / upp;
    painter.setPen(QPen(QColor(120, 200, 255), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(c.x() - halfW, c.y() - halfH, 2 * halfW, 2 * halfH));
    // A cross marks the centre.
    painter.drawLine(QPointF(c.x() - 4, c.y()), QPointF(c.x() + 4, c.y()));
    painter.drawLine(QPointF(c.x(), c.y() - 4), QPointF(c.x(), c.y() + 4));
}

void MainWindow::paintOverlay(QPainter& painter) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    paintHighlight(painter);
    paintVectors(painter);
    if (m_boxStart && m_pointer) {
        QPointF a = m_view->toPixel(*m_boxStart), b = m_view->toPixel(*m_pointer);
        bool crossing = m_pointer->x < m_boxStart->x;
        QColor fill = crossing ? QColor(60, 200, 90, 50) : QColor(60, 120, 230, 50);
        QPen pen(crossing ? QColor(60, 200, 90) : QColor(60, 120, 230));
        pen.setStyle(crossing ? Qt::DashLine : Qt::SolidLine);
        painter.setPen(pen);
        painter.setBrush(fill);
        painter.drawRect(QRectF(a, b).normalized());
    }
    if (m_pointer && m_request) {
        QPointF at = m_view->toPixel(*m_pointer);
        painter.setBrush(Qt::NoBrush);
        if (m_request->viewBox) {
            paintViewBox(painter);
        } else if (m_request->base && wantsPoint()) {
            AcGePoint3d base = m_editor.ucs().toWorld(*m_request->base);
            QPointF from = m_view->toPixel(base);
            QPointF to = m_view->toPixel(snapped(*m_pointer));
            painter.setPen(QPen(QColor(230, 230, 230), 1, Qt::DashLine));
            if (m_request->kind == ed::RequestKind::Corner)
                painter.drawRect(QRectF(from, to).normalized());
            else
                painter.drawLine(from, to);
        }
        if (auto hit = snapAt(*m_pointer))
            paintSnapMarker(painter, *hit);
        painter.setPen(QPen(QColor(200, 200, 200), 1));
        switch (m_request->kind) {
        case ed::RequestKind::Entity:
        case ed::RequestKind::NestedEntity:
        case ed::RequestKind::Selection:
        case ed::RequestKind::Command: {
            double half = pickBox() / m_view->unitsPerPixel();
            painter.drawRect(QRectF(at.x() - half, at.y() - half, 2 * half, 2 * half));
            break;
        }
        default:
            break;
        }
        if (wantsPoint() || m_request->kind == ed::RequestKind::Command) {
            painter.drawLine(QPointF(0, at.y()), QPointF(m_view->width(), at.y()));
            painter.drawLine(QPointF(at.x(), 0), QPointF(at.x(), m_view->height()));
        }
    }
    painter.restore();
}

} // namespace cad::app::window
