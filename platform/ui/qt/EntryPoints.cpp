// The functions the backend choice (BackendChoice.h) finds by name when it
// loads this library at run time, so programs need not link Qt themselves.
#include "platform/ui/qt/QtBackend.h"

#include <chrono>
#include <exception>

extern "C" {

/// A new Qt backend, or null when it cannot start.
__attribute__((visibility("default"))) ui::Backend* qelt_ui_qt_create_backend() {
    try {
        return new ui::qt::QtBackend();
    } catch (const std::exception&) {
        return nullptr;
    }
}

__attribute__((visibility("default"))) void qelt_ui_qt_process_events(int milliseconds) {
    ui::qt::processEvents(std::chrono::milliseconds(milliseconds));
}

__attribute__((visibility("default"))) int qelt_ui_qt_take_escape() {
    return ui::qt::takeEscapePressed() ? 1 : 0;
}

} // extern "C"
