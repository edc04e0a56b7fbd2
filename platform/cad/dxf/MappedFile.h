// A whole file as one read-only byte range, mapped into memory so that a large
// drawing is read without a copy. Empty files give an empty range. The
// mapping is the native reader's, safe against another program cutting the
// file short meanwhile (the bytes past the cut read as zeros).
#pragma once

#include "platform/cad/db/persist/MappedFile.h"

#include <cstddef>
#include <filesystem>
#include <optional>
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

    std::string_view bytes() const {
        return m_mapping ? std::string_view(reinterpret_cast<const char*>(m_mapping->data()),
                                            m_mapping->size())
                         : std::string_view();
    }
    /// Whether a read found the file shorter than when it was opened: what
    /// was read past the cut is zeros, not the drawing.
    bool cutShort() const { return m_mapping && m_mapping->cutShort(); }

    /// Tells the system that the bytes before `offset` are not needed any
    /// more, so a reader that copies what it keeps does not hold the whole
    /// file in memory at once. Reading them again still works (they are read
    /// from the file anew).
    void releaseBefore(std::size_t offset);

private:
    void close();

    std::optional<cad::persist::MappedFile> m_mapping;
    std::size_t m_released = 0;
};

} // namespace cad::dxf
