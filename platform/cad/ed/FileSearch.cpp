// The host's file search path.
#include "platform/cad/ed/FileSearch.h"

#include "platform/win/UserFolders.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace cad::ed {

namespace fs = std::filesystem;

namespace {

bool equalNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool isRegularFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// The file of that name in the folder: the exact name, else (support files
// are named in any letter case by the programs that write them) the first
// entry whose name equals it without regard to case.
std::optional<fs::path> findIn(const fs::path& folder, const std::string& name) {
    fs::path exact = folder / name;
    if (isRegularFile(exact))
        return exact;
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    std::optional<fs::path> best;
    for (; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (equalNoCase(entry, name) && isRegularFile(it->path()))
            if (!best || it->path() < *best)
                best = it->path();
    }
    return best;
}

} // namespace

void FileSearch::setSupportFolders(std::vector<fs::path> folders) {
    m_support = std::move(folders);
}

void FileSearch::addModuleFolder(fs::path folder) {
    if (folder.empty())
        return;
    if (std::find(m_modules.begin(), m_modules.end(), folder) == m_modules.end())
        m_modules.push_back(std::move(folder));
}

std::vector<fs::path> FileSearch::folders() const {
    std::vector<fs::path> out;
    auto add = [&](const fs::path& p) {
        if (!p.empty() && std::find(out.begin(), out.end(), p) == out.end())
            out.push_back(p);
    };
    add(win::cadhostHome());
    add(m_drawingFolder);
    for (const auto& p : m_support)
        add(p);
    for (const auto& p : m_modules)
        add(p);
    return out;
}

std::optional<fs::path> FileSearch::find(std::string_view name,
                                         std::string_view defaultExtension) const {
    if (name.empty())
        return std::nullopt;
    std::vector<std::string> candidates{std::string(name)};
    if (!defaultExtension.empty() && fs::path(std::string(name)).extension().empty())
        candidates.push_back(std::string(name) + std::string(defaultExtension));
    for (const std::string& candidate : candidates) {
        fs::path p(candidate);
        if (p.has_parent_path()) {
            // A name with a folder is what the caller means; only an
            // absolute one is checked as it stands, a relative one below
            // each folder of the path (never against the current folder).
            if (p.is_absolute()) {
                if (isRegularFile(p))
                    return p;
                continue;
            }
            for (const fs::path& folder : folders())
                if (isRegularFile(folder / p))
                    return folder / p;
            continue;
        }
        for (const fs::path& folder : folders())
            if (auto found = findIn(folder, candidate))
                return found;
    }
    return std::nullopt;
}

} // namespace cad::ed
