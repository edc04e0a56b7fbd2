// What an editing command tells the views it transformed. A view keeps a
// record of what each entity draws; moving the record by the command's map
// is far cheaper than walking the moved entity again. The command says what
// it did after it closed the entities; each view takes the map only for an
// entity that nothing else changed since its last update (a reactor's edit
// during the command, an earlier change) and walks the others again.
#pragma once

#include "platform/cad/db/AcDbObjectId.h"

#include <span>

class AcDbDatabase;
class AcGeMatrix3d;

namespace cad::view {

/// The entities of `db` in `ids` were each opened for write once,
/// transformed by `xform` (successfully) and closed. Only maps that move
/// the plan rigidly by a translation are taken; any other map leaves the
/// views to walk the entities again, as after any change.
void noteTransformed(const AcDbDatabase& db, std::span<const AcDbObjectId> ids,
                     const AcGeMatrix3d& xform);

} // namespace cad::view
