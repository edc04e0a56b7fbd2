// AUDIT and RECOVER: checking and repairing the open drawing, and opening a
// damaged drawing file keeping what can be read.
#pragma once

namespace cad::commands {

void registerAuditCommands();

} // namespace cad::commands
