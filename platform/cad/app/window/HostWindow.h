// The drawing window as the host runs it: shown, registered as the host's
// main window (adsw_acadMainWnd, the owner of every dialog and message
// box), with the editor's output in its command line as well as on
// standard output, and (unless scripts give the input) the command line's
// lines as the editor's input.
#pragma once

#include "platform/cad/app/window/MainWindow.h"
#include "platform/ui/Window.h"

#include <memory>

namespace cad::ed {
class Editor;
}

namespace cad::app::window {

/// Where the editor's commands come from while the window is up.
enum class WindowCommands {
    /// The window's command line and mouse, after any queued sources.
    Window,
    /// The scripts already queued only: the window shows them run.
    Scripts,
};

class HostWindow {
public:
    /// Needs the Qt dialog backend running (its QApplication).
    HostWindow(ed::Editor& editor, WindowCommands commands);
    /// Unregisters the main window and gives the output back to standard
    /// output alone.
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    MainWindow& window() const { return *m_window; }

private:
    ed::Editor& m_editor;
    ui::Window m_handle;
    std::unique_ptr<MainWindow> m_window;
};

} // namespace cad::app::window
