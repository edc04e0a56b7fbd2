// The general note dialog (template 131): a note chosen by category and
// description from the user database, or typed under a new category or
// description and added to it.
#pragma once

#include "leader/NoteDialogBase.h"

#include "host/acdb.h"

#include <string>

namespace brqldr {

class GeneralNoteDialog : public NoteDialogBase {
public:
    /// Opens on LastCategory and LastDescription when the lists hold them.
    /// `entityId` (null for none) is what the note's placeholders read.
    explicit GeneralNoteDialog(AcDbObjectId entityId);

    bool onInitDialog() override;
    /// Checks the note, asks "Save?" for unsaved data, remembers the
    /// category and description and expands the note into NoteText.
    void onOK() override;

private:
    /// Fills both lists from the database and loads the selected note.
    void initialise();
    void categorySelected();
    void descriptionSelected();
    void descriptionDoubleClicked();
    void newCategory();
    void newDescription();
    void add();
    void readControls();
    void showControls();

    AcDbObjectId m_entityId;
    std::string m_category;
    std::string m_description;
    bool m_unsaved = false;
    bool m_addFailed = false;
};

} // namespace brqldr
