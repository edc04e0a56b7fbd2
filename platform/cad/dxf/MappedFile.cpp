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

std::string reason(const char* what, const std::filesystem::path& path, int err) {
    return std::string(what) + " \"" + path.string() + "\": " + std::strerror(err);
}

} // namespace

MappedFile::~MappedFile() {
    close();
}

void MappedFile::close() {
    if (m_data) {
        munmap(m_data, m_size);
    }
    m_data = nullptr;
    m_size = 0;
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
    if (!S_ISREG(st.st_mode)) {
        error = reason("cannot read", path, EISDIR);
        ::close(fd);
        return false;
    }
    if (st.st_size == 0) {
        ::close(fd);
        return true;
    }
    void* data = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    int err = errno;
    ::close(fd);
    if (data == MAP_FAILED) {
        error = reason("cannot read", path, err);
        return false;
    }
    madvise(data, static_cast<std::size_t>(st.st_size), MADV_SEQUENTIAL);
    m_data = data;
    m_size = static_cast<std::size_t>(st.st_size);
    return true;
}

void MappedFile::releaseBefore(std::size_t offset) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::size_t end = std::min(offset, m_size) / page * page;
    if (!m_data || end <= m_released) {
        return;
    }
    madvise(static_cast<char*>(m_data) + m_released, end - m_released, MADV_DONTNEED);
    m_released = end;
}

} // namespace cad::dxf
