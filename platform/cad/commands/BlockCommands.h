// INSERT: block references of the drawing's blocks or of drawing files.
#pragma once

namespace cad::commands {

void registerBlockCommands();

} // namespace cad::commands
