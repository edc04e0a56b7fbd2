// Temporary file, fsync and rename; backups by hard link; flock on a
// separate lock file.
#include "platform/base/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace base {

namespace fs = std::filesystem;

namespace {

std::error_code lastErrno() {
    return {errno, std::generic_category()};
}

std::error_code errnoCode(int value) {
    return {value, std::generic_category()};
}

std::mutex g_faultMutex;
FileFault g_fault;

/// The injected failure of a step, 0 when there is none.
int injected(FileStep step, const fs::path& file) {
    std::lock_guard lock(g_faultMutex);
    return g_fault ? g_fault(step, file) : 0;
}

constexpr std::string_view kTemporaryMark = ".tmp-";

/// A name that no other writer picks: the process id, a per-process counter
/// and the clock. The leading dot keeps it out of ordinary listings;
/// removeStaleTemporaries() recognises exactly this form.
fs::path temporaryName(const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    std::string name(".");
    name += target.filename().string();
    name += kTemporaryMark;
    name += std::to_string(static_cast<unsigned long long>(getpid()));
    name += '-';
    name += std::to_string(counter++);
    name += '-';
    name += std::to_string(static_cast<unsigned long long>(ticks) & 0xffffff);
    return target.parent_path() / name;
}

/// The process id of a name temporaryName() made; -1 for any other name.
long long temporaryOwner(std::string_view name) {
    if (name.size() < 2 || name.front() != '.')
        return -1;
    std::size_t mark = name.rfind(kTemporaryMark);
    if (mark == std::string_view::npos || mark < 2)
        return -1;
    std::string_view tail = name.substr(mark + kTemporaryMark.size());
    long long owner = -1;
    int groups = 0;
    while (groups < 3) {
        std::size_t digits = 0;
        long long value = 0;
        while (digits < tail.size() && tail[digits] >= '0' && tail[digits] <= '9' && digits < 18)
            value = value * 10 + (tail[digits++] - '0');
        if (digits == 0)
            return -1;
        if (groups == 0)
            owner = value;
        tail.remove_prefix(digits);
        ++groups;
        if (groups < 3) {
            if (tail.empty() || tail.front() != '-')
                return -1;
            tail.remove_prefix(1);
        }
    }
    return tail.empty() ? owner : -1;
}

bool processRuns(long long pid) {
    if (pid <= 0 || pid > 0x7fffffff)
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

void syncFolder(const fs::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

/// The file a chain of symbolic links ends at; the path itself when it is
/// not a link.
fs::path followLinks(fs::path path) {
    std::error_code ec;
    for (int hops = 0; hops < 40; ++hops) {
        if (!fs::is_symlink(fs::symlink_status(path, ec)))
            return path;
        fs::path next = fs::read_symlink(path, ec);
        if (ec)
            return path;
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return path;
}

bool writeAll(int fd, std::string_view bytes, const fs::path& target, std::error_code& error) {
    while (!bytes.empty()) {
        if (int fault = injected(FileStep::Write, target)) {
            error = errnoCode(fault);
            return false;
        }
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            error = lastErrno();
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

class FileErrorCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "file"; }
    std::string message(int value) const override {
        switch (static_cast<FileError>(value)) {
        case FileError::ReadOnly:
            return "File is read-only";
        case FileError::NotAFile:
            return "Not a regular file";
        }
        return "Unknown file error";
    }
};

} // namespace

const std::error_category& fileErrorCategory() {
    static const FileErrorCategory category;
    return category;
}

std::error_code make_error_code(FileError error) {
    return {static_cast<int>(error), fileErrorCategory()};
}

ScopedFileFault::ScopedFileFault(FileFault fault) {
    std::lock_guard lock(g_faultMutex);
    m_previous = std::exchange(g_fault, std::move(fault));
}

ScopedFileFault::~ScopedFileFault() {
    std::lock_guard lock(g_faultMutex);
    g_fault = std::move(m_previous);
}

std::error_code checkReplaceable(const fs::path& target) {
    fs::path file = followLinks(target);
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0)
        return {};
    if (!S_ISREG(info.st_mode))
        return S_ISDIR(info.st_mode) ? errnoCode(EISDIR) : make_error_code(FileError::NotAFile);
    // Root may write anything; a file without any write bit was made
    // read-only on purpose, and a save must not undo that.
    if ((info.st_mode & 0222) == 0)
        return make_error_code(FileError::ReadOnly);
    if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0)
        return lastErrno();
    return {};
}

AtomicFile::AtomicFile(fs::path target, Mode mode)
    : m_target(followLinks(std::move(target))), m_mode(mode) {
    if (m_target.filename().empty()) {
        m_error = errnoCode(EISDIR);
        return;
    }
    if ((m_error = checkReplaceable(m_target)))
        return;
    if (int fault = injected(FileStep::Create, m_target)) {
        m_error = errnoCode(fault);
        return;
    }
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        m_temporary = temporaryName(m_target);
        // 0666 lets the umask decide the bits of a new file, as for any file
        // the user creates; commit() adjusts them where they must follow
        // another file.
        m_fd = ::open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno != EEXIST)
            break;
    }
    if (m_fd < 0) {
        m_error = lastErrno();
        m_temporary.clear();
    }
}

AtomicFile::~AtomicFile() {
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_committed && !m_temporary.empty())
        ::unlink(m_temporary.c_str());
}

bool AtomicFile::write(std::string_view bytes) {
    if (m_error)
        return false;
    if (!writeAll(m_fd, bytes, m_target, m_error))
        return false;
    // The disk starts on what is written while the rest is made, so the
    // sync at commit waits for the last part only, not for all of a large
    // file at once. Only a start: commit's fsync is still what makes the
    // file safe, and a file system without this ignores it.
    m_written += bytes.size();
    if (m_written - m_writebackFrom >= kWritebackStep) {
        (void)::sync_file_range(m_fd, static_cast<off_t>(m_writebackFrom),
                                static_cast<off_t>(m_written - m_writebackFrom),
                                SYNC_FILE_RANGE_WRITE);
        m_writebackFrom = m_written;
    }
    return true;
}

std::error_code AtomicFile::keepBackup() {
    struct stat info {};
    if (::stat(m_target.c_str(), &info) != 0)
        return {};
    // The old backup is replaced by a rename, never removed first: until the
    // new one is complete the old one stays.
    fs::path link = temporaryName(m_backup);
    int fault = injected(FileStep::Link, m_backup);
    if (fault == 0 && ::link(m_target.c_str(), link.c_str()) == 0) {
        fault = injected(FileStep::Rename, m_backup);
        if (fault == 0 && ::rename(link.c_str(), m_backup.c_str()) == 0)
            return {};
        std::error_code error = fault ? errnoCode(fault) : lastErrno();
        ::unlink(link.c_str());
        return error;
    }
    // No hard links here (or the backup is on another file system): a
    // complete copy, itself written atomically.
    std::string content;
    if (std::error_code error = readFileContent(m_target, content))
        return error;
    AtomicFile copy(m_backup, Mode::Explicit);
    copy.setMode(static_cast<fs::perms>(info.st_mode & 07777));
    copy.write(content);
    return copy.commit();
}

std::error_code AtomicFile::commit(Replace replace) {
    if (m_error)
        return m_error;
    if (m_committed)
        return errnoCode(EALREADY);
    struct stat existing {};
    bool replacing = ::stat(m_target.c_str(), &existing) == 0;
    if (m_mode == Mode::Explicit) {
        if (::fchmod(m_fd, static_cast<mode_t>(m_bits) & 07777) != 0)
            m_error = lastErrno();
    } else if (replacing) {
        // Owner first: a change of owner clears the set-id bits that the
        // mode then restores. Only root may give a file away, and only a
        // member may give it a group; otherwise the saver owns the new file.
        if (::fchown(m_fd, existing.st_uid, existing.st_gid) != 0)
            (void)::fchown(m_fd, static_cast<uid_t>(-1), existing.st_gid);
        if (::fchmod(m_fd, existing.st_mode & 07777) != 0)
            m_error = lastErrno();
    }
    if (!m_error) {
        if (int fault = injected(FileStep::Sync, m_target))
            m_error = errnoCode(fault);
        else if (::fsync(m_fd) != 0)
            m_error = lastErrno();
    }
    if (::close(m_fd) != 0 && !m_error)
        m_error = lastErrno();
    m_fd = -1;
    if (m_error)
        return m_error;
    if (replacing && replace == Replace::Allowed && !m_backup.empty()) {
        if ((m_error = keepBackup())) {
            m_backupFailed = true;
            return m_error;
        }
    }
    if (replace == Replace::Allowed) {
        if (int fault = injected(FileStep::Rename, m_target)) {
            m_error = errnoCode(fault);
            return m_error;
        }
        if (::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
            m_error = lastErrno();
            return m_error;
        }
    } else {
        // link() refuses an existing name atomically, where a test before a
        // rename would leave a gap for another writer.
        if (::link(m_temporary.c_str(), m_target.c_str()) != 0) {
            m_error = lastErrno();
            return m_error;
        }
        ::unlink(m_temporary.c_str());
    }
    m_committed = true;
    // The rename is durable only once the folder itself is on the disk; a
    // failure here no longer undoes the replacement, so it is not reported.
    syncFolder(m_target.parent_path());
    removeStaleTemporaries(m_target.parent_path());
    return {};
}

std::string AtomicFile::reason() const {
    if (m_backupFailed)
        return "cannot keep the previous file as " + m_backup.string() + ": " + m_error.message();
    return m_error.message();
}

std::error_code replaceFileContent(const fs::path& target, std::string_view content) {
    AtomicFile replacement(target);
    replacement.write(content);
    return replacement.commit();
}

int removeStaleTemporaries(const fs::path& folder) {
    constexpr auto kStaleAfter = std::chrono::hours(1);
    const auto now = fs::file_time_type::clock::now();
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end;
         !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        long long owner = temporaryOwner(name);
        if (owner < 0 || owner == getpid())
            continue;
        std::error_code statError;
        if (!it->is_regular_file(statError) || it->is_symlink(statError))
            continue;
        auto written = fs::last_write_time(it->path(), statError);
        if (statError || now - written < kStaleAfter || processRuns(owner))
            continue;
        if (::unlink(it->path().c_str()) == 0)
            ++removed;
    }
    return removed;
}

FileLock::FileLock(const fs::path& lockFile) {
    m_fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        m_error = lastErrno();
        return;
    }
    while (::flock(m_fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            m_error = lastErrno();
            ::close(m_fd);
            m_fd = -1;
            return;
        }
    }
}

FileLock::~FileLock() {
    // Closing the descriptor releases the lock.
    if (m_fd >= 0)
        ::close(m_fd);
}

std::error_code readFileContent(const fs::path& file, std::string& content) {
    content.clear();
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return lastErrno();
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        return std::make_error_code(std::errc::is_a_directory);
    }
    std::error_code result;
    char chunk[65536];
    for (;;) {
        ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            result = lastErrno();
            break;
        }
        content.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return result;
}

} // namespace base
