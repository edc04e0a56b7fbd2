// Tests of the text backend's own parts: the grammar of "DLG" lines, the
// listing it prints, its line sources and its echo.
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListView.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TemplateParser.h"
#include "platform/ui/text/ActionParser.h"
#include "platform/ui/text/Automation.h"
#include "platform/ui/text/StateWriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace {

using testing::HasSubstr;
using ui::ActionKind;

// What a line must parse into. Fields the line does not set are expected at their resting values:
// id 0, empty text and index -1.
struct GoodLine {
    const char* line;
    ActionKind kind;
    int id;
    const char* text;
    int index;
};

class GoodLines : public testing::TestWithParam<GoodLine> {};

// The line must first be recognised as a dialog line and only then be parsed. The ASSERT on the
// action guards the four reads after it.
TEST_P(GoodLines, ParseIntoTheirActions) {
    const GoodLine& g = GetParam();
    ASSERT_TRUE(ui::text::isDialogLine(g.line));
    ui::text::ParsedAction parsed = ui::text::parseDialogAction(g.line);
    ASSERT_TRUE(parsed.action.has_value()) << parsed.error;
    EXPECT_EQ(parsed.action->kind, g.kind);
    EXPECT_EQ(parsed.action->id, g.id);
    EXPECT_EQ(parsed.action->text, g.text);
    EXPECT_EQ(parsed.action->index, g.index);
}

// One blank separates the id from the text of SET, and everything after it belongs to the text:
// with two blanks the second is kept, and so is a blank at the end. SELECT takes a bare number as
// an index and a quoted word as text. Verbs may be in lower case, blanks may stand before DLG, and
// a path may hold blanks without quotes. For KEY, CARET and CHECK the table sees only the id;
// their other values are tested below.
const GoodLine kGoodLines[] = {
    {"DLG SHOW", ActionKind::Show, 0, "", -1},
    {"DLG SET 1001 Plot Time: ", ActionKind::SetText, 1001, "Plot Time: ", -1},
    {"DLG SET 1001", ActionKind::SetText, 1001, "", -1},
    {"DLG SET 1001  two blanks", ActionKind::SetText, 1001, " two blanks", -1},
    {"dlg check 1009 on", ActionKind::Check, 1009, "", -1},
    {"DLG CLICK 1", ActionKind::Click, 1, "", -1},
    {"DLG SELECT 1005 3", ActionKind::Select, 1005, "", 3},
    {"DLG SELECT 1005 \"Plot Time\"", ActionKind::Select, 1005, "Plot Time", -1},
    {"DLG SELECT 1000 -1", ActionKind::Select, 1000, "", -1},
    {"DLG DBLCLICK 1009 2", ActionKind::DoubleClick, 1009, "", 2},
    {"DLG KEY 1007 SHIFT+TAB", ActionKind::Key, 1007, "", -1},
    {"DLG CARET 1007 5 8", ActionKind::SetSelection, 1007, "", -1},
    {"DLG FOCUS 1004", ActionKind::Focus, 1004, "", -1},
    {"DLG CLOSE", ActionKind::Close, 0, "", -1},
    {"DLG YES", ActionKind::Answer, 0, "", -1},
    {"  DLG FILE shared folder/BRQ3.mdb", ActionKind::File, 0, "shared folder/BRQ3.mdb", -1},
};

INSTANTIATE_TEST_SUITE_P(Cases, GoodLines, testing::ValuesIn(kGoodLines));

// Covers the fields that GoodLine has no column for. Each auto makes a copy, which matters because
// the parsed result is a temporary that is gone at the end of its line; a const reference to the
// key would dangle.
TEST(ActionParser, KeysCarryTheirModifiersAndCellClicksTheirPlace) {
    auto key = ui::text::parseDialogAction("DLG KEY 1007 SHIFT+TAB").action->key;
    EXPECT_EQ(key.key, ui::Key::Tab);
    EXPECT_TRUE(key.shift());
    // F4 is not passed on as a key of its own: it is read as Alt+Down, the other usual way to open
    // a drop-down list.
    auto f4 = ui::text::parseDialogAction("DLG KEY 1012 F4").action->key;
    EXPECT_EQ(f4.key, ui::Key::Down);
    EXPECT_TRUE(f4.modifiers.has(ui::Modifier::Alt));
    auto cell = *ui::text::parseDialogAction("DLG CLICK 1002 3 1").action;
    EXPECT_EQ(cell.row, 3);
    EXPECT_EQ(cell.column, 1);
    // With one number the caret is placed without selecting anything, so start and end are both 4.
    // With two, as in "5 8", they would differ.
    auto caret = *ui::text::parseDialogAction("DLG CARET 1007 4").action;
    EXPECT_EQ(caret.start, 4);
    EXPECT_EQ(caret.end, 4);
    // YES, NO and RETRY share one kind of action, Answer; the id of the button tells them apart.
    EXPECT_EQ(ui::text::parseDialogAction("DLG NO").action->answer, ui::kIdNo);
    EXPECT_TRUE(ui::text::parseDialogAction("DLG CHECK 1 OFF").action->on == false);
}

struct BadLine {
    const char* line;
    const char* error;
};

class BadLines : public testing::TestWithParam<BadLine> {};

// A refused line gives no action but a reason. The test looks for a part of it, so the wording
// around that part may change.
TEST_P(BadLines, AreRefusedWithAReason) {
    ui::text::ParsedAction parsed = ui::text::parseDialogAction(GetParam().line);
    EXPECT_FALSE(parsed.action.has_value());
    EXPECT_THAT(parsed.error, HasSubstr(GetParam().error));
}

// PRESS with and without an id gives the same error, so the verb is checked before what follows
// it. DBLCLICK refuses the quoted text that SELECT accepts, and YES refuses a word after it
// instead of ignoring it.
const BadLine kBadLines[] = {
    {"DLG", "DLG needs an action"},
    {"DLG PRESS 1", "unknown dialog action 'PRESS'"},
    {"DLG PRESS", "unknown dialog action 'PRESS'"},
    {"DLG CLICK ok", "needs a control id, found 'ok'"},
    {"DLG CHECK 5", "needs ON or OFF"},
    {"DLG SELECT 5", "needs an index or a \"text\""},
    {"DLG SELECT 5 \"open", "unterminated"},
    {"DLG DBLCLICK 5 \"x\"", "needs an index"},
    {"DLG KEY 5 PAUSE", "unknown key 'PAUSE'"},
    {"DLG FILE", "needs a path"},
    {"DLG YES please", "takes nothing after it"},
    {"DLG CLICK 5 x", "row and a column"},
};

INSTANTIATE_TEST_SUITE_P(Cases, BadLines, testing::ValuesIn(kBadLines));

// Builds the dialog the tests below share, with a disabled button, a hidden label and a text
// containing quotes. If the template stopped parsing, no dialog would be handed out and at(0)
// would throw instead of reading past the end. The return by value copies the template before the
// parsed result is gone.
ui::DialogTemplate smallDialog() {
    return ui::parseTemplates("DIALOG 140\nCAPTION \"Autoload Sheetmark?\"\nSIZE 165 90\nBEGIN\n"
                              "LTEXT -1 \"Would you like it to do so?\" 7 7 151 21\n"
                              "DEFPUSHBUTTON 1 \"Yes\" 20 44 50 14\n"
                              "PUSHBUTTON 2 \"No\" 95 44 50 14 DISABLED\n"
                              "CHECKBOX 1027 \"Do not ask again.\" 7 73 111 10\n"
                              "EDITTEXT 1001 \"say \\\"hi\\\"\" 7 60 50 12\n"
                              "LTEXT 1002 \"hidden\" 60 60 50 8 HIDDEN\n"
                              "DROPDOWNLIST 1005 \"\" 60 20 100 50\n"
                              "LISTVIEW 1000 \"\" 100 60 60 28\n"
                              "END\n",
                              "t.dlg", "samples")
        .dialogs.at(0);
}

// Compares the whole listing, so order and spacing count too. Controls come in template order, and
// label 1002 is left out because it is hidden. No line says "focus", since the dialog is never
// opened here.
TEST(StateWriter, ListsEveryVisibleControlWithItsState) {
    ui::Dialog dialog{smallDialog()};
    dialog.control<ui::CheckBox>(1027).setChecked(true);
    // Listed as "selected 0-3", which covers the first three characters.
    dialog.control<ui::Edit>(1001).setSelection(0, 3);
    auto& combo = dialog.control<ui::ComboBox>(1005);
    combo.addString("Drawing Name");
    combo.addString("Plot Time");
    // The listing shows the index counted from 0 and then the number of entries: "selected 1 of 2"
    // is the second and last one.
    combo.setCurrentSelection(1);
    auto& list = dialog.control<ui::ListView>(1000);
    list.insertColumn(0, "Sizes", 40);
    list.insertColumn(1, "Count", 20);
    // addRow fills the first column of a new row; the second cell is set on its own and follows
    // after the bar in the listing.
    list.addRow("1/2");
    list.setCellText(0, 1, "3");
    list.setSelectedRow(0);
    EXPECT_EQ(ui::text::describeDialog(dialog),
              "[dialog 140 \"Autoload Sheetmark?\"]\n"
              "  -1 label \"Would you like it to do so?\"\n"
              "  1 default button \"Yes\"\n"
              "  2 button \"No\" disabled\n"
              "  1027 check box \"Do not ask again.\" checked\n"
              "  1001 edit \"say \\\"hi\\\"\" selected 0-3\n"
              "  1005 drop-down list \"Plot Time\" selected 1 of 2 "
              "[\"Drawing Name\", \"Plot Time\"]\n"
              "  1000 list view columns [\"Sizes\" 40, \"Count\" 20] selected 0 rows 1\n"
              "    0: \"1/2\" | \"3\"\n");
    // A carriage return and line feed together come out as one \n escape, and a backslash is
    // doubled, so a quoted text stays on one line.
    EXPECT_EQ(ui::text::quote("a\r\nb\\"), "\"a\\nb\\\\\"");
}

TEST(TextBackend, PrintsTheStateWhenTheDialogOpensAndOnShow) {
    // The variable hides the namespace only for plain uses of the name. Before :: the language
    // looks for namespaces and types alone, so ui::Dialog below still works.
    ui::text::Automation ui;
    ui::Dialog dialog{smallDialog()};
    // Both lines must be queued before doModal, which returns only once the dialog has closed.
    // SHOW prints the listing again, and the click on button 1 closes the dialog.
    ui.queue("DLG SHOW");
    ui.queue("DLG CLICK 1");
    EXPECT_EQ(dialog.doModal(nullptr), ui::kIdOk);
    std::string t = ui.transcript();
    // The focus went to the first tab stop at opening and to Yes when it
    // was clicked; the listing shows it.
    EXPECT_THAT(t, HasSubstr("  1 default button \"Yes\" focus\n"));
    // The search for the second listing starts one character after the first, so it cannot find
    // the same one again.
    std::size_t first = t.find("[dialog 140 ");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(t.find("[dialog 140 \"Autoload", first + 1), std::string::npos)
        << "printed again on SHOW";
    // The result is named after the id: button 1 counts as OK even though its label says Yes.
    EXPECT_THAT(t, HasSubstr("[dialog 140 closed with 1 (OK)]\n"));
}

TEST(TextBackend, ReadsFromAStreamAndEchoesWhenAsked) {
    // The two lines end differently on purpose, with and without a carriage return, and both must
    // be understood.
    std::istringstream in("DLG SET 1001 typed\r\nDLG CLICK 1\n");
    ui::text::StreamLineSource source(in);
    // Declared before the backend that writes to it through a reference. Locals go in reverse
    // order, so the string, the source and the stream all outlive the backend.
    std::string out;
    ui::ScopedBackend scope(
        std::make_unique<ui::text::TextBackend>(source, [&](std::string_view s) { out += s; }));
    // The echo is a setting of the text backend, not of the general interface. The cast is valid
    // because the scope above has just installed exactly that type.
    static_cast<ui::text::TextBackend*>(ui::backend())->setEcho(ui::text::Echo::On);
    ui::Dialog dialog{smallDialog()};
    EXPECT_EQ(dialog.doModal(nullptr), ui::kIdOk);
    EXPECT_EQ(dialog.control<ui::Edit>(1001).text(), "typed")
        << "the line's carriage return is dropped";
    // The echoed lines follow each other directly, which shows that SET prints nothing of its own.
    EXPECT_THAT(out, HasSubstr("> DLG SET 1001 typed\n> DLG CLICK 1\n"));
}

// The whole transcript is compared: the box is printed once on opening and once for SHOW, each
// line of its text is indented, and the answer adds no closing line as a dialog does.
TEST(TextBackend, AMessageBoxListsItselfAgainOnShowAndKeepsItsLineBreaks) {
    ui::text::Automation ui;
    ui.queue("DLG SHOW");
    ui.queue("DLG RETRY");
    EXPECT_EQ(
        ui::messageBox(nullptr, "first line\nsecond line", "Two", ui::MessageButtons::RetryCancel),
        ui::kIdRetry);
    EXPECT_EQ(ui.transcript(), "[message box \"Two\" Retry Cancel]\n  first line\n  second line\n"
                               "[message box \"Two\" Retry Cancel]\n  first line\n  second line\n");
}

} // namespace
