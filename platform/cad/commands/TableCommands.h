// The symbol-table commands: STYLE (text styles) and LAYER.
#pragma once

namespace cad::commands {

void registerTableCommands();

} // namespace cad::commands
