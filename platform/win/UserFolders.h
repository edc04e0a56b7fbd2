// The host's per-user folder and the name of the user running the process:
// the places where this system keeps what Windows kept per user or per machine.
#pragma once

#include <filesystem>
#include <string>

namespace win {

/// The host's per-user folder: $CADHOST_HOME when set and not empty, else
/// $XDG_CONFIG_HOME/cadhost when that is an absolute path, else
/// $HOME/.config/cadhost (the home folder from the password database when
/// $HOME is unset). The environment is read at every call, so a change of
/// CADHOST_HOME takes effect at once. The folder and its parents are created
/// when missing; a folder that cannot be created is still returned, and the
/// operations that use it then fail with their own errors. A relative
/// $CADHOST_HOME is taken against the current folder at the time of the call.
std::filesystem::path cadhostHome();

/// The login name of the process's effective user, from the password
/// database; $USER when the database has no entry; the numeric user id as
/// text when neither is available. Never empty.
std::string logonUserName();

} // namespace win
