// File names written for a file system that ignores letter case (drawings,
// support files, help files and databases named in any case by the programs
// that wrote them), looked up on one that does not.
//
// One tie rule everywhere: the exact name when an entry of the wanted kind
// has it; else, of the entries of the wanted kind whose names equal it
// without regard to ASCII letter case, the first in byte order. The result
// never depends on the order in which the folder lists its entries.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace base {

/// What a looked-up name must be for it to match.
enum class EntryKind {
    /// Any entry; a dangling symbolic link counts.
    Any,
    /// A regular file or a symbolic link to one.
    RegularFile,
};

/// The entry of `folder` whose name is `name` by the tie rule, as a path
/// below the folder (the empty folder is the current one). Null when no
/// entry of the kind has the name in any case.
std::optional<std::filesystem::path> findCaseless(const std::filesystem::path& folder,
                                                  std::string_view name,
                                                  EntryKind kind = EntryKind::Any);

/// The path as given when an entry of the kind exists there. Otherwise each
/// component, from the first, is matched in the folder found so far by the
/// tie rule (a folder component must be a folder, the last one of the kind).
/// From the first component that matches nothing, the rest is kept as given,
/// so the result exists only when every component was found, and a new file
/// can still be created in a folder that was matched. "." and ".." are kept;
/// a relative path is looked up from the current folder.
std::filesystem::path resolveCaseless(const std::filesystem::path& path,
                                      EntryKind kind = EntryKind::Any);

} // namespace base
