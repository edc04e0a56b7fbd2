#include "leader/NoteDialogs.h"
#include "host/dialogs.h"
namespace brqldr { int RunBlockNoteDialog(const BlockNoteSetup&) { return ui::kIdCancel; } int RunGeneralNoteDialog(AcDbObjectId) { return ui::kIdCancel; } } // replaced by the dialogs
