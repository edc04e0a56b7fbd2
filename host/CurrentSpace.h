// Adding a new entity to the space the user works in.
#pragma once

class AcDbEntity;

/// Appends the entity (new, not in a database) to the current drawing's
/// paper space when TILEMODE is 0 and CVPORT is 1, otherwise to its model
/// space, and returns true; the caller closes the entity. On failure an
/// alert box says which step failed, the entity is deleted and the result
/// is false.
bool AppendToCurrentSpace(AcDbEntity* entity);
