// BRQLDR: pick the thing to annotate, draw the leader's path with its
// format options, choose the note in a dialog, and add the leader with its
// multiline text sized by the drawing's dimension variables.
#pragma once

#include "host/acdb.h"
#include "host/acge.h"

#include <memory>

class AcDbEntity;
class AcDbLeader;

namespace brqldr {

/// The registered function of "C:BRQLDR"; ends with ads_retvoid.
int LeaderCommand();

/// How a pick ended.
enum class PickOutcome {
    Normal,   ///< an entity was hit (it may have failed to open)
    NoEntity, ///< nothing hit but the pointer gave a point, or a dimension
    Cancel,
    Failed, ///< nothing hit and no pointer position
};

/// What SelectNoteTarget found. For a pick inside a block, `picked` is the
/// outermost block reference and `nested` the innermost entity hit;
/// otherwise `nested` is empty. Both are open for read while held.
struct NoteTarget {
    AcGePoint3d pickPoint; ///< user coordinates
    AcDbObjectPointer<AcDbEntity> picked;
    AcDbObjectPointer<AcDbEntity> nested;
    AcDbObjectId pickedId;
    AcDbObjectId nestedId;
    /// The code the host's nested selection gave when it failed.
    int failCode = 0;
};

/// One nested pick with the request text; on a miss the pointer's position
/// is the pick point.
PickOutcome SelectNoteTarget(const char* prompt, NoteTarget& target);

/// The result of DrawLeaderPath: the leader in the drawing, open for write.
struct LeaderPath {
    AcDbObjectPointer<AcDbLeader> leader;
    NoteTarget target;
    bool noEntity = false;
};

/// The pick, the second point, the vertex loop and the format loop. False
/// when the user cancelled or the leader could not be added or reopened
/// (the new leader is then deleted or erased); true with `path.leader`
/// open for write.
bool DrawLeaderPath(std::unique_ptr<AcDbLeader> leader, LeaderPath& path);

} // namespace brqldr
