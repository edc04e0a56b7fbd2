// The block/hole note dialog.
#include "leader/BlockNoteDialog.h"

#include "leader/LeaderState.h"
#include "leader/NoteDatabase.h"
#include "leader/NoteTemplate.h"

#include "host/aced.h"
#include "host/dialogs.h"

namespace brqldr {

// Shows one block or hole note for confirmation, or takes a new one and stores it. The setup
// passed in decides which fields are locked and whether the Add button shows; a visible button
// also marks the data as unsaved from the start. The accepted note leaves through the shared
// leader state, as NoteText. add() reports through m_addFailed, which onOK() reads after calling
// it, and generalNotes() also closes through onOK(), with ToGeneralNotes set first.
BlockNoteDialog::BlockNoteDialog(const BlockNoteSetup& setup)
    : NoteDialogBase(130), m_setup(setup) {
    bind(control::kAdd, ui::Event::Clicked, [this] { add(); });
    bind(control::kGeneralNotes, ui::Event::Clicked, [this] { generalNotes(); });
}

void BlockNoteDialog::showControls() {
    control(control::kKeyLabel).setText(m_setup.label);
    control(control::kKey).setText(m_setup.name);
    control(control::kDescription).setText(m_setup.description);
}

void BlockNoteDialog::readControls() {
    m_setup.name = control(control::kKey).text();
    m_setup.description = control(control::kDescription).text();
}

bool BlockNoteDialog::onInitDialog() {
    showControls();
    if (m_setup.nameAccess == FieldAccess::ReadOnly)
        control(control::kKey).disable();
    if (m_setup.descriptionAccess == FieldAccess::ReadOnly)
        control(control::kDescription).disable();
    if (m_setup.add == AddButton::Hidden)
        control(control::kAdd).hide();
    else
        m_unsaved = true;
    showIncludeLeader();
    return true;
}

void BlockNoteDialog::onPaint() {
    if (!m_firstPaint || m_setup.descriptionAccess != FieldAccess::ReadOnly)
        return;
    m_firstPaint = false;
    // The focus goes to OK before the note is shown, so that showNote() can still move it to a
    // marker; in the other order OK would take it back.
    setFocus(ui::kIdOk);
    showNote(leaderState().NoteText);
}

void BlockNoteDialog::add() {
    readControls();
    // Counts as failed until the Added case says otherwise, so each early return below keeps
    // onOK() from closing after a "Save".
    m_addFailed = true;
    const std::string note = noteText();
    if (IsBlank(m_setup.description) || IsBlank(note)) {
        ui::messageBox(this,
                       "You must specify a Description, and Leader Note before this data can be "
                       "added to the database.",
                       "Data Incomplete", ui::MessageButtons::Ok, ui::MessageIcon::Exclamation);
        return;
    }
    // Once the data is complete the save question is not asked again, whatever AddNote returns:
    // after a duplicate, a second OK closes with the note as typed.
    m_unsaved = false;
    switch (AddNote(kBlockTable, m_setup.name, m_setup.description, note)) {
    case AddNoteResult::DatabaseUnavailable:
        return;
    case AddNoteResult::Duplicate:
        ui::messageBox(this,
                       "This Description already exists for this BlockName. It cannot be added "
                       "to the database.",
                       "Duplicate Description", ui::MessageButtons::Ok);
        return;
    case AddNoteResult::InsertFailed:
        ads_printf("\nUnable to succesfully add this information to the database. (BRQ Leader)");
        return;
    case AddNoteResult::Added:
        control(control::kKey).disable();
        control(control::kDescription).disable();
        control(control::kAdd).hide();
        m_addFailed = false;
        return;
    }
}

void BlockNoteDialog::generalNotes() {
    leaderState().ToGeneralNotes = true;
    onOK();
}

void BlockNoteDialog::onOK() {
    LeaderState& state = leaderState();
    // On the way to the general dialog the note check, the save question and the expansion are
    // skipped, so an empty or unsaved note does not hold the user here.
    if (state.ToGeneralNotes) {
        endDialog(ui::kIdOk);
        return;
    }
    readControls();
    if (!noteGiven(noteText()))
        return;
    if (m_unsaved) {
        switch (askSave()) {
        case SaveAnswer::StayOpen:
            return;
        case SaveAnswer::Save:
            add();
            if (m_addFailed)
                return;
            break;
        case SaveAnswer::DoNotSave:
            break;
        }
    }
    // A note that does not resolve is kept as typed: the expansion leaves
    // the text alone when it fails.
    std::string note = noteText();
    const HoleContext& hole = m_setup.hole;
    (void)GetBRQData(note, m_setup.entityId, hole.Prog, hole.DiameterText, hole.Units, hole.Size);
    state.NoteText = note;
    endDialog(ui::kIdOk);
}

} // namespace brqldr
