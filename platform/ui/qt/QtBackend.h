// The backend that shows the dialog layer with Qt 6 Widgets: each template
// becomes a real dialog with its controls at their dialog-unit places, and
// every click and key reaches the model as the same Action the text backend
// makes from a "DLG" line. A modal dialog, message box or file dialog runs a
// nested Qt event loop, so handlers may open further modal things.
#pragma once

#include "platform/ui/Backend.h"

#include <chrono>
#include <memory>
#include <vector>

class QApplication;
class QObject;
class QWidget;

namespace ui {
class Control;
}

namespace ui::qt {

class WindowView;

class QtBackend : public Backend {
public:
    /// Uses the program's QApplication, or starts one (named after
    /// applicationName()) that lives as long as the backend. Qt must be able
    /// to reach its platform (a display, or QT_QPA_PLATFORM=offscreen).
    QtBackend();
    ~QtBackend() override;
    QtBackend(const QtBackend&) = delete;
    QtBackend& operator=(const QtBackend&) = delete;

    std::string_view name() const override { return "qt"; }
    /// Metrics of the Qt font the dialog font maps to (FontMapping.h).
    FontMetrics fontMetrics(const Font& font) override;
    int textWidth(const Font& font, std::string_view text) override;
    /// Scroll bar sizes from the Qt style; edges and borders as classic.
    int systemMetric(SystemMetric metric) override;
    /// Colours of the application's palette.
    Color systemColor(SystemColor color) override;

    int runModal(Dialog& dialog, Window* owner) override;
    bool showWindow(Window& window, Window* owner) override;
    void destroyWindow(Window& window) override;
    int messageBox(Window* owner, const MessageBoxRequest& request) override;
    FileDialogResult openFile(Window* owner, const FileDialogRequest& request) override;
    /// Shows the file in the help viewer, a window of its own that stays
    /// open beside the program.
    HelpResult showHelp(Window* owner, const std::filesystem::path& file,
                        HelpCommand command) override;
    void setWaitCursor(bool shown) override;

    /// The top-level widget of a shown window; null when it is not shown.
    QWidget* widgetOf(const Window& window) const;
    /// The widget that shows a control of a shown dialog; null when none.
    QWidget* widgetOf(const Control& control) const;
    /// The help viewer once help was shown, else null.
    QWidget* helpViewer() const;

private:
    WindowView* viewOf(const Window* window) const;
    QWidget* parentFor(Window* owner) const;
    void reactivate(Window* owner) const;

    std::unique_ptr<QApplication> m_application;
    std::vector<std::unique_ptr<WindowView>> m_views; ///< open windows, in opening order
    /// Views of windows closed from their own events (a timer of the
    /// window that closes it), deleted once that event is over.
    std::vector<std::unique_ptr<WindowView>> m_closed;
    std::unique_ptr<QObject> m_context; ///< cancels pending deferred work with the backend
    std::unique_ptr<QWidget> m_help;
    int m_waitCursors = 0;
};

/// Shows what is owned by `window` over `widget`: for a program's main
/// window that the program builds with Qt itself (the CAD host's drawing
/// window) instead of through the dialog layer. One such window at a time;
/// a null widget forgets it, and so does the widget's destruction.
void setHostWidget(const Window& window, QWidget* widget);

/// Runs the window system's pending events (paints, timers, input for
/// modeless windows) for at most `maxTime`; nothing when Qt is not running.
/// A host whose own loop waits for commands calls it while it waits.
void processEvents(std::chrono::milliseconds maxTime = std::chrono::milliseconds{0});

/// Runs the pending events, then answers whether Escape was pressed in one
/// of the program's windows since the last call (and forgets it). Long work
/// of the host (a plot) asks this to be stopped from a window. False when
/// Qt is not running.
bool takeEscapePressed();

} // namespace ui::qt
