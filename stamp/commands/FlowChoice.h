// The rule by which PSCREATE and PSMODIFY choose between their dialog and
// their command-line dialogue.
#pragma once

namespace vistag {

enum class Flow { CommandLine, Dialog };

/// The command line while a transparent command or a script is active
/// (CMDACTIVE bits 2 and 4) or when CMDDIA is 0; the dialog otherwise,
/// also when a variable cannot be read.
Flow chooseFlow();

} // namespace vistag
