// Write-then-rename output files.
#include "platform/cad/plot/OutputFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace cad::plot {

namespace {

// Tells apart the temporary names of files made by one process; the process id tells processes
// apart.
std::atomic<unsigned> g_sequence{0};

} // namespace

OutputFile::OutputFile(std::filesystem::path path) : m_path(std::move(path)) {
    std::filesystem::path folder = m_path.parent_path();
    std::string name = m_path.filename().string();
    // An empty path or one ending in a slash names no file.
    if (name.empty()) {
        fail(EISDIR);
        return;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string tempName = "." + name + ".tmp" + std::to_string(::getpid()) + "-" +
                               std::to_string(g_sequence.fetch_add(1));
        m_temp = folder / tempName;
        // O_EXCL refuses a name that already exists, so another writer's file is never opened; the
        // loop then tries the next number.
        m_fd = ::open(m_temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0)
            return;
        if (errno != EEXIST)
            break;
    }
    // Saved first, as later calls may change errno. Clearing m_temp keeps the destructor from
    // unlinking a file this object did not create.
    int err = errno;
    m_temp.clear();
    fail(err);
}

OutputFile::~OutputFile() {
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_committed && !m_temp.empty())
        ::unlink(m_temp.c_str());
}

// Keeps the first reason only; a non-empty m_error is what makes ok() false.
void OutputFile::fail(int err) {
    if (m_error.empty())
        m_error = std::strerror(err);
}

bool OutputFile::write(const void* data, std::size_t size) {
    if (!ok() || m_fd < 0)
        return false;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(m_fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
            return false;
        }
        // The system may take fewer bytes than asked: after 4096 of 10000, the loop goes on with
        // 5904.
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool OutputFile::commit() {
    if (!ok() || m_fd < 0) {
        return false;
    }
    int fd = m_fd;
    // Given up before closing, so the destructor cannot close the number again, and a second
    // commit() returns false.
    m_fd = -1;
    if (::close(fd) != 0) {
        fail(errno);
        return false;
    }
    if (::rename(m_temp.c_str(), m_path.c_str()) != 0) {
        fail(errno);
        return false;
    }
    m_committed = true;
    return true;
}

} // namespace cad::plot
