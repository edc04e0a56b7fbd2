// Real dialogs on Qt's offscreen platform, driven with key and mouse events
// as a user would drive them: every control kind, the keyboard interface,
// the layout in dialog units, and modal nesting.
#include "QtTestSupport.h"

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogResult.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ListView.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Picture.h"
#include "platform/ui/TemplateParser.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/qt/FontMapping.h"
#include "tests/support/TempDir.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

#include <gmock/gmock.h>

#include <filesystem>

namespace {

using qt_test::focusWidget;
using qt_test::inLoop;
using qt_test::savePicture;
using qt_test::whenModal;

/// The sample with one control of every kind, filled as a program would.
class EveryControl : public ui::Dialog {
public:
    // The constructor only names the template, module "samples" and dialog 100. The controls are
    // filled later, in onInitDialog, which runs as part of doModal.
    EveryControl() : Dialog("samples", 100) {}

    bool onInitDialog() override {
        // Added out of alphabetical order on purpose for the tests: the combo sorts its entries,
        // so index 0 is Aluminium, 1 is Copper and 2 is Steel. Tests that select by index or by
        // arrow key depend on those sorted places.
        auto& material = control<ui::ComboBox>(1007);
        for (const char* m : {"Steel", "Aluminium", "Copper"})
            material.addString(m);
        auto& count = control<ui::ComboBox>(1008);
        count.addString("one");
        count.addString("two");
        // "gamma" is last both in insertion order and in alphabetical order, so a test can take
        // item 2 as gamma either way.
        auto& names = control<ui::ListBox>(1009);
        for (const char* n : {"beta", "alpha", "gamma"})
            names.addString(n);
        // The columns go in before the rows, so that column 1 exists when setCellText fills it.
        // The result is row 0 with 1200 and 3, and row 1 with 2400 and 1; tests count on these two
        // rows being there before they add their own.
        auto& lengths = control<ui::ListView>(1010);
        lengths.insertColumn(0, "Length", 60);
        lengths.insertColumn(1, "Count", 50, ui::HAlign::Right);
        lengths.addRow("1200");
        lengths.setCellText(0, 1, "3");
        lengths.addRow("2400");
        lengths.setCellText(1, 1, "1");
        // One radio button starts checked, so that a later click on 1005 has something to clear.
        control<ui::CheckBox>(1004).setChecked(true);
        control<ui::Picture>(1013).setImage(picture());
        bind(1009, ui::Event::SelectionChanged, [this] { ++listChanges; });
        bind(1009, ui::Event::DoubleClicked, [this] { ++listDoubleClicks; });
        // The notification carries the row that was clicked. Keeping the rows in a vector, not a
        // counter, lets a test check both which row was reported and that it was reported once.
        bind(1010, ui::Event::ListClick,
             [this](const ui::Notification& n) { listViewClicks.push_back(n.row); });
        bind(1010, ui::Event::HeaderClick,
             [this](const ui::Notification& n) { headerClicks.push_back(n.column); });
        bind(1015, ui::Event::Clicked, [this] { ++helpButton; });
        // Bound although the control is disabled in the template: the counter has to stay at 0
        // when a test clicks it.
        bind(1018, ui::Event::Clicked, [this] { ++disabledButton; });
        return true;
    }
    void onHelp() override { ++helpKey; }

    static ui::DibView picture() {
        // 4 x 2 pixels, 8 bits, bottom-up: red on the top row, blue below.
        static const ui::Color palette[] = {ui::Color::rgb(255, 0, 0), ui::Color::rgb(0, 0, 255)};
        // Each row is 4 pixels of 8 bits, so exactly 4 bytes, and needs no padding. The arrays are
        // static and so outlive the call, whatever the returned view keeps of them.
        static const std::uint8_t pixels[] = {1, 1, 1, 1, 0, 0, 0, 0};
        return {4, 2, 8, pixels, palette};
    }

    // Public counters and logs, written by the handlers bound in onInitDialog and by onHelp, and
    // read by the tests from inside the modal loop.
    int listChanges = 0;
    int listDoubleClicks = 0;
    std::vector<int> listViewClicks;
    std::vector<int> headerClicks;
    int helpButton = 0;
    int helpKey = 0;
    int disabledButton = 0;
};

// Input goes through real Qt events to the widget, while most checks read the model's control. A
// test that checks both sides shows that the two agree after the event.
class QtDialogs : public qt_test::QtBackendTest {
protected:
    /// Sends a key to whatever has the focus, as the keyboard does.
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* w = focusWidget();
        // A failed ASSERT returns from this helper only; the calling test goes on with its next
        // statement.
        ASSERT_NE(w, nullptr);
        // keyClick delivers a press and a release before it returns, so the caller can check the
        // outcome on the next line.
        QTest::keyClick(w, k, mods);
    }
    void type(const char* text) {
        QWidget* w = focusWidget();
        ASSERT_NE(w, nullptr);
        QTest::keyClicks(w, QString::fromUtf8(text));
    }
    /// Whether Qt's focus is on the widget of the model's focused control.
    void expectFocusOn(ui::Dialog& dialog, int id) {
        // Checked first because the next line dereferences it; the model may have no focused
        // control.
        ASSERT_NE(dialog.focused(), nullptr);
        EXPECT_EQ(dialog.focused()->id(), id);
        QWidget* w = widgetOf(dialog.control(id));
        ASSERT_NE(w, nullptr);
        QWidget* f = focusWidget();
        // A composite widget can leave Qt's focus with one of its children, so a descendant of the
        // control's widget counts as well as the widget itself.
        EXPECT_TRUE(f == w || (f && w->isAncestorOf(f))) << "Qt's focus is elsewhere than " << id;
    }
};

TEST_F(QtDialogs, ControlsSitAtTheirDialogUnitPlacesScaledByTheFont) {
    EveryControl dialog;
    ui::FontMetrics m = ui::qt::metricsOf(dialog.definition().font);
    // The dialog units come from the Qt font's own metrics.
    EXPECT_EQ(dialog.units().baseX(), m.averageCharWidth);
    EXPECT_EQ(dialog.units().baseY(), m.height);
    // The body handed to inLoop is registered first and runs once doModal below has started its
    // loop; before that the dialog has no widgets to look at. It has to end the dialog, or doModal
    // would not return.
    inLoop([&] {
        QWidget* top = widgetOf(dialog);
        ASSERT_NE(top, nullptr);
        // 300 by 200 is the template's size in dialog units. QWidget::size leaves out the window
        // frame, so the comparison is with the client area alone.
        EXPECT_EQ(top->size(), QSize(dialog.units().toPixelsX(300), dialog.units().toPixelsY(200)));
        // The combo boxes are missing from this list because their template height is not the
        // height of the closed widget; they are checked separately below.
        for (int id : {1001, 1002, 1003, 1009, 1010, 1015, 1}) {
            // QRect takes a width and a height as its last two arguments, not a right and a bottom
            // edge, hence the conversion from ui::Rect.
            ui::Rect r = dialog.mapDialogRect(dialog.definition().find(id)->place);
            EXPECT_EQ(widgetOf(dialog.control(id))->geometry(),
                      QRect(r.left, r.top, r.width(), r.height()))
                << "control " << id;
        }
        // A combo's template height is that of its open list.
        auto& combo = dialog.control<ui::ComboBox>(1007);
        // The static_casts in these tests rely on the backend giving each kind of control one
        // particular Qt class. If that choice changes, the casts have to change with it, since
        // nothing checks them at run time.
        auto* qcombo = static_cast<QComboBox*>(widgetOf(combo));
        EXPECT_EQ(qcombo->height(), combo.rect().height());
        // The room below the closed field, divided by the height of an item and rounded down. With
        // a dropped height of 110, a field of 20 and items of 16, that is 90 / 16, so 5 entries.
        EXPECT_EQ(qcombo->maxVisibleItems(),
                  (combo.dropDownHeight() - combo.rect().height()) / combo.itemHeight());
        // isVisible is false for every child of a window that is not shown, so this check has
        // meaning only while the dialog is up, as it is inside the loop.
        EXPECT_FALSE(widgetOf(dialog.control(1017))->isVisible());
        EXPECT_FALSE(widgetOf(dialog.control(1018))->isEnabled());
        // The label's alignment holds vertical flags too; the mask leaves just the horizontal part
        // to compare.
        EXPECT_EQ(static_cast<QLabel*>(widgetOf(dialog.control(1011)))->alignment() &
                      Qt::AlignHorizontal_Mask,
                  Qt::AlignHCenter);
        // The list view's headings and columns as the program set them.
        auto* tree = static_cast<QTreeWidget*>(widgetOf(dialog.control(1010)));
        EXPECT_EQ(tree->headerItem()->text(1), "Count");
        // Column widths are pixels, so the 60 given in onInitDialog comes back unscaled, unlike
        // the places in the template.
        EXPECT_EQ(tree->columnWidth(0), 60);
        EXPECT_EQ(tree->topLevelItem(1)->text(0), "2400");
        savePicture(top, "ui_qt_dialog_100");
        // The value given here is what doModal returns below.
        dialog.endDialog(ui::kIdOk);
    });
    EXPECT_EQ(dialog.doModal(nullptr), ui::kIdOk);
}

TEST_F(QtDialogs, EveryShippedTemplateRendersWithItsControlsInsideTheDialog) {
    namespace fs = std::filesystem;
    // The tree is one directory per module with the .dlg files directly inside it. The directory's
    // name doubles as the module name given to the parser, and deeper levels are not searched.
    fs::path root = testing_support::sourceDir() / "resources" / "dialogs";
    int rendered = 0;
    for (const fs::directory_entry& module : fs::directory_iterator(root)) {
        if (!module.is_directory())
            continue;
        for (const fs::directory_entry& file : fs::directory_iterator(module.path())) {
            if (file.path().extension() != ".dlg")
                continue;
            std::string name = module.path().filename().string();
            // Templates with mistakes are the template test's to report.
            for (const ui::DialogTemplate& t : ui::parseTemplateFile(file.path(), name).dialogs) {
                // A plain ui::Dialog made straight from the parsed template, without the program's
                // own dialog class, so only what the template says is on show.
                ui::Dialog dialog(t);
                // The body captures the loop variables by reference. That holds because doModal
                // runs it before this iteration ends.
                inLoop([&] {
                    QWidget* top = widgetOf(dialog);
                    ASSERT_NE(top, nullptr);
                    // Spans pixels 0 to width - 1 and 0 to height - 1. A control that touches the
                    // dialog's edge still counts as inside; one that sticks out by a pixel does
                    // not.
                    QRect inside(QPoint(0, 0), top->size());
                    for (ui::Control* c : dialog.controls()) {
                        QWidget* w = widgetOf(*c);
                        ASSERT_NE(w, nullptr) << name << " " << t.id << " control " << c->id();
                        // The model's own rectangle is used instead of the template's place, so
                        // combo boxes can be compared here like everything else.
                        ui::Rect r = c->rect();
                        EXPECT_EQ(w->geometry(), QRect(r.left, r.top, r.width(), r.height()));
                        EXPECT_TRUE(inside.contains(w->geometry()))
                            << name << " dialog " << t.id << " control " << c->id();
                    }
                    // Both the module and the number go into the picture's name, because two
                    // modules may use the same dialog number.
                    savePicture(top, "ui_qt_" + name + "_" + std::to_string(t.id));
                    dialog.endDialog(ui::kIdCancel);
                });
                EXPECT_EQ(dialog.doModal(nullptr), ui::kIdCancel);
                ++rendered;
            }
        }
    }
    // Guards against passing with nothing checked: with an empty directory or files that yield no
    // dialogs, the loops above would run without a single expectation.
    EXPECT_GE(rendered, 4);
}

// One long session, not separate cases: each step starts from the focus, text and selection that
// the step before it left behind. Moving or removing a step therefore changes what the later ones
// see.
TEST_F(QtDialogs, KeysAndClicksOnEveryControlKindReachTheModel) {
    EveryControl dialog;
    inLoop([&] {
        QWidget* top = widgetOf(dialog);
        // Keys go to the application's focus widget, which is reliable only once the window is
        // active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(top));
        // The first tab stop has the focus; typing stops at the limit.
        expectFocusOn(dialog, 1001);
        // Eleven characters typed against a limit of ten, so the final "d" is refused.
        type("Hello world");
        auto& name = dialog.control<ui::Edit>(1001);
        EXPECT_EQ(name.text(), "Hello worl");
        // Backspace makes room under the limit: "Hello wor" has 9 characters, and the X put in at
        // the start brings it back to 10, with the caret after it at 1.
        key(Qt::Key_Backspace);
        key(Qt::Key_Home);
        type("X");
        EXPECT_EQ(name.text(), "XHello wor");
        EXPECT_EQ(name.caret(), 1);
        auto* line = static_cast<QLineEdit*>(widgetOf(name));
        EXPECT_EQ(line->text(), "XHello wor");
        EXPECT_EQ(line->cursorPosition(), 1);
        // Selecting with Shift is the widget's; the model hears of it.
        key(Qt::Key_End, Qt::ShiftModifier);
        // The range runs from the caret at 1 to the end of the ten characters, so the leading X is
        // not part of it.
        EXPECT_EQ(name.selection(), (ui::TextRange{1, 10}));

        // Tab order is template order; Enter in a WantReturn edit breaks
        // the line.
        key(Qt::Key_Tab);
        expectFocusOn(dialog, 1002);
        type("a");
        key(Qt::Key_Return);
        type("b");
        // The model separates lines with a carriage return and a line feed, whereas the Qt widget
        // reports a single line feed. The backend has to convert between the two, and so offsets
        // after a line break differ as well.
        EXPECT_EQ(dialog.control<ui::Edit>(1002).text(), "a\r\nb");
        EXPECT_EQ(static_cast<QPlainTextEdit*>(widgetOf(dialog.control(1002)))->toPlainText(),
                  "a\nb");

        key(Qt::Key_Tab);
        expectFocusOn(dialog, 1003);
        // Space turns the box on and the click then turns it off, so both ways of toggling are
        // seen and the box ends unchecked.
        key(Qt::Key_Space);
        auto& leader = dialog.control<ui::CheckBox>(1003);
        EXPECT_TRUE(leader.isChecked());
        QTest::mouseClick(widgetOf(leader), Qt::LeftButton);
        EXPECT_FALSE(leader.isChecked());
        EXPECT_FALSE(static_cast<QCheckBox*>(widgetOf(leader))->isChecked());

        // A click on a radio clears the others of its group.
        QTest::mouseClick(widgetOf(dialog.control(1005)), Qt::LeftButton);
        EXPECT_TRUE(dialog.control<ui::CheckBox>(1005).isChecked());
        EXPECT_FALSE(dialog.control<ui::CheckBox>(1004).isChecked());
        EXPECT_FALSE(static_cast<QRadioButton*>(widgetOf(dialog.control(1004)))->isChecked());
        // Clicking a checked radio keeps it checked.
        QTest::mouseClick(widgetOf(dialog.control(1005)), Qt::LeftButton);
        EXPECT_TRUE(static_cast<QRadioButton*>(widgetOf(dialog.control(1005)))->isChecked());
        expectFocusOn(dialog, 1005);

        // Tab goes on from the radio button that was clicked, not from 1003, where the last Tab
        // had landed.
        key(Qt::Key_Tab);
        expectFocusOn(dialog, 1006);
        key(Qt::Key_Tab);
        expectFocusOn(dialog, 1007);
        // A sorted drop-down list: arrows choose.
        auto& material = dialog.control<ui::ComboBox>(1007);
        // Nothing is selected at first, so the first Down gives Aluminium and the second Copper.
        // Without sorting, two steps would end on Aluminium.
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        EXPECT_EQ(material.selectedText(), "Copper");
        EXPECT_EQ(static_cast<QComboBox*>(widgetOf(material))->currentText(), "Copper");

        key(Qt::Key_Tab);
        expectFocusOn(dialog, 1008);
        type("tw");
        auto& count = dialog.control<ui::ComboBox>(1008);
        EXPECT_EQ(count.text(), "tw");
        // "tw" is only the beginning of an entry, so no entry is selected and the text is not
        // completed. The "o" makes it equal to "two", and index 1 becomes the selection.
        EXPECT_EQ(count.currentSelection(), -1);
        type("o");
        EXPECT_EQ(count.currentSelection(), 1);

        // The list box: a click selects, a double click is reported.
        auto& names = dialog.control<ui::ListBox>(1009);
        auto* list = static_cast<QListWidget*>(widgetOf(names));
        QRect gamma = list->visualItemRect(list->item(2));
        // Qt's item views take mouse input on their viewport, and visualItemRect is in viewport
        // coordinates too, so the click goes there and not to the list widget itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, gamma.center());
        EXPECT_EQ(names.selectedText(), "gamma");
        EXPECT_GE(dialog.listChanges, 1);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, gamma.center());
        EXPECT_EQ(dialog.listDoubleClicks, 1);

        // The report list: a click selects the row and reports it; arrows
        // move the selection.
        auto& lengths = dialog.control<ui::ListView>(1010);
        auto* tree = static_cast<QTreeWidget*>(widgetOf(lengths));
        // Kept for the final click of the test as well; the rows do not change in between.
        QRect second = tree->visualItemRect(tree->topLevelItem(1));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, second.center());
        EXPECT_EQ(lengths.selectedRow(), 1);
        // Exactly one report, with row 1. A click reported twice would fail as surely as one
        // reported with the wrong row.
        EXPECT_THAT(dialog.listViewClicks, testing::ElementsAre(1));
        EXPECT_EQ(tree->currentItem(), tree->topLevelItem(1));
        expectFocusOn(dialog, 1010);
        key(Qt::Key_Up);
        EXPECT_EQ(lengths.selectedRow(), 0);
        EXPECT_TRUE(tree->topLevelItem(0)->isSelected());
        EXPECT_FALSE(tree->topLevelItem(1)->isSelected());
        QHeaderView* header = tree->header();
        // Five pixels into the second section. Column 0 is 60 wide, so section 1 starts at 60 and
        // the click lands at 65.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionPosition(1) + 5, header->height() / 2));
        EXPECT_THAT(dialog.headerClicks, testing::ElementsAre(1));
        // A click on a heading is reported but leaves the selection where the Up key put it.
        EXPECT_EQ(lengths.selectedRow(), 0);

        // F1 is help wherever the focus is; buttons click; a disabled one
        // does not.
        key(Qt::Key_F1);
        EXPECT_EQ(dialog.helpKey, 1);
        QTest::mouseClick(widgetOf(dialog.control(1015)), Qt::LeftButton);
        EXPECT_EQ(dialog.helpButton, 1);
        QTest::mouseClick(widgetOf(dialog.control(1018)), Qt::LeftButton);
        EXPECT_EQ(dialog.disabledButton, 0);
        savePicture(top, "ui_qt_dialog_100_used");

        // Enter on a list presses the default button.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, second.center());
        // No endDialog is needed: the default button ends the dialog, and doModal returns kIdOk
        // because of it.
        key(Qt::Key_Return);
    });
    EXPECT_EQ(dialog.doModal(nullptr), ui::kIdOk);
    // The controls keep their state after the dialog closed.
    EXPECT_EQ(dialog.control<ui::Edit>(1001).text(), "XHello wor");
    EXPECT_EQ(dialog.control<ui::ComboBox>(1007).selectedText(), "Copper");
}

TEST_F(QtDialogs, ADropDownOpensFromTheKeyboardAndChoosesFromItsList) {
    EveryControl dialog;
    // All five events write into one log, so their order relative to each other can be compared as
    // well as their number.
    std::vector<std::string> events;
    dialog.bind(1007, ui::Event::DropDown, [&] { events.push_back("drop"); });
    dialog.bind(1007, ui::Event::CloseUp, [&] { events.push_back("close"); });
    dialog.bind(1007, ui::Event::SelectionEndOk, [&] { events.push_back("ok"); });
    dialog.bind(1007, ui::Event::SelectionEndCancel, [&] { events.push_back("cancel"); });
    dialog.bind(1007, ui::Event::SelectionChanged, [&] { events.push_back("changed"); });
    inLoop([&] {
        ASSERT_TRUE(QTest::qWaitForWindowActive(widgetOf(dialog)));
        dialog.setFocus(1007);
        auto& material = dialog.control<ui::ComboBox>(1007);
        auto* combo = static_cast<QComboBox*>(widgetOf(material));
        key(Qt::Key_F4);
        EXPECT_TRUE(material.isDroppedDown());
        EXPECT_TRUE(combo->view()->isVisible());
        // Escape closes the list without a choice, and leaves the dialog up.
        QTest::keyClick(combo->view(), Qt::Key_Escape);
        qt_test::settle();
        EXPECT_FALSE(material.isDroppedDown());
        EXPECT_FALSE(dialog.isEnded());
        // Opened with the mouse, the list chooses with a click.
        QTest::mouseClick(combo, Qt::LeftButton);
        EXPECT_TRUE(material.isDroppedDown());
        // Qt ignores a release that comes too soon after the list opened,
        // as the end of the click that opened it.
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        QAbstractItemView* view = combo->view();
        // Row 2 is Steel because the list is sorted, although Steel was added first.
        QRect steel = view->visualRect(view->model()->index(2, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, steel.center());
        qt_test::settle();
        EXPECT_EQ(material.selectedText(), "Steel");
        EXPECT_FALSE(material.isDroppedDown());
        dialog.endDialog(ui::kIdOk);
    });
    dialog.doModal(nullptr);
    // The first opening gives drop, cancel, close, and no change. The second gives drop, ok,
    // close, and then changed: the selection is reported only after the list has closed, so a
    // handler for the change finds it closed.
    EXPECT_THAT(events,
                testing::ElementsAre("drop", "cancel", "close", "drop", "ok", "close", "changed"));
}

TEST_F(QtDialogs, EscapeAndTheCloseBoxCancel) {
    {
        EveryControl dialog;
        inLoop([&] {
            ASSERT_TRUE(QTest::qWaitForWindowActive(widgetOf(dialog)));
            key(Qt::Key_Escape);
        });
        EXPECT_EQ(dialog.doModal(nullptr), ui::kIdCancel);
    }
    {
        EveryControl dialog;
        // QWidget::close sends the same close event as the window's close box. Nothing in the body
        // ends the dialog itself, so it is the close event that makes doModal return.
        inLoop([&] { widgetOf(dialog)->close(); });
        EXPECT_EQ(dialog.doModal(nullptr), ui::kIdCancel);
    }
}

TEST_F(QtDialogs, AReportListShowsTheModelsRowsAfterEveryKindOfChange) {
    EveryControl dialog;
    inLoop([&] {
        auto& list = dialog.control<ui::ListView>(1010);
        auto* tree = static_cast<QTreeWidget*>(widgetOf(list));
        // Compares the widget with the model as it now is, not with fixed texts, so it can be
        // called after any change. The counts are asserted first, because topLevelItem returns
        // null for a row that the tree does not have.
        auto same = [&](const char* after) {
            ASSERT_EQ(tree->topLevelItemCount(), list.rowCount()) << after;
            for (int r = 0; r < list.rowCount(); ++r)
                for (int c = 0; c < list.columnCount(); ++c)
                    EXPECT_EQ(tree->topLevelItem(r)->text(c).toStdString(), list.cellText(r, c))
                        << after << ": row " << r << " column " << c;
            int selected = list.selectedRow();
            // Covers every row, so a selection left behind on an old row is caught as well as one
            // missing from the new row.
            for (int r = 0; r < list.rowCount(); ++r)
                EXPECT_EQ(tree->topLevelItem(r)->isSelected(), r == selected) << after;
        };
        // Together with the two rows from onInitDialog this makes seven: 1200, 2400, 0, 100, 200,
        // 300 and 400.
        for (int i = 0; i < 5; ++i)
            list.addRow(std::to_string(i * 100));
        same("adding");
        list.setSelectedRow(3);
        // Inserted above the selected row 3, so the selection has to be right in the tree after
        // the rows below the insertion have moved down by one.
        list.insertRow(1, "inserted");
        same("inserting");
        list.setCellText(4, 1, "changed");
        same("changing a cell");
        list.deleteRow(0);
        // The index is worked out after the first deletion has shortened the list, so it names the
        // row that is last now.
        list.deleteRow(list.rowCount() - 1);
        same("deleting");
        // Inserting at 0 moves Length and Count one place to the right, so every cell and heading
        // in the tree has to move with them.
        list.insertColumn(0, "First", 30);
        EXPECT_EQ(tree->headerItem()->text(0), "First");
        same("adding a column");
        list.deleteAllRows();
        same("deleting all");
        dialog.endDialog(ui::kIdOk);
    });
    dialog.doModal(nullptr);
}

TEST_F(QtDialogs, AColumnAsWideAsTheModelsClientWidthNeedsNoSidewaysScrolling) {
    EveryControl dialog;
    inLoop([&] {
        ASSERT_TRUE(QTest::qWaitForWindowActive(widgetOf(dialog)));
        auto& list = dialog.control<ui::ListView>(1010);
        auto* tree = static_cast<QTreeWidget*>(widgetOf(list));
        // Enough rows for a vertical scroll bar, which the client width
        // leaves out; then the one column fills the rest less a thumb.
        for (int i = 0; i < 20; ++i)
            list.addRow(std::to_string(i));
        // The client width depends on whether the scroll bar is there, so this has to hold before
        // the width below is worked out.
        ASSERT_TRUE(list.hasVerticalScrollBar());
        // Column 1 is taken off here and added back in the total, so both columns together come to
        // the client width less a thumb. With a client width of 200, a thumb of 16 and a column of
        // 50, column 0 gets 134 and the total is 184.
        int width = list.clientWidth() - ui::systemMetric(ui::SystemMetric::HScrollThumbWidth) -
                    list.columnWidth(1);
        list.setColumnWidth(0, width);
        qt_test::settle();
        EXPECT_TRUE(tree->verticalScrollBar()->isVisible());
        EXPECT_FALSE(tree->horizontalScrollBar()->isVisible());
        EXPECT_LE(list.totalColumnWidth(), tree->viewport()->width());
        dialog.endDialog(ui::kIdOk);
    });
    dialog.doModal(nullptr);
}

/// The nesting samples: a message box and an inner dialog from handlers.
class Outer : public ui::Dialog {
public:
    Outer() : Dialog("samples", 300) {
        bind(3001, ui::Event::Clicked, [this] {
            // messageBox returns only when the box is answered, so by the time the click that led
            // here returns, the answer is stored.
            answer = ui::messageBox(this, "Keep the changes?", "", ui::MessageButtons::YesNoCancel,
                                    ui::MessageIcon::Question);
        });
        bind(3002, ui::Event::Clicked, [this] {
            ui::Dialog inner("samples", 301);
            innerResult = inner.doModal(this);
            // Reading the edit after doModal works because controls keep their state once the
            // dialog has closed; the inner dialog lives until the end of the handler.
            innerText = inner.control<ui::Edit>(3101).text();
        });
    }
    int answer = 0;
    int innerResult = 0;
    std::string innerText;
};

TEST_F(QtDialogs, HandlersOpenMessageBoxesAndDialogsOverTheDialog) {
    ui::setApplicationName("Rodtab");
    Outer outer;
    inLoop([&] {
        QWidget* top = widgetOf(outer);
        ASSERT_TRUE(QTest::qWaitForWindowActive(top));
        // Has to be registered before the click below. That click does not return until the
        // message box is closed, and this callback is what closes it.
        whenModal<QMessageBox>([&](QMessageBox* box) {
            EXPECT_EQ(box->windowTitle(), "Rodtab");
            EXPECT_EQ(box->text(), "Keep the changes?");
            EXPECT_EQ(box->parentWidget(), top);
            savePicture(box, "ui_qt_message_box");
            QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
        });
        QTest::mouseClick(widgetOf(outer.control(3001)), Qt::LeftButton);
        EXPECT_EQ(outer.answer, ui::kIdNo);

        // The outer dialog is modal as well, so top is passed along to tell it from the inner
        // dialog that is being waited for.
        whenModal<QDialog>(
            [&](QDialog* inner) {
                EXPECT_EQ(inner->windowTitle(), "Inner");
                EXPECT_EQ(inner->parentWidget(), top);
                ASSERT_TRUE(QTest::qWaitForWindowActive(inner));
                type("inside");
                savePicture(inner, "ui_qt_dialog_301");
                // Enter presses the inner dialog's default button, which ends it with kIdOk and
                // lets the outer handler carry on.
                key(Qt::Key_Return);
            },
            top);
        QTest::mouseClick(widgetOf(outer.control(3002)), Qt::LeftButton);
        EXPECT_EQ(outer.innerResult, ui::kIdOk);
        EXPECT_EQ(outer.innerText, "inside");
        // Back in the outer dialog, its keys work again.
        ASSERT_TRUE(QTest::qWaitForWindowActive(top));
        key(Qt::Key_Escape);
    });
    EXPECT_EQ(outer.doModal(nullptr), ui::kIdCancel);
}

TEST_F(QtDialogs, TheHostsMainWindowOwnsDialogsAndMessageBoxes) {
    ui::Window main("cadhost", ui::WindowStyle::MainWindow, {400, 300});
    ASSERT_TRUE(main.show(nullptr));
    ui::setMainWindow(&main);
    QWidget* frame = widgetOf(main);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isWindow());
    EveryControl dialog;
    inLoop([&] {
        EXPECT_EQ(widgetOf(dialog)->parentWidget(), frame);
        whenModal<QMessageBox>([&](QMessageBox* box) {
            // The box belongs to the main window even though a dialog is open over it, since alert
            // is given no owner.
            EXPECT_EQ(box->parentWidget(), frame);
            box->button(QMessageBox::Ok)->click();
        });
        ui::alert("Stamp not loaded");
        dialog.endDialog(ui::kIdOk);
    });
    // Called without an owner, unlike the other tests, which pass nullptr; the main window set
    // above takes that place.
    EXPECT_EQ(dialog.doModal(), ui::kIdOk);
    // The main window is a local object, so the application has to forget it before it is
    // destroyed.
    ui::setMainWindow(nullptr);
    main.destroy();
}

/// A dialog that ends itself from a one-shot timer under the wait cursor.
class Timed : public ui::Dialog {
public:
    Timed() : Dialog("samples", 301) {}
    bool onInitDialog() override {
        // Timer 7 ends the dialog and fires once. Timer 8 repeats, and shows meanwhile that
        // several timers run side by side and are told apart by their id.
        setTimer(7, std::chrono::milliseconds(20), ui::TimerMode::OneShot);
        setTimer(8, std::chrono::milliseconds(5));
        return true;
    }
    void onTimer(int id) override {
        if (id == 8) {
            ++repeats;
            return;
        }
        ++fired;
        // The wait cursor lasts as long as this object, until onTimer returns. The test checks
        // afterwards that no override cursor is left.
        ui::WaitCursor wait;
        const QCursor* cursor = QApplication::overrideCursor();
        waitShown = cursor && cursor->shape() == Qt::WaitCursor;
        // A message box inside the handler runs a nested loop in which the
        // one-shot timer must not fire again.
        whenModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
        ui::messageBox(this, "Loading done");
        endDialog(ui::kIdOk);
    }
    int fired = 0;
    int repeats = 0;
    bool waitShown = false;
};

TEST_F(QtDialogs, TimersFireThroughTheModelAndTheWaitCursorShows) {
    Timed dialog;
    EXPECT_EQ(dialog.doModal(nullptr), ui::kIdOk);
    EXPECT_EQ(dialog.fired, 1);
    // In 20 ms a 5 ms timer is due about four times; asking for two shows that it repeats while
    // leaving room for a slow machine.
    EXPECT_GE(dialog.repeats, 2);
    EXPECT_TRUE(dialog.waitShown);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(QtDialogs, ProgramChangesShowInTheWidgetsWithoutComingBackAsInput) {
    EveryControl dialog;
    int textChanges = 0;
    dialog.bind(1001, ui::Event::TextChanged, [&] { ++textChanges; });
    int selectionChanges = 0;
    dialog.bind(1007, ui::Event::SelectionChanged, [&] { ++selectionChanges; });
    inLoop([&] {
        ASSERT_TRUE(QTest::qWaitForWindowActive(widgetOf(dialog)));
        auto& name = dialog.control<ui::Edit>(1001);
        // A change made by the program updates the widget, and the widget's own change signal must
        // not come back as a second TextChanged. The count is checked again after the dialog has
        // closed, to catch one that arrives late.
        name.setText("Plot");
        // An edit reports every change of its text, once.
        EXPECT_EQ(textChanges, 1);
        EXPECT_EQ(static_cast<QLineEdit*>(widgetOf(name))->text(), "Plot");
        dialog.control<ui::ComboBox>(1007).setCurrentSelection(2);
        EXPECT_EQ(static_cast<QComboBox*>(widgetOf(dialog.control(1007)))->currentText(), "Steel");
        // Unlike the edit's text, a selection made by the program is not reported at all;
        // SelectionChanged is for the user's choices.
        EXPECT_EQ(selectionChanges, 0);
        dialog.control(1003).disable();
        EXPECT_FALSE(widgetOf(dialog.control(1003))->isEnabled());
        dialog.control(1017).show();
        EXPECT_TRUE(widgetOf(dialog.control(1017))->isVisible());
        dialog.control(1015).setText("More");
        EXPECT_EQ(static_cast<QPushButton*>(widgetOf(dialog.control(1015)))->text(), "More");
        auto& lengths = dialog.control<ui::ListView>(1010);
        lengths.deleteRow(0);
        EXPECT_EQ(static_cast<QTreeWidget*>(widgetOf(lengths))->topLevelItemCount(), 1);
        dialog.setFocus(1009);
        EXPECT_EQ(focusWidget(), widgetOf(dialog.control(1009)));
        dialog.endDialog(ui::kIdCancel);
    });
    EXPECT_EQ(dialog.doModal(nullptr), ui::kIdCancel);
    EXPECT_EQ(textChanges, 1);
}

} // namespace
