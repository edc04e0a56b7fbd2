// The plug-in's settings in the registry under "SOFTWARE\\QELT, Inc.\\QeltLdr":
// "DataPath", "Include Leader", "Category" and "Description", all strings.
#pragma once

#include <string>

namespace brqldr {

inline constexpr const char* kSettingsKey = "SOFTWARE\\QELT, Inc.\\QeltLdr";

/// "Include Leader" into IncludeLeader (true unless the value is "No" in
/// any case), then "Category" and "Description" into LastCategory and
/// LastDescription; a value that cannot be read leaves its state as it was.
void ReadLeaderSettings();
/// "Include Leader" as "Yes" or "No", and the last category and
/// description unless they are blank.
void WriteLeaderSettings();

/// The stored user database path; empty when there is none.
std::string ReadDataPath();
/// Stores the user database path as "DataPath".
void WriteDataPath(const std::string& path);

} // namespace brqldr
