// The note dialogs as the leader command runs them.
#include "leader/NoteDialogs.h"

#include "leader/BlockNoteDialog.h"
#include "leader/GeneralNoteDialog.h"

namespace brqldr {

int RunBlockNoteDialog(const BlockNoteSetup& setup) {
    BlockNoteDialog dialog(setup);
    return dialog.doModal(leaderState().mainWindow) == ui::kIdOk ? ui::kIdOk : ui::kIdCancel;
}

int RunGeneralNoteDialog(AcDbObjectId entityId) {
    GeneralNoteDialog dialog(entityId);
    return dialog.doModal(leaderState().mainWindow) == ui::kIdOk ? ui::kIdOk : ui::kIdCancel;
}

} // namespace brqldr
