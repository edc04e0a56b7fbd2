// A folder of its own for a test, removed with everything in it when the
// test is done.
#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

class TempDir {
public:
    /// Creates a new, empty folder under the system's temporary folder.
    explicit TempDir(const std::string& tag = "qelt");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    /// The path of a file or folder inside this folder.
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

/// Writes text to a file, replacing it.
void writeFile(const std::filesystem::path& path, const std::string& text);
/// Reads a whole file; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

/// The root of the source tree and of the build tree: QELT_SOURCE_DIR and
/// QELT_BINARY_DIR when set, else the trees the tests were built from.
std::filesystem::path sourceDir();
std::filesystem::path binaryDir();

} // namespace testing_support
