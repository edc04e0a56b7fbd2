// A whole file as one read-only byte range, mapped into memory so that a large
// drawing is read without a copy. Empty files give an empty range.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace cad::dxf {

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    /// Maps `path`. False with the system's reason in `error` ("cannot open
    /// \"a.dxf\": No such file or directory") when it cannot be read; a folder
    /// is refused too.
    bool open(const std::filesystem::path& path, std::string& error);

    std::string_view bytes() const { return {static_cast<const char*>(m_data), m_size}; }

    /// Tells the system that the bytes before `offset` are not needed any
    /// more, so a reader that copies what it keeps does not hold the whole
    /// file in memory at once. Reading them again still works (they are read
    /// from the file anew).
    void releaseBefore(std::size_t offset);

private:
    void close();

    void* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_released = 0;
};

} // namespace cad::dxf
