// Where the command line's input comes from: the terminal (standard input,
// typed or piped, counts as a user typing) or a script file. The editor reads
// whole lines from a source; InputReader cuts them into answers.
#pragma once

#include <filesystem>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>

namespace cad::ed {

enum class SourceKind {
    /// A user at the command line: CMDACTIVE has no script bit, commands may
    /// show their dialogs.
    Terminal,
    /// A script: CMDACTIVE has bit 4 set while its lines are read.
    Script,
};

/// Whether the editor writes the answers it reads after their prompts, so
/// that the command line shows what was answered (a script, piped input), or
/// leaves that to the terminal's own echo.
enum class Echo { Answers, None };

class InputSource {
public:
    virtual ~InputSource() = default;
    /// The next line without its line break; nullopt at the end. A "\r"
    /// before the line break is dropped.
    virtual std::optional<std::string> readLine() = 0;
    virtual SourceKind kind() const = 0;
    virtual Echo echo() const = 0;
    /// For messages: the script's file name, or "terminal".
    virtual std::string name() const = 0;
    /// Whether readLine would answer now without waiting for the user (a
    /// line typed ahead, the rest of a script); long work asks this to see
    /// whether a "^C" is waiting for it.
    virtual bool lineReady() const { return false; }
};

/// Lines of a text held in memory (tests, `(command)` replay, `-b` of text).
class TextSource : public InputSource {
public:
    TextSource(std::string text, SourceKind kind, Echo echo = Echo::Answers,
               std::string name = "script");
    std::optional<std::string> readLine() override;
    SourceKind kind() const override { return m_kind; }
    Echo echo() const override { return m_echo; }
    std::string name() const override { return m_name; }
    bool lineReady() const override { return m_pos < m_text.size(); }

private:
    std::string m_text;
    std::size_t m_pos = 0;
    SourceKind m_kind;
    Echo m_echo;
    std::string m_name;
};

/// Lines of a stream the caller owns (standard input).
class StreamSource : public InputSource {
public:
    StreamSource(std::istream& stream, SourceKind kind, Echo echo, std::string name = "terminal");
    /// Called before each line is read, so a program with windows can run
    /// their events while it waits for the user.
    void setBeforeRead(std::function<void()> wait) { m_beforeRead = std::move(wait); }
    /// The descriptor the stream reads from (standard input), so that
    /// lineReady can look whether input is waiting; without one only what
    /// the stream has buffered counts.
    void setDescriptor(int fd) { m_fd = fd; }
    std::optional<std::string> readLine() override;
    SourceKind kind() const override { return m_kind; }
    Echo echo() const override { return m_echo; }
    std::string name() const override { return m_name; }
    bool lineReady() const override;

private:
    std::istream& m_stream;
    int m_fd = -1;
    std::function<void()> m_beforeRead;
    SourceKind m_kind;
    Echo m_echo;
    std::string m_name;
};

/// A script file, read whole when opened; nullptr (with the reason in
/// `error`) when it cannot be read.
std::unique_ptr<InputSource> openScriptFile(const std::filesystem::path& path, std::string& error);

} // namespace cad::ed
