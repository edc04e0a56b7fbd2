// Where modules are looked for and how Windows module names map to Linux
// files: the host registers its library folders here, and anyone may ask
// whether a module of a given file name is mapped into the process.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace win {

/// Adds a folder to the end of the host's library folders, which LoadLibrary
/// searches after the requesting module's own folder. A relative folder is
/// made absolute against the current folder at the time of the call; a
/// folder already listed is not added again.
void addLibraryFolder(const std::filesystem::path& folder);

/// Replaces the whole list of library folders (same rules as
/// addLibraryFolder), for a host whose search path changed.
void setLibraryFolders(const std::vector<std::filesystem::path>& folders);

/// The library folders in search order.
std::vector<std::filesystem::path> libraryFolders();

/// The Linux file name of a Windows module name: "qeltdll.dll" (any letter
/// case of the extension) gives "libqeltdll.so", a name without an
/// extension is taken as a ".dll" ("qeltdll" gives "libqeltdll.so"); every
/// other name ("vistag13.arx", "libfoo.so") stays as it is. Only the last
/// path component is mapped.
std::string linuxModuleName(std::string_view windowsName);

/// Whether any object mapped into the process (the program, its libraries,
/// modules loaded by anyone) has this file name, compared without regard to
/// ASCII letter case; the mapped Linux name counts too, so
/// isModuleLoaded("qeltdll.dll") is true while libqeltdll.so is mapped.
/// Only the last component of fileName is compared.
bool isModuleLoaded(std::string_view fileName);

/// Why the calling thread's last LoadLibrary failed: the folders searched
/// or the dynamic loader's message. Empty before any failure.
std::string lastLoadError();

} // namespace win
