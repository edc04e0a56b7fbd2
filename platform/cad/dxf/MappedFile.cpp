// File access for the DXF reader on POSIX calls.
#include "platform/cad/dxf/MappedFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cad::dxf {

namespace {

// Opens a regular file, maps it whole and gives pages back as the reader moves on. The descriptor
// lives only inside open; afterwards the mapping alone serves the reads. m_released marks how far
// pages were given back and returns to zero with each close, which open calls first, so one object
// can be used for several files in turn.
std::string reason(const char* what, const std::filesystem::path& path, int err) {
    return std::string(what) + " \"" + path.string() + "\": " + std::strerror(err);
}

} // namespace

MappedFile::~MappedFile() {
    close();
}

void MappedFile::close() {
    m_mapping.reset();
    m_released = 0;
}

bool MappedFile::open(const std::filesystem::path& path, std::string& error) {
    close();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = reason("cannot open", path, errno);
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        error = reason("cannot read", path, errno);
        ::close(fd);
        return false;
    }
    // Opening a folder read-only succeeds on POSIX, so it has to be refused here by its mode.
    if (!S_ISREG(st.st_mode)) {
        error = reason("cannot read", path, EISDIR);
        ::close(fd);
        return false;
    }
    // mmap rejects a length of zero, so an empty file succeeds with no mapping and bytes() gives
    // an empty view.
    if (st.st_size == 0) {
        ::close(fd);
        return true;
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    m_mapping.emplace();
    const bool mapped = m_mapping->map(fd, size);
    // errno is copied before ::close, which may overwrite it.
    int err = errno;
    ::close(fd);
    if (!mapped) {
        // Dropping the failed mapping keeps bytes() from reading through it.
        m_mapping.reset();
        error = reason("cannot read", path, err);
        return false;
    }
    madvise(const_cast<std::uint8_t*>(m_mapping->data()), size, MADV_SEQUENTIAL);
    return true;
}

void MappedFile::releaseBefore(std::size_t offset) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    if (!m_mapping)
        return;
    // Rounds down to whole pages, since madvise works on pages and the one holding `offset` is
    // still in use. With 4096-byte pages, offset 10000 gives 8192; a later call with 12000 gives
    // 8192 again and returns below.
    std::size_t end = std::min(offset, m_mapping->size()) / page * page;
    if (end <= m_released)
        return;
    madvise(const_cast<std::uint8_t*>(m_mapping->data()) + m_released, end - m_released,
            MADV_DONTNEED);
    m_released = end;
}

} // namespace cad::dxf
