// The stock editor's window on the text backend: loading from the user
// database or the master, the Programs / Sizes / Lengths behaviour, the
// closing step by every way, the write-out and its rollback, and rows the
// window does not show.
#include "stockedit/StockEditorDialog.h"

#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/ui/EditableList.h"
#include "platform/ui/ListView.h"
#include "platform/ui/text/Automation.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using ui::text::Automation;

// Drives the stock lengths editor with scripted dialog commands and checks what the window shows
// and which rows it leaves behind. Each test starts with a master database built from the script
// below; a user database exists only where the test makes one. Commands and step() callbacks are
// queued first and run in that order inside doModal(), so expectations in a step see the window as
// it stands at that point. Once doModal() returns, dialog.end(), the recorded message boxes and
// lengthRows() tell how the closing went. One test runs the built program as a separate process
// instead.
constexpr const char* kMasterSql = R"(
CREATE TABLE stock_descr (program TEXT(10), description TEXT(50));
INSERT INTO stock_descr VALUES ('RB', 'Round bar'), ('RBT', 'Round bar'), ('FB', 'Flat bar');
CREATE TABLE stock_sizes (program TEXT(20), sort_number INTEGER, size TEXT(10));
INSERT INTO stock_sizes VALUES
  ('RB', 2, '1'), ('RB', 1, '1/2'), ('FB', 1, '1x2'), ('PIPE', 1, '1 NPS'), ('RBT', 1, '1/2'),
  ('LONGPROGRAM', 1, 'X');
CREATE TABLE stock_lengths (program TEXT(10), size TEXT(10), length DOUBLE);
INSERT INTO stock_lengths VALUES ('RB', '1/2', 144), ('RB', '1', 120), ('FB', '1x2', 96);
)";

// The lengths differ from the master's, which shows what was loaded: RB 1/2 has 36.5 and 72 here
// but 144 there. They are stored unsorted, so the window's sorting is visible. SQ 3/8 has no row
// in the master's stock_sizes, so the window has no place for it.
constexpr const char* kUserSql = R"(
CREATE TABLE stock_lengths (program TEXT(10), size TEXT(10), length DOUBLE);
INSERT INTO stock_lengths VALUES
  ('RB', '1/2', 72), ('RB', '1/2', 36.5), ('RBT', '1/2', 12), ('SQ', '3/8', 144), ('RB', '1', 60);
)";

/// Every row of stock_lengths as "program|size|length", in table order.
std::vector<std::string> lengthRows(const std::string& path) {
    // A connection of its own is opened on each call, so the rows come from the database and not
    // from anything the dialog still holds.
    jet::Database db;
    db.open(path);
    jet::Recordset rs;
    // There is no ORDER BY, because the tests also check the order in which rows were written.
    rs.open(db, jet::RecordsetType::Snapshot, "SELECT * FROM stock_lengths");
    std::vector<std::string> out;
    for (; !rs.isEOF(); rs.moveNext())
        out.push_back(stockedit::textOf(rs.getFieldValue("program")) + "|" +
                      stockedit::textOf(rs.getFieldValue("size")) + "|" +
                      ui::formatG(rs.getFieldValue("length").numeric()));
    return out;
}

// The scripts address controls by number: 1000 lists the programs, 1001 the sizes of the chosen
// program and 1002 the lengths of the chosen size. 1003 adds a length of 0, 1004 deletes the
// selected length, 101 is the field of a length being edited, and 1 closes the window.
class StockEditor : public testing::Test {
protected:
    // Only the master is made here; a missing user database is a case of its own, so tests that
    // need one call makeDatabase() themselves.
    void SetUp() override {
        makeDatabase(master, kMasterSql);
    }
    // The connection is local, so it is gone before a dialog opens the same path.
    static void makeDatabase(const std::string& path, const char* sql) {
        jet::Database db;
        db.create(path);
        db.executeScript(sql);
    }
    // Both paths contain a blank, so the quotes keep each one recognizable as a single argument.
    std::string commandLine() const { return "\"" + master + "\" \"" + user + "\""; }
    // The values are formatted as lengthRows() formats them, so 36.5 reads "36.5" and 144 reads
    // "144" in both. The order is that of the rows on screen.
    std::vector<std::string> lengthsShown(stockedit::StockEditorDialog& d) {
        auto& list = d.control<ui::EditableList>(1002);
        std::vector<std::string> out;
        for (int r = 0; r < list.rowCount(); ++r)
            out.push_back(ui::formatG(list.GetValue(r)));
        return out;
    }
    // Only boxes with exactly the closing question count, so error messages do not disturb the
    // number.
    int questions(const Automation& ui) const {
        int n = 0;
        for (const auto& box : ui.messageBoxes())
            n += box.request.text == stockedit::kQuestion;
        return n;
    }

    // The folder must stay the first member: members are initialized in the order of declaration,
    // and both paths are built from it.
    testing_support::TempDir folder{"rodtab"};
    std::string master = (folder / "BRQ3 master.MDB").string();
    std::string user = (folder / "my stock.mdb").string();
};

TEST_F(StockEditor, LoadsTheUsersLengthsAndShowsThemBySizeSorted) {
    makeDatabase(user, kUserSql);
    Automation ui;
    stockedit::StockEditorDialog dialog(commandLine());
    ui.step([&] {
        EXPECT_TRUE(dialog.store()->lengthsFromUser());
        auto& programs = dialog.control<ui::ListView>(1000);
        // In order of first appearance in the sizes ordered by program code;
        // PIPE has no description and shows its code.
        std::vector<std::string> shown;
        for (int r = 0; r < programs.rowCount(); ++r)
            shown.push_back(programs.cellText(r, 0));
        // These positions are what the scripts select by: 0 is FB, 1 LONGPROGRAM, 2 PIPE, 3 RB and
        // 4 RBT. The last two share a description and differ only in the code behind it.
        EXPECT_THAT(shown, ElementsAre("Flat bar", "LONGPROGRAM", "PIPE", "Round bar",
                                       "Round bar"));
        // No program is chosen yet, so there are no sizes to show.
        EXPECT_EQ(dialog.control<ui::ListView>(1001).rowCount(), 0);
    });
    ui.queue("DLG SELECT 1000 3");
    // Size row 0 is "1/2", with sort_number 1, although "1" was inserted before it.
    ui.queue("DLG SELECT 1001 0");
    ui.step([&] {
        EXPECT_EQ(dialog.currentProgram(), "RB");
        EXPECT_EQ(dialog.currentSize(), "1/2") << "sizes in sort_number order";
        EXPECT_THAT(lengthsShown(dialog), ElementsAre("36.5", "72"));
    });
    // The second "Round bar" is a program of its own.
    ui.queue("DLG SELECT 1000 4");
    ui.queue("DLG SELECT 1001 0");
    ui.step([&] {
        EXPECT_EQ(dialog.currentProgram(), "RBT");
        EXPECT_THAT(lengthsShown(dialog), ElementsAre("12"));
    });
    ui.queue("DLG SELECT 1000 2");
    ui.step([&] {
        EXPECT_EQ(dialog.currentProgram(), "PIPE");
        EXPECT_EQ(dialog.control<ui::ListView>(1001).cellText(0, 0), "1 NPS");
    });
    ui.queue("DLG CLICK 1");
    ui.queue("DLG NO");
    dialog.doModal(nullptr);
    EXPECT_THAT(ui.transcript(), HasSubstr("[dialog 129 \"BRQ 3 - Stock Lengths Editor\"]"));
    EXPECT_THAT(ui.events(), testing::Contains("wait cursor on"));
}

// No user database is made, so RB 1/2 shows the master's 144. Answering Yes writes every length to
// a new user database, also those never selected in the window.
TEST_F(StockEditor, WithoutAUserDatabaseTheMastersLengthsAreShownAndYesCreatesIt) {
    Automation ui;
    stockedit::StockEditorDialog dialog(commandLine());
    ui.queue("DLG SELECT 1000 3");
    ui.queue("DLG SELECT 1001 0");
    ui.step([&] {
        EXPECT_FALSE(dialog.store()->lengthsFromUser());
        EXPECT_THAT(lengthsShown(dialog), ElementsAre("144"));
    });
    // The new row comes in above 144, so editing row 0 turns the added 0 into 48.25 and leaves 144
    // alone. Had it been added below, 144 would have been overwritten.
    ui.queue("DLG CLICK 1003");
    ui.queue("DLG CLICK 1002 0 1");
    ui.queue("DLG SET 101 48.25");
    ui.queue("DLG KEY 101 ENTER");
    ui.queue("DLG CLICK 1");
    ui.queue("DLG YES");
    dialog.doModal(nullptr);
    EXPECT_EQ(dialog.end(), stockedit::EditorEnd::Written);
    EXPECT_THAT(lengthRows(user), ElementsAre("FB|1x2|96", "RB|1/2|48.25", "RB|1/2|144",
                                              "RB|1|120"))
        << "programs and sizes in map order, lengths in list order";
    jet::Database db;
    db.open(user);
    EXPECT_EQ(db.locale(), jet::kLangGeneral);
    // The created table must have the columns of the master's stock_lengths, including the limit
    // of ten characters for program and size.
    auto fields = db.columnsOf("stock_lengths");
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0].name, "program");
    EXPECT_EQ(fields[0].type.type, jet::FieldType::Text);
    EXPECT_EQ(fields[0].type.size, 10u);
    EXPECT_EQ(fields[1].name, "size");
    EXPECT_EQ(fields[1].type.size, 10u);
    EXPECT_EQ(fields[2].name, "length");
    EXPECT_EQ(fields[2].type.type, jet::FieldType::Double);
}

TEST_F(StockEditor, YesReplacesTheUsersRowsKeepingThoseNotShownAndNoChangesNothing) {
    makeDatabase(user, kUserSql);
    {
        // The block ends the first dialog and its Automation before the second pair is made on the
        // same database.
        Automation ui;
        stockedit::StockEditorDialog dialog(commandLine());
        ui.queue("DLG CLICK 1");
        ui.queue("DLG NO");
        dialog.doModal(nullptr);
        EXPECT_EQ(dialog.end(), stockedit::EditorEnd::NotWritten);
    }
    std::vector<std::string> before = lengthRows(user);
    // After No the rows are still in the order in which kUserSql inserted them; a write-out would
    // have regrouped them.
    EXPECT_THAT(before, ElementsAre("RB|1/2|72", "RB|1/2|36.5", "RBT|1/2|12", "SQ|3/8|144",
                                    "RB|1|60"));
    Automation ui;
    stockedit::StockEditorDialog dialog(commandLine());
    ui.queue("DLG SELECT 1000 3");
    ui.queue("DLG SELECT 1001 0");
    // With no length selected the delete button must change nothing, so both rows are still there
    // in the next step.
    ui.queue("DLG CLICK 1004");
    ui.step([&] {
        EXPECT_THAT(lengthsShown(dialog), ElementsAre("36.5", "72")) << "nothing was selected";
    });
    // Sorted, the rows are 36.5 and 72, so row 1 is 72. Deleting it takes the five stored rows
    // down to four.
    ui.queue("DLG SELECT 1002 1"); // 72
    ui.queue("DLG CLICK 1004");
    ui.queue("DLG KEY 1002 ESC");
    ui.queue("DLG YES");
    dialog.doModal(nullptr);
    EXPECT_THAT(lengthRows(user), ElementsAre("RB|1/2|36.5", "RB|1|60", "RBT|1/2|12",
                                              "SQ|3/8|144"))
        << "the SQ 3/8 row is not among the sizes, and is kept";
}

TEST_F(StockEditor, EditsSurviveSwitchingSizeAndProgram) {
    makeDatabase(user, kUserSql);
    Automation ui;
    stockedit::StockEditorDialog dialog(commandLine());
    ui.queue("DLG SELECT 1000 3");
    ui.queue("DLG SELECT 1001 0");
    ui.queue("DLG CLICK 1002 1 1"); // 72
    // No Enter follows: the value must be taken over when the selection moves to another size,
    // before the list is filled with the lengths of that size.
    ui.queue("DLG SET 101 80");
    ui.queue("DLG SELECT 1001 1"); // the click on another size ends the edit
    ui.step([&] { EXPECT_THAT(lengthsShown(dialog), ElementsAre("60")); });
    // The row added to RB 1 must outlast a visit to FB and back, so the edits are kept per program
    // and size and not only in the list control.
    ui.queue("DLG CLICK 1003");
    ui.queue("DLG SELECT 1000 0");
    ui.queue("DLG SELECT 1000 3");
    ui.queue("DLG SELECT 1001 1");
    ui.step([&] { EXPECT_THAT(lengthsShown(dialog), ElementsAre("0", "60")); });
    ui.queue("DLG SELECT 1001 0");
    ui.step([&] { EXPECT_THAT(lengthsShown(dialog), ElementsAre("36.5", "80")); });
    ui.queue("DLG CLOSE");
    ui.queue("DLG YES");
    dialog.doModal(nullptr);
    // Five rows plus the added one make six, with 72 replaced by 80 although its size was not the
    // one on screen at the end.
    EXPECT_THAT(lengthRows(user), ElementsAre("RB|1/2|36.5", "RB|1/2|80", "RB|1|0", "RB|1|60",
                                              "RBT|1/2|12", "SQ|3/8|144"));
}

TEST_F(StockEditor, EnterEndsAnEditAndOtherwisePressesClose) {
    makeDatabase(user, kUserSql);
    Automation ui;
    stockedit::StockEditorDialog dialog(commandLine());
    ui.queue("DLG SELECT 1000 3");
    ui.queue("DLG SELECT 1001 0");
    ui.queue("DLG CLICK 1002 0 1");
    ui.queue("DLG SET 101 99");
    // While a field is being edited Enter only ends the edit; the same key sent to the list
    // further down presses the close button and brings up the question.
    ui.queue("DLG KEY 101 ENTER");
    ui.step([&] {
        EXPECT_EQ(questions(ui), 0) << "Enter only ended the edit";
        EXPECT_THAT(lengthsShown(dialog), ElementsAre("99", "72"))
            << "an edit does not re-sort the rows";
    });
    ui.queue("DLG KEY 1002 ENTER");
    ui.queue("DLG NO");
    dialog.doModal(nullptr);
    EXPECT_EQ(questions(ui), 1);
    EXPECT_EQ(ui.messageBoxes().at(0).request.caption, stockedit::kQuestionCaption);
}

// A fresh Automation and dialog for each way start the count at zero. The empty string queues
// nothing, so the window closes because its input runs out. A way that went through the closing
// step twice would count two questions.
TEST_F(StockEditor, TheClosingStepRunsOnceByEveryWay) {
    makeDatabase(user, kUserSql);
    for (const char* way : {"DLG CLICK 1", "DLG KEY 1000 ESC", "DLG CLOSE", ""}) {
        Automation ui;
        stockedit::StockEditorDialog dialog(commandLine());
        if (*way)
            ui.queue(way);
        // Answering Cancel is refused; end of input answers No.
        dialog.doModal(nullptr);
        EXPECT_EQ(questions(ui), 1) << (*way ? way : "end of input");
        EXPECT_EQ(dialog.end(), stockedit::EditorEnd::NotWritten);
    }
}

TEST_F(StockEditor, AFailedWriteRollsBackAndSaysWhy) {
    makeDatabase(user, kUserSql);
    std::vector<std::string> before = lengthRows(user);
    Automation ui;
    stockedit::StockEditorDialog dialog(commandLine());
    // LONGPROGRAM has eleven letters; the user's table holds ten. The failure
    // comes after the old rows were deleted and some new ones added.
    ui.queue("DLG SELECT 1000 1");
    ui.queue("DLG SELECT 1001 0");
    // The user database has no length for LONGPROGRAM, so without this new row nothing with the
    // long code would be written and the write-out would not fail.
    ui.queue("DLG CLICK 1003");
    ui.queue("DLG CLICK 1");
    ui.queue("DLG YES");
    ui.queue("DLG OK");
    dialog.doModal(nullptr);
    EXPECT_EQ(dialog.end(), stockedit::EditorEnd::WriteFailed);
    // The first box is the closing question and the second the error, which names the table and
    // column that refused the value.
    ASSERT_EQ(ui.messageBoxes().size(), 2u);
    const std::string& said = ui.messageBoxes()[1].request.text;
    EXPECT_THAT(said, HasSubstr("stock_lengths.program"));
    EXPECT_EQ(said.back(), '\n');
    // The comparison covers the order as well as the values, so rows deleted and added again in
    // another order would be noticed.
    EXPECT_EQ(lengthRows(user), before) << "nothing of the user database changed";
}

TEST_F(StockEditor, AFailedLoadSaysWhyAndOffersNoWriteOut) {
    std::string missing = (folder / "NONE.MDB").string();
    Automation ui;
    stockedit::StockEditorDialog dialog("\"" + missing + "\" \"" + user + "\"");
    ui.queue("DLG OK");
    dialog.doModal(nullptr);
    EXPECT_EQ(dialog.end(), stockedit::EditorEnd::LoadFailed);
    // The single box is the error message, which means that the closing question was not asked
    // after the failed load.
    ASSERT_EQ(ui.messageBoxes().size(), 1u);
    EXPECT_THAT(ui.messageBoxes()[0].request.text, HasSubstr("NONE.MDB"));
    EXPECT_FALSE(std::filesystem::exists(user)) << "nothing was written";

    // Here the master exists but the second path is missing from the command line. No answer is
    // queued, so the box is dismissed by the end of input, and it is counted by the new Automation
    // alone.
    Automation again;
    stockedit::StockEditorDialog noUser("\"" + master + "\"");
    noUser.doModal(nullptr);
    ASSERT_EQ(again.messageBoxes().size(), 1u);
    EXPECT_EQ(again.messageBoxes()[0].request.text, "Invalid User Database Argument\n");
    EXPECT_EQ(again.messageBoxes()[0].request.buttons, ui::MessageButtons::Ok);
}

/// Runs the built rodtab on the text backend with `script` on its input.
int runRodtab(const std::string& master, const std::string& user, const std::string& script,
              const testing_support::TempDir& folder) {
    // The script reaches the program as its standard input. Output and errors go to one file,
    // which the caller can read after the process has ended.
    testing_support::writeFile(folder / "script.txt", script);
    std::string command = "\"" + (testing_support::binaryDir() / "bin" / "rodtab").string() +
                          "\" --ui text \"" + master + "\" \"" + user + "\" < \"" +
                          (folder / "script.txt").string() + "\" > \"" +
                          (folder / "out.txt").string() + "\" 2>&1";
    return std::system(command.c_str());
}

TEST_F(StockEditor, WritesTheUserDatabaseWhileAnotherProgramHasItOpen) {
    makeDatabase(user, kUserSql);
    // This connection and its recordset stay open while the other process writes, so the write-out
    // must manage without sole use of the database.
    jet::Database other;
    other.open(user);
    jet::Recordset held;
    held.open(other, jet::RecordsetType::Snapshot, "SELECT * FROM stock_lengths");
    ASSERT_EQ(held.recordCount(), 5u);

    // Program 0 is FB with the size 1x2, which has no length in the user database. The added row
    // is therefore row 0, and setting it to 250 brings the table from five rows to six.
    int status = runRodtab(master, user,
                           "DLG SELECT 1000 0\nDLG SELECT 1001 0\nDLG CLICK 1003\n"
                           "DLG CLICK 1002 0 1\nDLG SET 101 250\nDLG KEY 101 ENTER\n"
                           "DLG CLICK 1\nDLG YES\n",
                           folder);
    std::string out = testing_support::readFile(folder / "out.txt");
    // The program's output is attached to the assertion, so a failed run shows what the window
    // printed.
    ASSERT_EQ(status, 0) << out;
    EXPECT_THAT(out, HasSubstr("> DLG YES"));
    EXPECT_EQ(held.recordCount(), 5u) << "a recordset read before keeps its rows";
    // A new recordset on the old connection must see the 250, while the one opened earlier still
    // counts five rows.
    jet::Recordset fresh;
    fresh.open(other, jet::RecordsetType::Snapshot,
               "SELECT length FROM stock_lengths WHERE program = ?", {jet::Variant("FB")});
    ASSERT_FALSE(fresh.isEOF());
    EXPECT_EQ(fresh.getFieldValue("length").numeric(), 250);
    // And the other side may write in turn.
    other.execute("INSERT INTO stock_lengths VALUES (?, ?, ?)",
                  {jet::Variant("FB"), jet::Variant("1x2"), jet::Variant(12.0)});
    // Five original rows, one from the other process and one from this connection make seven.
    EXPECT_EQ(lengthRows(user).size(), 7u);
}

} // namespace
