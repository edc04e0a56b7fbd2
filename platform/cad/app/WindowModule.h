// The drawing window, loaded at run time from the module folder like the Qt
// dialog backend, so that cadhost links no Qt and runs without it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace cad::ed {
class Editor;
}

namespace cad::app {

/// Where the editor's commands come from while the window is up.
enum class WindowInput { CommandLine, ScriptsOnly };

class WindowModule {
public:
    /// Loads the window library from `folder` and opens the window over
    /// the editor (the Qt backend must be running). Null, with the reason
    /// in `why`, when it cannot.
    static std::unique_ptr<WindowModule> open(const std::filesystem::path& folder,
                                              ed::Editor& editor, WindowInput input,
                                              std::string& why);
    /// Closes the window; the library stays loaded (Qt cannot be unloaded).
    ~WindowModule();
    WindowModule(const WindowModule&) = delete;
    WindowModule& operator=(const WindowModule&) = delete;

private:
    using CloseFunction = void (*)(void*);
    WindowModule(void* window, CloseFunction close) : m_window(window), m_close(close) {}

    void* m_window;
    CloseFunction m_close;
};

} // namespace cad::app
