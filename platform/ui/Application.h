// Process-wide facts the dialog layer needs from the program: its name (the
// default caption of message boxes) and its main window (the usual owner of
// dialogs and message boxes).
#pragma once

#include <string>
#include <string_view>

namespace ui {

class Window;

void setApplicationName(std::string_view name);
/// "" until the program sets it.
const std::string& applicationName();

/// The program's main window, or null when it has none (a headless host).
/// The window must outlive its registration; set null before destroying it.
void setMainWindow(Window* window);
Window* mainWindow();

} // namespace ui
