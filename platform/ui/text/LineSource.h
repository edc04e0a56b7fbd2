// Where the text backend reads the user's actions from: the host's script or
// terminal, a program's standard input, or a test's queue.
#pragma once

#include <deque>
#include <functional>
#include <istream>
#include <optional>
#include <string>

namespace ui::text {

class LineSource {
public:
    virtual ~LineSource() = default;
    /// The next line without its line break, or nothing at the end of input.
    virtual std::optional<std::string> readLine() = 0;
};

/// Lines of a stream (std::cin, a file). A trailing "\r" is dropped.
class StreamLineSource : public LineSource {
public:
    explicit StreamLineSource(std::istream& in) : m_in(in) {}
    std::optional<std::string> readLine() override;

private:
    std::istream& m_in;
};

/// Lines queued in advance; the end of the queue is the end of input.
class QueueLineSource : public LineSource {
public:
    void push(std::string line) { m_lines.push_back(std::move(line)); }
    std::size_t pending() const { return m_lines.size(); }
    std::optional<std::string> readLine() override;

private:
    std::deque<std::string> m_lines;
};

/// Lines from a function the program provides (the host's input source).
class FunctionLineSource : public LineSource {
public:
    explicit FunctionLineSource(std::function<std::optional<std::string>()> read)
        : m_read(std::move(read)) {}
    std::optional<std::string> readLine() override { return m_read(); }

private:
    std::function<std::optional<std::string>()> m_read;
};

} // namespace ui::text
