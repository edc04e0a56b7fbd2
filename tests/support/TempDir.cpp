// Temporary folders and small file helpers for tests.
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace testing_support {

// Makes uniquely named folders that live as long as their object, reads and writes whole files
// byte for byte, and finds the source and build trees from the environment or built-in paths.
TempDir::TempDir(const std::string& tag) {
    std::string pattern = (std::filesystem::temp_directory_path() / (tag + "-XXXXXX")).string();
    // mkdtemp replaces the six X's in place, so pattern holds the real folder name afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder under " + pattern);
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload reports a failed removal without throwing, which a destructor must
    // not do.
    std::filesystem::remove_all(m_path, ignored);
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

static std::filesystem::path fromEnvironment(const char* name, const char* builtIn) {
    const char* value = std::getenv(name);
    // A variable set to an empty string counts as unset and gives the built-in path.
    return value && *value ? std::filesystem::path(value) : std::filesystem::path(builtIn);
}

std::filesystem::path sourceDir() {
    return fromEnvironment("QELT_SOURCE_DIR", QELT_DEFAULT_SOURCE_DIR);
}
std::filesystem::path binaryDir() {
    return fromEnvironment("QELT_BINARY_DIR", QELT_DEFAULT_BINARY_DIR);
}

} // namespace testing_support
