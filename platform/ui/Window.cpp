// Top-level windows.
#include "platform/ui/Window.h"

#include "platform/ui/Backend.h"

#include <algorithm>

namespace ui {

// Holds the state of a top-level window and tells the attached peer when it changes. Setters store
// the new value first and then call windowChanged, because the peer reads the value back from the
// window; without a peer the call does nothing, so a window can be prepared before it is shown.
// Timers are only recorded here: the backend watches the list and calls fireTimer when one is due.
Window::Window(std::string caption, WindowStyles styles, Size clientSize)
    : m_caption(std::move(caption)), m_styles(styles), m_clientSize(clientSize) {}

Window::~Window() {
    // A window destroyed while shown takes its view with it.
    if (m_peer && backend())
        backend()->destroyWindow(*this);
}

void Window::setCaption(std::string caption) {
    // An equal caption stops here, so the peer is not made to redraw for nothing.
    if (m_caption == caption)
        return;
    m_caption = std::move(caption);
    windowChanged(WindowChange::Caption);
}

void Window::setClientSize(Size size) {
    if (m_clientSize == size)
        return;
    m_clientSize = size;
    windowChanged(WindowChange::Geometry);
}

bool Window::show(Window* owner) {
    // A window that is already open keeps its present owner; the argument is ignored.
    if (m_peer)
        return true;
    Backend* b = backend();
    return b && b->showWindow(*this, owner);
}

void Window::destroy() {
    if (m_peer && backend())
        backend()->destroyWindow(*this);
}

void Window::invalidate() {
    windowChanged(WindowChange::Repaint);
}

void Window::update() {
    if (m_peer)
        m_peer->updateNow();
}

void Window::setTimer(int id, std::chrono::milliseconds interval, TimerMode mode) {
    auto it =
        std::find_if(m_timers.begin(), m_timers.end(), [id](const Timer& t) { return t.id == id; });
    // Setting an existing id again replaces its entry in place but takes a new sequence number, so
    // it ranks as the latest timer set.
    Timer timer{id, interval, mode, ++m_timerSequence};
    if (it != m_timers.end())
        *it = timer;
    else
        m_timers.push_back(timer);
    windowChanged(WindowChange::Timers);
}

bool Window::killTimer(int id) {
    auto it =
        std::find_if(m_timers.begin(), m_timers.end(), [id](const Timer& t) { return t.id == id; });
    if (it == m_timers.end())
        return false;
    m_timers.erase(it);
    windowChanged(WindowChange::Timers);
    return true;
}

void Window::attachPeer(WindowPeer* peer, Window* owner) {
    m_peer = peer;
    m_owner = owner;
}

void Window::detachPeer() {
    m_peer = nullptr;
}

void Window::fireTimer(int id) {
    auto it =
        std::find_if(m_timers.begin(), m_timers.end(), [id](const Timer& t) { return t.id == id; });
    // A timer killed in the meantime, for instance by another timer's handler, is passed over.
    if (it == m_timers.end())
        return;
    // A handler that opens a message box runs a nested loop, which must not
    // fire the same timer into the handler again.
    if (m_firing && m_firingTimer == id)
        return;
    // Killing it before the handler runs lets the handler set the same id again without losing the
    // new timer. `it` is invalid afterwards.
    if (it->mode == TimerMode::OneShot)
        killTimer(id);
    bool wasFiring = m_firing;
    int previous = m_firingTimer;
    m_firing = true;
    m_firingTimer = id;
    onTimer(id);
    m_firing = wasFiring;
    m_firingTimer = previous;
}

void Window::windowChanged(WindowChange change) {
    if (m_peer)
        m_peer->windowChanged(change);
}

} // namespace ui
