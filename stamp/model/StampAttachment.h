// Attachments between stamps: adding a stamp text's attachment, finding it
// and its master's, the placement rule by which a slave follows its master,
// and the link repairs when a stamp text is erased or comes back.
//
// Links, for a master text M and its slave S: A(M).AttachTo = S,
// A(M).Offset = the gap, A(S).MReactorId = the id of A(M); every other link
// is null. A stamp text is an AcDbText whose extension dictionary has a
// "SheetmarkAttach" entry.
#pragma once

#include "host/acdb.h"
#include "host/acge.h"
#include "host/acrx.h"

#include <string>

class AcDbEntity;
class AcDbText;
class VistagAttach;
class VistagObj;

namespace vistag {

/// Gives a new stamp text (open for write) its attachment under
/// "SheetmarkAttach" of the extension dictionary extDictId, with the links
/// that are not null and the offset when it is not 0.0, and makes the
/// attachment a persistent reactor of the text. False, nothing added, when
/// the dictionary cannot be opened for write or is not a dictionary.
bool AddAttachment(AcDbText* text, AcDbObjectId extDictId, AcDbObjectId attachTo = {},
                   AcDbObjectId mReactorId = {}, double offset = 0.0);

/// The attachment of a text, open for write; null when the entity is not a
/// text or has none (or it cannot be opened). The caller closes it.
VistagAttach* FindAttachment(const AcDbEntity* entity);

/// The id of a text's attachment without opening it; null when the entity
/// is not a stamp text.
AcDbObjectId FindAttachmentId(const AcDbEntity* entity);

/// Whether the entity is a stamp text.
bool IsStampText(const AcDbEntity* entity);

/// The attachment of the stamp's master, open for write (also when
/// erased), from the stamp's VistagObj; null when it has no master.
VistagAttach* FindMasterAttachment(const VistagObj* stamp);

/// The master's Offset formatted "%.3f"; empty when the stamp has no master.
std::string OffsetText(const VistagObj* stamp);

/// Where a slave goes: its point and the master's rotation and normal.
struct SlavePlace {
    AcGePoint3d point;
    double rotation = 0.0;
    AcGeVector3d normal;
};

/// The placement rule, steps 2 to 5: from the master's reference point
/// (its alignment point unless it is left, aligned or fit on the base
/// line) the distance gap x DIMSCALE (gap alone when DIMSCALE is 0) plus
/// the master's string width, along its rotation (turned half a circle for
/// a right-justified master), in the master's own plane.
SlavePlace slavePlace(const AcDbText& master, double width, double gap);

/// Step 6: moves the slave (open for write) there, turns it like its master
/// and flags its graphics.
void applySlavePlace(AcDbText& slave, const SlavePlace& place);

/// The whole placement rule with the master's measured extents.
void PlaceSlave(const AcDbText& master, AcDbText& slave, const ads_point lowerLeft,
                const ads_point upperRight, double gap);

/// Whether a stamp text was erased or its erasure undone.
enum class EraseChange { Erased, Unerased };

/// Repairs the links around an erased stamp text (its slave and its master
/// forget it; its own attachment keeps both links) or around one that came
/// back (they point at it again).
void FixLinksOnErase(const AcDbText& text, EraseChange change);

} // namespace vistag
