// The queue of window lines and the input source over it.
#include "platform/cad/app/window/WindowInput.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>

namespace cad::app::window {

namespace {

/// A user at the window counts as a user at the terminal (dialogs show);
/// the editor echoes the answers, as the window has no echo of its own.
class Source : public ed::InputSource {
public:
    explicit Source(std::shared_ptr<WindowInput> input) : m_input(std::move(input)) {}
    std::optional<std::string> readLine() override { return m_input->readLine(); }
    ed::SourceKind kind() const override { return ed::SourceKind::Terminal; }
    ed::Echo echo() const override { return ed::Echo::Answers; }
    std::string name() const override { return "window"; }
    bool lineReady() const override { return m_input->lineReady(); }

private:
    std::shared_ptr<WindowInput> m_input;
};

bool isLine(const std::variant<std::string, ed::TrackedInput>& item) {
    return std::holds_alternative<std::string>(item);
}

} // namespace

void WindowInput::submit(std::string line) {
    m_queue.emplace_back(std::move(line));
}

void WindowInput::submitTracked(const ed::TrackedInput& event) {
    if (event.kind == ed::TrackedKind::Line)
        return;
    if (event.kind == ed::TrackedKind::Moved && !m_queue.empty()) {
        auto* last = std::get_if<ed::TrackedInput>(&m_queue.back());
        if (last && last->kind == ed::TrackedKind::Moved) {
            *last = event;
            return;
        }
    }
    m_queue.emplace_back(event);
}

void WindowInput::dropTracked() {
    std::erase_if(m_queue, [](const auto& item) { return !isLine(item); });
}

bool WindowInput::lineReady() const {
    return std::any_of(m_queue.begin(), m_queue.end(), isLine);
}

void WindowInput::waitOnce() {
    if (m_waitHook) {
        std::function<void()> hook = m_waitHook;
        hook();
        if (!m_queue.empty() || m_closed)
            return;
    }
    // With a hook the hook is the user: run what is pending and ask it
    // again rather than sleep until an event nobody will send.
    QCoreApplication::processEvents(m_waitHook ? QEventLoop::AllEvents
                                               : QEventLoop::WaitForMoreEvents);
}

std::optional<std::string> WindowInput::readLine() {
    while (true) {
        while (!m_queue.empty() && !isLine(m_queue.front()))
            m_queue.pop_front();
        if (!m_queue.empty() || m_closed)
            break;
        waitOnce();
    }
    if (m_queue.empty())
        return std::nullopt;
    std::string line = std::move(std::get<std::string>(m_queue.front()));
    m_queue.pop_front();
    return line;
}

ed::TrackedInput WindowInput::readTracked() {
    while (m_queue.empty() && !m_closed)
        waitOnce();
    if (m_queue.empty() || isLine(m_queue.front()))
        return {};
    ed::TrackedInput event = std::get<ed::TrackedInput>(m_queue.front());
    m_queue.pop_front();
    return event;
}

std::unique_ptr<ed::InputSource> WindowInput::makeSource(std::shared_ptr<WindowInput> input) {
    return std::make_unique<Source>(std::move(input));
}

} // namespace cad::app::window
