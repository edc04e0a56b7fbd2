// The drawing commands: LINE, CIRCLE, ARC, PLINE, TEXT, ATTDEF.
#pragma once

namespace cad::commands {

void registerDrawCommands();

} // namespace cad::commands
