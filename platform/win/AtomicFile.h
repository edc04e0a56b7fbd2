// Crash-safe replacement of a file and an advisory lock between processes.
// Every store of this library (registry, profile files, copies) is written
// through AtomicReplacement, so a reader sees either the old or the new file,
// never a half-written one, whatever happens to the writer.
#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

namespace win {

/// The new content of a file, written to a temporary file in the target's own
/// folder (so the final rename stays on one file system) and moved over the
/// target by commit(). A replacement that is destroyed without a successful
/// commit removes its temporary file and leaves the target untouched.
class AtomicReplacement {
public:
    /// How the new file's permission bits are chosen.
    enum class Mode {
        /// The bits of the file being replaced; the process's default
        /// (0666 less the umask) when it does not exist yet.
        KeepTarget,
        /// The bits given to setMode(), as a copy takes them from its source.
        Explicit,
    };

    /// Opens the temporary file; check error() before writing.
    explicit AtomicReplacement(std::filesystem::path target, Mode mode = Mode::KeepTarget);
    ~AtomicReplacement();
    AtomicReplacement(const AtomicReplacement&) = delete;
    AtomicReplacement& operator=(const AtomicReplacement&) = delete;

    /// The first failure so far; empty while everything went well.
    const std::error_code& error() const { return m_error; }

    /// Permission bits for Mode::Explicit.
    void setMode(std::filesystem::perms bits) { m_bits = bits; }

    /// Appends bytes to the new content; a failure is kept in error().
    void write(std::string_view bytes);

    /// Whether commit() may replace an existing target.
    enum class Replace { Allowed, Forbidden };

    /// Flushes the new content to the disk, moves it over the target and
    /// flushes the folder entry. Returns the first failure of the whole
    /// replacement; after a failure the target is as it was. With
    /// Replace::Forbidden an existing target fails the commit with
    /// std::errc::file_exists, decided atomically.
    std::error_code commit(Replace replace = Replace::Allowed);

    /// The file that commit() replaces.
    const std::filesystem::path& target() const { return m_target; }

private:
    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
    Mode m_mode;
    std::filesystem::perms m_bits = std::filesystem::perms::none;
    int m_fd = -1;
    bool m_committed = false;
    std::error_code m_error;
};

/// Writes a whole file through an AtomicReplacement that keeps the target's
/// permission bits.
std::error_code replaceFileContent(const std::filesystem::path& target, std::string_view content);

/// An exclusive advisory lock (flock) on a lock file, held from construction
/// to destruction. The lock file is created when missing and is never
/// removed: removing it would let two processes lock different files.
/// Separate lock objects exclude each other even inside one process.
class FileLock {
public:
    explicit FileLock(const std::filesystem::path& lockFile);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    /// Empty when the lock is held.
    const std::error_code& error() const { return m_error; }

private:
    int m_fd = -1;
    std::error_code m_error;
};

/// Reads a whole file. A missing file is reported as
/// std::errc::no_such_file_or_directory, a folder as is_a_directory.
std::error_code readFileContent(const std::filesystem::path& file, std::string& content);

} // namespace win
