// The user commands of the plug-in: PSCREATE makes a new plot stamp,
// PSMODIFY changes an existing one. Each chooses between its dialog and its
// command-line dialogue at its start (FlowChoice.h).
#pragma once

namespace vistag {

void psCreate();
void psModify();

} // namespace vistag
