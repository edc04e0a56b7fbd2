// Case-insensitive lookup of paths component by component.
#include "platform/win/FileLookup.h"

#include <optional>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace win {

namespace {

bool entryExists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

std::optional<std::string> caselessEntry(const std::filesystem::path& folder,
                                         const std::string& name) {
    std::error_code ec;
    std::optional<std::string> best;
    for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end;
         !ec && it != end; it.increment(ec)) {
        std::string candidate = it->path().filename().string();
        if (equalsCaseless(candidate, name) && (!best || candidate < *best))
            best = std::move(candidate);
    }
    return best;
}

} // namespace

bool equalsCaseless(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

std::filesystem::path resolveCaseless(const std::filesystem::path& path) {
    if (path.empty() || entryExists(path))
        return path;
    std::filesystem::path result = path.root_path();
    bool matching = true;
    for (const auto& component : path.relative_path()) {
        std::string name = component.string();
        if (!matching || name.empty() || name == "." || name == "..") {
            result /= component;
            continue;
        }
        std::filesystem::path exact = result / component;
        if (entryExists(exact)) {
            result = std::move(exact);
            continue;
        }
        if (auto found = caselessEntry(result, name)) {
            result /= *found;
        } else {
            matching = false;
            result /= component;
        }
    }
    return result;
}

bool fileExists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(resolveCaseless(path), ec);
}

std::optional<std::filesystem::path>
findOnSearchPath(const std::filesystem::path& fileName,
                 const std::vector<std::filesystem::path>& folders) {
    if (fileName.empty())
        return std::nullopt;
    if (fileName.is_absolute()) {
        if (fileExists(fileName))
            return resolveCaseless(fileName);
        return std::nullopt;
    }
    for (const auto& folder : folders) {
        if (folder.empty())
            continue;
        std::filesystem::path candidate = resolveCaseless(folder / fileName);
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec))
            return candidate;
    }
    return std::nullopt;
}

bool isReadOnly(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return false;
    return (info.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

} // namespace win
