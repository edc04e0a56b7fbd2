// Both note dialogs rendered by the Qt backend on the offscreen platform,
// with pictures kept in the build folder, and Tab and Shift+Tab in the note
// field sent as real key events.
#include "tests/leader/SampleNotes.h"
#include "tests/platform/ui/qt/QtTestSupport.h"

#include "leader/BlockNoteDialog.h"
#include "leader/GeneralNoteDialog.h"

#include "platform/cad/ed/Editor.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

namespace {

using namespace brqldr;
using qt_test::inLoop;
using qt_test::savePicture;

// Runs the note dialogs in a real modal loop on the sample notes. A test hands inLoop a function
// before it calls doModal; that function runs while the dialog is open, reads the Qt widgets
// behind the dialog's controls, and has to end with a click that closes the dialog so that doModal
// returns. What the dialog left behind is then checked through the result of doModal and
// leaderState().
class NoteDialogsQt : public qt_test::QtBackendTest {
protected:
    void SetUp() override {
        QtBackendTest::SetUp();
        editor.setOutput([](std::string_view) {});
        leader_test::useSampleNotes(dir);
    }
    void TearDown() override {
        // Closed while dir still exists: the fixture's members are destroyed only after TearDown.
        CloseNoteDatabases();
        QtBackendTest::TearDown();
    }
    /// The selected text range of the note field's widget.
    std::pair<int, int> widgetSelection(ui::Dialog& dialog) {
        // The cast is unchecked, so control 1007 must be backed by a QPlainTextEdit and the dialog
        // must be open. Qt gives start before end whichever way the text was selected.
        auto* w = static_cast<QPlainTextEdit*>(widgetOf(dialog.control(1007)));
        QTextCursor cursor = w->textCursor();
        return {cursor.selectionStart(), cursor.selectionEnd()};
    }

    cad::ed::Editor editor;
    testing_support::TempDir dir{"dialogs-qt"};
};

TEST_F(NoteDialogsQt, TheHoleNoteDialogShowsItsNoteAndTabWalksTheMarkers) {
    leaderState().NoteText = "#10-24 TAP X XXX DP\n.149 DRILL X XXX DP";
    BlockNoteSetup setup;
    setup.label = "Hole/Part Type";
    setup.name = "TAP";
    setup.description = "Tapped hole";
    setup.nameAccess = setup.descriptionAccess = FieldAccess::ReadOnly;
    setup.add = AddButton::Hidden;
    BlockNoteDialog dialog(setup);
    inLoop([&] {
        QWidget* top = widgetOf(dialog);
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->windowTitle(), QString("BRQ Leader Editor"));
        qt_test::settle();
        EXPECT_EQ(static_cast<QLabel*>(widgetOf(dialog.control(1001)))->text(),
                  QString("Hole/Part Type"));
        EXPECT_FALSE(widgetOf(dialog.control(1004))->isEnabled());
        EXPECT_FALSE(widgetOf(dialog.control(1000))->isVisible());
        QWidget* note = widgetOf(dialog.control(1007));
        EXPECT_EQ(qt_test::focusWidget(), note);
        // "#10-24 TAP X " fills positions 0 to 12, so the marker starts at 13; the single X at 11
        // does not count as one.
        EXPECT_EQ(widgetSelection(dialog), std::make_pair(13, 16));
        savePicture(top, "leader_hole_note_dialog");

        QTest::keyClick(note, Qt::Key_Tab);
        qt_test::settle();
        // The line break takes one position, so the second line starts at 20 and its marker 13
        // further on, at 33.
        EXPECT_EQ(widgetSelection(dialog), std::make_pair(33, 36));
        // Qt reports Shift+Tab as Key_Backtab, so a Key_Tab with the Shift modifier would not
        // stand for the real key.
        QTest::keyClick(note, Qt::Key_Backtab, Qt::ShiftModifier);
        qt_test::settle();
        EXPECT_EQ(widgetSelection(dialog), std::make_pair(13, 16));
        QTest::keyClick(note, Qt::Key_Tab);
        // The first Tab goes from 13 to 33; this one finds no further marker and becomes an
        // ordinary focus move.
        QTest::keyClick(note, Qt::Key_Tab);
        qt_test::settle();
        EXPECT_NE(qt_test::focusWidget(), note) << "after the last marker Tab moves on";
        EXPECT_EQ(qt_test::focusWidget(), widgetOf(dialog.control(1019)));
        dialog.perform(ui::Action::click(1));
    });
    EXPECT_EQ(dialog.doModal(nullptr), ui::kIdOk);
    EXPECT_EQ(leaderState().NoteText, "#10-24 TAP X XXX DP\n.149 DRILL X XXX DP");
}

TEST_F(NoteDialogsQt, TheGeneralNoteDialogShowsTheCategoriesAndTheChosenNote) {
    GeneralNoteDialog dialog({});
    inLoop([&] {
        QWidget* top = widgetOf(dialog);
        ASSERT_NE(top, nullptr);
        qt_test::settle();
        auto* categories = static_cast<QComboBox*>(widgetOf(dialog.control(1010)));
        EXPECT_EQ(categories->count(), 2);
        // Finish is the second category, so the dialog did not simply fall back to the first
        // entry.
        EXPECT_EQ(categories->currentText(), QString("Finish"));
        auto* descriptions = static_cast<QListWidget*>(widgetOf(dialog.control(1009)));
        ASSERT_NE(descriptions, nullptr);
        EXPECT_EQ(descriptions->count(), 2);
        EXPECT_EQ(static_cast<QLineEdit*>(widgetOf(dialog.control(1006)))->text(),
                  QString("Paint"));
        EXPECT_EQ(static_cast<QPlainTextEdit*>(widgetOf(dialog.control(1007)))->toPlainText(),
                  QString("PRIME AND PAINT XXX"));
        EXPECT_FALSE(widgetOf(dialog.control(1000))->isVisible());
        savePicture(top, "leader_general_note_dialog");

        // New Category turns the read-only view into an entry form: Add (1000) appears and the
        // category field (1004) can be typed in.
        dialog.perform(ui::Action::click(1008));
        qt_test::settle();
        EXPECT_TRUE(widgetOf(dialog.control(1000))->isVisible());
        EXPECT_TRUE(widgetOf(dialog.control(1004))->isEnabled());
        savePicture(top, "leader_general_note_dialog_new_category");
        dialog.perform(ui::Action::click(2));
    });
    EXPECT_EQ(dialog.doModal(nullptr), ui::kIdCancel);
}

} // namespace
