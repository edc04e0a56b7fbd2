// INSERT: block references of the drawing's blocks or of drawing files.
#pragma once

#include "platform/cad/db/AcDbObjectId.h"
#include "platform/cad/ge/AcGePoint3d.h"
#include "platform/cad/ge/AcGeScale3d.h"

namespace cad::commands {

/// Where a block reference goes (UCS point, scales, rotation).
struct BlockPlacement {
    AcGePoint3d pointUcs;
    AcGeScale3d scale{1.0};
    double rotation = 0.0;
};

/// "Insertion point", "X scale factor <1>", "Y scale factor (default=X)",
/// "Rotation angle <0>". False on cancel.
bool askBlockPlacement(BlockPlacement& placement);

/// Asks the values of the block's attributes (in definition order, preset
/// ones take their default), then adds the reference with its attributes
/// to the current space. A cancel at a value leaves the drawing unchanged.
void insertBlockReference(AcDbObjectId blockId, const BlockPlacement& placement);

void registerBlockCommands();

} // namespace cad::commands
