// What the two note dialogs share: the note field, the "Include Leader With
// Note" box, Help and F1, and the questions they ask in the same words.
#pragma once

#include "leader/NoteEdit.h"

#include "host/dialogs.h"

#include <filesystem>
#include <string>

namespace brqldr {

namespace control {
inline constexpr int kAdd = 1000;
inline constexpr int kKeyLabel = 1001;
inline constexpr int kDescriptionLabel = 1002;
inline constexpr int kKey = 1004;
inline constexpr int kDescription = 1006;
inline constexpr int kNote = 1007;
inline constexpr int kNewCategory = 1008;
inline constexpr int kDescriptions = 1009;
inline constexpr int kCategories = 1010;
inline constexpr int kNewDescription = 1011;
inline constexpr int kGeneralNotes = 1014;
inline constexpr int kHelp = 1015;
inline constexpr int kIncludeLeader = 1019;
} // namespace control

/// Whether a text has nothing but blanks and line breaks.
bool IsBlank(const std::string& text);

/// "BrqLdr.hlp" in the plug-in's folder.
std::filesystem::path LeaderHelpFile();

class NoteDialogBase : public ui::Dialog {
public:
    /// Help and F1 open the help file over the dialog.
    void onHelp() override;

protected:
    explicit NoteDialogBase(int templateId);

    NoteEdit& noteField() { return *m_note; }
    std::string noteText() const { return m_note->text(); }
    /// Ticks the box from IncludeLeader.
    void showIncludeLeader();
    /// Puts the note into the field; when it holds a marker, the field gets
    /// the focus with the first marker selected.
    void showNote(const std::string& note);

    enum class SaveAnswer { Save, DoNotSave, StayOpen };
    /// The question before OK closes a dialog whose data is not stored.
    SaveAnswer askSave();
    /// "No Note" when the note is blank; true when it is not.
    bool noteGiven(const std::string& note);

private:
    NoteEdit* m_note;
};

} // namespace brqldr
