// Which note belongs to a picked entity: a hole note for a hole or part
// feature that the family's main plug-in drew (a block reference carrying
// "QELT_PRG" data, or a group named "QELT_..." whose last entity carries
// it), a block note for any other block reference, a general note for the
// rest; and the feature data that goes with a hole note.
#pragma once

#include "leader/LeaderState.h"

#include "host/acdb.h"

#include <string>

class AcDbBlockReference;
class AcDbEntity;

namespace brqldr {

/// Whether the pick found an entity to annotate (a point in empty space and
/// a dimension count as none).
enum class PickTarget { Entity, NoEntity };

struct PickClass {
    NoteKind kind = NoteKind::GeneralNote;
    /// The program of a hole note, the block name of a block note.
    std::string key;
    /// The entity whose data and attributes the note reads.
    AcDbObjectId featureId;
};

/// Decides the note of a pick. `picked` is the picked entity (open for
/// read, or null); it stays open. A program without a `hole_notes` row
/// gives a general note.
PickClass ClassifyPick(const AcDbEntity* picked, PickTarget target);

/// The last entity of the first group named "QELT_..." (in the group
/// dictionary's order) that contains `entity`, open for read, when it
/// carries "QELT_PRG" data; otherwise nothing, after saying why when a
/// group was found or the group dictionary cannot be read.
AcDbObjectPointer<AcDbEntity> CheckBRQGroups(const AcDbEntity* entity);

/// The hole context of a feature without its program: `Size` from
/// "QELT_SIZ", `DiameterText` from "QELT_DIA" ("%.3f") for a "usr" size
/// only, `Units` the first three characters of "QELT_UN". Blank fields
/// for what is missing, all blank when the entity cannot be opened.
HoleContext ReadFeatureData(AcDbObjectId featureId);

/// The name of the reference's block; blank when it cannot be read.
std::string BlockNameOf(const AcDbBlockReference* reference);

/// The text of an application's feature item (the third item of its
/// chain, type 1000); nothing when the application has no data on the
/// entity, blank when its chain holds no text there.
enum class FeatureItem { Missing, Present };
FeatureItem FeatureText(const AcDbEntity* entity, const char* application, std::string& text);

} // namespace brqldr
