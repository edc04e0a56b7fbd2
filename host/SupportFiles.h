// The files a plug-in keeps for the user: the host's per-user support folder,
// a crash-safe way to replace a file there, and file names found and compared
// without regard to letter case (base::resolveCaseless, base::equalsCaseless),
// for names written for a file system that ignores it.
#pragma once

#include "platform/base/Ascii.h"
#include "platform/base/CaselessPath.h"

#include <filesystem>
#include <string_view>
#include <system_error>

/// The host's per-user support folder, the first folder of its file search
/// path: where a plug-in makes a settings file or a start-up list that does
/// not exist yet (program folders are not writable here). Created when
/// missing; a folder that cannot be created is still returned and writing
/// into it fails with its own error.
std::filesystem::path UserSupportFolder();

/// Replaces the whole content of a file so that a reader sees either the old
/// or the new content, never a half-written file, whatever happens to the
/// writer: a temporary file beside the target, flushed, renamed over it. The
/// replaced file's permission bits are kept. Returns the first failure; the
/// file is unchanged after one.
[[nodiscard]] std::error_code ReplaceFileContents(const std::filesystem::path& file,
                                                  std::string_view content);
