// The stamp editor rendered by the Qt backend on the offscreen platform:
// the controls of the chosen type shown and the others hidden, a type
// change swapping them in the widgets, and pictures of both states kept in
// the build folder.
#include "tests/platform/ui/qt/QtTestSupport.h"

#include "stamp/commands/StampEditorDialog.h"
#include "stamp/model/StampSettings.h"

#include "platform/cad/ed/Editor.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

using qt_test::inLoop;
using qt_test::savePicture;

// Runs the stamp editor with real Qt widgets and works it from inside its own modal loop. The
// steps are handed to inLoop() first and run while doModal() waits; their last click closes the
// dialog, and only then is the record compared. The settings are open for the whole test, because
// the editor takes each type's defaults from them.
class StampEditorQt : public qt_test::QtBackendTest {
protected:
    void SetUp() override {
        QtBackendTest::SetUp();
        // The dialog reads the stored defaults of each type.
        ASSERT_TRUE(vistag::OpenSettings());
    }
    void TearDown() override {
        vistag::closeSettings();
        QtBackendTest::TearDown();
    }
    // Asks the widget and not the dialog's own state. A control without a widget counts as not
    // shown.
    bool shown(ui::Dialog& dialog, int id) {
        QWidget* w = widgetOf(dialog.control(id));
        return w != nullptr && w->isVisible();
    }

    cad::ed::Editor editor;
};

TEST_F(StampEditorQt, ATypeChangeShowsItsOwnControlsInTheWidgets) {
    vistag::EditorRecord record;
    vistag::ReadSetting("DwgName", "Prefix", record.prefix);
    vistag::StampEditorDialog dialog(record);
    // Captures by reference and runs later, within doModal() below, so the dialog and the record
    // must still exist then.
    inLoop([&] {
        QWidget* top = widgetOf(dialog);
        ASSERT_NE(top, nullptr);
        EXPECT_TRUE(shown(dialog, 1008));
        EXPECT_TRUE(shown(dialog, 1007));
        EXPECT_FALSE(shown(dialog, 1011));
        EXPECT_FALSE(shown(dialog, 1012));
        EXPECT_FALSE(shown(dialog, 1002)) << "the offset shows only while attaching";
        EXPECT_EQ(static_cast<QLineEdit*>(widgetOf(dialog.control(1001)))->text(),
                  QString("DWG NAME: "));
        savePicture(top, "vistag_stamp_editor_drawing_name");

        // Chooses the third type in the list, counted from 0; the same 2 comes back as stampKind.
        dialog.perform(ui::Action::select(1005, 2));
        // Lets Qt work off its waiting events, so the widgets have caught up before they are
        // looked at.
        qt_test::settle();
        EXPECT_FALSE(shown(dialog, 1008));
        EXPECT_FALSE(shown(dialog, 1007));
        for (int id : {1016, 1011, 1019, 1006, 1017, 1013})
            EXPECT_TRUE(shown(dialog, id)) << id;
        EXPECT_EQ(static_cast<QLineEdit*>(widgetOf(dialog.control(1001)))->text(),
                  QString("MOD. TIME: "));
        auto* dates = static_cast<QComboBox*>(widgetOf(dialog.control(1011)));
        EXPECT_EQ(dates->count(), 7);
        EXPECT_EQ(dates->currentIndex(), 1);
        dialog.perform(ui::Action::check(1009, true));
        qt_test::settle();
        EXPECT_TRUE(shown(dialog, 1002));
        EXPECT_EQ(static_cast<QLineEdit*>(widgetOf(dialog.control(1002)))->text(),
                  QString("0.500"));
        savePicture(top, "vistag_stamp_editor_modified_time");
        // Has to be the last step: button 1 ends the modal loop with kIdOk, and the edited values
        // are then in the record.
        dialog.perform(ui::Action::click(1));
    });
    EXPECT_EQ(dialog.doModal(nullptr), ui::kIdOk);
    EXPECT_EQ(record.stampKind, 2);
    EXPECT_EQ(record.prefix, "MOD. TIME: ");
    EXPECT_TRUE(record.attach);
    EXPECT_EQ(record.offset, "0.500");
}

} // namespace
