// The general note dialog.
#include "leader/GeneralNoteDialog.h"

#include "leader/LeaderState.h"
#include "leader/NoteDatabase.h"
#include "leader/NoteTemplate.h"

#include "host/aced.h"
#include "host/dialogs.h"

#include <vector>

namespace brqldr {

namespace {
/// The category list opens to this many times the closed field's height.
constexpr int kDropDownRows = 13;
} // namespace

// Lets the user choose a general note by category and description, or type a new one, and hands
// the expanded text back in the leader state's NoteText. A change of category refills the
// descriptions, and a change of description loads its note. m_category and m_description mirror
// the two edit fields: showControls() writes them out and readControls() reads them back, so code
// that changes a member calls showControls() afterwards. newCategory() and newDescription() unlock
// the fields for add(), whose outcome onOK() reads from m_addFailed.
GeneralNoteDialog::GeneralNoteDialog(AcDbObjectId entityId)
    : NoteDialogBase(131), m_entityId(entityId), m_category(leaderState().LastCategory),
      m_description(leaderState().LastDescription) {
    bind(control::kCategories, ui::Event::SelectionChanged, [this] { categorySelected(); });
    bind(control::kDescriptions, ui::Event::SelectionChanged, [this] { descriptionSelected(); });
    bind(control::kDescriptions, ui::Event::DoubleClicked,
         [this] { descriptionDoubleClicked(); });
    bind(control::kNewCategory, ui::Event::Clicked, [this] { newCategory(); });
    bind(control::kNewDescription, ui::Event::Clicked, [this] { newDescription(); });
    bind(control::kAdd, ui::Event::Clicked, [this] { add(); });
}

void GeneralNoteDialog::showControls() {
    control(control::kKey).setText(m_category);
    control(control::kDescription).setText(m_description);
}

void GeneralNoteDialog::readControls() {
    m_category = control(control::kKey).text();
    m_description = control(control::kDescription).text();
}

bool GeneralNoteDialog::onInitDialog() {
    initialise();
    // The note field keeps the focus it took for its first marker.
    return !noteField().hasFocus();
}

void GeneralNoteDialog::initialise() {
    const LeaderState& state = leaderState();
    noteField().setText(state.NoteText);

    auto& categories = control<ui::ComboBox>(control::kCategories);
    // initialise() runs again after an add, so both lists are emptied before they are filled;
    // otherwise the entries would show twice.
    categories.resetContent();
    std::vector<std::string> names;
    (void)ListCategories(names);
    for (const std::string& name : names)
        categories.addString(name);
    int chosen = categories.findExact(state.LastCategory, ui::Match::CaseSensitive);
    // A remembered category that is no longer listed gives way to the first one. With no
    // categories at all, chosen stays negative and m_category keeps its value.
    if (chosen < 0 && categories.count() > 0)
        chosen = 0;
    categories.setCurrentSelection(chosen);
    // Settled before the descriptions are listed, because they are looked up by m_category.
    if (chosen >= 0)
        m_category = categories.selectedText();

    auto& descriptions = control<ui::ListBox>(control::kDescriptions);
    descriptions.resetContent();
    std::vector<std::string> texts;
    (void)ListDescriptions(m_category, texts);
    for (const std::string& text : texts)
        descriptions.addString(text);
    const int matched = descriptions.findExact(state.LastDescription, ui::Match::CaseSensitive);
    if (matched >= 0) {
        descriptions.setCurrentSelection(matched);
    } else if (descriptions.count() > 0) {
        descriptions.setCurrentSelection(0);
        m_description = descriptions.itemText(0);
    }
    // Called directly to load the note of the entry just selected. With nothing selected it
    // returns at once, and the note field keeps the NoteText set at the top.
    descriptionSelected();

    // Derived from the closed height: a field 12 units high opens to 13 * 12 = 156.
    categories.setDropDownHeight(kDropDownRows * categories.rect().height());
    showIncludeLeader();
    showControls();
}

void GeneralNoteDialog::categorySelected() {
    auto& categories = control<ui::ComboBox>(control::kCategories);
    auto& descriptions = control<ui::ListBox>(control::kDescriptions);
    descriptions.resetContent();
    std::vector<std::string> texts;
    (void)ListDescriptions(categories.text(), texts);
    for (const std::string& text : texts)
        descriptions.addString(text);
    descriptions.setCurrentSelection(descriptions.count() > 0 ? 0 : -1);
    // Set before descriptionSelected(), which writes m_category out through showControls(); set
    // later, the field would show the previous category.
    m_category = categories.text();
    // Without a selection descriptionSelected() would return before refreshing the fields, so an
    // empty category refreshes them here.
    if (descriptions.currentSelection() >= 0)
        descriptionSelected();
    else
        showControls();
}

void GeneralNoteDialog::descriptionSelected() {
    auto& descriptions = control<ui::ListBox>(control::kDescriptions);
    if (descriptions.currentSelection() < 0)
        return;
    m_description = descriptions.selectedText();
    showControls();
    std::string note;
    // ReadNote gets a copy, because it can fill this argument in, as the block note lookup in
    // chooseNote() relies on; m_description keeps the text of the list entry.
    std::string description = m_description;
    // A failed read puts an error text in the note field, so the previous entry's note does not
    // stay under the new description.
    if (ReadNote(leaderState().UserDatabase, kGeneralTable,
                 control<ui::ComboBox>(control::kCategories).text(), description, note,
                 m_entityId))
        showNote(note);
    else
        noteField().setText("BRQ LEADER: DATA_ERROR");
    showControls();
}

void GeneralNoteDialog::descriptionDoubleClicked() {
    descriptionSelected();
    onOK();
}

void GeneralNoteDialog::newCategory() {
    m_unsaved = true;
    control(control::kAdd).show();
    control(control::kKey).enable();
    m_category.clear();
    if (!control(control::kDescription).isEnabled()) {
        control(control::kDescription).enable();
        m_description.clear();
    }
    setFocus(control::kKey);
    showControls();
}

void GeneralNoteDialog::newDescription() {
    m_unsaved = true;
    control(control::kAdd).show();
    control(control::kDescription).enable();
    m_description.clear();
    setFocus(control::kDescription);
    // add() refuses data without a category, so the key field is opened as well and takes the
    // focus from the description.
    if (IsBlank(m_category)) {
        control(control::kKey).enable();
        setFocus(control::kKey);
    }
    showControls();
}

void GeneralNoteDialog::add() {
    readControls();
    // Stays set through the early returns and is cleared on the last line, so onOK() goes on only
    // after the whole sequence, refilled lists included.
    m_addFailed = true;
    const std::string note = noteText();
    if (IsBlank(m_category) || IsBlank(m_description) || IsBlank(note)) {
        ui::messageBox(this,
                       "You must specify a Category, Description, and Leader Note before this "
                       "data can be added to the database.",
                       "Data Incomplete", ui::MessageButtons::Ok, ui::MessageIcon::Exclamation);
        return;
    }
    m_unsaved = false;
    switch (AddNote(kGeneralTable, m_category, m_description, note)) {
    case AddNoteResult::DatabaseUnavailable:
        return;
    case AddNoteResult::InsertFailed:
        ads_printf("\nUnable to succesfully add this information to the BRQ3CUST.MDB database.");
        return;
    case AddNoteResult::Duplicate:
        // The stored entry is then selected, as after an add.
        ui::messageBox(this,
                       "This Description already exists for this Category. It cannot be added "
                       "to the database.",
                       "Duplicate Description", ui::MessageButtons::Ok);
        // Unlike the two failures above, a duplicate goes on to the common steps and ends with
        // m_addFailed false; the note that onOK() then uses is the one initialise() loaded.
        break;
    case AddNoteResult::Added:
        break;
    }
    control(control::kKey).disable();
    control(control::kDescription).disable();
    control(control::kAdd).hide();
    LeaderState& state = leaderState();
    // initialise() chooses its entries by these two, so they must be set before it for the added
    // note to come up selected.
    state.LastCategory = m_category;
    state.LastDescription = m_description;
    std::string expanded = note;
    (void)ExpandNote(expanded, m_entityId);
    state.NoteText = expanded;
    initialise();
    m_addFailed = false;
}

void GeneralNoteDialog::onOK() {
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
    LeaderState& state = leaderState();
    state.LastCategory = m_category;
    state.LastDescription = m_description;
    // The field is read again, because add() refills it through initialise() and the text checked
    // at the top may be out of date.
    std::string note = noteText();
    (void)ExpandNote(note, m_entityId);
    state.NoteText = note;
    endDialog(ui::kIdOk);
}

} // namespace brqldr
