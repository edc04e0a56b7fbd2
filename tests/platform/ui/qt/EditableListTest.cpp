// The editable list on Qt's offscreen platform: the choice editor opened by
// a real click, an entry chosen from its list with keys, and a check row
// toggled by a click.
#include "QtTestSupport.h"

#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/EditableList.h"
#include "platform/ui/TemplateParser.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>

namespace {

class EditableListQt : public qt_test::QtBackendTest {};

class ListDialog : public ui::Dialog {
public:
    // The base class is built first, so the template's control 300 already exists when subclass
    // replaces it with the editable list and returns the reference kept in list.
    explicit ListDialog(ui::DialogTemplate t) : Dialog(std::move(t)), list(subclass<ui::EditableList>(300)) {}
    bool onInitDialog() override {
        list.SetupColumns("Name", "Value", 0.4, 101);
        // Each label is paired with the value stored for it, by position: choosing "Millimetres"
        // makes GetText return "mm". The order of the Add calls gives the row numbers used in the
        // test: 0, 1 and 2.
        list.AddTextChoice("Units", {"Inches", "Millimetres"}, {"in", "mm"}, "Inches",
                           ui::ChoiceTyping::ListOnly);
        list.AddCheck("Metric", false);
        list.AddNumber("Scale", 2.5);
        return true;
    }
    ui::EditableList& list;
};

ui::DialogTemplate listTemplate() {
    ui::ParsedTemplates parsed = ui::parseTemplates(R"(
DIALOG 300
    CAPTION "List"
    SIZE 220 150
    FONT 8 "MS Sans Serif"
    STYLE MODALFRAME CAPTION SYSMENU
BEGIN
    LISTVIEW      300 ""          5   5 150 140  OWNERDRAW SINGLESEL FULLROWSELECT SHOWSELALWAYS
    DEFPUSHBUTTON   1 "Close"   160   5  50  14
END
)",
                                                    "list.dlg", "tests");
    EXPECT_TRUE(parsed.ok());
    // at() throws if parsing yielded no dialog, so a broken template cannot lead to a read past
    // the end.
    return parsed.dialogs.at(0);
}

TEST_F(EditableListQt, AChoiceIsMadeInTheDropDownOverTheCellAndACheckToggles) {
    ListDialog dialog(listTemplate());
    qt_test::inLoop([&] {
        QWidget* top = widgetOf(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(top));
        ui::EditableList& list = dialog.list;
        QWidget* listWidget = widgetOf(list);
        // valueCell is relative to the list's client area, while mouse positions count from the
        // widget's outer corner, so the border is added to both coordinates.
        int border = list.borderWidth();
        auto cellPoint = [&](int row) {
            ui::Rect cell = list.valueCell(row);
            return QPoint(border + cell.left + 5, border + cell.top + cell.height() / 2);
        };

        QTest::mouseClick(listWidget, Qt::LeftButton, {}, cellPoint(0));
        ASSERT_NE(list.editor(), nullptr);
        auto* combo = qobject_cast<QComboBox*>(widgetOf(*list.editor()));
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->parentWidget(), listWidget);
        EXPECT_EQ(combo->count(), 2);
        EXPECT_EQ(combo->currentText(), "Inches");
        ASSERT_TRUE(QTest::qWaitFor([&] { return combo->view()->isVisible(); }, 2000))
            << "a list-only choice opens dropped down";
        // Down moves from Inches to Millimetres and Return picks it, which closes only the
        // drop-down. A second Return, sent to the combo itself, commits the value and removes the
        // editor.
        QTest::keyClick(combo->view(), Qt::Key_Down);
        QTest::keyClick(combo->view(), Qt::Key_Return);
        qt_test::settle();
        ASSERT_NE(list.editor(), nullptr) << "a choice leaves the editor open";
        EXPECT_EQ(list.editor()->text(), "Millimetres");
        QTest::keyClick(combo, Qt::Key_Return);
        EXPECT_EQ(list.editor(), nullptr);
        EXPECT_EQ(list.GetText(0), "mm");
        // The template has a default button, so Return would have closed the dialog had the editor
        // not kept it.
        EXPECT_FALSE(dialog.isEnded());
        qt_test::settle();

        // A check row changes on the click itself, without opening an editor.
        QTest::mouseClick(listWidget, Qt::LeftButton, {}, cellPoint(1));
        EXPECT_EQ(list.shownText(1, 1), "[x]");
        EXPECT_EQ(list.editor(), nullptr);
        qt_test::settle();
        qt_test::savePicture(top, "ui_qt_editable_list");
        dialog.endDialog(ui::kIdOk);
    });
    EXPECT_EQ(dialog.doModal(nullptr), ui::kIdOk);
}

} // namespace
