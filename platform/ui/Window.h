// Top-level windows: dialogs, the host's main window, and custom-painted
// pop-ups such as a splash window. A window holds its caption, client size,
// owner and timers; a backend shows it through a WindowPeer.
#pragma once

#include "platform/ui/Flags.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/WindowPeer.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace ui {

class Painter;

enum class WindowStyle : std::uint32_t {
    Popup = 1u << 0, ///< no parent frame of its own; placed over its owner
    Caption = 1u << 1,
    SysMenu = 1u << 2, ///< has a close box
    ModalFrame = 1u << 3,
    DialogFrame = 1u << 4, ///< thin fixed frame without caption
    ToolWindow = 1u << 5,  ///< not shown in the task bar
    ClientEdge = 1u << 6,  ///< sunken edge round the client area
    MainWindow = 1u << 7,  ///< the application's main frame
};
using WindowStyles = Flags<WindowStyle>;

enum class TimerMode {
    Repeat,  ///< fires until killed
    OneShot, ///< killed just before it fires
};

struct Timer {
    int id = 0;
    std::chrono::milliseconds interval{0};
    TimerMode mode = TimerMode::Repeat;
    std::uint64_t sequence = 0; ///< order of setting, for deterministic firing
};

class Window {
public:
    Window(std::string caption, WindowStyles styles, Size clientSize);
    /// Closes the window first if it is still shown.
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    const std::string& caption() const { return m_caption; }
    void setCaption(std::string caption);
    WindowStyles styles() const { return m_styles; }
    /// Size of the client area in pixels.
    Size clientSize() const { return m_clientSize; }
    void setClientSize(Size size);
    /// The window this one is owned by (shown over, centred on): null for
    /// none.
    Window* owner() const { return m_owner; }

    /// Shows the window modeless, owned by `owner`, centred over it. Returns
    /// false when there is no backend to show it. Showing an open window
    /// does nothing.
    bool show(Window* owner);
    /// Closes a modeless window; nothing when it is not open.
    void destroy();
    /// Shown, modal or modeless.
    bool isOpen() const { return m_peer != nullptr; }

    /// Whether paint() draws the client area (custom-painted windows, the
    /// default) or the backend draws controls (dialogs).
    virtual bool isCustomPainted() const { return true; }
    /// Paints the client area of a custom-painted window.
    virtual void paint(Painter& painter) {}
    /// Asks for a paint soon.
    void invalidate();
    /// Paints now whatever is invalid ("repaint at once").
    void update();

    /// Sets (or resets) a timer. The backend fires it through fireTimer; the
    /// text backend fires timers when it waits for the next action.
    void setTimer(int id, std::chrono::milliseconds interval, TimerMode mode = TimerMode::Repeat);
    /// Kills a timer; false when it was not set.
    bool killTimer(int id);
    const std::vector<Timer>& timers() const { return m_timers; }
    virtual void onTimer(int id) {}

    // Backend side.
    WindowPeer* peer() const { return m_peer; }
    void attachPeer(WindowPeer* peer, Window* owner);
    void detachPeer();
    /// Runs the timer's handler; a one-shot timer is killed first. Nothing
    /// when the timer is not set or its handler is already running.
    void fireTimer(int id);

protected:
    void windowChanged(WindowChange change);
    /// For classes that learn their styles after construction (dialogs).
    void setStyles(WindowStyles styles) { m_styles = styles; }

private:
    std::string m_caption;
    WindowStyles m_styles;
    Size m_clientSize;
    Window* m_owner = nullptr;
    WindowPeer* m_peer = nullptr;
    std::vector<Timer> m_timers;
    std::uint64_t m_timerSequence = 0;
    int m_firingTimer = 0;
    bool m_firing = false;
};

} // namespace ui
