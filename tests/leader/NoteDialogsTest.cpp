// The two note dialogs driven through the text backend as a user drives
// them: what they open with, Add with its outcomes and messages, the
// "Save?" question with its three answers, New Category, New Desc. and the
// double click; and the note field's Tab and Shift+Tab between markers.
#include "leader/BlockNoteDialog.h"
#include "leader/GeneralNoteDialog.h"
#include "leader/LeaderState.h"
#include "leader/NoteDatabase.h"
#include "leader/NoteEdit.h"

#include "tests/leader/SampleNotes.h"
#include "tests/support/TempDir.h"

#include "platform/cad/ed/Editor.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/text/Automation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace brqldr;
using testing::ElementsAre;
using testing::HasSubstr;


// Plays a scripted user against the note dialogs. Commands given to queue and checks given to step
// share one order and run once doModal is called, so a test writes its whole script first and
// calls doModal last. Checks inside a step see the open dialog; those after doModal see what
// remains: its result, the message boxes, leaderState() and the note tables. A script has to
// answer the message boxes it raises and close the dialog itself.
class NoteDialogs : public testing::Test {
protected:
    void SetUp() override {
        // The command line text is kept because a database that cannot be opened is reported
        // there.
        editor.setOutput([this](std::string_view text) { output += text; });
        leader_test::useSampleNotes(dir);
    }
    void TearDown() override { CloseNoteDatabases(); }

    // Dereferences the current dialog unchecked, so it belongs inside a step, while a dialog is
    // open.
    ui::Dialog& shown() { return *ui.dialog(); }
    // Control ids as the tests use them: 1 OK, 2 Cancel, 1000 Add, 1004 block name or category,
    // 1006 description, 1007 note, 1008 New Category, 1009 description list, 1010 category list,
    // 1011 New Desc., 1014 general notes, 1019 include leader.
    template <class T = ui::Control>
    T& at(int id) {
        return shown().control<T>(id);
    }
    /// The captions of the message boxes shown so far, in order.
    std::vector<std::string> boxes() const {
        std::vector<std::string> captions;
        for (const auto& box : ui.messageBoxes())
            captions.push_back(box.request.caption);
        return captions;
    }

    cad::ed::Editor editor;
    testing_support::TempDir dir{"dialogs"};
    ui::text::Automation ui;
    std::string output;
};

// A block without a stored note: the name is fixed, the description is still to be typed and Add
// is offered. The save tests rely on the samples having no "Gate valve" for VALVE, since the No
// and Cancel rows expect it to be absent.
BlockNoteSetup newBlockNote() {
    BlockNoteSetup setup;
    setup.name = "VALVE";
    setup.nameAccess = FieldAccess::ReadOnly;
    setup.descriptionAccess = FieldAccess::Writable;
    setup.add = AddButton::Shown;
    return setup;
}

TEST_F(NoteDialogs, AStoredHoleNoteOpensReadOnlyWithTheFirstMarkerSelected) {
    // The break is two characters here, so the second line starts at 21 and its marker at 21 + 13
    // = 34, one further than with a single "\n".
    leaderState().NoteText = "#10-24 TAP X XXX DP\r\n.149 DRILL X XXX DP";
    BlockNoteSetup setup;
    setup.label = "Hole/Part Type";
    setup.name = "TAP";
    setup.description = "Tapped hole";
    setup.nameAccess = setup.descriptionAccess = FieldAccess::ReadOnly;
    setup.add = AddButton::Hidden;
    BlockNoteDialog dialog(setup);
    ui.step([&] {
        EXPECT_EQ(at(1001).text(), "Hole/Part Type");
        EXPECT_EQ(at(1004).text(), "TAP");
        EXPECT_EQ(at(1006).text(), "Tapped hole");
        EXPECT_FALSE(at(1004).isEnabled());
        EXPECT_FALSE(at(1006).isEnabled());
        EXPECT_FALSE(at(1000).isVisible());
        EXPECT_TRUE(at<ui::CheckBox>(1019).isChecked());
        EXPECT_TRUE(at(1007).hasFocus());
        EXPECT_EQ(at<ui::Edit>(1007).selection(), (ui::TextRange{13, 16}));
    });
    ui.queue("DLG KEY 1007 TAB");
    ui.step([&] { EXPECT_EQ(at<ui::Edit>(1007).selection(), (ui::TextRange{34, 37})); });
    // The box starts checked, so switching it off shows that OK carries the field into
    // IncludeLeader.
    ui.queue("DLG CHECK 1019 OFF");
    ui.queue("DLG CLICK 1");
    EXPECT_EQ(dialog.doModal(nullptr), ui::kIdOk);
    // An empty queue proves that the script ran to its end and that OK, not an earlier command,
    // closed the dialog.
    EXPECT_EQ(ui.pending(), 0u);
    EXPECT_EQ(leaderState().NoteText, "#10-24 TAP X XXX DP\r\n.149 DRILL X XXX DP");
    EXPECT_FALSE(leaderState().IncludeLeader);
    EXPECT_TRUE(boxes().empty()) << "a stored note asks nothing";
}

// One answer to the "Save?" question with its consequences; the block and the general dialog share
// the rows.
struct SaveCase {
    // The automation command that answers the message box.
    const char* answer;
    int result;
    // Whether the note is in the database afterwards. No and Yes both end in OK, so the result
    // alone cannot tell them apart.
    bool stored;
};

class BlockSave : public NoteDialogs, public testing::WithParamInterface<SaveCase> {};

TEST_P(BlockSave, OkWithUnsavedDataAsksWhetherToSave) {
    const SaveCase& c = GetParam();
    BlockNoteDialog dialog(newBlockNote());
    ui.queue("DLG SET 1006 Gate valve");
    ui.queue("DLG SET 1007 {at_SIZE} GATE VALVE");
    ui.queue("DLG CLICK 1");
    ui.queue(c.answer);
    // Needed for the Cancel row only: that answer dismisses the question but leaves the dialog
    // open, and this command then closes it. After Yes or No the dialog has already gone and the
    // command stays unused.
    ui.queue("DLG CANCEL");
    EXPECT_EQ(dialog.doModal(nullptr), c.result) << ui.transcript();
    EXPECT_THAT(boxes(), ElementsAre("Save?"));
    EXPECT_EQ(ui.messageBoxes()[0].request.text,
              "The current information has not been saved to the BRQ database! Do you wish to "
              "save this information?");
    EXPECT_EQ(ui.messageBoxes()[0].request.buttons, ui::MessageButtons::YesNoCancel);
    EXPECT_EQ(NoteExists(kBlockTable, "VALVE", "Gate valve"), c.stored);
}

const SaveCase kSaveCases[] = {
    {"DLG YES", ui::kIdOk, true},
    {"DLG NO", ui::kIdOk, false},
    {"DLG CANCEL", ui::kIdCancel, false},
};

INSTANTIATE_TEST_SUITE_P(Answers, BlockSave, testing::ValuesIn(kSaveCases));

TEST_F(NoteDialogs, BlockAddRefusesIncompleteDataAndDuplicatesAndAFailedAddAsksNoMore) {
    BlockNoteSetup setup = newBlockNote();
    // The samples hold "Centrifugal pump" for PUMP, which is what makes the third attempt a
    // duplicate.
    setup.name = "PUMP";
    BlockNoteDialog dialog(setup);
    ui.queue("DLG CLICK 1");    // no note
    ui.queue("DLG OK");
    ui.queue("DLG SET 1007 PUMP NOTE");
    ui.queue("DLG CLICK 1000"); // no description
    ui.queue("DLG OK");
    ui.queue("DLG SET 1006 Centrifugal pump");
    ui.queue("DLG CLICK 1000"); // the stored one
    ui.queue("DLG OK");
    // The refused duplicate leaves the block dialog open for editing, so another description can
    // be tried. The general dialog instead switches to the stored note.
    ui.step([&] {
        EXPECT_TRUE(at(1000).isVisible());
        EXPECT_TRUE(at(1006).isEnabled());
    });
    ui.queue("DLG CLICK 1"); // unsaved was cleared by the add: no question
    EXPECT_EQ(dialog.doModal(nullptr), ui::kIdOk);
    EXPECT_THAT(boxes(), ElementsAre("No Note", "Data Incomplete", "Duplicate Description"));
    EXPECT_EQ(ui.messageBoxes()[0].request.text,
              "You must specify some type of text for the Leader Note.");
    EXPECT_EQ(ui.messageBoxes()[1].request.text,
              "You must specify a Description, and Leader Note before this data can be added "
              "to the database.");
    EXPECT_EQ(ui.messageBoxes()[2].request.text,
              "This Description already exists for this BlockName. It cannot be added to the "
              "database.");
    EXPECT_EQ(ui.messageBoxes()[2].request.buttons, ui::MessageButtons::Ok);
    // The typed text is still used for the leader although it was not added to the database.
    EXPECT_EQ(leaderState().NoteText, "PUMP NOTE");
}

TEST_F(NoteDialogs, BlockAddStoresTheNoteAndLocksTheFields) {
    BlockNoteDialog dialog(newBlockNote());
    // The quotes inside the description have to survive both the storing and the later lookup by
    // NoteExists.
    ui.queue("DLG SET 1006 Ball \"1/2\" valve");
    ui.queue("DLG SET 1007 1/2\" BALL VALVE");
    ui.queue("DLG CLICK 1000");
    // A successful Add ends the editing: its button goes and the description locks, so the same
    // note cannot be added twice from here.
    ui.step([&] {
        EXPECT_FALSE(at(1000).isVisible());
        EXPECT_FALSE(at(1006).isEnabled());
    });
    ui.queue("DLG CLICK 1");
    EXPECT_EQ(dialog.doModal(nullptr), ui::kIdOk);
    EXPECT_TRUE(boxes().empty());
    EXPECT_TRUE(NoteExists(kBlockTable, "VALVE", "Ball \"1/2\" valve"));
}

TEST_F(NoteDialogs, GeneralNotesButtonClosesForTheGeneralDialog) {
    BlockNoteDialog dialog(newBlockNote());
    // The note is still empty, and a plain OK would raise "No Note". This button skips that check,
    // and the caller learns from ToGeneralNotes that the general dialog is wanted, as the result
    // is kIdOk either way.
    ui.queue("DLG CLICK 1014");
    EXPECT_EQ(dialog.doModal(nullptr), ui::kIdOk);
    EXPECT_TRUE(leaderState().ToGeneralNotes);
    EXPECT_TRUE(boxes().empty()) << "neither the note check nor Save? stops it";
}

TEST_F(NoteDialogs, GeneralOpensOnTheLastNoteChosen) {
    GeneralNoteDialog dialog({});
    ui.step([&] {
        auto& categories = at<ui::ComboBox>(1010);
        EXPECT_THAT(categories.items(), ElementsAre("Deburr", "Finish"));
        EXPECT_EQ(categories.selectedText(), "Finish");
        // The open list is 13 times as high as the closed box.
        EXPECT_EQ(categories.dropDownHeight(), 13 * categories.rect().height());
        auto& descriptions = at<ui::ListBox>(1009);
        EXPECT_THAT(descriptions.items(), ElementsAre("Anodize", "Paint"));
        EXPECT_EQ(descriptions.selectedText(), "Paint");
        EXPECT_EQ(at(1004).text(), "Finish");
        EXPECT_EQ(at(1006).text(), "Paint");
        EXPECT_FALSE(at(1004).isEnabled());
        EXPECT_FALSE(at(1000).isVisible());
        EXPECT_EQ(at(1007).text(), "PRIME AND PAINT XXX");
        EXPECT_TRUE(at(1007).hasFocus());
        // "PRIME AND PAINT " fills positions 0 to 15, so the marker is selected at 16 to 19.
        EXPECT_EQ(at<ui::Edit>(1007).selection(), (ui::TextRange{16, 19}));
    });
    // Choosing a category refills the descriptions, selects the first one and loads its fields and
    // note text, all without a click in the list.
    ui.queue("DLG SELECT 1010 \"Deburr\"");
    ui.step([&] {
        EXPECT_THAT(at<ui::ListBox>(1009).items(), ElementsAre("Edges", "Holes"));
        EXPECT_EQ(at<ui::ListBox>(1009).currentSelection(), 0);
        EXPECT_EQ(at(1004).text(), "Deburr");
        EXPECT_EQ(at(1006).text(), "Edges");
        EXPECT_EQ(at(1007).text(), "BREAK EDGES XXX MAX");
    });
    // Rows count from 0, so row 1 is Holes. The double click both picks the note and closes the
    // dialog as OK does.
    ui.queue("DLG DBLCLICK 1009 1");
    EXPECT_EQ(dialog.doModal(nullptr), ui::kIdOk);
    EXPECT_EQ(leaderState().NoteText, "DEBURR HOLES");
    EXPECT_EQ(leaderState().LastCategory, "Deburr");
    EXPECT_EQ(leaderState().LastDescription, "Holes");
    EXPECT_TRUE(boxes().empty());
}

TEST_F(NoteDialogs, GeneralWithoutNotesOpensBlankWithTheNoteText) {
    // Closes whatever is open before the path changes, so the dialog has to open the new path,
    // whose folder is never created.
    CloseNoteDatabases();
    leaderState().UserDatabasePath = (dir / "none" / "BRQ3CUST.MDB").string();
    leaderState().NoteText = "FROM BEFORE";
    GeneralNoteDialog dialog({});
    ui.step([&] {
        EXPECT_EQ(at<ui::ComboBox>(1010).count(), 0);
        EXPECT_EQ(at<ui::ListBox>(1009).count(), 0);
        // With no stored note to show, the field falls back to the text already in leaderState().
        EXPECT_EQ(at(1007).text(), "FROM BEFORE");
    });
    ui.queue("DLG CLICK 2");
    EXPECT_EQ(dialog.doModal(nullptr), ui::kIdCancel);
    EXPECT_THAT(output, HasSubstr("could not be opened."));
}

TEST_F(NoteDialogs, NewCategoryAddsANoteAndSelectsIt) {
    GeneralNoteDialog dialog({});
    ui.queue("DLG CLICK 1008");
    ui.step([&] {
        EXPECT_TRUE(at(1004).isEnabled());
        EXPECT_TRUE(at(1006).isEnabled());
        EXPECT_EQ(at(1004).text(), "");
        EXPECT_EQ(at(1006).text(), "");
        EXPECT_TRUE(at(1000).isVisible());
        EXPECT_TRUE(at(1004).hasFocus());
    });
    // Category and description are blank, so Add refuses and the dialog stays open for the entries
    // that follow.
    ui.queue("DLG CLICK 1000"); // nothing given yet
    ui.queue("DLG OK");
    ui.queue("DLG SET 1004 Welding");
    ui.queue("DLG SET 1006 Grind \"flush\"");
    ui.queue("DLG SET 1007 GRIND XXX FLUSH");
    ui.queue("DLG CLICK 1000");
    // After Add the lists are filled again with the new note selected, and the fields are locked.
    ui.step([&] {
        EXPECT_THAT(at<ui::ComboBox>(1010).items(), ElementsAre("Deburr", "Finish", "Welding"));
        EXPECT_EQ(at<ui::ComboBox>(1010).selectedText(), "Welding");
        EXPECT_EQ(at<ui::ListBox>(1009).selectedText(), "Grind \"flush\"");
        EXPECT_FALSE(at(1000).isVisible());
        EXPECT_FALSE(at(1004).isEnabled());
        EXPECT_FALSE(at(1006).isEnabled());
        EXPECT_EQ(at(1007).text(), "GRIND XXX FLUSH");
        // LastCategory already changes on Add, before OK is clicked.
        EXPECT_EQ(leaderState().LastCategory, "Welding");
    });
    ui.queue("DLG CLICK 1");
    EXPECT_EQ(dialog.doModal(nullptr), ui::kIdOk);
    // The refused first Add is the only message: the second one stored the note, so OK has nothing
    // left to ask about.
    EXPECT_THAT(boxes(), ElementsAre("Data Incomplete"));
    EXPECT_EQ(ui.messageBoxes()[0].request.text,
              "You must specify a Category, Description, and Leader Note before this data can be "
              "added to the database.");
    EXPECT_TRUE(NoteExists(kGeneralTable, "Welding", "Grind \"flush\""));
    EXPECT_EQ(leaderState().NoteText, "GRIND XXX FLUSH");
}

TEST_F(NoteDialogs, ADuplicateGeneralNoteIsShownAsStored) {
    GeneralNoteDialog dialog({});
    ui.queue("DLG SELECT 1010 \"Deburr\"");
    // New Desc. opens only the description for typing and keeps the chosen category, unlike New
    // Category, which clears both.
    ui.queue("DLG CLICK 1011");
    ui.step([&] {
        EXPECT_TRUE(at(1006).isEnabled());
        EXPECT_FALSE(at(1004).isEnabled()) << "the category is kept";
        EXPECT_TRUE(at(1006).hasFocus());
    });
    ui.queue("DLG SET 1006 Holes");
    ui.queue("DLG SET 1007 MY OWN TEXT");
    ui.queue("DLG CLICK 1000");
    ui.queue("DLG OK");
    // The stored note wins: its row is selected, its text replaces what was typed, and Add is
    // hidden again. OK then returns "DEBURR HOLES" and asks no "Save?".
    ui.step([&] {
        EXPECT_EQ(at<ui::ListBox>(1009).selectedText(), "Holes");
        EXPECT_EQ(at(1007).text(), "DEBURR HOLES");
        EXPECT_FALSE(at(1000).isVisible());
    });
    ui.queue("DLG CLICK 1");
    EXPECT_EQ(dialog.doModal(nullptr), ui::kIdOk);
    EXPECT_THAT(boxes(), ElementsAre("Duplicate Description"));
    EXPECT_EQ(ui.messageBoxes()[0].request.text,
              "This Description already exists for this Category. It cannot be added to the "
              "database.");
    EXPECT_EQ(leaderState().NoteText, "DEBURR HOLES");
}

// The same three answers for the general dialog. It opens on Finish and New Desc. keeps that
// category, so the note is looked up under Finish.
class GeneralSave : public NoteDialogs, public testing::WithParamInterface<SaveCase> {};

TEST_P(GeneralSave, OkWithUnsavedDataAsksWhetherToSave) {
    const SaveCase& c = GetParam();
    GeneralNoteDialog dialog({});
    ui.queue("DLG CLICK 1011");
    ui.queue("DLG SET 1006 Powder coat");
    ui.queue("DLG SET 1007 POWDER COAT XXX");
    ui.queue("DLG CLICK 1");
    ui.queue(c.answer);
    ui.queue("DLG CANCEL");
    EXPECT_EQ(dialog.doModal(nullptr), c.result) << ui.transcript();
    EXPECT_THAT(boxes(), ElementsAre("Save?"));
    EXPECT_EQ(NoteExists(kGeneralTable, "Finish", "Powder coat"), c.stored);
    // Holds for Yes and for No: after No the text and the description are still taken over, so
    // LastDescription can name a note that is not in the database.
    if (c.result == ui::kIdOk) {
        EXPECT_EQ(leaderState().NoteText, "POWDER COAT XXX");
        EXPECT_EQ(leaderState().LastDescription, "Powder coat");
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, GeneralSave, testing::ValuesIn(kSaveCases));

// Tab and Shift+Tab in the note field, from a selection to the next one.
struct TabCase {
    const char* text;
    int start;
    // Equal to start for a bare caret, otherwise one past the last selected character.
    int end;
    bool shift;
    int selectedStart; ///< -1: not handled, the key moves the focus
};

// Tests the note field by itself, with no dialog around it, so only its answer to the key counts
// and no focus moves.
class NoteEditTab : public testing::TestWithParam<TabCase> {};

TEST_P(NoteEditTab, JumpsBetweenMarkers) {
    const TabCase& c = GetParam();
    ui::ControlTemplate definition;
    definition.id = 1007;
    definition.kind = ui::ControlKind::Edit;
    NoteEdit edit(definition);
    edit.setText(c.text);
    edit.setSelection(c.start, c.end);
    ui::KeyEvent key;
    key.key = ui::Key::Tab;
    if (c.shift)
        key.modifiers = ui::Modifier::Shift;
    const ui::KeyResult result = edit.onKey(key);
    // Default hands the key back for ordinary Tab handling, and the selection must not have
    // changed by then.
    if (c.selectedStart < 0) {
        EXPECT_EQ(result, ui::KeyResult::Default);
        EXPECT_EQ(edit.selection(), (ui::TextRange{c.start, c.end}));
    } else {
        EXPECT_EQ(result, ui::KeyResult::Handled);
        // A marker is three characters long, so the expected end follows from the start: 20 gives
        // 20 to 23.
        EXPECT_EQ(edit.selection(), (ui::TextRange{c.selectedStart, c.selectedStart + 3}));
    }
}

// Markers at 5 and 20.
constexpr const char* kTwo = "01234XXXabcdefghijklXXXend";

// Forward, the search goes by the start of the selection, not its end: with everything selected, 0
// to 26, it still finds 5, and in "XXXX" it moves from 0 to the overlapping marker at 1. Backward,
// a marker must begin before the selection starts: a caret at 6 finds 5, but a selection starting
// at 5 finds nothing. Lower-case and mixed-case x do not count, and there is no wrapping at either
// end.
const TabCase kTabCases[] = {
    {kTwo, 0, 0, false, 5},    // caret at the start
    {kTwo, 0, 26, false, 5},   // everything selected
    {kTwo, 5, 8, false, 20},   // the next one
    {kTwo, 20, 23, true, 5},   // back again
    {kTwo, 20, 23, false, -1}, // after the last: an ordinary Tab
    {kTwo, 5, 8, true, -1},    // before the first
    {kTwo, 0, 0, true, -1},    // nothing before the start
    {kTwo, 3, 3, false, 5},    // from inside the text
    {kTwo, 6, 6, true, 5},     // inside a marker: back to its start
    {kTwo, 26, 26, true, 20},  // from the end
    {kTwo, 26, 26, false, -1}, // past the end nothing is found
    {"xxx and Xxx", 0, 0, false, -1},
    {"XXXX", 0, 0, false, 0},
    {"XXXX", 0, 3, false, 1},
    {"", 0, 0, false, -1},
};

INSTANTIATE_TEST_SUITE_P(Cases, NoteEditTab, testing::ValuesIn(kTabCases));

TEST_F(NoteDialogs, TabAfterTheLastMarkerMovesTheFocusOn) {
    // The markers lie at 2 to 5 and 8 to 11, and the dialog opens with the first one selected.
    leaderState().NoteText = "A XXX B XXX";
    BlockNoteSetup setup = newBlockNote();
    setup.descriptionAccess = FieldAccess::ReadOnly;
    setup.add = AddButton::Hidden;
    BlockNoteDialog dialog(setup);
    ui.queue("DLG KEY 1007 TAB");
    ui.step([&] { EXPECT_EQ(at<ui::Edit>(1007).selection(), (ui::TextRange{8, 11})); });
    ui.queue("DLG KEY 1007 SHIFT+TAB");
    ui.step([&] { EXPECT_EQ(at<ui::Edit>(1007).selection(), (ui::TextRange{2, 5})); });
    // Shift+Tab went back to 2, so two Tabs are needed: one to reach 8 again and one to leave the
    // field for the check box 1019.
    ui.queue("DLG KEY 1007 TAB");
    ui.queue("DLG KEY 1007 TAB");
    ui.step([&] { EXPECT_TRUE(at(1019).hasFocus()); });
    ui.queue("DLG CLICK 2");
    EXPECT_EQ(dialog.doModal(nullptr), ui::kIdCancel);
}

} // namespace
