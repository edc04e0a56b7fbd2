// The program's name and main window as the dialog layer knows them.
#include "platform/ui/Application.h"

namespace ui {

namespace {
std::string& nameSlot() {
    static std::string name;
    return name;
}
Window*& mainWindowSlot() {
    static Window* window = nullptr;
    return window;
}
} // namespace

void setApplicationName(std::string_view name) {
    nameSlot() = std::string(name);
}
const std::string& applicationName() {
    return nameSlot();
}
void setMainWindow(Window* window) {
    mainWindowSlot() = window;
}
Window* mainWindow() {
    return mainWindowSlot();
}

} // namespace ui
