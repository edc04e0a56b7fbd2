// The commands that copy objects through the drawing's clone engine: COPY,
// BLOCK, EXPLODE, WBLOCK, XREF, and the drawing-file part of INSERT, each in
// its clone context (copy, explode, wblock, xref bind, insert) so that the
// deep-clone notifications tell the editor's reactors what happened.
#pragma once

#include "platform/cad/db/AcDbObjectId.h"
#include "platform/cad/ed/SelectionSet.h"

#include <filesystem>
#include <string>

class AcGeMatrix3d;

namespace cad::commands {

/// Copies the entities of the set into the current space (deep clone,
/// context copy) and transforms the copies. False (with a message) when the
/// clone failed; the drawing is then unchanged.
bool copyObjects(const ed::SelectionSet& set, const AcGeMatrix3d& xform);

/// Reads the drawing file and inserts it as the block `name` of the current
/// drawing (beginInsert with the block name, the insert clone context, the
/// symbol tables merged). Null (with a message) on failure.
AcDbObjectId insertDrawingAsBlock(const std::filesystem::path& file, const std::string& name);

/// Reads the drawing file and merges its tables and model space into the
/// current drawing, transformed by xform (beginInsert with the transform).
bool insertDrawingExploded(const std::filesystem::path& file, const AcGeMatrix3d& xform);

void registerCloneCommands();

} // namespace cad::commands
