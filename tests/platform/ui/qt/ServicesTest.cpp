// Message boxes, the file dialog, the help viewer and the wait cursor of the
// Qt backend, answered by timers that find the modal window as a user would.
#include "QtTestSupport.h"

#include "platform/ui/Application.h"
#include "platform/ui/DialogResult.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Help.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WaitCursor.h"
#include "tests/support/TempDir.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

namespace {

using qt_test::whenModal;
using testing_support::TempDir;
using testing_support::writeFile;

// Drives the Qt backend's user-facing services through the ui functions and checks both what
// appears and what the caller gets back. A call that opens a dialog blocks in its own event loop,
// so a test first arms whenModal, whose timer fires inside that loop, inspects the widget and
// answers it; only then does the call return a result to compare. The help, wait cursor and Escape
// tests run straight through without a timer. The fixture installs a fresh backend for each test.
class QtServices : public qt_test::QtBackendTest {};

TEST_F(QtServices, MessageBoxesShowTheirButtonsAndReturnTheChosenId) {
    struct Case {
        ui::MessageButtons buttons;
        std::vector<QMessageBox::StandardButton> shown;
        QMessageBox::StandardButton pressed;
        int id;
    };
    // The first entry of each shown list doubles as the expected default button, so its order
    // matters. The pressed button varies between first, middle and last, so a fixed return value
    // could not pass.
    const Case cases[] = {
        {ui::MessageButtons::Ok, {QMessageBox::Ok}, QMessageBox::Ok, ui::kIdOk},
        {ui::MessageButtons::OkCancel,
         {QMessageBox::Ok, QMessageBox::Cancel},
         QMessageBox::Cancel,
         ui::kIdCancel},
        {ui::MessageButtons::YesNo,
         {QMessageBox::Yes, QMessageBox::No},
         QMessageBox::Yes,
         ui::kIdYes},
        {ui::MessageButtons::YesNoCancel,
         {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel},
         QMessageBox::No,
         ui::kIdNo},
        {ui::MessageButtons::RetryCancel,
         {QMessageBox::Retry, QMessageBox::Cancel},
         QMessageBox::Retry,
         ui::kIdRetry},
    };
    for (const Case& c : cases) {
        // Armed before messageBox, which does not return until the box closes. Capturing c by
        // reference holds because the click happens while this loop pass is still waiting in that
        // call.
        whenModal<QMessageBox>([&](QMessageBox* box) {
            // The count rules out extra buttons; the lookups below then prove that the expected
            // ones are there.
            EXPECT_EQ(box->buttons().size(), static_cast<qsizetype>(c.shown.size()));
            for (auto b : c.shown)
                EXPECT_NE(box->button(b), nullptr);
            // The first button is the default one.
            EXPECT_EQ(box->defaultButton(), box->button(c.shown.front()));
            EXPECT_EQ(box->icon(), QMessageBox::Warning);
            // The CR LF pair passed in arrives as a single line feed.
            EXPECT_EQ(box->text(), "line one\nline two");
            QTest::mouseClick(box->button(c.pressed), Qt::LeftButton);
        });
        EXPECT_EQ(ui::messageBox(nullptr, "line one\r\nline two", "Check", c.buttons,
                                 ui::MessageIcon::Exclamation),
                  c.id);
    }
}

TEST_F(QtServices, EscapeAnswersAnOkBoxWithOk) {
    // The box has no Cancel button, yet Escape must still close it, and the caller gets the Ok id.
    whenModal<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(ui::messageBox(nullptr, "Done."), ui::kIdOk);
    // With Yes, No and Cancel on offer, Escape counts as Cancel and not as No.
    whenModal<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(ui::messageBox(nullptr, "Go on?", "", ui::MessageButtons::YesNoCancel),
              ui::kIdCancel);
}

TEST_F(QtServices, TheAlertBoxIsCaptionedWithTheApplicationName) {
    // Set before the alert, since alert takes no caption of its own and the title is expected to
    // be this name.
    ui::setApplicationName("cadhost");
    whenModal<QMessageBox>([](QMessageBox* box) {
        EXPECT_EQ(box->windowTitle(), "cadhost");
        EXPECT_EQ(box->text(), "Stamp not loaded");
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        box->button(QMessageBox::Ok)->click();
    });
    ui::alert("Stamp not loaded");
}

TEST_F(QtServices, TheFileDialogGivesAnAbsolutePathWithTheDefaultExtension) {
    TempDir folder;
    // The file has to exist because the request asks for FileMustExist; its content plays no part.
    writeFile(folder / "BRQ3.mdb", "");
    ui::FileDialogRequest request;
    request.title = "Open Database";
    request.defaultExtension = "mdb";
    // Labels and patterns alternate between the bars, so this string makes two filters, which Qt
    // shows as "label (pattern)".
    ASSERT_TRUE(ui::parseFilterPairs("BRQ3.mdb|BRQ3.mdb|All databases|*.mdb|", request.filters));
    request.flags = {ui::FileDialogFlag::FileMustExist, ui::FileDialogFlag::NoChangeDir};
    // The name x only serves to start the dialog in the temporary folder, against which the bare
    // name typed later is resolved.
    request.initialFile = (folder / "x").string();

    whenModal<QFileDialog>([&](QFileDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Open Database");
        EXPECT_EQ(dialog->nameFilters(),
                  QStringList({"BRQ3.mdb (BRQ3.mdb)", "All databases (*.mdb)"}));
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
        // Lets pending events of the newly shown dialog run before keys are sent to it.
        qt_test::settle();
        // Typed into the name field, as a user would.
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->clear();
        // Typed without its extension: the default extension mdb turns BRQ3 into BRQ3.mdb, the
        // path checked below.
        QTest::keyClicks(name, "BRQ3");
        QTest::keyClick(name, Qt::Key_Return);
    });
    ui::FileDialogResult chosen = ui::openFileDialog(nullptr, request);
    EXPECT_EQ(chosen.outcome, ui::FileDialogOutcome::Ok);
    EXPECT_EQ(chosen.path, (folder / "BRQ3.mdb").string());

    // The same request is used again, now dismissed, so only the outcome differs.
    whenModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_EQ(ui::openFileDialog(nullptr, request).outcome, ui::FileDialogOutcome::Cancel);
}

TEST_F(QtServices, HelpFilesOpenAsHtmlInTheHelpViewer) {
    TempDir folder;
    // Stored in upper case but asked for in lower case below, so the lookup has to ignore letter
    // case.
    writeFile(folder / "VISTAG13.HLP",
              "<html><head><title>Plot Stamp Help</title></head>"
              "<body><h1>Contents</h1><p>Choose the <b>fields</b> of the stamp.</p></body></html>");
    // Returns with the viewer still open, so the window can be examined directly afterwards.
    EXPECT_EQ(ui::showHelp(nullptr, folder / "vistag13.hlp"), ui::HelpResult::Shown);
    QWidget* viewer = qt().helpViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->windowTitle(), "Plot Stamp Help");
    auto* browser = viewer->findChild<QTextBrowser*>();
    ASSERT_NE(browser, nullptr);
    // Read as HTML: the tags are gone from the text.
    EXPECT_TRUE(browser->toPlainText().contains("Choose the fields of the stamp."));
    EXPECT_FALSE(browser->toPlainText().contains("<b>"));
    EXPECT_EQ(ui::showHelp(nullptr, folder / "missing.hlp"), ui::HelpResult::Failed);
}

TEST_F(QtServices, TheWaitCursorShowsWhileAnyWaitCursorLives) {
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    {
        ui::WaitCursor outer;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            ui::WaitCursor inner;
            EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        // The inner cursor's end must not remove the outer one's; the override goes only when the
        // last WaitCursor is destroyed.
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace

TEST_F(QtServices, EscapeInAWindowIsNotedOnceForTheWorkThatAsks) {
    // No press may be pending at the start, or the check after the A key could report an old one.
    EXPECT_FALSE(ui::qt::takeEscapePressed());
    QWidget window;
    window.show();
    QTest::keyClick(&window, Qt::Key_A);
    EXPECT_FALSE(ui::qt::takeEscapePressed()) << "only Escape counts";
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(ui::qt::takeEscapePressed());
    // The call above consumed the press, so asking again without a new key gives false.
    EXPECT_FALSE(ui::qt::takeEscapePressed()) << "a press is taken once";
}
