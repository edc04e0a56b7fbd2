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

/// Writes a file so that readers see either the old or the new whole content:
/// the bytes go to a temporary file beside the target, which replaces the
/// target by rename once everything is on disk. Until `commit()` succeeds the
/// target is untouched; a writer destroyed without a commit removes its
/// temporary file.
class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    /// Creates the temporary file; false with the system's reason in `error`.
    bool open(const std::filesystem::path& target, std::string& error);
    /// Appends bytes; false (and the reason kept for `commit`) when the disk
    /// refuses them.
    bool write(std::string_view bytes);
    /// Flushes to disk and renames over the target. False with the reason.
    bool commit(std::string& error);

private:
    void discard();

    int m_fd = -1;
    std::filesystem::path m_target;
    std::filesystem::path m_temp;
    std::string m_writeError;
};

} // namespace cad::dxf
