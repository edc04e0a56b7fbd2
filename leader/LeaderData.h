// Where the user database lies: found at load when no "DataPath" is stored,
// and chosen by the user with BRQLDR_DATA.
#pragma once

#include <optional>
#include <string>

namespace brqldr {

/// The full path under which the user database `fileName` is expected:
/// in the folder the AutoLISP variable QELT_BRQDIR names; else where the
/// host's file search finds the file; else beside the plug-in when a
/// "brqldr.MDB" lies there; else in the host's per-user support folder.
/// Failure is written to the command line.
std::optional<std::string> LocateUserDatabase(const std::string& fileName);

/// BRQLDR_DATA: shows the current location and lets the user choose the
/// master or the leader database in a file dialog; ends with ads_retvoid.
int LeaderDataCommand();

} // namespace brqldr
