// Finding the window library by path, never through the library search path.
#include "platform/cad/app/WindowModule.h"

#include <dlfcn.h>
#include <system_error>

namespace cad::app {

// Checks that the file exists, loads it, finds both entry points and only then opens the window.
// Each step that fails returns null with its own reason in `why`, so a WindowModule that exists
// holds an open window and the function that closes it.
std::unique_ptr<WindowModule> WindowModule::open(const std::filesystem::path& folder,
                                                 ed::Editor& editor, WindowInput input,
                                                 std::string& why) {
    using OpenFunction = void* (*)(ed::Editor*, int);
    std::filesystem::path file = folder / "libcad_window.so";
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_regular_file(file, ec)) {
        why = "the drawing window is not part of this build";
        return nullptr;
    }
    // RTLD_NOW makes an unresolved function fail here, where dlerror can explain it, instead of at
    // its first call.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = dlerror();
        why = std::string("the drawing window cannot be loaded: ") + (error ? error : "unknown");
        return nullptr;
    }
    auto openWindow = reinterpret_cast<OpenFunction>(dlsym(handle, "qelt_cad_window_open"));
    auto closeWindow = reinterpret_cast<CloseFunction>(dlsym(handle, "qelt_cad_window_close"));
    if (!openWindow || !closeWindow) {
        why = "the drawing window library lacks its entry points";
        return nullptr;
    }
    void* window = openWindow(&editor, input == WindowInput::ScriptsOnly ? 1 : 0);
    if (!window) {
        why = "the drawing window did not open";
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not reach it.
    return std::unique_ptr<WindowModule>(new WindowModule(window, closeWindow));
}

// The window keeps a reference to the editor, so this must run while the editor still exists.
WindowModule::~WindowModule() {
    m_close(m_window);
}

} // namespace cad::app
