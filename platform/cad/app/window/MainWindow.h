// The host's main window: the drawing view in the middle, the command line
// under it, a status bar with the pointer's coordinates and the current
// layer, and the drawing's name in the title. It hears what the editor asks
// for and lets the mouse answer: a click gives a point (snapped when object
// snap is on), a pick box an entity, a drag a window (left to right) or a
// crossing (right to left) selection, a keyword button its keyword, and
// Escape cancels as "^C" does; closing the window is QUIT. Every answer goes in as the line a user
// would type, so the prompts stay one code path.
#pragma once

#include "platform/cad/app/window/View.h"
#include "platform/cad/app/window/WindowInput.h"
#include "platform/cad/ed/InputRequest.h"
#include "platform/cad/ed/ObjectSnap.h"

#include <QMainWindow>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QKeyEvent;
class QLabel;

namespace cad::ed {
class Editor;
}

namespace cad::app::window {

class CommandPanel;

class MainWindow : public QMainWindow, public ed::InputRequestObserver {
public:
    /// Becomes the editor's request observer for its lifetime and takes the
    /// transaction manager's graphics flushes (repainting at once).
    explicit MainWindow(ed::Editor& editor, QWidget* parent = nullptr);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    view::DrawingView& view() const { return *m_view; }
    CommandPanel& commandLine() const { return *m_panel; }
    WindowInput& input() { return *m_input; }
    /// A source of the editor's input fed by this window.
    std::unique_ptr<ed::InputSource> inputSource() const {
        return WindowInput::makeSource(m_input);
    }
    QLabel& coordinates() const { return *m_coordinates; }
    QLabel& layer() const { return *m_layer; }

    /// Shows text the editor wrote (the editor's output goes here as well
    /// as wherever else it goes).
    void showOutput(std::string_view text);
    /// Takes the drawing's changes into the view and repaints; a new
    /// drawing (OPEN, NEW) is shown from its extents.
    void refresh();

    // InputRequestObserver
    void requestChanged(const ed::InputRequest* now) override;
    std::optional<AcGePoint3d> pointer() const override { return m_pointer; }
    bool tracksPointer() const override { return true; }
    ed::TrackedInput waitTracked() override { return m_input->readTracked(); }
    void drawVector(const AcGePoint3d& from, const AcGePoint3d& to, int color,
                    ed::VectorStyle style) override;
    void clearVectors() override;
    /// The vectors of ads_grdraw shown now.
    std::size_t vectorCount() const { return m_vectors.size(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void lineEntered(const std::string& line);
    void pointerMoved(const AcGePoint3d& world);
    void leftPressed(const AcGePoint3d& world, Qt::KeyboardModifiers modifiers);
    /// Whether a click now chooses objects for the next command (at
    /// "Command: ", PICKFIRST on).
    bool choosesFirst() const;
    void leftReleased(const AcGePoint3d& world);
    void cancel();
    /// The right button: Enter at a prompt, the last command again at
    /// "Command: ".
    void rightClicked();
    /// A key pressed while ads_grread waits with the pointer over the
    /// drawing goes to the program as it is; true when it went.
    bool trackedKey(const QKeyEvent& key);
    bool tracking(ed::Tracking mode) const;
    /// The point a click at `world` gives: snapped by the typed override or
    /// the running OSMODE for requests of points.
    AcGePoint3d snapped(const AcGePoint3d& world) const;
    std::optional<ed::SnapHit> snapAt(const AcGePoint3d& world) const;
    /// How many decimals a point goes in with: to the pixel (a click), or
    /// all (a snapped point).
    enum class Precision { Pixel, Exact };
    /// The text a user would type for a world point (in the UCS).
    std::string pointText(const AcGePoint3d& world, Precision precision = Precision::Pixel) const;
    void submitPoint(const AcGePoint3d& world, Precision precision = Precision::Pixel);
    /// A point that picks: the editor's pick box measures this view until
    /// the request is answered.
    void submitPick(const AcGePoint3d& world);
    void finishBox(const AcGePoint3d& world);
    void paintOverlay(QPainter& painter) const;
    void paintVectors(QPainter& painter) const;
    void paintSnapMarker(QPainter& painter, const ed::SnapHit& hit) const;
    /// ZOOM Dynamic's view box.
    void paintViewBox(QPainter& painter) const;
    /// The objects chosen before a command or by the selection under way,
    /// dashed over the drawing.
    void paintHighlight(QPainter& painter) const;
    void updateTitle();
    void updateStatus();
    bool wantsPoint() const;
    double pickBox() const;

    ed::Editor& m_editor;
    view::DrawingView* m_view;
    CommandPanel* m_panel;
    QLabel* m_coordinates;
    QLabel* m_layer;
    std::shared_ptr<WindowInput> m_input = std::make_shared<WindowInput>();
    std::optional<ed::InputRequest> m_request;
    AcDbDatabase* m_shown = nullptr;
    std::optional<AcGePoint3d> m_pointer;
    /// The press that began a selection box (world), while one is open.
    std::optional<AcGePoint3d> m_boxStart;
    QPointF m_pressPixel;
    bool m_boxDragged = false;
    /// A snap typed for the next point ("end"), cleared when used.
    int m_snapOverride = 0;
    struct Vector {
        AcGePoint3d from, to;
        int color;
        ed::VectorStyle style;
    };
    std::vector<Vector> m_vectors;
};

} // namespace cad::app::window
