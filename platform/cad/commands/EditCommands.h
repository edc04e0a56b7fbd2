// The editing commands: MOVE, ROTATE, SCALE, MIRROR, STRETCH, ERASE, OOPS
// and GROUP. Each leaves what it selected as the previous selection set,
// which is what the editor's reactors read when the command has ended.
#pragma once

#include "platform/cad/ed/SelectionSet.h"

namespace cad::commands {

/// "Select objects: " until Enter, without the entities on locked layers
/// (counted in a message). False when nothing is left or on cancel.
bool selectForEdit(ed::SelectionSet& set);

/// Erases the entities and remembers them for OOPS (ERASE, WBLOCK).
void eraseForOops(const ed::SelectionSet& set);

void registerEditCommands();

} // namespace cad::commands
