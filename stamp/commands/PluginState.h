// The plot-stamp plug-in's process-wide state between commands: the
// remembered height and rotation of new stamps, the pending automatic-load
// check, the splash binding, the owner window of its dialogs and its two
// reactors. Made when the module is loaded, kept until it is unloaded.
#pragma once

#include "stamp/model/DbStampReactor.h"
#include "stamp/model/EditorStampReactor.h"

#include "host/windows.h"

namespace ui {
class Window;
}

namespace vistag {

/// The name under which the plug-in announces itself to the splash library.
inline constexpr const char* kProgramName = "Plot Stamp 1.07";
/// The command group of the eight commands.
inline constexpr const char* kCommandGroup = "QELTVISTAG";

struct SplashBinding {
    HMODULE library = nullptr;
    void (*addProgram)(const char* name, ui::Window* owner) = nullptr;
    void (*initDone)(const char* name) = nullptr;
    void (*deleteProgram)(const char* name) = nullptr;
};

struct PluginState {
    /// Height offered by the height prompt of a new stamp; 0 when none is
    /// remembered.
    double textSize = 0.0;
    /// Rotation offered by the rotation prompt, radians.
    double rotation = 0.0;
    /// The automatic-load check has not been queued since the load.
    bool checkPending = true;
    /// Owner of the plug-in's dialogs and message boxes; null in a host
    /// without a main window.
    ui::Window* mainWindow = nullptr;
    SplashBinding splash;
    EditorStampReactor editorReactor;
    DbStampReactor dbReactor;
};

/// The one state of the loaded module.
PluginState& pluginState();

} // namespace vistag
