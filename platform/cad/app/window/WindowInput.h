// The lines the window gives the editor: typed in the command line, chosen
// among the keywords, or made from the mouse (a click gives the point's
// coordinates as they would be typed). Reading a line runs the window's
// events until there is one, so the editor's prompts wait while the window
// stays live, and every command and plug-in works unchanged.
#pragma once

#include "platform/cad/ed/InputRequest.h"
#include "platform/cad/ed/InputSource.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace cad::app::window {

class WindowInput {
public:
    /// Queues a line for the editor.
    void submit(std::string line);
    /// Queues a move of the pointer or a key for the ads_grread waiting
    /// (TrackedKind::Line is not queued this way). A move right after a
    /// move replaces it: a program that tracks the pointer wants where it
    /// is, not every place it went through.
    void submitTracked(const ed::TrackedInput& event);
    /// Drops the moves and keys not read (the request they were for ended).
    void dropTracked();
    /// The end of the input (the window closes): the editor's loop ends.
    void close() { m_closed = true; }
    bool isClosed() const { return m_closed; }
    bool lineReady() const;

    /// The next line, running window events until one is there; nullopt
    /// once closed and empty. Moves and keys before it are dropped.
    std::optional<std::string> readLine();
    /// The next move, key or line, running window events until one is
    /// there: a move or a key is taken, a line (or the end) left for
    /// readLine and told as TrackedKind::Line.
    ed::TrackedInput readTracked();

    /// Called each time the editor is about to wait for the user with
    /// nothing queued (tests act as the user there).
    void setWaitHook(std::function<void()> hook) { m_waitHook = std::move(hook); }

    /// A source for the editor's input reader that reads from the queue; it
    /// keeps the queue alive, so a read after the window is gone sees the
    /// end of the input.
    static std::unique_ptr<ed::InputSource> makeSource(std::shared_ptr<WindowInput> input);

private:
    /// Run the window's events (or the hook) once while nothing is queued.
    void waitOnce();

    std::deque<std::variant<std::string, ed::TrackedInput>> m_queue;
    bool m_closed = false;
    std::function<void()> m_waitHook;
};

} // namespace cad::app::window
