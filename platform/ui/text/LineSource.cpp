// Line sources of the text backend.
#include "platform/ui/text/LineSource.h"

namespace ui::text {

std::optional<std::string> StreamLineSource::readLine() {
    std::string line;
    if (!std::getline(m_in, line))
        return std::nullopt;
    // getline strips only the "\n", so a line ending in "\r\n" still carries its "\r" here; a
    // blank one becomes an empty string, not the end of input.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

std::optional<std::string> QueueLineSource::readLine() {
    if (m_lines.empty())
        return std::nullopt;
    std::string line = std::move(m_lines.front());
    m_lines.pop_front();
    return line;
}

} // namespace ui::text
