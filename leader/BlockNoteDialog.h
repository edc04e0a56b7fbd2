// The block/hole note dialog (template 130): the note of a block or of a
// hole or part feature, shown for confirmation or typed and added as a new
// block note; its "General Notes" button leads on to the general dialog.
#pragma once

#include "leader/NoteDialogBase.h"
#include "leader/NoteDialogs.h"

namespace brqldr {

class BlockNoteDialog : public NoteDialogBase {
public:
    explicit BlockNoteDialog(const BlockNoteSetup& setup);

    bool onInitDialog() override;
    /// On the first paint of a stored note: the note goes into the field,
    /// the focus to OK, or to the first marker when the note has one.
    void onPaint() override;
    /// Checks the note, asks "Save?" for unsaved data, expands the note
    /// into NoteText and closes.
    void onOK() override;

private:
    void add();
    void generalNotes();
    void readControls();
    void showControls();

    BlockNoteSetup m_setup;
    bool m_unsaved = false;
    bool m_firstPaint = true;
    bool m_addFailed = false;
};

} // namespace brqldr
