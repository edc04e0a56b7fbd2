// Component-by-component lookup with one tie rule.
#include "platform/base/CaselessPath.h"

#include "platform/base/Ascii.h"

#include <string>
#include <system_error>

namespace base {

namespace fs = std::filesystem;

namespace {

// Finds directory entries whose names differ from the wanted one only in ASCII letter case. The
// lookup for one name in one folder tries the exact path first and lists the folder only when that
// fails. findCaseless does this once, while resolveCaseless walks a path and uses the folder found
// so far for the next lookup. Nothing is cached, so a call sees the disk as it is at that moment.
enum class Want { Folder, Kind };

bool isOfKind(const fs::path& path, EntryKind kind) {
    std::error_code ec;
    // symlink_status looks at the link itself, so a dangling one still counts; status below
    // follows the link to its target.
    if (kind == EntryKind::Any)
        return fs::exists(fs::symlink_status(path, ec));
    return fs::is_regular_file(fs::status(path, ec));
}

bool isFolder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(fs::status(path, ec));
}

bool matches(const fs::path& path, Want want, EntryKind kind) {
    return want == Want::Folder ? isFolder(path) : isOfKind(path, kind);
}

std::optional<fs::path> lookup(const fs::path& folder, std::string_view name, Want want,
                               EntryKind kind) {
    fs::path exact = folder / std::string(name);
    if (matches(exact, want, kind))
        return exact;
    std::error_code ec;
    std::optional<std::string> best;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end;
         !ec && it != end; it.increment(ec)) {
        std::string candidate = it->path().filename().string();
        // For plan.dwg, PLAN.dwg beats Plan.dwg because L comes before l in byte order. Names that
        // cannot win are dropped before matches has to ask the disk.
        if (!equalsCaseless(candidate, name) || (best && candidate >= *best))
            continue;
        if (matches(folder / candidate, want, kind))
            best = std::move(candidate);
    }
    if (!best)
        return std::nullopt;
    return folder / *best;
}

} // namespace

std::optional<fs::path> findCaseless(const fs::path& folder, std::string_view name,
                                     EntryKind kind) {
    if (name.empty())
        return std::nullopt;
    return lookup(folder, name, Want::Kind, kind);
}

fs::path resolveCaseless(const fs::path& path, EntryKind kind) {
    if (path.empty() || isOfKind(path, kind))
        return path;
    fs::path result = path.root_path();
    fs::path rest = path.relative_path();
    bool matching = true;
    std::size_t count = static_cast<std::size_t>(std::distance(rest.begin(), rest.end()));
    std::size_t index = 0;
    for (const auto& component : rest) {
        ++index;
        std::string name = component.string();
        if (!matching || name.empty() || name == "." || name == "..") {
            result /= component;
            continue;
        }
        // A trailing slash gives an empty last component, so the name before it is not the last
        // and must be a folder.
        Want want = index == count ? Want::Kind : Want::Folder;
        if (auto found = lookup(result, name, want, kind)) {
            result = std::move(*found);
        } else {
            matching = false;
            result /= component;
        }
    }
    return result;
}

} // namespace base
