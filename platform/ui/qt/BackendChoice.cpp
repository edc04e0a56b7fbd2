// Loading the Qt backend by path from beside libui.so, never through the
// library search path or the current folder.
#include "platform/ui/qt/BackendChoice.h"

#include "platform/ui/Log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

namespace ui {

namespace {

using CreateFunction = Backend* (*)();
using ProcessFunction = void (*)(int);
using EscapeFunction = int (*)();

struct QtLibrary {
    void* handle = nullptr;
    CreateFunction create = nullptr;
    ProcessFunction process = nullptr;
    EscapeFunction escape = nullptr;
};

QtLibrary& library() {
    static QtLibrary loaded;
    return loaded;
}

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

/// The folder of libui.so, where the build and the installation put the
/// other modules of the dialog layer.
std::filesystem::path moduleFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ui::backend), &info) == 0 || !info.dli_fname)
        return {};
    std::error_code ec;
    std::filesystem::path path = std::filesystem::canonical(info.dli_fname, ec);
    return ec ? std::filesystem::path() : path.parent_path();
}

/// Loads the library once; an empty string on success, else the reason.
std::string loadLibrary() {
    QtLibrary& lib = library();
    if (lib.handle)
        return {};
    std::filesystem::path folder = moduleFolder();
    std::filesystem::path file = folder / "libui_qt.so";
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_regular_file(file, ec))
        return "the Qt backend is not part of this build";
    // The library stays loaded: Qt cannot be unloaded safely.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        return std::string("the Qt backend cannot be loaded: ") + (why ? why : "unknown error");
    }
    auto create = reinterpret_cast<CreateFunction>(dlsym(handle, "qelt_ui_qt_create_backend"));
    auto process = reinterpret_cast<ProcessFunction>(dlsym(handle, "qelt_ui_qt_process_events"));
    if (!create || !process) {
        dlclose(handle);
        return "the Qt backend library lacks its entry points";
    }
    lib = {handle, create, process,
           reinterpret_cast<EscapeFunction>(dlsym(handle, "qelt_ui_qt_take_escape"))};
    return {};
}

/// Platforms that draw into memory only: Qt starts on them always.
bool invisiblePlatform() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    std::string_view name = platform ? platform : "";
    return name.starts_with("offscreen") || name.starts_with("minimal");
}

/// Qt ends the process when its platform cannot start (a display that
/// cannot be reached), so a child process tries first. The offscreen and
/// minimal platforms always start.
bool qtStartsInChild() {
    if (invisiblePlatform())
        return true;
    pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        // Quiet: the parent says what happened.
        int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDERR_FILENO);
            dup2(null, STDOUT_FILENO);
        }
        Backend* made = library().create();
        _exit(made ? 0 : 1);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

std::optional<BackendKind> requestedBackend(int argc, const char* const* argv) {
    std::optional<BackendKind> wanted;
    for (int i = 1; i < argc && argv[i]; ++i) {
        std::string_view arg = argv[i];
        std::string_view value;
        if (arg == "--ui" && i + 1 < argc && argv[i + 1])
            value = argv[++i];
        else if (arg.starts_with("--ui="))
            value = arg.substr(5);
        else
            continue;
        if (value == "text")
            wanted = BackendKind::Text;
        else if (value == "qt")
            wanted = BackendKind::Qt;
    }
    return wanted;
}

bool displayAvailable() {
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") || isSet("QT_QPA_PLATFORM");
}

BackendKind preferredBackend(int argc, const char* const* argv) {
    std::optional<BackendKind> asked = requestedBackend(argc, argv);
    if (asked == BackendKind::Text || !displayAvailable())
        return BackendKind::Text;
    // Windows nobody sees would wait for ever for a click; the test
    // environment sets such a platform for every program it runs.
    if (invisiblePlatform() && !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY") &&
        asked != BackendKind::Qt)
        return BackendKind::Text;
    return BackendKind::Qt;
}

BackendChoice chooseBackend(int argc, const char* const* argv,
                            const std::function<std::unique_ptr<Backend>()>& makeTextBackend) {
    BackendChoice choice;
    bool askedForQt = requestedBackend(argc, argv) == BackendKind::Qt;
    if (preferredBackend(argc, argv) == BackendKind::Qt) {
        std::string why = loadLibrary();
        if (why.empty() && !qtStartsInChild())
            why = "the Qt backend cannot reach the display";
        if (why.empty()) {
            if (Backend* made = library().create()) {
                choice.backend.reset(made);
                choice.kind = BackendKind::Qt;
                return choice;
            }
            why = "the Qt backend did not start";
        }
        choice.note = why + "; using the text backend";
    } else if (askedForQt) {
        choice.note = "no display for the Qt backend; using the text backend";
    }
    choice.backend = makeTextBackend();
    choice.kind = BackendKind::Text;
    return choice;
}

bool qtBackendLoaded() {
    return library().handle != nullptr;
}

void processEvents(std::chrono::milliseconds maxTime) {
    if (library().process)
        library().process(static_cast<int>(maxTime.count()));
}

bool escapePressed() {
    return library().escape && library().escape() != 0;
}

bool waitForInput(int fd) {
    pollfd p{fd, POLLIN, 0};
    while (true) {
        // With windows open, wake up often enough to keep them painted and
        // their timers running.
        int timeout = qtBackendLoaded() ? 20 : -1;
        int ready = poll(&p, 1, timeout);
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
        processEvents(std::chrono::milliseconds(10));
    }
}

} // namespace ui
