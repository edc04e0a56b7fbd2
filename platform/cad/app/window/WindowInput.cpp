// The queue of window lines and the input source over it.
#include "platform/cad/app/window/WindowInput.h"

#include <QCoreApplication>
#include <QEventLoop>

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

} // namespace

void WindowInput::submit(std::string line) {
    m_lines.push_back(std::move(line));
}

std::optional<std::string> WindowInput::readLine() {
    while (m_lines.empty() && !m_closed) {
        if (m_waitHook) {
            std::function<void()> hook = m_waitHook;
            hook();
            if (!m_lines.empty() || m_closed)
                break;
        }
        // With a hook the hook is the user: run what is pending and ask it
        // again rather than sleep until an event nobody will send.
        QCoreApplication::processEvents(m_waitHook ? QEventLoop::AllEvents
                                                   : QEventLoop::WaitForMoreEvents);
    }
    if (m_lines.empty())
        return std::nullopt;
    std::string line = std::move(m_lines.front());
    m_lines.pop_front();
    return line;
}

std::unique_ptr<ed::InputSource> WindowInput::makeSource(std::shared_ptr<WindowInput> input) {
    return std::make_unique<Source>(std::move(input));
}

} // namespace cad::app::window
