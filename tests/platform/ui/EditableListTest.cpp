// The editable list: rows of every kind, what they draw, the click rules, the
// edit and choice editors with their commit rules, sorting, the header-click
// width rule and the freeing of row records, driven through the text backend.
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"
#include "platform/ui/EditableList.h"
#include "platform/ui/TemplateParser.h"
#include "platform/ui/text/ActionParser.h"
#include "platform/ui/text/Automation.h"
#include "platform/ui/text/RecordingPainter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using ui::RowKind;
using ui::text::Automation;
using ui::text::PaintOpKind;

// 150 x 140 units of an 8-point dialog: 225 x 228 pixels, a client area of
// 221 x 224; headings 19 high, rows 16.
constexpr const char* kTemplate = R"(
DIALOG 300
    CAPTION "List"
    SIZE 220 150
    FONT 8 "MS Sans Serif"
    STYLE MODALFRAME CAPTION SYSMENU
BEGIN
    LISTVIEW      300 ""          5   5 150 140  OWNERDRAW SINGLESEL FULLROWSELECT SHOWSELALWAYS
    DEFPUSHBUTTON   1 "Close"   160   5  50  14
END
)";

// Parses the template text afresh on each call, so each ListDialog gets its own copy. A parse
// error fails the running test through EXPECT_TRUE but does not stop it; `at(0)` then throws if no
// dialog came out, rather than reading past the end.
ui::DialogTemplate listTemplate() {
    ui::ParsedTemplates parsed = ui::parseTemplates(kTemplate, "list.dlg", "tests");
    EXPECT_TRUE(parsed.ok());
    return parsed.dialogs.at(0);
}

/// Counts the records it makes that are still alive, and the rows changed.
class CountingList : public ui::EditableList {
public:
    using EditableList::EditableList;
    // The record holds a reference to the list's counter, adds one when built and takes one off
    // when destroyed, so `live` equals the number of records in existence. The destructor
    // overrides a virtual one, so it also runs when the record is freed through a
    // `unique_ptr<Row>`.
    struct Counted : Row {
        explicit Counted(int& live) : live(live) { ++live; }
        ~Counted() override { --live; }
        int& live;
    };
    // Appends without removing repeats, so a test can check how often and in what order rows
    // changed: three clicks on row 0 and one on row 1 give 0, 0, 0, 1.
    void OnRowChanged(int row) override { changed.push_back(row); }
    // Replaces the record the list would make for a new row with a counted one. This is how the
    // count in `live` follows the Add calls: six added rows give 6.
    std::unique_ptr<Row> makeRow() override { return std::make_unique<Counted>(live); }
    int live = 0;
    std::vector<int> changed;
};

// Hosts the list under test. Construction puts a CountingList in the place of control 300; columns
// and rows come later, in onInitDialog, so a test sets `fill` after building the dialog and before
// calling doModal.
class ListDialog : public ui::Dialog {
public:
    // `nameShare` is the fraction of the usable width given to the name column. The default of 0
    // leaves that column no width, so a click at x 0 already falls in the value cell.
    explicit ListDialog(double nameShare = 0)
        : Dialog(listTemplate()), list(subclass<CountingList>(300)), m_share(nameShare) {}
    bool onInitDialog() override {
        // The columns are set up before `fill` adds rows. 101 is the id the list gives its
        // in-place editor, and the scripts address the open editor by that same number.
        list.SetupColumns("Empty", "Lengths", m_share, 101);
        if (fill)
            fill(list);
        return true;
    }
    // Looks the editor up afresh at each call, and gives null when no edit box with that id is
    // there. Tests use the null to check that an edit has ended, so a pointer from an earlier step
    // must not be kept.
    ui::Edit* edit() { return find<ui::Edit>(101); }
    // Shares id 101 with edit(), since the list uses one editor id for both kinds; the type asked
    // for tells a choice editor from a plain edit box.
    ui::ComboBox* combo() { return find<ui::ComboBox>(101); }
    CountingList& list;
    std::function<void(CountingList&)> fill;

private:
    double m_share;
};

TEST(EditableList, SetupColumnsSplitsTheUsableWidthAndMakesTheEditorFont) {
    Automation ui;
    ListDialog zero(0);
    // Steps and queued commands are played in order while doModal runs, so this check sees the
    // dialog after onInitDialog and before the click that closes it. Without that closing click
    // the script would have nothing to end the modal loop.
    ui.step([&] {
        EXPECT_EQ(zero.list.columnWidth(0), 0);
        EXPECT_EQ(zero.list.columnWidth(1), 205) << "221 less a 16-pixel scroll thumb";
        EXPECT_EQ(zero.list.column(0).heading, "Empty");
        EXPECT_EQ(zero.list.column(1).heading, "Lengths");
        EXPECT_EQ(zero.list.editorFont(), (ui::Font{"Arial", 8.5}));
        EXPECT_EQ(zero.list.editorId(), 101);
    });
    ui.queue("DLG CLICK 1");
    zero.doModal(nullptr);

    Automation again;
    ListDialog third(0.33);
    again.step([&] {
        EXPECT_EQ(third.list.columnWidth(0), 67) << "205 * 0.33 = 67.65, truncated";
        EXPECT_EQ(third.list.columnWidth(1), 138);
    });
    again.queue("DLG CLICK 1");
    third.doModal(nullptr);
}

// Turns recorded paint operations into their text form, in paint order, so an expectation can be
// written as plain strings and a mismatch prints readably.
std::vector<std::string> describe(const std::vector<ui::text::PaintOp>& ops) {
    std::vector<std::string> out;
    for (const auto& op : ops)
        out.push_back(op.describe());
    return out;
}

// One case of the commit test: the text put into the editor and the number the row must hold after
// Enter.
struct TypedNumber {
    const char* typed;
    double stored;
};

class NumberCommit : public testing::TestWithParam<TypedNumber> {};

// Runs once for each text below. The first Enter goes to the editor and must leave the dialog
// open; the second goes to the list with no edit open and must end the dialog. The row is reported
// as changed once, even where the text holds no number and 0 is stored.
TEST_P(NumberCommit, EnterStoresTheNumberTheTextStartsWith) {
    Automation ui;
    ListDialog dialog;
    dialog.fill = [](CountingList& l) { l.AddNumber("", 1.2345678); };
    ui.queue("DLG CLICK 300 0 1");
    // The typed text is joined on after one separating space, so leading blanks in a case reach
    // the editor as part of its text, and the empty case leaves nothing after that space.
    ui.queue(std::string("DLG SET 101 ") + GetParam().typed);
    ui.queue("DLG KEY 101 ENTER");
    ui.step([&] {
        EXPECT_EQ(dialog.edit(), nullptr);
        EXPECT_FALSE(dialog.isEnded()) << "Enter ended the edit only";
        EXPECT_DOUBLE_EQ(dialog.list.GetValue(0), GetParam().stored);
        EXPECT_THAT(dialog.list.changed, ElementsAre(0));
    });
    ui.queue("DLG KEY 300 ENTER");
    EXPECT_EQ(dialog.doModal(nullptr), ui::kIdOk) << "Enter without an edit presses Close";
}

// A number at the start counts and the rest is dropped: "12abc" gives 12 and "1e3" gives 1000.
// Text without a leading number gives 0, as do "inf" and "nan", so neither an infinity nor a NaN
// is stored from typed text.
INSTANTIATE_TEST_SUITE_P(Texts, NumberCommit,
                         testing::Values(TypedNumber{"2.5", 2.5}, TypedNumber{"abc", 0},
                                         TypedNumber{"12abc", 12}, TypedNumber{"  -0.5x", -0.5},
                                         TypedNumber{"1e3", 1000}, TypedNumber{"", 0},
                                         TypedNumber{"inf", 0}, TypedNumber{"nan", 0}));

// Follows two rows through the ways an edit can end. The stored 1.2345678 differs from the shown
// "1.23457", which makes an unwanted commit visible: the value would lose its last digits. Enter
// commits even unchanged text, Escape drops typed text, and leaving by a click commits after
// typing but not before.
TEST(EditableList, NumbersShowAndEditAsPercentGAndAnUntouchedEditorCommitsNothing) {
    Automation ui;
    ListDialog dialog;
    dialog.fill = [](CountingList& l) {
        l.AddNumber("", 1.2345678);
        l.AddNumber("", 1e6);
    };
    ui.queue("DLG CLICK 300 0 1");
    ui.step([&] {
        ASSERT_NE(dialog.edit(), nullptr);
        EXPECT_EQ(dialog.edit()->text(), "1.23457");
        // "1.23457" has seven characters, so position 7 is the end of the text, where typing
        // continues.
        EXPECT_EQ(dialog.edit()->caret(), 7);
        EXPECT_EQ(dialog.edit()->rect(), dialog.list.valueCell(0));
        EXPECT_EQ(dialog.edit()->font(), (ui::Font{"Arial", 8.5}));
        EXPECT_EQ(dialog.focused(), dialog.edit());
        EXPECT_EQ(dialog.list.GetText(0), "1.23457") << "the text as last formatted";
    });
    // A click on the next row closes the untouched editor without a commit.
    ui.queue("DLG CLICK 300 1 1");
    ui.step([&] {
        // Compared exactly on purpose: a commit of the shown text would have stored 1.23457 here.
        EXPECT_EQ(dialog.list.GetValue(0), 1.2345678);
        EXPECT_TRUE(dialog.list.changed.empty());
        EXPECT_EQ(dialog.edit()->text(), "1e+06");
    });
    // Escape after typing leaves the value.
    ui.queue("DLG SET 101 99");
    ui.queue("DLG KEY 101 ESC");
    ui.step([&] {
        EXPECT_EQ(dialog.edit(), nullptr);
        EXPECT_EQ(dialog.list.GetValue(1), 1e6);
        EXPECT_FALSE(dialog.isEnded()) << "Escape went to the editor, not to Cancel";
    });
    // Enter on the unchanged text rounds to what "%g" showed.
    ui.queue("DLG CLICK 300 0 1");
    ui.queue("DLG KEY 101 ENTER");
    ui.step([&] { EXPECT_EQ(dialog.list.GetValue(0), 1.23457); });
    // An edit typed into and left by a click elsewhere commits.
    ui.queue("DLG CLICK 300 1 1");
    ui.queue("DLG SET 101 4");
    // Row -1 stands for a click below the last row. It has to finish the edit of row 1 and clear
    // the selection without opening another editor.
    ui.queue("DLG SELECT 300 -1");
    ui.step([&] {
        EXPECT_EQ(dialog.edit(), nullptr) << "a click below the rows opens nothing";
        EXPECT_EQ(dialog.list.GetValue(1), 4);
        EXPECT_EQ(dialog.list.selectedRow(), -1);
    });
    ui.queue("DLG SHOW");
    ui.queue("DLG CLICK 1");
    dialog.doModal(nullptr);
    EXPECT_THAT(ui.transcript(), HasSubstr("    0: \"\" | \"1.23457\"\n    1: \"\" | \"4\"\n"));
}

// Closes the dialog by its button while typed text is still in the editor. The text must reach the
// row and be reported once. The checks come after doModal has returned, so the row records must
// outlast the closing of the dialog.
TEST(EditableList, AnEditorOpenWhenTheDialogClosesIsEndedAsEndEditDoes) {
    Automation ui;
    ListDialog dialog;
    dialog.fill = [](CountingList& l) { l.AddText("Label", "old"); };
    ui.queue("DLG CLICK 300 0 1");
    ui.queue("DLG SET 101 new text");
    ui.queue("DLG CLICK 1");
    dialog.doModal(nullptr);
    EXPECT_EQ(dialog.edit(), nullptr);
    EXPECT_EQ(dialog.list.GetText(0), "new text");
    EXPECT_THAT(dialog.list.changed, ElementsAre(0));
}

// Tries the places where a click must not open an editor or toggle a box: both names, the strip
// right of the columns and a heading. A last click on a value cell shows that editing still works
// afterwards.
TEST(EditableList, ClicksOutsideValueCellsOnlySelect) {
    Automation ui;
    ListDialog dialog(0.5); // name 102, value 103 wide
    dialog.fill = [](CountingList& l) {
        l.AddNumber("a", 1);
        l.AddCheck("b", false);
    };
    ui.queue("DLG CLICK 300 0 0"); // on the name
    ui.step([&] {
        EXPECT_EQ(dialog.edit(), nullptr);
        EXPECT_EQ(dialog.list.selectedRow(), 0);
    });
    ui.queue("DLG CLICK 300 1 0");
    ui.step([&] {
        EXPECT_EQ(dialog.list.GetKind(1), RowKind::CheckRow);
        EXPECT_EQ(dialog.list.shownText(1, 1), "[ ]") << "a click on the name toggles nothing";
        EXPECT_TRUE(dialog.list.changed.empty());
    });
    // The columns end at x 205 (102 + 103), so x 210 is past them but still inside the 221-pixel
    // client area. y 25 lies in row 0, which spans 19 to 34.
    ui.queue("DLG CLICKAT 300 210 25"); // right of the columns, beside row 0
    ui.queue("DLG CLICK 300 HEADER 1");
    ui.step([&] {
        EXPECT_EQ(dialog.edit(), nullptr);
        EXPECT_EQ(dialog.list.selectedRow(), -1);
    });
    ui.queue("DLG CLICK 300 0 1");
    ui.step([&] { EXPECT_NE(dialog.edit(), nullptr); });
    ui.queue("DLG CLICK 1");
    dialog.doModal(nullptr);
}

// Clicks at both ends of the cell. x 0 is its first pixel and x 204 its last, since the value
// column is 205 wide; y 20 and y 30 both fall in row 0.
TEST(EditableList, AZeroNameShareMakesTheWholeRowTheValueCell) {
    Automation ui;
    ListDialog dialog(0);
    dialog.fill = [](CountingList& l) { l.AddNumber("", 3); };
    ui.queue("DLG CLICKAT 300 0 20");
    ui.step([&] { EXPECT_NE(dialog.edit(), nullptr); });
    ui.queue("DLG CLICKAT 300 204 30");
    ui.step([&] { EXPECT_NE(dialog.edit(), nullptr) << "the last pixel of the value column"; });
    ui.queue("DLG CLICK 1");
    dialog.doModal(nullptr);
}

// The new value width is the control's 225 pixels less the 102 of the name column and 4 for the
// frame, 119 in all. The name column keeps its width, and 102 + 119 = 221 fills the client area,
// including the strip first left for the scroll thumb.
TEST(EditableList, AHeaderClickWidensTheValueColumnToTheControl) {
    Automation ui;
    ListDialog dialog(0.5);
    ui.queue("DLG CLICK 300 HEADER 0");
    ui.step([&] {
        EXPECT_EQ(dialog.list.columnWidth(0), 102);
        EXPECT_EQ(dialog.list.columnWidth(1), 225 - 102 - 4);
    });
    ui.queue("DLG CLICK 1");
    dialog.doModal(nullptr);
    // The paints are read after the dialog has closed; the recording outlives it. The last one is
    // used because the first shows the headings at their old widths.
    auto paints = ui.paintsOf("List", 300);
    ASSERT_GE(paints.size(), 2u) << "repainted at once";
    EXPECT_THAT(describe(paints.back()->ops), testing::Contains("fill 102,0 119x19 #c0c0c0"))
        << "the value heading fills the control";
}

// Three clicks take the check box from off to on, off and on again, so the odd count ends at "[x]"
// and a lost click would show. The button row keeps its caption, yet its click is reported through
// OnRowChanged like a change.
TEST(EditableList, CheckAndButtonRowsChangeOnAClickWithoutAnEditor) {
    Automation ui;
    ListDialog dialog;
    dialog.fill = [](CountingList& l) {
        l.AddCheck("", false);
        l.AddButton("", "Browse");
    };
    ui.queue("DLG CLICK 300 0 1");
    ui.queue("DLG CLICK 300 0 1");
    ui.queue("DLG CLICK 300 0 1");
    ui.queue("DLG CLICK 300 1 1");
    ui.step([&] {
        EXPECT_EQ(dialog.find(101), nullptr);
        EXPECT_EQ(dialog.list.shownText(0, 1), "[x]");
        EXPECT_EQ(dialog.list.shownText(1, 1), "[Browse]");
        EXPECT_EQ(dialog.list.selectedRow(), 1);
        EXPECT_THAT(dialog.list.changed, ElementsAre(0, 0, 0, 1));
    });
    ui.queue("DLG CLICK 1");
    dialog.doModal(nullptr);
}

// The row is given two parallel lists: the entries shown in the box and the texts stored for them.
// Choosing entry 1, "Millimetres", therefore stores "mm". The starting text "Inches" matches entry
// 0, which is why the box opens with that entry selected.
TEST(EditableList, AListOnlyChoiceOpensDroppedOnItsEntryAndCommitsTheChoiceText) {
    Automation ui;
    ListDialog dialog;
    dialog.fill = [](CountingList& l) {
        l.AddTextChoice("", {"Inches", "Millimetres"}, {"in", "mm"}, "Inches",
                        ui::ChoiceTyping::ListOnly);
    };
    ui.queue("DLG CLICK 300 0 1");
    ui.step([&] {
        ui::ComboBox* box = dialog.combo();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isDropDownList());
        EXPECT_TRUE(box->isDroppedDown());
        EXPECT_EQ(box->currentSelection(), 0);
        EXPECT_THAT(box->items(), ElementsAre("Inches", "Millimetres"));
        EXPECT_EQ(box->rect(), dialog.list.valueCell(0));
        EXPECT_EQ(box->itemHeight(), 16);
        EXPECT_EQ(box->dropDownHeight(), 8 * 16);
    });
    ui.queue("DLG SELECT 101 1");
    ui.queue("DLG KEY 101 ENTER");
    ui.step([&] {
        EXPECT_EQ(dialog.combo(), nullptr);
        EXPECT_EQ(dialog.list.GetText(0), "mm") << "the choice text of the entry";
    });
    // The list closed without a choice closes the editor, changing nothing.
    ui.queue("DLG CLICK 300 0 1");
    ui.step([&] {
        ASSERT_NE(dialog.combo(), nullptr);
        // Cancelling the list also removes the combo box, so the box is gone once this call
        // returns. The next line looks it up again instead of using the old pointer.
        dialog.combo()->cancelDropDown();
        EXPECT_EQ(dialog.combo(), nullptr);
    });
    ui.queue("DLG CLICK 1");
    dialog.doModal(nullptr);
    EXPECT_EQ(dialog.list.GetText(0), "mm");
    // One entry for two openings: the commit by Enter is reported, the cancelled list is not.
    EXPECT_THAT(dialog.list.changed, ElementsAre(0));
}

// Covers a box that accepts both an entry and free text. "Quarter" matches an entry and stores its
// number 0.25; "7.75 feet" matches none and is read as a number, giving 7.75. The final "1" is
// dropped by Escape, so two changes are reported, not three.
TEST(EditableList, ATypeableNumberChoiceTakesAChoiceNumberOrTheTypedNumber) {
    Automation ui;
    ListDialog dialog;
    dialog.fill = [](CountingList& l) {
        l.AddNumberChoice("", {"Quarter", "Half"}, {0.25, 0.5}, 0.5, ui::ChoiceTyping::Allowed);
    };
    // The value cell runs from x 0 to 204, so its arrow part is 189 to 204 and the click lands at
    // 200.
    int arrowX = 204 - 4; // inside the rightmost 16 pixels of the cell
    ui.queue("DLG CLICKAT 300 " + std::to_string(arrowX) + " 25");
    ui.step([&] {
        ui::ComboBox* box = dialog.combo();
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->isDropDownList());
        EXPECT_FALSE(box->isDroppedDown()) << "a click on the arrow part leaves the list closed";
        // The editor shows the stored number, not the entry "Half" that stands for it.
        EXPECT_EQ(box->text(), "0.5");
    });
    ui.queue("DLG KEY 101 DOWN");
    ui.step([&] {
        EXPECT_TRUE(dialog.combo()->isDroppedDown()) << "the down arrow opens the list";
        EXPECT_EQ(dialog.combo()->text(), "0.5") << "and does not step to another entry";
    });
    ui.queue("DLG SET 101 Quarter");
    ui.queue("DLG KEY 101 ENTER");
    ui.step([&] { EXPECT_EQ(dialog.list.GetValue(0), 0.25); });
    ui.queue("DLG CLICK 300 0 1");
    ui.step([&] { EXPECT_TRUE(dialog.combo()->isDroppedDown()) << "the text part opens it"; });
    ui.queue("DLG SET 101 7.75 feet");
    ui.queue("DLG KEY 101 ENTER");
    ui.step([&] { EXPECT_EQ(dialog.list.GetValue(0), 7.75); });
    ui.queue("DLG CLICK 300 0 1");
    ui.queue("DLG SET 101 1");
    ui.queue("DLG KEY 101 ESC");
    ui.queue("DLG CLICK 1");
    dialog.doModal(nullptr);
    EXPECT_EQ(dialog.list.GetValue(0), 7.75);
    EXPECT_THAT(dialog.list.changed, ElementsAre(0, 0));
}

// Values 3, 1, 2, 1, 0 sort to 0, 1, 1, 2, 3. The two rows with value 1 must keep their order, a1
// before a2. The row selected at index 2, "b", moves to index 3, and the selection must move with
// it.
TEST(EditableList, SortByValueIsStableAndTheSelectionFollowsItsRow) {
    Automation ui;
    ListDialog dialog;
    dialog.fill = [](CountingList& l) {
        l.AddNumber("c", 3);
        l.AddNumber("a1", 1);
        l.AddNumber("b", 2);
        l.AddNumber("a2", 1);
        l.AddNumber("z", 0);
    };
    ui.queue("DLG SELECT 300 2");
    ui.step([&] {
        // An edit is ended before the rows are reordered, so no editor is left standing over a
        // cell that now belongs to another row.
        dialog.list.EndEdit();
        dialog.list.SortByValue();
        std::vector<std::string> names;
        for (int r = 0; r < dialog.list.rowCount(); ++r)
            names.push_back(dialog.list.cellText(r, 0));
        EXPECT_THAT(names, ElementsAre("z", "a1", "a2", "b", "c"));
        EXPECT_EQ(dialog.list.selectedRow(), 3);
    });
    ui.queue("DLG CLICK 1");
    dialog.doModal(nullptr);
}

// Adds one row of each kind and checks that each has one record and that removing rows frees them,
// singly and together. It then deletes the rows beneath an editor with typed text in it: ending
// that edit must not write to a freed record or report a change.
TEST(EditableList, DeletingRowsFreesTheirRecords) {
    Automation ui;
    ListDialog dialog;
    dialog.fill = [](CountingList& l) {
        l.AddNumber("", 1);
        l.AddText("", "t");
        l.AddTextChoice("", {"a"}, {"A"}, "a", ui::ChoiceTyping::ListOnly);
        l.AddNumberChoice("", {"a"}, {1}, 1, ui::ChoiceTyping::Allowed);
        l.AddCheck("", true);
        l.AddButton("", "b");
    };
    ui.step([&] {
        EXPECT_EQ(dialog.list.live, 6);
        EXPECT_TRUE(dialog.list.deleteRow(1));
        EXPECT_EQ(dialog.list.live, 5);
    });
    // A row deleted under its open editor: the editor closes without it.
    ui.queue("DLG CLICK 300 0 1");
    ui.queue("DLG SET 101 5");
    ui.step([&] {
        dialog.list.deleteAllRows();
        EXPECT_EQ(dialog.list.live, 0);
        dialog.list.EndEdit();
        EXPECT_EQ(dialog.edit(), nullptr);
        EXPECT_TRUE(dialog.list.changed.empty());
    });
    ui.queue("DLG CLICK 1");
    dialog.doModal(nullptr);
}

// Calls drawItem on a list that belongs to no dialog, so the geometry follows from the numbers set
// here: 104 usable pixels split into two columns of 52, and row n starts at y 19 + 16n. The kinds
// are added in another order than elsewhere, and the last row is selected to show the highlight
// colours.
TEST(EditableList, EachKindDrawsItsValueCell) {
    ui::ControlTemplate t;
    t.kind = ui::ControlKind::ListView;
    t.id = 300;
    t.styles = {ui::ControlStyle::OwnerDrawn, ui::ControlStyle::SingleSelection};
    ui::EditableList list(t);
    list.setRect(ui::Rect::fromSize(0, 0, 124, 100)); // client 120, usable 104
    list.setRowHeight(16);
    list.SetupColumns("Name", "Value", 0.5, 101);
    list.AddButton("b", "Go");
    // 2.5 is not among the choices; the cell still draws the stored number, even though the row
    // takes no typed text.
    list.AddNumberChoice("nc", {"x"}, {1}, 2.5, ui::ChoiceTyping::ListOnly);
    list.AddTextChoice("tc", {"x"}, {"X"}, "txt", ui::ChoiceTyping::ListOnly);
    list.AddCheck("c", true);
    list.AddText("t", "Hi");
    list.AddNumber("n", 1e6);
    list.setSelectedRow(5);

    std::vector<std::vector<std::string>> rows(6);
    for (int row = 0; row < 6; ++row) {
        // A fresh painter for each row keeps the recorded operations apart, so the indexes used
        // below count from the start of that row.
        ui::text::RecordingPainter painter;
        ui::ListView::DrawItem item;
        item.row = row;
        item.rect = list.rowRect(row);
        item.selected = row == list.selectedRow();
        list.drawItem(painter, item);
        rows[static_cast<std::size_t>(row)] = describe(painter.ops());
    }
    // Every row: the background, the etched line ending at the name column,
    // the name in the control's font.
    EXPECT_THAT(rows[0],
                ElementsAre("fill 0,19 104x16 #ffffff", "edge etched R 51,19 1x16",
                            "text \"b\" 0,19 50x16 left/centre single literal& #000000",
                            "push-button 52,19 52x16",
                            "text \"Go\" 54,21 48x12 centre/centre single literal& #000000"));
    // A closed choice is drawn like a combo box. The 52-pixel cell splits into a sunken 36-pixel
    // text part and a 16-pixel arrow at 52 + 36 = 88; the text sits 2 pixels inside its part,
    // hence 32x12.
    EXPECT_THAT(rows[1], ElementsAre("fill 0,35 104x16 #ffffff", "edge etched R 51,35 1x16",
                                     "text \"nc\" 0,35 50x16 left/centre single literal& #000000",
                                     "fill 52,35 52x16 #ffffff", "edge sunken all 52,35 36x16",
                                     "text \"2.5\" 54,37 32x12 left/centre single literal& #000000",
                                     "combo-arrow 88,35 16x16"));
    EXPECT_EQ(rows[2].at(5), "text \"txt\" 54,53 32x12 left/centre single literal& #000000");
    // The 13-pixel box is centred in the 16-pixel row, (16 - 13) / 2 = 1 below its top at 67, and
    // stands 2 pixels in from the cell's left edge.
    EXPECT_EQ(rows[3].at(3), "check-box 54,68 13x13 checked");
    EXPECT_EQ(rows[4].at(3), "text \"Hi\" 52,83 52x16 centre/centre single literal& #000000");
    EXPECT_EQ(rows[5].at(0), "fill 0,99 104x16 #000080") << "the selected row";
    EXPECT_EQ(rows[5].at(3), "text \"1e+06\" 52,99 52x16 centre/centre single literal& #ffffff");
}

// setlocale changes the whole process, so the test goes back to "C" before it can skip; otherwise
// later tests would run with a decimal comma. If the locale is missing, setlocale returns null and
// changes nothing, and the checks still run before the skip is reported. "2,5" reads as 2 because
// reading stops at the comma.
TEST(EditableList, NumbersFormatAndReadInTheCLocaleWhateverTheProcessLocale) {
    // A locale with a decimal comma, where the system has one.
    const char* german = std::setlocale(LC_ALL, "de_DE.UTF-8");
    EXPECT_EQ(ui::formatG(2.5), "2.5");
    EXPECT_EQ(ui::readDecimal("2.5"), 2.5);
    EXPECT_EQ(ui::readDecimal("2,5"), 2);
    std::setlocale(LC_ALL, "C");
    if (!german)
        GTEST_SKIP() << "no de_DE locale here; checked in the C locale only";
}

// Checks the command parser alone, with no dialog. Fields a command does not use must keep their
// defaults: a heading click leaves the position at 0,0 and a pixel click leaves the column at -1.
// Keywords are accepted in lower case too.
TEST(DialogActions, ListViewHeadingsAndPixelClicksParse) {
    struct Case {
        const char* line;
        ui::ActionKind kind;
        int column;
        int x;
        int y;
    };
    const Case cases[] = {
        {"DLG CLICK 1002 HEADER 1", ui::ActionKind::ClickHeader, 1, 0, 0},
        {"dlg click 1002 header 0", ui::ActionKind::ClickHeader, 0, 0, 0},
        {"DLG CLICKAT 1002 12 30", ui::ActionKind::ClickAt, -1, 12, 30},
    };
    for (const Case& c : cases) {
        auto parsed = ui::text::parseDialogAction(c.line);
        // An ASSERT, because the lines below dereference the action; the parser's own error text
        // is printed when there is none.
        ASSERT_TRUE(parsed.action) << c.line << ": " << parsed.error;
        EXPECT_EQ(parsed.action->kind, c.kind) << c.line;
        EXPECT_EQ(parsed.action->id, 1002) << c.line;
        EXPECT_EQ(parsed.action->column, c.column) << c.line;
        EXPECT_EQ(parsed.action->mouse.position, (ui::Point{c.x, c.y})) << c.line;
    }
    // The refused lines: a heading without a number, a heading that is not a number, one
    // coordinate missing, and one coordinate too many.
    for (const char* bad : {"DLG CLICK 1002 HEADER", "DLG CLICK 1002 HEADER x",
                            "DLG CLICKAT 1002 12", "DLG CLICKAT 1002 1 2 3"})
        EXPECT_FALSE(ui::text::parseDialogAction(bad).action) << bad;
}

} // namespace
