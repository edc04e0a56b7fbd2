// The functions cadhost finds by name when it loads this library at run
// time, so the host itself links no Qt.
#include "platform/cad/app/window/HostWindow.h"

#include <exception>

extern "C" {

/// Opens the window over the editor; commands from the window's command
/// line unless `scriptsOnly`. Null when it cannot be built.
__attribute__((visibility("default"))) void* qelt_cad_window_open(cad::ed::Editor* editor,
                                                                  int scriptsOnly) {
    if (!editor)
        return nullptr;
    try {
        return new cad::app::window::HostWindow(
            *editor, scriptsOnly ? cad::app::window::WindowCommands::Scripts
                                 : cad::app::window::WindowCommands::Window);
    } catch (const std::exception&) {
        return nullptr;
    }
}

__attribute__((visibility("default"))) void qelt_cad_window_close(void* window) {
    delete static_cast<cad::app::window::HostWindow*>(window);
}

} // extern "C"
