// File names as the deliverables use them: written for a file system that
// ignores letter case, looked up here on one that does not.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace win {

/// The path as given when an entry of that name exists (a dangling symbolic
/// link counts as existing). Otherwise each component, from the first, is
/// matched against the entries of the folder found so far: the exact name
/// when present, else an entry whose name equals it without regard to ASCII
/// letter case (the first in byte order when several do). From the first
/// component that matches nothing, the rest is kept as given, so the result
/// exists only when every component was found; a new file can still be
/// created in a folder that was matched. "." and ".." are kept. A relative
/// path is looked up from the current folder. Bytes outside ASCII are
/// compared exactly.
std::filesystem::path resolveCaseless(const std::filesystem::path& path);

/// Whether a regular file (or a link to one) exists at the path after
/// resolveCaseless. Folders do not count.
bool fileExists(const std::filesystem::path& path);

/// Whether an existing file or folder is read-only for this process: it
/// cannot be written, or none of its write permission bits is set. The
/// second test keeps the meaning of a read-only attribute for a process that
/// runs with the rights to write anything. False when the entry is missing.
bool isReadOnly(const std::filesystem::path& path);

/// The first file named fileName in the folders, in their order, each match
/// found as resolveCaseless finds it. Only regular files count. Empty
/// entries are skipped, so the current folder is searched only when the
/// list names it. A
/// fileName with a folder part is looked up below each folder; an absolute
/// fileName is looked up as it stands. Null when no folder holds such a
/// file. This is the lookup behind the host's file search; the host owns
/// the list of folders.
std::optional<std::filesystem::path>
findOnSearchPath(const std::filesystem::path& fileName,
                 const std::vector<std::filesystem::path>& folders);

/// ASCII letter case ignored; bytes outside ASCII compared exactly.
bool equalsCaseless(std::string_view a, std::string_view b);

} // namespace win
