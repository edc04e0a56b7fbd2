// The stock editor's window on Qt's offscreen platform: the loaded data
// drawn, and a length edited in place with real mouse and key events.
#include "tests/platform/ui/qt/QtTestSupport.h"

#include "stockedit/StockEditorDialog.h"

#include "platform/jet/Database.h"
#include "platform/ui/EditableList.h"
#include "platform/ui/ListView.h"
#include "tests/support/TempDir.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTreeWidget>

namespace {

// Fills a small master database in a temporary folder, then takes the stock editor through one
// whole session with real mouse and key events. SetUp writes the tables before the dialog exists,
// and the test hands over its steps before doModal, whose event loop they need. Each step builds
// on the one before: a program and then a size are chosen, the lengths are checked as drawn
// pixels, one is edited, and Escape ends the session. The user database is opened only after
// doModal returns.
class StockEditorQt : public qt_test::QtBackendTest {
protected:
    void SetUp() override {
        QtBackendTest::SetUp();
        jet::Database db;
        db.create(master);
        db.executeScript(R"(
CREATE TABLE stock_descr (program TEXT(10), description TEXT(50));
INSERT INTO stock_descr VALUES ('FB', 'Flat bar'), ('RB', 'Round bar');
CREATE TABLE stock_sizes (program TEXT(10), sort_number INTEGER, size TEXT(10));
INSERT INTO stock_sizes VALUES ('FB', 1, '1x2'), ('RB', 1, '1/2'), ('RB', 2, '1');
CREATE TABLE stock_lengths (program TEXT(10), size TEXT(10), length DOUBLE);
INSERT INTO stock_lengths VALUES ('RB', '1/2', 144), ('RB', '1/2', 72), ('RB', '1', 60);
)");
    }
    /// A real click on row `row` of a list shown as a tree widget.
    void clickRow(const ui::ListView& list, int row) {
        auto* tree = qobject_cast<QTreeWidget*>(widgetOf(list));
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_NE(tree, nullptr);
        // The rectangle is in viewport coordinates, so the click goes to the viewport and not to
        // the tree.
        QRect item = tree->visualItemRect(tree->topLevelItem(row));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, item.center());
    }

    // Stays ahead of the two paths: members are initialised in order of declaration, and both are
    // built from it.
    testing_support::TempDir folder{"rodtab_qt"};
    std::string master = (folder / "BRQ3.MDB").string();
    std::string user = (folder / "USER.MDB").string();
};

TEST_F(StockEditorQt, ShowsTheLengthsOfAChosenSizeAndEditsOneInPlace) {
    // Each path has its own quotes, so a space in the temporary folder's name does not split it.
    stockedit::StockEditorDialog dialog("\"" + master + "\" \"" + user + "\"");
    auto& lengths = dialog.control<ui::EditableList>(1002);
    qt_test::inLoop([&] {
        QWidget* top = widgetOf(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(top));
        auto& programs = dialog.control<ui::ListView>(1000);
        ASSERT_TRUE(QTest::qWaitFor([&] { return programs.rowCount() == 2; }, 5000))
            << "the data load once the window is up";
        clickRow(programs, 1);
        EXPECT_EQ(dialog.currentProgram(), "RB");
        clickRow(dialog.control<ui::ListView>(1001), 0);
        ASSERT_EQ(lengths.rowCount(), 2);
        // Size 1/2 was inserted as 144, then 72, yet row 0 must hold 72: the list is in ascending
        // order. The 60 belongs to size 1 and is not counted.
        EXPECT_EQ(lengths.GetValue(0), 72);
        qt_test::settle();
        QImage picture = qt_test::savePicture(top, "rodtab_window");
        // The lengths are drawn in their cells: text in the first two rows'
        // value cells, nothing in the third.
        QWidget* drawn = widgetOf(lengths);
        // Counts the pixels of a row's value cell with a grey level under 100. The cell is
        // measured from inside the list's border, so the border is added before mapping to the
        // window, which is what the picture shows.
        auto darkPixels = [&](int row) {
            ui::Rect cell = lengths.valueCell(row);
            int border = lengths.borderWidth();
            QPoint origin = drawn->mapTo(top, QPoint(border + cell.left, border + cell.top));
            int dark = 0;
            for (int x = 0; x < cell.width(); ++x)
                for (int y = 0; y < cell.height(); ++y)
                    dark += qGray(picture.pixel(origin.x() + x, origin.y() + y)) < 100;
            return dark;
        };
        EXPECT_GT(darkPixels(0), 5);
        EXPECT_GT(darkPixels(1), 5);
        EXPECT_EQ(darkPixels(2), 0);

        // A click on the first length's cell opens the editor over it.
        QWidget* listWidget = widgetOf(lengths);
        int border = lengths.borderWidth();
        ui::Rect cell = lengths.valueCell(0);
        QTest::mouseClick(listWidget, Qt::LeftButton, {},
                          QPoint(border + cell.left + 5, border + cell.top + cell.height() / 2));
        ASSERT_NE(lengths.editor(), nullptr);
        auto* edit = qobject_cast<QLineEdit*>(widgetOf(*lengths.editor()));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), "72");
        EXPECT_EQ(qt_test::focusWidget(), edit);
        // Two presses clear the two characters of "72", whether the caret is at the end or the
        // text is selected.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, "80.5");
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(lengths.editor(), nullptr);
        EXPECT_EQ(lengths.GetValue(0), 80.5);
        EXPECT_FALSE(dialog.isEnded()) << "Return ended the edit, not the window";
        qt_test::settle();

        // Escape closes the window through the closing step's question.
        qt_test::whenModal<QMessageBox>([](QMessageBox* box) {
            EXPECT_EQ(box->text().toStdString(), stockedit::kQuestion);
            box->button(QMessageBox::Yes)->click();
        });
        // Sent only once the answer to the question is arranged, since a modal box waits for its
        // reply.
        QTest::keyClick(listWidget, Qt::Key_Escape);
    });
    dialog.doModal(nullptr);
    EXPECT_EQ(dialog.end(), stockedit::EditorEnd::Written);
    jet::Database db;
    db.open(user);
    // The three columns are program, size and length, as in the master table.
    EXPECT_EQ(db.columnsOf("stock_lengths").size(), 3u);
}

} // namespace
