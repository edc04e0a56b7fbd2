// The shared state of the splash library and its three exports.
#include "splash/Splash.h"

#include "platform/win/Module.h"
#include "splash/CDib.h"
#include "splash/SplashWindow.h"

#include <algorithm>
#include <memory>

namespace qeltdll {
namespace {

constexpr int kPictureResource = 134;

/// One instance per process, made when the library is loaded and gone when
/// it is unloaded, taking a window that still shows with it.
struct SplashState {
    std::vector<std::string> names;
    int pending = 0;
    CDIB picture;
    std::unique_ptr<SplashWindow> window;

    ~SplashState() {
        if (window)
            window->destroy();
    }
};

SplashState& state() {
    static SplashState instance;
    return instance;
}

HMODULE thisModule() {
    HMODULE module = nullptr;
    GetModuleHandleEx(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                          GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                      reinterpret_cast<LPCSTR>(&thisModule), &module);
    return module;
}

void openWindow(ui::Window* owner) {
    SplashState& s = state();
    // A missing picture leaves the default 16 by 16 black one in the corner.
    s.picture.loadResource(thisModule(), kPictureResource);
    s.window = std::make_unique<SplashWindow>(s.picture, s.names, s.pending);
    s.window->show(owner);
    s.window->invalidate();
    s.window->update();
}

} // namespace

const std::vector<std::string>& programNames() {
    return state().names;
}
int pendingCount() {
    return state().pending;
}
const ui::Window* splashWindow() {
    return state().window.get();
}

} // namespace qeltdll

using qeltdll::state;

extern "C" void AddProgram(const char* name, ui::Window* owner) {
    if (name == nullptr)
        return;
    auto& s = state();
    if (s.pending == 0)
        qeltdll::openWindow(owner);
    ++s.pending;
    s.names.emplace_back(name);
    if (s.window) {
        s.window->invalidate();
        s.window->update();
    }
}

extern "C" void InitDone(const char* name) {
    if (name == nullptr)
        return;
    auto& s = state();
    if (std::find(s.names.begin(), s.names.end(), name) == s.names.end())
        return;
    if (s.pending == 0) {
        if (s.window)
            s.window->invalidate();
        return;
    }
    if (--s.pending == 0 && s.window) {
        s.window->destroy();
        s.window.reset();
    }
}

extern "C" void DeleteProgram(const char* name) {
    if (name == nullptr)
        return;
    auto& s = state();
    auto found = std::find(s.names.begin(), s.names.end(), name);
    if (found != s.names.end())
        s.names.erase(found);
}
