// Tests of the control model on its own, without a backend: geometry from
// dialog units, the state each control keeps, and the notifications it
// sends.
#include "platform/ui/Backend.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Log.h"
#include "platform/ui/TemplateParser.h"
#include "platform/ui/TextLayout.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Drives the dialog and control classes by direct calls and checks their geometry, state and
// notifications. Here a few control lines are wrapped into a complete template and parsed; a
// ui::Dialog made from the result holds the controls, which tests fetch by id and then change
// either as the program would, with setters, or as a user would, with calls such as typeText,
// choose, onKey and onMouse. A Recorder bound to the dialog turns notifications into short
// strings, and its take empties the list, so an expectation covers only the events since the last
// take. Tests for text wrapping and bitmap reading follow at the end.
ui::DialogTemplate parse(const std::string& controls, int width = 300, int height = 200) {
    // The control text is placed directly before END, so its last line must finish with a line
    // break. The dialog number 50 turns up again in the message expected by the test of the log
    // policy.
    std::string source = "DIALOG 50\nCAPTION \"Test\"\nSIZE " + std::to_string(width) + " " +
                         std::to_string(height) + "\nBEGIN\n" + controls + "END\n";
    ui::ParsedTemplates parsed = ui::parseTemplates(source, "test.dlg", "tests");
    // The error text is fetched only on failure, because front on an empty list is undefined. This
    // is an EXPECT because an ASSERT cannot be used in a function that returns a value; at(0)
    // below throws if there is no dialog to return.
    EXPECT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.errors.front().text());
    return parsed.dialogs.at(0);
}

/// Records the notifications of every control of a dialog as "id event".
class Recorder {
public:
    // Binds one handler for each pair of control and event, once, for the controls that exist at
    // this moment. The handlers keep a pointer to this recorder, so it must stay where it is for
    // as long as the dialog can notify.
    explicit Recorder(ui::Dialog& dialog) {
        std::vector<ui::Control*> all = dialog.controls();
        for (ui::Control* c : all)
            for (ui::Event e :
                 {ui::Event::Clicked, ui::Event::DoubleClicked, ui::Event::SelectionChanged,
                  ui::Event::TextChanged, ui::Event::SelectionEndOk, ui::Event::SelectionEndCancel,
                  ui::Event::DropDown, ui::Event::CloseUp, ui::Event::ListClick,
                  ui::Event::HeaderClick})
                dialog.bind(c->id(), e, [this, e](const ui::Notification& n) {
                    // Row and column are added only when they are not negative, so a button gives
                    // "1 clicked" and a click in a list gives "1 list-click row 1 column 1".
                    log.push_back(std::to_string(n.id) + " " + name(e) +
                                  (n.row >= 0 ? " row " + std::to_string(n.row) : "") +
                                  (n.column >= 0 ? " column " + std::to_string(n.column) : ""));
                });
    }
    // The expectations compare these words literally. An event added to the constructor's list
    // needs a case here, or it is recorded as "?".
    static std::string name(ui::Event e) {
        switch (e) {
        case ui::Event::Clicked:
            return "clicked";
        case ui::Event::DoubleClicked:
            return "double-clicked";
        case ui::Event::SelectionChanged:
            return "selection";
        case ui::Event::TextChanged:
            return "text";
        case ui::Event::SelectionEndOk:
            return "end-ok";
        case ui::Event::SelectionEndCancel:
            return "end-cancel";
        case ui::Event::DropDown:
            return "drop-down";
        case ui::Event::CloseUp:
            return "close-up";
        case ui::Event::ListClick:
            return "list-click";
        case ui::Event::HeaderClick:
            return "header-click";
        default:
            return "?";
        }
    }
    // Hands over what was recorded and leaves the log empty in one step.
    std::vector<std::string> take() { return std::exchange(log, {}); }
    std::vector<std::string> log;
};

TEST(DialogUnits, ConvertWithTheFontsBaseUnits) {
    // Fixed metrics instead of those of an installed font keep every pixel number in these tests
    // the same on any machine.
    ui::FontMetrics m = ui::fixedFontMetrics(ui::Font{"MS Sans Serif", 8.0});
    EXPECT_EQ(m.height, 13);
    EXPECT_EQ(m.averageCharWidth, 6);
    ui::DialogUnits units = ui::DialogUnits::fromMetrics(m);
    // Four horizontal units are one average character width and eight vertical units one font
    // height. The edges are converted, not the size: left 7 * 6 / 4 = 10.5 becomes 11, right (7 +
    // 151) * 6 / 4 is 237, and bottom (7 + 21) * 13 / 8 = 45.5 becomes 46. Converting shared edges
    // is also what keeps neighbours touching: an edge at 3 units is 4.5, so 5 pixels for both
    // rectangles.
    EXPECT_EQ(units.toPixels(ui::DialogRect{7, 7, 151, 21}), (ui::Rect{11, 11, 237, 46}));
    // A plain size is rounded by itself: 165 * 6 / 4 = 247.5 gives 248 and 90 * 13 / 8 = 146.25
    // gives 146.
    EXPECT_EQ(units.toPixels(165, 90), (ui::Size{248, 146}));
    // Neighbouring places stay neighbours after rounding.
    EXPECT_EQ(units.toPixels(ui::DialogRect{0, 0, 3, 3}).right,
              units.toPixels(ui::DialogRect{3, 3, 3, 3}).left);
    ui::FontMetrics big = ui::fixedFontMetrics(ui::Font{"Arial", 12.0});
    EXPECT_EQ(big.height, 20);
    EXPECT_EQ(big.averageCharWidth, 9);
}

TEST(Dialog, BuildsOneControlPerTemplateControlAtItsPixelPlace) {
    ui::Dialog dialog{parse("PUSHBUTTON 1 \"Go\" 10 10 40 14\n"
                            "DROPDOWNLIST 2 \"\" 10 30 100 80\n"
                            "LISTVIEW 3 \"\" 10 50 100 100\n"
                            "EDITTEXT 4 \"start\" 120 10 50 14 LIMIT 5 DISABLED\n"
                            "LTEXT 5 \"hidden\" 120 30 50 8 HIDDEN\n")};
    ASSERT_TRUE(dialog.isValid());
    EXPECT_EQ(dialog.caption(), "Test");
    // The default 300 by 200 units: 300 * 6 / 4 = 450 and 200 * 13 / 8 = 325.
    EXPECT_EQ(dialog.clientSize(), (ui::Size{450, 325}));
    EXPECT_NE(dialog.find<ui::Button>(1), nullptr);
    // From 10 10 40 14: left 15, top 16.25 rounded to 16, right 50 * 6 / 4 = 75 and bottom 24 * 13
    // / 8 = 39.
    EXPECT_EQ(dialog.control<ui::Button>(1).rect(), (ui::Rect{15, 16, 75, 39}));

    auto& combo = dialog.control<ui::ComboBox>(2);
    EXPECT_EQ(combo.rect().height(), 21)
        << "the closed field is one line of the font plus its frame";
    // The 80 units given in the template make 80 * 13 / 8 = 130 pixels; the closed field above
    // ignores them.
    EXPECT_EQ(combo.dropDownHeight(), 130) << "the template height is the open list's";
    EXPECT_EQ(combo.itemHeight(), 13);

    auto& list = dialog.control<ui::ListView>(3);
    EXPECT_EQ(list.rowHeight(), 16);
    EXPECT_EQ(list.borderWidth(), 2);
    // The border of 2 pixels is taken off on both sides, hence 4.
    EXPECT_EQ(list.clientRect().width(), list.rect().width() - 4);

    auto& edit = dialog.control<ui::Edit>(4);
    EXPECT_EQ(edit.text(), "start");
    EXPECT_EQ(edit.limit(), 5);
    EXPECT_FALSE(edit.isEnabled());
    EXPECT_FALSE(dialog.control(5).isVisible());
    // find answers with null for an unknown id, and below also for a known id of another class.
    // control instead goes through the lookup failure policy, so code that is unsure whether a
    // control exists should use find.
    EXPECT_EQ(dialog.find(99), nullptr);
    EXPECT_EQ(dialog.find<ui::Edit>(1), nullptr) << "a button is no edit";
}

TEST(Dialog, AMissingTemplateMakesAnInvalidDialogThatDoesNotRun) {
    std::vector<std::string> logged;
    // The sink catches the log lines in a local vector. It is put back right after the dialog is
    // built, before an ASSERT could leave the test with the sink still pointing at that vector.
    ui::LogSink previous = ui::setLogSink([&](std::string_view m) { logged.emplace_back(m); });
    ui::Dialog dialog("no-such-module", 42);
    ui::setLogSink(std::move(previous));
    EXPECT_FALSE(dialog.isValid());
    EXPECT_THAT(dialog.loadError(), HasSubstr("no dialog 42 in module no-such-module"));
    ASSERT_FALSE(logged.empty());
    // An invalid dialog can still be asked to run; it returns the failure value at once instead of
    // showing anything.
    EXPECT_EQ(dialog.doModal(nullptr), ui::kDialogFailed);
}

TEST(Edit, UserTypingIsLimitedButTheProgramsTextIsNot) {
    ui::Dialog dialog{parse("EDITTEXT 1 \"\" 0 0 100 14 LIMIT 5\n")};
    Recorder events(dialog);
    auto& edit = dialog.control<ui::Edit>(1);
    // typeText stands for the user replacing the whole content, as the later calls show: none of
    // them adds to the text before it.
    edit.typeText("abcdefgh");
    EXPECT_EQ(edit.text(), "abcde");
    EXPECT_EQ(edit.caret(), 5);
    // The limit counts bytes but never splits a character: "ä" is two.
    edit.typeText("abcä");
    EXPECT_EQ(edit.text(), "abcä");
    // Six bytes in all. Cutting at five would leave half of the "ä", so the whole character goes
    // and four bytes remain.
    edit.typeText("abcdä");
    EXPECT_EQ(edit.text(), "abcd");
    edit.setText("a text longer than five");
    EXPECT_EQ(edit.text(), "a text longer than five");
    EXPECT_EQ(edit.selection(), (ui::TextRange{0, 0}));
    // Three typed texts and one setText make four notifications: an edit reports the program's
    // changes as well, whereas the combo box further down keeps quiet about them.
    EXPECT_THAT(events.take(), ElementsAre("1 text", "1 text", "1 text", "1 text"));

    // Positions 2 to 4 cover the "te" of "text". The selection is removed even though the text is
    // over the limit, but not one byte of "XYZ" finds room.
    edit.setSelection(2, 4);
    edit.replaceSelection("XYZ");
    EXPECT_EQ(edit.text(), "a xt longer than five")
        << "over the limit already: the selection goes, nothing fits";
    edit.setText("ab");
    edit.setSelection(2, 2);
    // Two bytes are there already, so of the five offered only the first three fit.
    edit.replaceSelection("12345");
    EXPECT_EQ(edit.text(), "ab123");
}

TEST(Edit, SelectionIsClampedAndOrdered) {
    ui::Dialog dialog{parse("EDITTEXT 1 \"hello\" 0 0 100 14\n")};
    auto& edit = dialog.control<ui::Edit>(1);
    edit.setSelection(4, 1);
    EXPECT_EQ(edit.selection(), (ui::TextRange{1, 4}));
    // An end of -1 means the end of the text, so this selects everything.
    edit.setSelection(0, -1);
    EXPECT_EQ(edit.selection(), (ui::TextRange{0, 5}));
    edit.setSelection(3, 99);
    EXPECT_EQ(edit.selection(), (ui::TextRange{3, 5}));
    // The caret was left at 5 by the selection before, whose end of 99 had been cut back to the
    // length of the text. That is where the empty selection ends up.
    edit.setSelection(-1, 0);
    EXPECT_EQ(edit.selection(), (ui::TextRange{5, 5}))
        << "-1 drops the selection and keeps the caret";
}

TEST(Edit, MultiLineTextHasLinesAndScrollsTheCaretIntoView) {
    // 40 dialog units high: 65 pixels less the edges, four lines of 13.
    ui::Dialog dialog{parse("EDITTEXT 1 \"\" 0 0 100 40 MULTILINE WANTRETURN\nEDITTEXT 2 \"\" 0 50 "
                            "100 40 MULTILINE\n")};
    auto& edit = dialog.control<ui::Edit>(1);
    // Both kinds of line break are mixed on purpose: either ends a line, and neither shows up in
    // what line returns.
    edit.setText("one\r\ntwo\nthree\r\nfour\r\nfive\r\nsix");
    EXPECT_EQ(edit.lineCount(), 6);
    EXPECT_EQ(edit.line(1), "two");
    EXPECT_EQ(edit.line(2), "three");
    EXPECT_EQ(edit.line(5), "six");
    EXPECT_EQ(edit.visibleLineCount(), 4);
    int six = static_cast<int>(edit.text().find("six"));
    EXPECT_EQ(edit.lineFromPosition(six), 5);
    edit.setSelection(six, six + 3);
    edit.scrollCaret();
    EXPECT_EQ(edit.firstVisibleLine(), 2);
    edit.setCaret(0);
    edit.scrollCaret();
    EXPECT_EQ(edit.firstVisibleLine(), 0);

    edit.setText("ab");
    edit.setCaret(1);
    EXPECT_EQ(edit.onKey({ui::Key::Enter, {}, {}}), ui::KeyResult::Handled);
    // Enter puts in a carriage return and a line feed. Backspace must take out both, or a stray
    // carriage return would stay in the text.
    EXPECT_EQ(edit.text(), "a\r\nb");
    EXPECT_EQ(edit.onKey({ui::Key::Backspace, {}, {}}), ui::KeyResult::Handled);
    EXPECT_EQ(edit.text(), "ab") << "a line break goes as one character";
    // Tab is not used by the edit, even with several lines; Default leaves it to the dialog.
    EXPECT_EQ(edit.onKey({ui::Key::Tab, {}, {}}), ui::KeyResult::Default);

    auto& plain = dialog.control<ui::Edit>(2);
    EXPECT_EQ(plain.onKey({ui::Key::Enter, {}, {}}), ui::KeyResult::Default)
        << "without WANTRETURN Enter belongs to the default button";
}

TEST(ComboBox, SortedListsInsertWithoutRegardToCaseAndKeepTheSelection) {
    ui::Dialog dialog{
        parse("DROPDOWNLIST 1 \"\" 0 0 100 60 SORTED\nDROPDOWNLIST 2 \"\" 0 20 100 60\n")};
    auto& sorted = dialog.control<ui::ComboBox>(1);
    // addString returns the place where the entry ended up, which in a sorted list is not always
    // the end: "Bravo" goes in front of "delta" and also gets 0.
    EXPECT_EQ(sorted.addString("delta"), 0);
    EXPECT_EQ(sorted.addString("Bravo"), 0);
    ASSERT_TRUE(sorted.setCurrentSelection(1));
    EXPECT_EQ(sorted.text(), "delta");
    // From here the selected "delta" is pushed down by each insertion: from 1 to 2, then 3, then
    // 4.
    EXPECT_EQ(sorted.addString("alpha"), 0);
    EXPECT_EQ(sorted.addString("charlie"), 2);
    EXPECT_EQ(sorted.addString("bravo"), 2) << "equal entries go after the ones there";
    EXPECT_THAT(sorted.items(), ElementsAre("alpha", "Bravo", "bravo", "charlie", "delta"));
    EXPECT_EQ(sorted.currentSelection(), 4) << "the selection follows its entry";
    EXPECT_EQ(sorted.selectedText(), "delta");

    EXPECT_EQ(sorted.findExact("BRAVO"), 1);
    // The last argument is an index after which the search starts, so the "Bravo" at 1 is passed
    // over and "bravo" at 2 is found.
    EXPECT_EQ(sorted.findExact("BRAVO", ui::Match::IgnoreCase, 1), 2);
    EXPECT_EQ(sorted.findExact("bravo", ui::Match::CaseSensitive), 2);
    // Only whole entries match; the beginning of one is not enough.
    EXPECT_EQ(sorted.findExact("brav"), -1);

    // An index out of range does not leave the old selection in place: it clears it, and the text
    // with it.
    EXPECT_FALSE(sorted.setCurrentSelection(9));
    EXPECT_EQ(sorted.currentSelection(), -1);
    EXPECT_EQ(sorted.text(), "");
    sorted.setText("CHARLIE");
    EXPECT_EQ(sorted.currentSelection(), 3) << "a drop-down list selects the entry its text names";
    EXPECT_EQ(sorted.text(), "charlie");
    sorted.setText("zulu");
    EXPECT_EQ(sorted.text(), "charlie") << "and keeps its text when there is none";

    auto& plain = dialog.control<ui::ComboBox>(2);
    plain.addString("b");
    plain.addString("a");
    EXPECT_THAT(plain.items(), ElementsAre("b", "a"));
    // Inserting at a given place gives b, c, a. An index past the end adds nothing and returns -1.
    EXPECT_EQ(plain.insertString(1, "c"), 1);
    EXPECT_EQ(plain.insertString(7, "x"), -1);
    plain.setCurrentSelection(2);
    // With "a" selected at 2, deleting an entry in front of it moves the selection to 1. Deleting
    // the selected entry itself then leaves none.
    EXPECT_TRUE(plain.deleteString(0));
    EXPECT_EQ(plain.currentSelection(), 1);
    EXPECT_TRUE(plain.deleteString(1));
    EXPECT_EQ(plain.currentSelection(), -1);
    plain.resetContent();
    EXPECT_EQ(plain.count(), 0);
}

TEST(ComboBox, ChoosingAndTypingReportWhatTheUserDid) {
    ui::Dialog dialog{parse("DROPDOWNLIST 1 \"\" 0 0 100 60\nCOMBOBOX 2 \"\" 0 20 100 60\n")};
    Recorder events(dialog);
    auto& list = dialog.control<ui::ComboBox>(1);
    list.addString("x");
    list.addString("y");
    list.setCurrentSelection(0);
    EXPECT_TRUE(events.take().empty()) << "the program's changes are not reported";
    list.showDropDown(true);
    list.choose(1);
    EXPECT_EQ(list.text(), "y");
    // The order is part of the contract: the list reports the choice, then closes, and the changed
    // selection comes last.
    EXPECT_THAT(events.take(), ElementsAre("1 drop-down", "1 end-ok", "1 close-up", "1 selection"));
    list.showDropDown(true);
    EXPECT_EQ(list.onKey({ui::Key::Escape, {}, {}}), ui::KeyResult::Handled);
    // Escape closes the list without a selection event, since the choice did not change.
    EXPECT_THAT(events.take(), ElementsAre("1 drop-down", "1 end-cancel", "1 close-up"));
    // With the list closed, an arrow key changes the selection directly, so only the selection
    // event is sent.
    EXPECT_EQ(list.onKey({ui::Key::Up, {}, {}}), ui::KeyResult::Handled);
    EXPECT_EQ(list.currentSelection(), 0);
    EXPECT_THAT(events.take(), ElementsAre("1 selection"));

    auto& typed = dialog.control<ui::ComboBox>(2);
    typed.addString("12");
    // Typed text that equals an entry selects it, and text that equals none clears the selection
    // while staying as typed. Both are reported as text changes only.
    typed.typeText("12");
    EXPECT_EQ(typed.currentSelection(), 0);
    typed.typeText("123");
    EXPECT_EQ(typed.currentSelection(), -1);
    EXPECT_EQ(typed.text(), "123");
    EXPECT_THAT(events.take(), ElementsAre("2 text", "2 text"));
    list.typeText("nope");
    EXPECT_EQ(list.text(), "x") << "a drop-down list takes no typing";

    list.disable();
    list.choose(1);
    EXPECT_EQ(list.currentSelection(), 0) << "a disabled control ignores the user";
}

TEST(ListBox, ReportsOnlyWithTheNotifyStyle) {
    ui::Dialog dialog{
        parse("LISTBOX 1 \"\" 0 0 100 60 NOTIFY SORTED\nLISTBOX 2 \"\" 0 70 100 60\n")};
    Recorder events(dialog);
    auto& notifying = dialog.control<ui::ListBox>(1);
    auto& quiet = dialog.control<ui::ListBox>(2);
    for (auto* box : {&notifying, &quiet}) {
        box->addString("b");
        box->addString("a");
        // Row 1 holds "b" in the sorted box and "a" in the other, where entries stay in the order
        // they were added. The double-click selects the row in both; only the reports differ.
        box->doubleClick(1);
    }
    EXPECT_EQ(notifying.selectedText(), "b");
    EXPECT_EQ(quiet.selectedText(), "a");
    EXPECT_THAT(events.take(), ElementsAre("1 selection row 1", "1 double-clicked row 1"));
    EXPECT_EQ(notifying.onKey({ui::Key::Up, {}, {}}), ui::KeyResult::Handled);
    EXPECT_EQ(notifying.currentSelection(), 0);
}

/// A row record that counts the live instances, to see rows free them.
struct CountedRow : ui::ListView::RowData {
    explicit CountedRow(double v) : value(v) { ++alive; }
    // The override compiles only because the base destructor is virtual, which is what lets a list
    // free such a record through a pointer to RowData.
    ~CountedRow() override { --alive; }
    double value;
    // Raised by the constructor and lowered by the destructor, so between the steps of a test it
    // tells how many records are still held.
    static int alive;
};
int CountedRow::alive = 0;

TEST(ListView, RowsOwnTheirRecordsAndSortingMovesTheSelectionAlong) {
    {
        // The dialog lives in a block of its own so that it is gone before the last check below
        // counts the records.
        ui::Dialog dialog{parse("LISTVIEW 1 \"\" 0 0 100 100 SINGLESEL\n")};
        auto& list = dialog.control<ui::ListView>(1);
        list.insertColumn(0, "Name", 50);
        list.insertColumn(1, "Value", 60);
        for (double v : {3.0, 1.0, 2.0, 1.0}) {
            // The name uses the row count before the row is added, so the rows are r0 to r3 with
            // the values 3, 1, 2, 1.
            int row = list.addRow("r" + std::to_string(list.rowCount()));
            list.setCellText(row, 1, std::to_string(v));
            // Ownership passes to the list here; from now on the record lives and dies with its
            // row.
            list.setRowData(row, std::make_unique<CountedRow>(v));
        }
        EXPECT_EQ(CountedRow::alive, 4);
        list.setSelectedRow(2);
        // The comparison sees only the records, not the cell texts. The casts rely on every row
        // having been given a CountedRow. Sorted, the rows are r1, r3, r2, r0.
        list.sortRows([](const ui::ListView::RowData* a, const ui::ListView::RowData* b) {
            return static_cast<const CountedRow*>(a)->value <
                   static_cast<const CountedRow*>(b)->value;
        });
        EXPECT_EQ(list.cellText(0, 0), "r1");
        EXPECT_EQ(list.cellText(1, 0), "r3") << "equal values keep their order";
        EXPECT_EQ(list.cellText(2, 0), "r2");
        EXPECT_EQ(list.selectedRow(), 2);
        EXPECT_EQ(list.rowDataAs<CountedRow>(3)->value, 3.0);

        // Removes r1, which stands above the selected r2, so the selection moves up from 2 to 1
        // and one record is freed.
        EXPECT_TRUE(list.deleteRow(0));
        EXPECT_EQ(CountedRow::alive, 3);
        EXPECT_EQ(list.selectedRow(), 1);
        EXPECT_TRUE(list.deleteRow(1));
        EXPECT_EQ(list.selectedRow(), -1) << "deleting the selected row leaves none";
        EXPECT_FALSE(list.deleteRow(5));
        list.deleteAllRows();
        EXPECT_EQ(CountedRow::alive, 0);
        // This row is deliberately left in the list, so its record can be freed only by the
        // destruction of the list.
        list.addRow("kept");
        list.setRowData(0, std::make_unique<CountedRow>(9));
    }
    EXPECT_EQ(CountedRow::alive, 0) << "the list's destruction frees its records";
}

TEST(ListView, GeometryHitTestingAndTheScrollBarWidth) {
    // 100 x 60 dialog units: 150 x 97 pixels, client 146 x 93, header 19,
    // rows of 16: four whole rows fit.
    ui::Dialog dialog{parse("LISTVIEW 1 \"\" 0 0 100 60 SINGLESEL\n")};
    Recorder events(dialog);
    auto& list = dialog.control<ui::ListView>(1);
    EXPECT_EQ(list.clientWidth(), 146);
    // A column of width 0 takes part in numbering but covers no points. The second column fills
    // the client width exactly.
    list.insertColumn(0, "Empty", 0);
    list.insertColumn(1, "Lengths", 146);
    for (int i = 0; i < 4; ++i)
        list.addRow("");
    EXPECT_FALSE(list.hasVerticalScrollBar());
    EXPECT_EQ(list.visibleRowCount(), 4);
    // Below the header there are 93 - 19 = 74 pixels, room for four whole rows of 16. The fifth
    // row brings the scroll bar, which narrows the client area.
    list.addRow("");
    EXPECT_TRUE(list.hasVerticalScrollBar());
    EXPECT_EQ(list.clientWidth(), 146 - ui::systemMetric(ui::SystemMetric::VScrollWidth));

    // Row 1 starts at 19 + 16 = 35 and ends at 51. Its width is the sum of the columns, 146, not
    // the client width that the scroll bar has reduced.
    EXPECT_EQ(list.rowRect(1), (ui::Rect{0, 35, 146, 51}));
    EXPECT_EQ(list.cellRect(1, 1), (ui::Rect{0, 35, 146, 51}));
    EXPECT_EQ(list.rowAt({0, 40}), 1)
        << "with a zero-width first column every point of a row is in the second";
    EXPECT_EQ(list.columnAt({0, 40}), 1);
    EXPECT_EQ(list.rowAt({10, 5}), -1) << "the headings are no row";

    ui::MouseEvent click;
    // y = 40 lies in row 1, which runs from 35 to 51; the later y = 5 lies in the header. The
    // first click gives a selection and then a list-click, the second only a header-click without
    // a row.
    click.position = {20, 40};
    list.onMouse(click);
    EXPECT_EQ(list.selectedRow(), 1);
    EXPECT_EQ(list.focusedRow(), 1);
    click.position = {20, 5};
    list.onMouse(click);
    EXPECT_THAT(events.take(), ElementsAre("1 selection row 1", "1 list-click row 1 column 1",
                                           "1 header-click column 1"));

    // Rows 1 to 4 fill the four places, so the view moves by just one row, and row 1 now begins
    // right under the header at 19.
    list.ensureVisible(4);
    EXPECT_EQ(list.topRow(), 1);
    EXPECT_EQ(list.rowRect(1).top, 19);
}

TEST(CheckBox, RadiosClearTheOthersOfTheirGroupOnly) {
    ui::Dialog dialog{parse("RADIOBUTTON 1 \"a\" 0 0 50 10 GROUP\nRADIOBUTTON 2 \"b\" 0 10 50 10\n"
                            "RADIOBUTTON 3 \"c\" 0 20 50 10 GROUP\nCHECKBOX 4 \"d\" 0 30 50 10\n")};
    Recorder events(dialog);
    auto& a = dialog.control<ui::CheckBox>(1);
    auto& b = dialog.control<ui::CheckBox>(2);
    auto& c = dialog.control<ui::CheckBox>(3);
    auto& d = dialog.control<ui::CheckBox>(4);
    // Set by the program, so it appears in no notification. It also gives the clicks below
    // something to leave alone, since the GROUP on button 3 starts a new group.
    c.setChecked(true);
    a.click();
    // Checks b and clears a, which shares its group. Only the clicked button reports; a being
    // cleared sends nothing.
    b.click();
    EXPECT_FALSE(a.isChecked());
    EXPECT_TRUE(b.isChecked());
    EXPECT_TRUE(c.isChecked()) << "another group";
    d.setCheck(ui::CheckState::Indeterminate);
    // A click takes the third state to checked, and the next click to unchecked.
    d.click();
    EXPECT_TRUE(d.isChecked());
    d.click();
    EXPECT_FALSE(d.isChecked());
    EXPECT_THAT(events.take(), ElementsAre("1 clicked", "2 clicked", "4 clicked", "4 clicked"));
}

TEST(Dialog, LookingUpAMissingControlIsLoggedAndAbsorbedWithTheLogPolicy) {
    ui::Dialog dialog{parse("EDITTEXT 1 \"\" 0 0 50 14\n")};
    std::vector<std::string> logged;
    ui::LogSink previous = ui::setLogSink([&](std::string_view m) { logged.emplace_back(m); });
    // The setter returns the policy in force until now, so it can be put back. That happens before
    // the ASSERT below, which would otherwise leave the test with the changed policy still in
    // place.
    ui::LookupFailure policy = ui::setLookupFailurePolicy(ui::LookupFailure::Log);
    // With the Log policy control still has to return a reference, so it gives a usable control
    // that is not part of the dialog. Calls on it take effect nowhere the dialog can see.
    ui::Edit& standIn = dialog.control<ui::Edit>(77);
    standIn.setText("goes nowhere");
    // Control 1 exists but is an edit; a wrong class is treated like a missing control.
    ui::ComboBox& wrongClass = dialog.control<ui::ComboBox>(1);
    wrongClass.addString("ignored");
    ui::setLookupFailurePolicy(policy);
    ui::setLogSink(std::move(previous));

    ASSERT_EQ(logged.size(), 2u);
    EXPECT_THAT(logged[0], HasSubstr("dialog 50 has no control 77 of class ui::Edit"));
    EXPECT_THAT(logged[1], HasSubstr("no control 1 of class ui::ComboBox"));
    EXPECT_EQ(dialog.find(77), nullptr);
    EXPECT_EQ(dialog.control<ui::Edit>(1).text(), "");
}

#ifndef NDEBUG
TEST(DialogDeathTest, LookingUpAMissingControlAssertsInDebugBuilds) {
    // Starts the test program afresh for the dying child instead of only forking it, which
    // GoogleTest advises when other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ui::Dialog dialog{parse("EDITTEXT 1 \"\" 0 0 50 14\n")};
    // Set explicitly, so the test does not depend on which policy is the default.
    ui::setLookupFailurePolicy(ui::LookupFailure::Assert);
    EXPECT_DEATH(dialog.control<ui::Edit>(77), "a dialog was asked for a control it does not have");
}
#endif

TEST(TextLayout, BreaksBetweenWordsToFitTheWidth) {
    // Six pixels per byte make the widths easy to work out: "Plot Stamp" is 10 * 6 = 60 and fits a
    // width of 60 exactly, while adding " 1.07" makes 90.
    auto measure = [](std::string_view s) { return static_cast<int>(s.size()) * 6; };
    EXPECT_THAT(ui::wrapText("Plot Stamp 1.07", 60, measure), ElementsAre("Plot Stamp", "1.07"));
    EXPECT_THAT(ui::wrapText("Plot Stamp 1.07", 600, measure), ElementsAre("Plot Stamp 1.07"));
    // Line breaks in the text are kept, whichever kind they are. The long word measures 120
    // against a width of 30, but a word is not broken: it gets a line to itself and runs over.
    EXPECT_THAT(ui::wrapText("a\r\nb\nsupercalifragilistic x", 30, measure),
                ElementsAre("a", "b", "supercalifragilistic", "x"));
    EXPECT_THAT(ui::wrapText("", 30, measure), ElementsAre(""));
}

TEST(Dib, ReadsPalettedAndTrueColourPixels) {
    // Two rows of 3 pixels at 8 bits, bottom-up, rows padded to 4 bytes.
    std::vector<std::uint8_t> pixels = {2, 1, 0, 0, /* bottom row */ 0, 1, 7, 0 /* top row */};
    // Palette entries are stored as blue, green, red and an unused byte, so 0, 0, 255, 0 is red.
    std::vector<std::uint8_t> quads = {0, 0, 255, 0, /* red */ 0, 255, 0, 0, /* green */ 255,
                                       0, 0, 0 /* blue */};
    std::vector<ui::Color> palette = ui::paletteFromRgbQuads(quads, 3);
    ASSERT_EQ(palette.size(), 3u);
    ui::DibView dib{3, 2, 8, pixels, palette};
    ASSERT_TRUE(dib.isValid());
    // A positive height means that the bottom row comes first in memory, so the top row is the
    // second group of four bytes: indices 0, 1 and 7. Index 7 is past the three palette entries
    // and reads as black.
    EXPECT_EQ(dib.pixel(0, 0), ui::Color::rgb(255, 0, 0));
    EXPECT_EQ(dib.pixel(1, 0), ui::Color::rgb(0, 255, 0));
    EXPECT_EQ(dib.pixel(2, 0), ui::Color::rgb(0, 0, 0)) << "an index beyond the palette is black";
    EXPECT_EQ(dib.pixel(0, 1), ui::Color::rgb(0, 0, 255));
    // A negative height says that the rows are stored from the top down. The same bytes then begin
    // with the top row, whose first index, 2, is blue.
    ui::DibView topDown{3, -2, 8, pixels, palette};
    EXPECT_EQ(topDown.pixel(0, 0), ui::Color::rgb(0, 0, 255));

    // Pixels of 24 bits hold blue, green, red in that order, so 10, 20, 30 reads as rgb(30, 20,
    // 10). The fourth byte only pads the row.
    std::vector<std::uint8_t> rgb = {10, 20, 30, 0};
    ui::DibView trueColour{1, 1, 24, rgb, {}};
    EXPECT_EQ(trueColour.pixel(0, 0), ui::Color::rgb(30, 20, 10));
    // The high half of the byte is the left pixel: 0x12 gives index 1, green, and then index 2,
    // blue.
    std::vector<std::uint8_t> nibbles = {0x12, 0, 0, 0};
    ui::DibView fourBit{2, 1, 4, nibbles, palette};
    EXPECT_EQ(fourBit.pixel(0, 0), ui::Color::rgb(0, 255, 0));
    EXPECT_EQ(fourBit.pixel(1, 0), ui::Color::rgb(0, 0, 255));

    // Three rows of four bytes need 12 bytes, but only 8 are given. The view is invalid, and
    // reading a pixel yields the default colour instead of going past the data.
    ui::DibView shortData{3, 3, 8, pixels, palette};
    EXPECT_FALSE(shortData.isValid());
    EXPECT_EQ(shortData.pixel(0, 0), ui::Color{});

    // Whole rows read as pixel by pixel, in every depth and both row orders;
    // nothing is read from a bad view, a row out of range or a short span.
    std::vector<std::uint8_t> bits = {0xA0, 0, 0, 0, 0x40, 0, 0, 0};
    // The 1-bit views read the highest bit first: 0xA0 begins with 1, 0, 1 and 0x40 with 0, 1, 0,
    // so the two rows differ and a mix-up of the row order would show.
    const ui::DibView views[] = {
        dib, topDown, trueColour, fourBit, {3, 2, 1, bits, palette}, {3, -2, 1, bits, palette}};
    for (const ui::DibView& view : views) {
        for (int y = 0; y < view.pixelHeight(); ++y) {
            // The span has exactly the width of the view, the least that rowColors accepts.
            std::vector<ui::Color> row(static_cast<std::size_t>(view.pixelWidth()));
            ASSERT_TRUE(view.rowColors(y, row));
            for (int x = 0; x < view.pixelWidth(); ++x)
                EXPECT_EQ(row[static_cast<std::size_t>(x)], view.pixel(x, y))
                    << view.bitsPerPixel << " bits, " << x << "," << y;
        }
    }
    // Filled with a colour that is not in the palette. The last check finds it still there, so a
    // refused call does not write to the caller's row.
    std::vector<ui::Color> row(3, ui::Color::rgb(1, 2, 3));
    EXPECT_FALSE(shortData.rowColors(0, row));
    EXPECT_FALSE(dib.rowColors(2, row));
    EXPECT_FALSE(dib.rowColors(-1, row));
    // Two places for a view three pixels wide: the call is refused as a whole instead of filling
    // the part that fits.
    std::vector<ui::Color> tooShort(2);
    EXPECT_FALSE(dib.rowColors(0, tooShort));
    EXPECT_EQ(row[0], ui::Color::rgb(1, 2, 3));
}

} // namespace
