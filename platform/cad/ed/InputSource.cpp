// Line sources of the command line.
#include "platform/cad/ed/InputSource.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <sstream>

namespace cad::ed {

namespace {
void dropCarriageReturn(std::string& line) {
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
}
} // namespace

TextSource::TextSource(std::string text, SourceKind kind, Echo echo, std::string name)
    : m_text(std::move(text)), m_kind(kind), m_echo(echo), m_name(std::move(name)) {}

std::optional<std::string> TextSource::readLine() {
    // A final line break adds no empty line: "a\nb\n" gives "a" and "b", then m_pos equals the
    // size and the text has ended.
    if (m_pos >= m_text.size())
        return std::nullopt;
    std::size_t end = m_text.find('\n', m_pos);
    std::string line;
    if (end == std::string::npos) {
        line = m_text.substr(m_pos);
        m_pos = m_text.size();
    } else {
        line = m_text.substr(m_pos, end - m_pos);
        m_pos = end + 1;
    }
    dropCarriageReturn(line);
    return line;
}

StreamSource::StreamSource(std::istream& stream, SourceKind kind, Echo echo, std::string name)
    : m_stream(stream), m_kind(kind), m_echo(echo), m_name(std::move(name)) {}

std::optional<std::string> StreamSource::readLine() {
    // Must run before getline, which may block until a line arrives.
    if (m_beforeRead)
        m_beforeRead();
    std::string line;
    // A last line without a line break is still returned; getline fails only when there was
    // nothing left to read.
    if (!std::getline(m_stream, line))
        return std::nullopt;
    dropCarriageReturn(line);
    return line;
}

bool StreamSource::lineReady() const {
    // The stream's buffer is checked first, because input already taken into it no longer shows on
    // the descriptor.
    if (m_stream.rdbuf() && m_stream.rdbuf()->in_avail() > 0)
        return true;
    if (m_fd < 0)
        return false;
    // The timeout of 0 makes poll return at once, so asking never holds up the work in progress.
    pollfd p{m_fd, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

std::unique_ptr<InputSource> openScriptFile(const std::filesystem::path& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // errno is read straight after the failed open, before other calls can change it.
        error = "Cannot open script \"" + path.string() + "\": " + std::strerror(errno);
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        error = "Cannot read script \"" + path.string() + "\"";
        return nullptr;
    }
    // The source holds its own copy of the text, so the file can close on return and later changes
    // to it have no effect on the run.
    return std::make_unique<TextSource>(text.str(), SourceKind::Script, Echo::Answers,
                                        path.string());
}

} // namespace cad::ed
