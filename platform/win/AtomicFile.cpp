// Temporary file, fsync and rename; flock on a separate lock file.
#include "platform/win/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {

namespace {

std::error_code lastErrno() {
    return {errno, std::generic_category()};
}

/// A name that no other writer picks: the process id, a per-process counter
/// and the clock. The leading dot keeps it out of ordinary listings.
std::filesystem::path temporaryName(const std::filesystem::path& target) {
    static std::atomic<unsigned> counter{0};
    auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    std::string name(".");
    name += target.filename().string();
    name += ".tmp";
    for (auto part :
         {static_cast<unsigned long long>(getpid()), static_cast<unsigned long long>(counter++),
          static_cast<unsigned long long>(ticks) & 0xffffff}) {
        name += '-';
        name += std::to_string(part);
    }
    return target.parent_path() / name;
}

std::error_code syncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return lastErrno();
    std::error_code result;
    if (::fsync(fd) != 0 && errno != EINVAL)
        result = lastErrno();
    ::close(fd);
    return result;
}

} // namespace

AtomicReplacement::AtomicReplacement(std::filesystem::path target, Mode mode)
    : m_target(std::move(target)), m_mode(mode) {
    // Renaming over a symbolic link would replace the link with a plain
    // file; the content belongs to the file the link names.
    std::error_code ec;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(m_target, ec))) {
        auto resolved = std::filesystem::weakly_canonical(m_target, ec);
        if (!ec)
            m_target = resolved;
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

AtomicReplacement::~AtomicReplacement() {
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_committed && !m_temporary.empty())
        ::unlink(m_temporary.c_str());
}

void AtomicReplacement::write(std::string_view bytes) {
    while (!m_error && !bytes.empty()) {
        ssize_t written = ::write(m_fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno != EINTR)
                m_error = lastErrno();
            continue;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

std::error_code AtomicReplacement::commit(Replace replace) {
    if (m_error)
        return m_error;
    if (m_mode == Mode::Explicit) {
        if (::fchmod(m_fd, static_cast<mode_t>(m_bits) & 07777) != 0)
            m_error = lastErrno();
    } else {
        struct stat existing {};
        if (::stat(m_target.c_str(), &existing) == 0 &&
            ::fchmod(m_fd, existing.st_mode & 07777) != 0)
            m_error = lastErrno();
    }
    if (!m_error && ::fsync(m_fd) != 0)
        m_error = lastErrno();
    if (::close(m_fd) != 0 && !m_error)
        m_error = lastErrno();
    m_fd = -1;
    if (m_error)
        return m_error;
    if (replace == Replace::Allowed) {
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
    return {};
}

std::error_code replaceFileContent(const std::filesystem::path& target, std::string_view content) {
    AtomicReplacement replacement(target);
    replacement.write(content);
    return replacement.commit();
}

FileLock::FileLock(const std::filesystem::path& lockFile) {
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

std::error_code readFileContent(const std::filesystem::path& file, std::string& content) {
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

} // namespace win
