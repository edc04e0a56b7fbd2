// Automatic loading: the plug-in's entry in the host's start-up list
// "acad.rx" (one module path per line), its backup "acad_rx.bak" beside it,
// the once-per-load question of dialog 140, and the registry value
// "AskAutoLoad" under "SOFTWARE\\QELT, Inc.\\Vistag" that suppresses it.
//
// A line is this plug-in's entry when it matches "*[Vv][Ii][Ss][Tt][Aa][Gg]13*".
// None of these operations prints or shows an error: a list that cannot be
// read or written is left as it was.
#pragma once

#include <filesystem>

namespace vistag {

/// Whether the start-up list exists and holds an entry line.
bool IsAutoLoadListed();
/// Whether the start-up list file is read-only for this process.
bool IsAutoLoadReadOnly();

enum class AutoLoad { Off, On };
/// Adds the module's own path as the last line when no entry exists (On),
/// or removes every entry line when one does (Off); otherwise the file is
/// not touched. The previous file is copied to the backup first, and the
/// new list replaces the old one atomically.
void SetAutoLoad(AutoLoad wanted);

/// The question asked once per load: unless the plug-in is listed or the
/// question was suppressed, dialog 140 offers to add it.
void CheckAutoLoad();

/// The start-up list and its backup as worked out at first use.
const std::filesystem::path& acadRxPath();
const std::filesystem::path& rxBackupPath();
/// Forgets both paths (the plug-in is unloaded).
void forgetAutoLoadPaths();

} // namespace vistag
