// U, UNDO (a count, Mark, Back) and REDO on the drawing's undo manager, and
// the editor's hooks that make every command one undo group.
#pragma once

namespace cad::ed {
class Editor;
}

namespace cad::commands {

/// Makes each command of the editor one undo group of the current drawing
/// (named after the command).
void installUndoHooks(ed::Editor& editor);

void registerUndoCommands();

} // namespace cad::commands
