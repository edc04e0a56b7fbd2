// What the Qt backend shows for one open window: a top-level widget and,
// for a dialog, one widget per control (children too), kept current from the
// model's change reports. User input on the widgets goes back to the model
// as Actions; owner-drawn controls and custom-painted windows paint through
// QtPainter.
#pragma once

#include "platform/ui/Action.h"
#include "platform/ui/WindowPeer.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

class QEventLoop;
class QKeyEvent;
class QMouseEvent;
class QPainter;
class QTimer;

namespace ui {
class Control;
class Dialog;
class Window;
} // namespace ui

namespace ui::qt {

enum class Modality { Modeless, Modal };

class WindowView : public QObject, public WindowPeer {
public:
    /// Builds the widgets; `parent` is the owner's widget (null: none), over
    /// which the window is centred.
    WindowView(Window& window, QWidget* parent);
    ~WindowView() override;

    Window& window() const { return m_window; }
    QWidget* widget() const { return m_top; }
    QWidget* widgetOf(const Control& control) const;

    /// Shows the window centred over its owner and gives the model's focus
    /// to its widget.
    void show(Modality modality);
    /// Runs a nested event loop until the dialog ends (returns at once when
    /// it already has).
    void runUntilEnded();
    void hide();

    void windowChanged(WindowChange change) override;
    void controlChanged(Control& control, Change change) override;
    void controlAdded(Control& control) override;
    void controlRemoved(Control& control) override;
    void updateNow() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Called by the widgets.
    void paintWindow(QPainter& painter);
    void paintControl(Control& control, QPainter& painter);
    void mouseOn(Control& control, const QMouseEvent& event);
    void keyOnWindow(QKeyEvent& event);
    void closeRequested();
    void schedulePainted();
    void comboOpened(Control& control);
    void comboClosed(QWidget* combo);

private:
    enum class ViewKind {
        Button,
        Check,
        Group,
        Label,
        LineEdit,
        TextEdit,
        Combo,
        List,
        Tree,
        OwnerDrawn
    };
    struct View {
        Control* control = nullptr;
        QWidget* widget = nullptr;
        ViewKind kind = ViewKind::Label;
        /// A report list's cell texts as its widget shows them.
        std::vector<std::vector<std::string>> rows;
    };

    void build(Control& control, QWidget* parent);
    QWidget* makeWidget(Control& control, QWidget* parent, ViewKind& kind);
    void connectSignals(View& view);
    void watch(QObject* object, Control& control);
    void refreshAll(View& view);
    void refresh(View& view, Change change);
    void refreshItems(View& view);
    void refreshSelection(View& view);
    void refreshEditSelection(View& view);
    void refreshColumns(View& view);
    void refreshRows(View& view);
    void placeWidget(View& view);
    void applyFocus();
    void syncTimers();
    bool routesKey(const View& view, const KeyEvent& key) const;
    /// Performs an action for the user; false when the view is gone.
    void act(const Action& action);
    Control* controlOf(QObject* object) const;
    View* viewOf(const Control& control);
    /// Edit text and selection as the widget holds them, fed to the model.
    void editFromWidget(QWidget* widget, bool textChanged);

    Window& m_window;
    Dialog* m_dialog = nullptr;
    QPointer<QWidget> m_top;
    std::unordered_map<const Control*, View> m_views;
    std::unordered_map<const QObject*, Control*> m_owners; ///< watched objects to their control
    struct TimerView {
        QTimer* timer;
        std::uint64_t sequence;
    };
    std::map<int, TimerView> m_timers;
    QEventLoop* m_loop = nullptr;
    int m_frame = 0; ///< pixels of frame drawn round a custom-painted client area
    int m_syncing = 0;
    bool m_paintQueued = false;
    bool m_closing = false;
};

} // namespace ui::qt
