// Wiring the main window into the host.
#include "platform/cad/app/window/HostWindow.h"

#include "platform/cad/ed/Editor.h"
#include "platform/ui/Application.h"
#include "platform/ui/qt/QtBackend.h"

#include <iostream>

namespace cad::app::window {

// Points the editor's output, the host's main window and, for WindowCommands::Window, its input at
// a MainWindow owned here. The destructor takes back the first two; MainWindow's own destructor
// closes the input.
HostWindow::HostWindow(ed::Editor& editor, WindowCommands commands)
    : m_editor(editor), m_handle("cadhost", ui::WindowStyle::MainWindow, ui::Size{1000, 720}),
      m_window(std::make_unique<MainWindow>(editor)) {
    MainWindow* shown = m_window.get();
    m_editor.setOutput([shown](std::string_view text) {
        std::cout << text << std::flush;
        shown->showOutput(text);
    });
    ui::qt::setHostWidget(m_handle, shown);
    ui::setMainWindow(&m_handle);
    if (commands == WindowCommands::Window)
        m_editor.input().appendSource(m_window->inputSource());
    m_window->show();
}

HostWindow::~HostWindow() {
    ui::setMainWindow(nullptr);
    ui::qt::setHostWidget(m_handle, nullptr);
    // The output function set by the constructor holds a raw pointer to the window, so it is
    // replaced before m_window is destroyed.
    m_editor.setOutput([](std::string_view text) { std::cout << text << std::flush; });
}

} // namespace cad::app::window
