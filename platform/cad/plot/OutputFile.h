// A file written beside its final path and renamed onto it only when it is
// complete, so a failed or interrupted plot leaves no partial file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace cad::plot {

class OutputFile {
public:
    /// Creates the temporary file beside `path` (a hidden name in the same
    /// folder, so the rename cannot cross file systems), with the
    /// permissions a new file gets from the process's umask.
    explicit OutputFile(std::filesystem::path path);
    /// Removes the temporary file unless commit() succeeded.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    /// False when the file could not be created or a write failed; error()
    /// then holds the system's reason.
    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }

    /// Appends bytes; after a failure further writes do nothing.
    bool write(const void* data, std::size_t size);
    /// Flushes and closes the file and renames it onto the path. False, with
    /// the reason, when any step failed; the temporary file is then gone.
    bool commit();

private:
    void fail(int err);

    std::filesystem::path m_path;
    std::filesystem::path m_temp;
    int m_fd = -1;
    bool m_committed = false;
    std::string m_error;
};

} // namespace cad::plot
