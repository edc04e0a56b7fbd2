// Test automation over the text backend.
#include "platform/ui/text/Automation.h"

#include <utility>

namespace ui::text {

// Feeds a text backend from a queue that mixes action lines and test steps, and collects what it
// prints. Each read runs the steps at the front until a line turns up, and gives nullopt once the
// queue is empty.
std::optional<std::string> Automation::Source::readLine() {
    while (!m_items.empty()) {
        auto item = std::move(m_items.front());
        // Popped before it runs, so a step may queue more items or start a nested loop that reads
        // on.
        m_items.pop_front();
        if (auto* line = std::get_if<std::string>(&item))
            return std::move(*line);
        std::get<std::function<void()>>(item)();
    }
    return std::nullopt;
}

Automation::Automation() {
    auto backend = std::make_unique<TextBackend>(
        m_source, [this](std::string_view text) { m_transcript += text; });
    m_backend = backend.get();
    m_previous = setBackend(std::move(backend));
}

Automation::~Automation() {
    setBackend(std::move(m_previous));
}

void Automation::queue(std::string line) {
    m_source.m_items.emplace_back(std::move(line));
}

void Automation::step(std::function<void()> code) {
    m_source.m_items.emplace_back(std::move(code));
}

std::string Automation::takeTranscript() {
    return std::exchange(m_transcript, {});
}

std::vector<const PaintRecord*> Automation::paintsOf(const std::string& window,
                                                     int controlId) const {
    std::vector<const PaintRecord*> out;
    for (const PaintRecord& p : m_backend->paints())
        if (p.window == window && p.controlId == controlId)
            out.push_back(&p);
    return out;
}

} // namespace ui::text
