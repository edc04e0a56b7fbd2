// The host's file search path.
#include "platform/cad/ed/FileSearch.h"

#include "platform/base/CaselessPath.h"
#include "platform/win/UserFolders.h"

#include <algorithm>
#include <system_error>

namespace cad::ed {

namespace fs = std::filesystem;

namespace {

bool isRegularFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// The file of that name in the folder: the exact name, else (support files
// are named in any letter case by the programs that write them) the entry
// base::findCaseless picks.
std::optional<fs::path> findIn(const fs::path& folder, const std::string& name) {
    return base::findCaseless(folder, name, base::EntryKind::RegularFile);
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

void FileSearch::setTrustedFolders(std::vector<fs::path> folders) {
    m_trusted = std::move(folders);
}

namespace {

// The folder with "..", "." and links resolved; the lexical form when it
// does not exist (then nothing can be found in it anyway).
fs::path resolvedFolder(const fs::path& folder) {
    std::error_code ec;
    fs::path resolved = fs::weakly_canonical(folder, ec);
    return ec ? folder.lexically_normal() : resolved;
}

// Whether `folder` is `base` or, when `below`, lies under it.
bool inFolder(const fs::path& folder, const fs::path& base, bool below) {
    if (folder == base)
        return true;
    if (!below)
        return false;
    auto f = folder.begin();
    for (auto b = base.begin(); b != base.end(); ++b, ++f) {
        if (b->empty() && std::next(b) == base.end())
            return true; // base ends with a "/"
        if (f == folder.end() || *f != *b)
            return false;
    }
    return true;
}

// A TRUSTEDPATHS entry "folder/..." trusts the folder and its subfolders.
struct TrustedFolder {
    fs::path folder;
    bool below = false;
};

TrustedFolder trustedEntry(const fs::path& entry) {
    std::string text = entry.string();
    if (text.size() >= 4 && text.compare(text.size() - 4, 4, "/...") == 0)
        return {fs::path(text.substr(0, text.size() - 4)), true};
    if (text == "...")
        return {fs::path("."), true};
    return {entry, false};
}

} // namespace

std::vector<fs::path> FileSearch::codeFolders() const {
    std::vector<fs::path> out;
    auto add = [&](const fs::path& p) {
        if (!p.empty() && std::find(out.begin(), out.end(), p) == out.end())
            out.push_back(p);
    };
    add(win::cadhostHome());
    for (const auto& p : m_trusted)
        if (p.is_absolute())
            add(trustedEntry(p).folder);
    for (const auto& p : m_modules)
        add(p);
    return out;
}

bool FileSearch::isTrusted(const fs::path& file) const {
    if (!file.is_absolute())
        return false;
    fs::path folder = resolvedFolder(file.parent_path());
    if (inFolder(folder, resolvedFolder(win::cadhostHome()), false))
        return true;
    for (const auto& p : m_modules)
        if (inFolder(folder, resolvedFolder(p), false))
            return true;
    for (const auto& p : m_trusted) {
        TrustedFolder entry = trustedEntry(p);
        // A relative entry would trust whatever the current folder is.
        if (entry.folder.is_absolute() &&
            inFolder(folder, resolvedFolder(entry.folder), entry.below))
            return true;
    }
    return false;
}

std::optional<fs::path> FileSearch::findAlong(const std::vector<fs::path>& path,
                                              std::string_view name,
                                              std::string_view defaultExtension,
                                              bool absoluteIfTrusted) const {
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
                if (isRegularFile(p) && (!absoluteIfTrusted || isTrusted(p)))
                    return p;
                continue;
            }
            for (const fs::path& folder : path)
                if (isRegularFile(folder / p) && (!absoluteIfTrusted || isTrusted(folder / p)))
                    return folder / p;
            continue;
        }
        for (const fs::path& folder : path)
            if (auto found = findIn(folder, candidate))
                return found;
    }
    return std::nullopt;
}

std::optional<fs::path> FileSearch::find(std::string_view name,
                                         std::string_view defaultExtension) const {
    return findAlong(folders(), name, defaultExtension, false);
}

std::string refusedCodeMessage(const fs::path& file) {
    return "\n\"" + file.string() + "\" was not loaded: code runs only from trusted folders, and \"" +
           file.parent_path().string() +
           "\" is not one. To trust it, type TRUSTEDPATHS at the Command: prompt and add "
           "that folder.";
}

FileSearch::CodeLookup FileSearch::findCode(std::string_view name,
                                            std::string_view defaultExtension) const {
    CodeLookup lookup;
    lookup.path = findAlong(codeFolders(), name, defaultExtension, true);
    if (!lookup.path)
        lookup.refused = findAlong(folders(), name, defaultExtension, false);
    return lookup;
}

} // namespace cad::ed
