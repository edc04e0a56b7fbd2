// The two note dialogs as the leader command runs them: the block/hole
// dialog (template 130), which shows a block's or a hole's note, and the
// general dialog (template 131), which chooses a note by category and
// description. Both can add the note on screen to the user database and
// leave the final note in LeaderState::NoteText on OK.
#pragma once

#include "leader/LeaderState.h"

#include "host/acdb.h"

#include <string>

namespace brqldr {

enum class FieldAccess { Writable, ReadOnly };
enum class AddButton { Shown, Hidden };

/// What the block/hole dialog opens with.
struct BlockNoteSetup {
    /// The feature or block whose attributes and extended data the note's
    /// placeholders read.
    AcDbObjectId entityId;
    /// Blank for a block note.
    HoleContext hole;
    /// "Block Name" or "Hole/Part Type".
    std::string label = "Block Name";
    /// The block name or the hole's program.
    std::string name;
    std::string description;
    FieldAccess nameAccess = FieldAccess::ReadOnly;
    FieldAccess descriptionAccess = FieldAccess::Writable;
    /// Shown means the data on screen is not in the database yet.
    AddButton add = AddButton::Shown;
};

/// Runs the block/hole dialog over the host's main window, its note field
/// showing NoteText. Returns ui::kIdOk or ui::kIdCancel; OK with
/// ToGeneralNotes set means the user asked for the general dialog.
int RunBlockNoteDialog(const BlockNoteSetup& setup);

/// Runs the general dialog, offering LastCategory and LastDescription first
/// and showing NoteText. `entityId` is null when no entity was picked.
/// Returns ui::kIdOk (NoteText, LastCategory, LastDescription set) or
/// ui::kIdCancel.
int RunGeneralNoteDialog(AcDbObjectId entityId);

} // namespace brqldr
