// The shared part of the note dialogs.
#include "leader/NoteDialogBase.h"

#include "leader/LeaderState.h"

#include "host/dialogs.h"

#include <array>

namespace brqldr {

// Shared behaviour of the note dialogs: the constructor turns the note control into a marker-aware
// edit and ties the check box to the leader state, so a tick takes effect at once, not on OK. The
// box is not filled there; showIncludeLeader copies the state into it. The remaining functions put
// a note on screen, ask the save question and refuse blank notes.
bool IsBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

std::filesystem::path LeaderHelpFile() {
    HMODULE self = leaderState().module;
    // Without a stored module handle, the address of this very function identifies the module it
    // was loaded from. The reference count stays unchanged, so there is nothing to free
    // afterwards.
    if (self == nullptr)
        GetModuleHandleEx(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                              GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCSTR>(&LeaderHelpFile), &self);
    std::array<char, 4096> name{};
    GetModuleFileName(self, name.data(), static_cast<DWORD>(name.size()));
    return std::filesystem::path(name.data()).parent_path() / "BrqLdr.hlp";
}

NoteDialogBase::NoteDialogBase(int templateId)
    : ui::Dialog("brqldr13", templateId), m_note(&subclass<NoteEdit>(control::kNote)) {
    bind(control::kIncludeLeader, ui::Event::Clicked, [this] {
        leaderState().IncludeLeader = control<ui::CheckBox>(control::kIncludeLeader).isChecked();
    });
    bind(control::kHelp, ui::Event::Clicked, [this] { onHelp(); });
}

void NoteDialogBase::onHelp() {
    WinHelp(this, LeaderHelpFile().string().c_str(), HELP_FINDER, 0);
}

void NoteDialogBase::showIncludeLeader() {
    control<ui::CheckBox>(control::kIncludeLeader).setChecked(leaderState().IncludeLeader);
}

void NoteDialogBase::showNote(const std::string& note) {
    m_note->setText(note);
    if (note.find(kFillInMarker) != std::string::npos) {
        // Focus goes to the field before the marker is selected, so the drafter's typing replaces
        // that marker.
        setFocus(control::kNote);
        (void)m_note->selectFirstMarker();
    }
}

NoteDialogBase::SaveAnswer NoteDialogBase::askSave() {
    switch (ui::messageBox(this,
                           "The current information has not been saved to the BRQ database! Do "
                           "you wish to save this information?",
                           "Save?", ui::MessageButtons::YesNoCancel, ui::MessageIcon::Question)) {
    case ui::kIdYes:
        return SaveAnswer::Save;
    case ui::kIdNo:
        return SaveAnswer::DoNotSave;
    // Whatever is neither Yes nor No, Cancel included, keeps the dialog open, so no data is
    // dropped without a clear answer.
    default:
        return SaveAnswer::StayOpen;
    }
}

bool NoteDialogBase::noteGiven(const std::string& note) {
    if (!IsBlank(note))
        return true;
    ui::messageBox(this, "You must specify some type of text for the Leader Note.", "No Note",
                   ui::MessageButtons::Ok, ui::MessageIcon::Exclamation);
    return false;
}

} // namespace brqldr
