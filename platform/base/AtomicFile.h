// Crash-safe replacement of a file, and an advisory lock between processes.
// Every file the suite writes (drawings, DXF, plots, settings, copies) is
// written through AtomicFile, so a reader sees either the old or the new
// file, never a half-written one, whatever happens to the writer, and every
// save treats the file it replaces the same way:
//
//  a. a target that is a symbolic link is followed to the file it names,
//     which is replaced; the link stays;
//  b. a target the user may not write is refused before anything is written:
//     when the process may not write it, and also when none of its write
//     permission bits is set, as a read-only attribute means even to root;
//  c. the new file keeps the permission bits of the file it replaces, and
//     its owner and group where the process may give them;
//  d. a backup of the replaced file, when asked for, is made only once the
//     new content is safely on the disk, by a hard link (or, where the file
//     system has none, a complete copy) renamed over the old backup, so a
//     good older backup is never lost to a failed save;
//  e. after a successful save, hidden temporary files of this naming in the
//     same folder that have not been written to for an hour are removed:
//     they are what saves killed mid-way left behind (a live save writes its
//     temporary continuously and renames it within seconds).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace base {

/// The steps of a replacement at which a test may inject a failure.
enum class FileStep {
    Create, ///< making the temporary file
    Write,  ///< each write of new content
    Sync,   ///< flushing the new content to the disk
    Link,   ///< the hard link that makes a backup
    Rename, ///< moving the new file (or the backup) into place
};

/// Returns the errno value the step fails with, or 0 to let it run.
using FileFault = std::function<int(FileStep step, const std::filesystem::path& file)>;

/// Installs a fault for every replacement of this process until the guard
/// is destroyed. For tests: a full disk, a file system without hard links,
/// a crash between two steps.
class [[nodiscard]] ScopedFileFault {
public:
    explicit ScopedFileFault(FileFault fault);
    ~ScopedFileFault();
    ScopedFileFault(const ScopedFileFault&) = delete;
    ScopedFileFault& operator=(const ScopedFileFault&) = delete;

private:
    FileFault m_previous;
};

/// Failures of a replacement that are not a system call's errno.
enum class FileError {
    /// The target exists with no write permission bit set.
    ReadOnly = 1,
    /// The target exists and is not a regular file (a folder, a device).
    NotAFile,
};
const std::error_category& fileErrorCategory();
std::error_code make_error_code(FileError error);

/// The new content of a file, written to a temporary file in the target's own
/// folder (so the final rename stays on one file system) and moved over the
/// target by commit(). A replacement that is destroyed without a successful
/// commit removes its temporary file and leaves the target untouched.
class AtomicFile {
public:
    /// How the new file's permission bits are chosen.
    enum class Mode {
        /// The bits of the file being replaced; the process's default
        /// (0666 less the umask) when it does not exist yet.
        KeepTarget,
        /// The bits given to setMode(), as a copy takes them from its source.
        Explicit,
    };

    /// Resolves the target (a), refuses it when read-only (b) and opens the
    /// temporary file; check error() before writing.
    explicit AtomicFile(std::filesystem::path target, Mode mode = Mode::KeepTarget);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    /// The first failure so far; empty while everything went well.
    const std::error_code& error() const { return m_error; }
    bool ok() const { return !m_error; }

    /// Permission bits for Mode::Explicit.
    void setMode(std::filesystem::perms bits) { m_bits = bits; }

    /// Keeps the file being replaced under this name when commit() replaces
    /// it (d). Nothing is kept when there is no file to replace.
    void setBackup(std::filesystem::path backup) { m_backup = std::move(backup); }

    /// Appends bytes to the new content; false once anything failed, the
    /// failure kept in error().
    bool write(std::string_view bytes);
    bool write(const void* data, std::size_t size) {
        return write(std::string_view(static_cast<const char*>(data), size));
    }

    /// Whether commit() may replace an existing target.
    enum class Replace { Allowed, Forbidden };

    /// Flushes the new content to the disk, keeps the backup, moves the new
    /// file over the target and flushes the folder entry. Returns the first
    /// failure of the whole replacement; after a failure the target (and an
    /// older backup) is as it was. With Replace::Forbidden an existing target
    /// fails the commit with std::errc::file_exists, decided atomically.
    std::error_code commit(Replace replace = Replace::Allowed);

    /// The file that commit() replaces: the target given, its symbolic links
    /// followed.
    const std::filesystem::path& target() const { return m_target; }

    /// The failure as a save reports it after the file's name: the system's
    /// reason ("No space left on device"), prefixed by what could not be
    /// done when it was the backup.
    std::string reason() const;

private:
    std::error_code keepBackup();

    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
    std::filesystem::path m_backup;
    Mode m_mode;
    std::filesystem::perms m_bits = std::filesystem::perms::none;
    int m_fd = -1;
    /// Bytes written, and where the disk was last asked to start writing.
    std::uint64_t m_written = 0;
    std::uint64_t m_writebackFrom = 0;
    static constexpr std::uint64_t kWritebackStep = 8u << 20;
    bool m_committed = false;
    bool m_backupFailed = false;
    std::error_code m_error;
};

/// Writes a whole file through an AtomicFile that keeps the target's
/// permission bits.
std::error_code replaceFileContent(const std::filesystem::path& target, std::string_view content);

/// The error a save reports for a target that exists and may not be written
/// by the rule of (b), after following its links; empty when it may be
/// replaced or does not exist yet.
std::error_code checkReplaceable(const std::filesystem::path& target);

/// Removes the stale temporary files of (e) from the folder. Returns how
/// many it removed. Called by every successful commit.
int removeStaleTemporaries(const std::filesystem::path& folder);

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

} // namespace base

template <>
struct std::is_error_code_enum<base::FileError> : std::true_type {};
