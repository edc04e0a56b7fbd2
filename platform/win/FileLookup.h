// File names as the deliverables use them: written for a file system that
// ignores letter case, looked up here on one that does not, by the tie rule
// of base::resolveCaseless.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace win {

/// Whether a regular file (or a link to one) exists at the path after
/// base::resolveCaseless. Folders do not count.
bool fileExists(const std::filesystem::path& path);

/// Whether an existing file or folder is read-only for this process: it
/// cannot be written, or none of its write permission bits is set. The
/// second test keeps the meaning of a read-only attribute for a process that
/// runs with the rights to write anything. False when the entry is missing.
bool isReadOnly(const std::filesystem::path& path);

/// The first file named fileName in the folders, in their order, each match
/// found as base::resolveCaseless finds it. Only regular files count. Empty
/// entries are skipped, so the current folder is searched only when the
/// list names it. A
/// fileName with a folder part is looked up below each folder; an absolute
/// fileName is looked up as it stands. Null when no folder holds such a
/// file. This is the lookup behind the host's file search; the host owns
/// the list of folders.
std::optional<std::filesystem::path>
findOnSearchPath(const std::filesystem::path& fileName,
                 const std::vector<std::filesystem::path>& folders);

} // namespace win
