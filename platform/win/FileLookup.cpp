// Case-insensitive lookup of paths component by component.
#include "platform/win/FileLookup.h"

#include "platform/base/CaselessPath.h"

#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace win {

namespace fs = std::filesystem;

// Finds regular files whatever the letter case of the path asked for, and tells whether a file is
// write-protected. The lookups resolve the path first and then check the result on disk; the write
// test takes its path exactly as given.
bool fileExists(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(base::resolveCaseless(path, base::EntryKind::RegularFile), ec);
}

std::optional<fs::path> findOnSearchPath(const fs::path& fileName,
                                         const std::vector<fs::path>& folders) {
    if (fileName.empty())
        return std::nullopt;
    if (fileName.is_absolute()) {
        if (fileExists(fileName))
            return base::resolveCaseless(fileName, base::EntryKind::RegularFile);
        return std::nullopt;
    }
    // Folder order decides: the first match wins. An empty folder would make the candidate
    // relative to the current directory, so it is skipped.
    for (const auto& folder : folders) {
        if (folder.empty())
            continue;
        fs::path candidate = base::resolveCaseless(folder / fileName, base::EntryKind::RegularFile);
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec))
            return candidate;
    }
    return std::nullopt;
}

bool isReadOnly(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return false;
    // The mode bits are tested as well because access() can grant root writing to a 0444 file.
    return (info.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

} // namespace win
