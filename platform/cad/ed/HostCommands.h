// The commands the editor itself provides, in the command group
// "ACAD_HOST": SETVAR (and every system variable typed as a command), ARX
// (Load, Unload, ?) and QUIT. The built-in drawing commands live in
// platform/cad/commands; a group added later overrides these by name.
#pragma once

namespace cad::ed {

inline constexpr const char* kHostCommandGroup = "ACAD_HOST";

/// Registers the host's commands with the command stack; registering twice
/// changes nothing.
void registerHostCommands();

} // namespace cad::ed
