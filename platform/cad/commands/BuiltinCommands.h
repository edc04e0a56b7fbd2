// The host's built-in commands (group "ACAD"): drawing files, drawing,
// editing, blocks, groups, undo, inquiry, the UCS and plotting.
#pragma once

namespace cad::commands {

/// Registers every built-in command with the command stack, and gives the
/// active editor (when there is one) the plot variables and the undo hooks.
/// Registering twice changes nothing.
void registerBuiltinCommands();

} // namespace cad::commands
