// Dialogs driven through the text backend as a script or a user would
// drive them: every control kind of the sample dialog, the ids a run ends
// with, modal nesting, timers, help, the file dialog and message boxes.
#include "platform/ui/Dialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Help.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Log.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/text/Automation.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using ui::text::Automation;

/// The sample with every control kind, filled the way a program fills its
/// dialog at opening, logging every notification it gets.
class EveryControl : public ui::Dialog {
public:
    // Binds every event to every control except OK, Cancel and 1015, so a notification a test
    // didn't expect also lands in the log and breaks the exact comparison. Each lambda copies e,
    // because the handler needs to know which event it was bound for when it calls describe().
    EveryControl() : Dialog("samples", 100) {
        for (ui::Control* c : controls())
            for (ui::Event e :
                 {ui::Event::Clicked, ui::Event::DoubleClicked, ui::Event::SelectionChanged,
                  ui::Event::TextChanged, ui::Event::ListClick})
                if (c->id() != ui::kIdOk && c->id() != ui::kIdCancel && c->id() != 1015)
                    bind(c->id(), e,
                         [this, e](const ui::Notification& n) { log.push_back(describe(n, e)); });
        // 1015 is left out of the logging loop and ends the run with an id of its own. The 3 comes
        // back from doModal(), as the AHandlerEndsWithItsOwnId case checks.
        bind(1015, ui::Event::Clicked, [this] { endDialog(3); });
    }

    // Filling the controls here must not reach the log: the expected log of the first test begins
    // with "1001 text", with nothing from addString(), addRow() or setChecked(). 1004 starts
    // checked so that a test can see it cleared when 1003 is checked.
    bool onInitDialog() override {
        for (const char* unit : {"mm", "in", "m"})
            control<ui::ComboBox>(1007).addString(unit);
        control<ui::ComboBox>(1008).addString("0.25");
        for (const char* name : {"Steel", "aluminium", "Brass"})
            control<ui::ListBox>(1009).addString(name);
        auto& list = control<ui::ListView>(1010);
        // The column takes its width from the list's client area, so it is sized from the control
        // rather than by a fixed number.
        list.insertColumn(0, "Programs", list.clientWidth());
        list.addRow("Rod");
        list.addRow("Tube");
        control<ui::CheckBox>(1004).setChecked(true);
        return true;
    }

    // Reads the edit before the base class ends the dialog. It runs on the OK path only, so okText
    // stays empty after a cancel.
    void onOK() override {
        okText = control<ui::Edit>(1001).text();
        Dialog::onOK();
    }

    // Builds the log entry as id, event name and, if there is one, row: "1009 selection 1" for a
    // list row, "1003 clicked" when the row is negative.
    static std::string describe(const ui::Notification& n, ui::Event e) {
        // Indexed by the numeric value of ui::Event, so the names must stand in the order of that
        // enum. An event added in the middle of the enum would shift every name after it.
        const char* names[] = {"clicked",    "double-clicked", "selection", "text",
                               "end-ok",     "end-cancel",     "drop-down", "close-up",
                               "list-click", "header-click",   "focus",     "blur"};
        std::string s = std::to_string(n.id) + " " + names[static_cast<int>(e)];
        if (n.row >= 0)
            s += " " + std::to_string(n.row);
        return s;
    }

    std::vector<std::string> log;
    std::string okText;
};

// Nothing queued runs until doModal() starts. The lines and the step() callbacks are then taken in
// the order they were queued, so the step sees the state left by the lines above it and by none
// below.
TEST(EveryControlKind, IsDrivenByDialogLinesThroughItsHandlers) {
    Automation ui;
    EveryControl dialog;
    ASSERT_TRUE(dialog.isValid()) << dialog.loadError();
    // 14 characters go in and the limit of 10 keeps "Oversized ", including the trailing space
    // that okText is later compared with.
    ui.queue("DLG SET 1001 Oversized name");
    // The doubled backslash puts a literal backslash and n into the line. The backend turns them
    // into a line break, which the edit holds as "\r\n".
    ui.queue("DLG SET 1002 first\\nsecond");
    ui.queue("DLG CHECK 1003 ON");
    // Checking a box that is already checked changes nothing and notifies nobody: the log holds
    // "1003 clicked" once for these two lines.
    ui.queue("DLG CHECK 1003 ON");
    ui.queue("DLG CLICK 1006");
    ui.queue("DLG SELECT 1007 \"m\"");
    ui.queue("DLG SELECT 1007 0");
    ui.queue("DLG SET 1008 0.5");
    // The list box sorts without regard to case, giving aluminium, Brass, Steel. "brass" therefore
    // matches row 1, and row 0 in the next line is aluminium.
    ui.queue("DLG SELECT 1009 \"brass\"");
    ui.queue("DLG DBLCLICK 1009 0");
    ui.queue("DLG SELECT 1010 1");
    ui.step([&] {
        EXPECT_EQ(dialog.control<ui::Edit>(1001).text(), "Oversized ")
            << "the edit's limit is 10 bytes";
        EXPECT_EQ(dialog.control<ui::Edit>(1002).text(), "first\r\nsecond");
        EXPECT_EQ(dialog.control<ui::Edit>(1002).lineCount(), 2);
        EXPECT_TRUE(dialog.control<ui::CheckBox>(1003).isChecked());
        // 1004 was checked at opening, and no line names it. Checking 1003 cleared it, and that
        // clearing adds no entry to the log.
        EXPECT_FALSE(dialog.control<ui::CheckBox>(1004).isChecked());
        EXPECT_TRUE(dialog.control<ui::CheckBox>(1006).isChecked());
        EXPECT_EQ(dialog.control<ui::ComboBox>(1007).selectedText(), "in") << "sorted: in, m, mm";
        EXPECT_EQ(dialog.control<ui::ComboBox>(1008).text(), "0.5");
        EXPECT_EQ(dialog.control<ui::ListBox>(1009).selectedText(), "aluminium");
        EXPECT_EQ(dialog.control<ui::ListView>(1010).selectedRow(), 1);
        EXPECT_EQ(dialog.focused(), dialog.find(1010));
    });
    // From here to the click on 4242 each line is refused with a message in the transcript, while
    // the dialog stays open and the log gains nothing. The final click on 1 is what ends the run.
    ui.queue("DLG CLICK 1018");
    ui.queue("DLG CLICK 1017");
    ui.queue("DLG SET 1016 changed");
    ui.queue("DLG SET 1007 typed");
    ui.queue("DLG SELECT 1007 9");
    ui.queue("DLG CLICK 4242");
    ui.queue("DLG CLICK 1");

    EXPECT_EQ(dialog.doModal(nullptr), ui::kIdOk);
    EXPECT_EQ(dialog.okText, "Oversized ");
    // The order inside one action matters too: a double-click first selects the row and then
    // reports the double-click, and selecting a list view row reports the selection before the
    // list click.
    EXPECT_THAT(dialog.log,
                ElementsAre("1001 text", "1002 text", "1003 clicked", "1006 clicked",
                            "1007 selection", "1007 selection", "1008 text", "1009 selection 1",
                            "1009 selection 0", "1009 double-clicked 0", "1010 selection 1",
                            "1010 list-click 1"));
    std::string t = ui.transcript();
    EXPECT_THAT(t, HasSubstr("[dialog 100 \"Every Control\"]\n"));
    EXPECT_THAT(t, HasSubstr("DLG: control 1018 (button) is disabled\n"));
    EXPECT_THAT(t, HasSubstr("DLG: control 1017 (label) is hidden\n"));
    EXPECT_THAT(t, HasSubstr("DLG: control 1016 (edit) is read-only\n"));
    EXPECT_THAT(
        t, HasSubstr("DLG: control 1007 (drop-down list) only takes a choice from its list\n"));
    EXPECT_THAT(t, HasSubstr("DLG: control 1007 (drop-down list) has no entry 9\n"));
    EXPECT_THAT(t, HasSubstr("DLG: no control 4242 in dialog 100\n"));
    EXPECT_THAT(t, HasSubstr("[dialog 100 closed with 1 (OK)]\n"));
    // The controls keep their state after the dialog closed.
    EXPECT_EQ(dialog.control<ui::Edit>(1002).text(), "first\r\nsecond");
}

// One scripted run: the lines to feed, the id doModal() must return and a text the transcript must
// contain. An empty said matches every transcript, so those cases check only the result and the
// used-up queue.
struct EndingCase {
    const char* name;
    std::vector<std::string> lines;
    int result;
    const char* said; ///< a line the backend prints, or ""
};

class DialogEnding : public testing::TestWithParam<EndingCase> {};

// Each case gets a fresh backend and dialog, so no state carries over between them.
TEST_P(DialogEnding, ReturnsTheIdItWasEndedWith) {
    Automation ui;
    EveryControl dialog;
    for (const std::string& line : GetParam().lines)
        ui.queue(line);
    EXPECT_EQ(dialog.doModal(nullptr), GetParam().result);
    EXPECT_THAT(ui.transcript(), HasSubstr(GetParam().said));
    // A dialog that ended too early would leave lines in the queue. This catches a run that
    // returns the right id for the wrong reason.
    EXPECT_EQ(ui.pending(), 0u);
}

// A case meant to stay open after its first line needs a second line to end it. In the multi-line
// case, an Enter that pressed OK would return kIdOk and leave the ESC line pending, so both checks
// would fail.
const EndingCase kEndings[] = {
    {"OkButton", {"DLG CLICK 1"}, ui::kIdOk, ""},
    {"CancelButton", {"DLG CLICK 2"}, ui::kIdCancel, ""},
    {"EnterInAnEditPressesTheDefaultButton", {"DLG KEY 1001 ENTER"}, ui::kIdOk, ""},
    {"EnterOnAFocusedButtonPressesThatButton", {"DLG KEY 2 ENTER"}, ui::kIdCancel, ""},
    {"EnterInAMultiLineEditMakesANewLine",
     {"DLG KEY 1002 ENTER", "DLG KEY 1002 ESC"},
     ui::kIdCancel,
     ""},
    {"EscapeIsCancel", {"DLG KEY 1009 ESC"}, ui::kIdCancel, ""},
    {"CloseBoxIsCancel", {"DLG CLOSE"}, ui::kIdCancel, ""},
    {"AHandlerEndsWithItsOwnId", {"DLG CLICK 1015"}, 3, "[dialog 100 closed with 3]"},
    {"EndOfInputCancelsAndSaysSo",
     {"DLG SHOW"},
     ui::kIdCancel,
     "end of input: dialog 100 cancelled\n"},
    {"OtherLinesAreIgnored",
     {"LINE 0,0 1,1", "DLG CLICK 2"},
     ui::kIdCancel,
     "a dialog is open; line ignored: LINE 0,0 1,1\n"},
    {"MalformedLinesAreReported",
     {"DLG CHECK 1003 MAYBE", "DLG CLICK 2"},
     ui::kIdCancel,
     "DLG: DLG CHECK needs ON or OFF\n"},
};

// The case names become part of the test names, so googletest needs them to be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, DialogEnding, testing::ValuesIn(kEndings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Keyboard, TabAndShiftTabFollowTheTemplateSkippingWhatCannotBeReached) {
    Automation ui;
    EveryControl dialog;
    // Holds the focused id at the start and after each key: 1 start, 12 Tabs and 1 Shift+Tab make
    // the 14 ids compared at the end.
    std::vector<int> seen;
    // The keys go the way a "DLG KEY <focused> TAB" line sends them.
    auto press = [&](ui::Modifiers modifiers) {
        // perform() acts at once, so the new focus can be read on the next line. A queued line
        // would run only after this step had returned.
        ui::ActionResult r =
            dialog.perform(ui::Action::keyPress(dialog.focused()->id(), ui::Key::Tab, modifiers));
        EXPECT_TRUE(r.done) << r.message;
        seen.push_back(dialog.focused()->id());
    };
    ui.step([&] {
        seen.push_back(dialog.focused()->id());
        // Twelve Tabs lead from 1001 to the Cancel button, id 2, with 1016 as the stop just before
        // it. That is why the Shift+Tab below must land on 1016 again.
        for (int i = 0; i < 12; ++i)
            press({});
        EXPECT_EQ(dialog.control<ui::Edit>(1016).selection(), (ui::TextRange{0, 5}))
            << "tabbing into an edit selects its text";
        press(ui::Modifier::Shift);
    });
    ui.queue("DLG CLICK 2");
    dialog.doModal(nullptr);
    // 1016 is read-only but reachable; 1017 is hidden and 1018 disabled.
    EXPECT_THAT(seen, ElementsAre(1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1015,
                                  1016, 2, 1016));
}

/// An edit that handles Tab itself, jumping between "XXX" markers the way
/// a note editor does, and leaves other keys to the edit.
class MarkerEdit : public ui::Edit {
public:
    using Edit::Edit;
    // Returns Handled only when it has moved to a marker. In every other case the base class
    // decides, which is how Tab still leaves the control once the markers run out.
    ui::KeyResult onKey(const ui::KeyEvent& key) override {
        if (key.key != ui::Key::Tab)
            return Edit::onKey(key);
        ui::TextRange s = selection();
        std::size_t found;
        if (!key.shift()) {
            // A caret at 0 or a fully selected text, the state after tabbing into an edit, counts
            // as not having started, so a marker at the very beginning can be found. Otherwise the
            // search starts one past the selection's start and so skips the marker already
            // selected: from {6, 9} it looks from 7 and finds 20.
            bool fromStart =
                s.start == 0 && (s.end == 0 || s.end == static_cast<int>(text().size()));
            found = text().find("XXX", fromStart ? 0 : static_cast<std::size_t>(s.start) + 1);
        } else {
            // Nothing can lie before position 0, and the subtraction below would wrap around to a
            // huge unsigned value and make rfind() search the whole text.
            if (s.start == 0)
                return Edit::onKey(key);
            // rfind() accepts a match that begins at or before the given position. With the marker
            // at 20 selected it searches back from 19 and finds the one at 6.
            found = text().rfind("XXX", static_cast<std::size_t>(s.start) - 1);
        }
        if (found == std::string::npos)
            return Edit::onKey(key);
        // The 3 is the length of "XXX", so the whole marker ends up selected.
        setSelection(static_cast<int>(found), static_cast<int>(found) + 3);
        scrollCaret();
        return ui::KeyResult::Handled;
    }
};

TEST(Subclassing, AProgramsControlClassHandlesKeysBeforeTheDialog) {
    Automation ui;
    EveryControl dialog;
    // The replacement is made before doModal(), and later lookups of 1002 by its base type return
    // this same object.
    MarkerEdit& note = dialog.subclass<MarkerEdit>(1002);
    EXPECT_EQ(&dialog.control<ui::Edit>(1002), &note);
    EXPECT_TRUE(note.has(ui::ControlStyle::MultiLine)) << "the subclass is built on the template";
    std::vector<ui::TextRange> selections;
    // The text is set in a step, once the dialog is running. The caret goes to 0 so that the first
    // Tab searches from the beginning; the markers in this text start at 6 and 20.
    ui.step([&] {
        note.setText("Drill XXX deep, tap XXX.");
        note.setFocus();
        note.setCaret(0);
    });
    ui.queue("DLG KEY 1002 TAB");
    ui.step([&] { selections.push_back(note.selection()); });
    ui.queue("DLG KEY 1002 TAB");
    ui.step([&] { selections.push_back(note.selection()); });
    ui.queue("DLG KEY 1002 SHIFT+TAB");
    ui.step([&] { selections.push_back(note.selection()); });
    // The first of these two Tabs goes from the marker at 6 back to the one at 20. The second
    // searches from 21, finds nothing and falls through to the dialog.
    ui.queue("DLG KEY 1002 TAB");
    ui.queue("DLG KEY 1002 TAB");
    ui.step([&] { EXPECT_EQ(dialog.focused()->id(), 1003) << "no marker left: Tab moves on"; });
    ui.queue("DLG CLICK 2");
    dialog.doModal(nullptr);
    EXPECT_THAT(selections,
                ElementsAre(ui::TextRange{6, 9}, ui::TextRange{20, 23}, ui::TextRange{6, 9}));
}

/// The nesting sample: message boxes and an inner dialog from handlers.
class Outer : public ui::Dialog {
public:
    // Both handlers block inside the click until their box or dialog is answered. Meanwhile the
    // queued lines go to whatever is on top, not to this dialog.
    Outer() : Dialog("samples", 300) {
        bind(3001, ui::Event::Clicked, [this] {
            answers.push_back(ui::messageBox(this, "Save the changes?", "Save?",
                                             ui::MessageButtons::YesNoCancel,
                                             ui::MessageIcon::Question));
        });
        bind(3002, ui::Event::Clicked, [this] {
            Inner inner;
            int result = inner.doModal(this);
            innerResults.push_back(result);
            // The inner dialog has already closed here, but its controls can still be read while
            // the object lives. A text is kept only for OK, so innerTexts can be shorter than
            // innerResults.
            if (result == ui::kIdOk)
                innerTexts.push_back(inner.control<ui::Edit>(3101).text());
        });
    }

    // The handler above may use this class before its definition because member function bodies,
    // including the constructor's, are compiled as if the enclosing class were complete.
    class Inner : public ui::Dialog {
    public:
        Inner() : Dialog("samples", 301) {}
        void onOK() override {
            // Validation that keeps the dialog open, as note dialogs do.
            if (control<ui::Edit>(3101).text().empty()) {
                // The box is opened over the inner dialog and answered before the return. Without
                // the return, Dialog::onOK() would follow and close the dialog with an empty text.
                ui::messageBox(this, "You must specify some type of text.", "No Note",
                               ui::MessageButtons::Ok, ui::MessageIcon::Exclamation);
                return;
            }
            Dialog::onOK();
        }
    };

    std::vector<int> answers;
    std::vector<int> innerResults;
    std::vector<std::string> innerTexts;
};

TEST(ModalNesting, MessageBoxesAndDialogsOpenFromHandlersAndReturnExactIds) {
    Automation ui;
    ui::setApplicationName("cadhost");
    Outer outer;
    ui.queue("DLG CLICK 3001");
    ui.queue("DLG CLICK 1"); // refused: a message box is up
    ui.queue("DLG OK");      // refused: it has no OK button
    ui.queue("DLG YES");
    ui.queue("DLG CLICK 3001");
    ui.queue("DLG NO");
    ui.queue("DLG CLICK 3001");
    ui.queue("DLG CANCEL");
    ui.queue("DLG CLICK 3002");
    ui.step(
        [&] { EXPECT_EQ(ui.dialog()->templateId(), 301) << "the inner dialog is the one on top"; });
    // 3101 is still empty, so this OK only brings up the validation box. The lines below dismiss
    // it, fill in the text and press OK again, which then closes the dialog with 1.
    ui.queue("DLG CLICK 1");
    ui.step([&] { EXPECT_TRUE(ui.backend().boxIsOpen()); });
    ui.queue("DLG OK");
    ui.queue("DLG SET 3101 inner text");
    ui.queue("DLG CLICK 1");
    ui.queue("DLG CLICK 3002");
    // Escape takes the cancel path, so the empty text isn't validated and no further box appears.
    // The next click on 1 therefore reaches the outer dialog.
    ui.queue("DLG KEY 3101 ESC");
    ui.queue("DLG CLICK 1");
    EXPECT_EQ(outer.doModal(nullptr), ui::kIdOk);

    EXPECT_THAT(outer.answers, ElementsAre(ui::kIdYes, ui::kIdNo, ui::kIdCancel));
    EXPECT_THAT(outer.innerResults, ElementsAre(ui::kIdOk, ui::kIdCancel));
    EXPECT_THAT(outer.innerTexts, ElementsAre("inner text"));
    std::string t = ui.transcript();
    EXPECT_THAT(
        t, HasSubstr("[message box \"Save?\" Yes No Cancel (question)]\n  Save the changes?\n"));
    EXPECT_THAT(t, HasSubstr("DLG: a message box is open; answer it with Yes No Cancel\n"));
    EXPECT_THAT(t, HasSubstr("DLG: the message box has no OK button\n"));
    EXPECT_THAT(t, HasSubstr("[message box \"No Note\" OK (exclamation)]\n"));
    // Three boxes come from the clicks on 3001 and the fourth is the validation box. The refused
    // lines leave the open box as it is and add no record.
    ASSERT_EQ(ui.messageBoxes().size(), 4u);
    EXPECT_EQ(ui.messageBoxes()[3].answer, ui::kIdOk);
    EXPECT_THAT(ui.events(), ElementsAre("dialog 300 opened", "dialog 301 opened",
                                         "dialog 301 closed with 1", "dialog 301 opened",
                                         "dialog 301 closed with 2", "dialog 300 closed with 1"));
}

TEST(MessageBoxes, TakeTheApplicationsNameAsDefaultCaptionAndAnswerAtEndOfInput) {
    Automation ui;
    ui::setApplicationName("BRQ3 Stock Lengths Editor");
    // This is the only queued line and the first box uses it up. The later boxes find the queue
    // empty and get their end-of-input answer: No for Yes/No, Cancel for Yes/No/Cancel.
    ui.queue("DLG CANCEL"); // an OK-only box takes Escape as OK
    EXPECT_EQ(ui::messageBox(nullptr, "Invalid Master Database Argument\n"), ui::kIdOk);
    ui::alert("Careful");
    EXPECT_EQ(ui::messageBox(nullptr, "Do you wish to write out data?", "BRQ3 Stock Lengths Editor",
                             ui::MessageButtons::YesNo),
              ui::kIdNo);
    EXPECT_EQ(ui::messageBox(nullptr, "Save?", "Save?", ui::MessageButtons::YesNoCancel),
              ui::kIdCancel);
    ASSERT_EQ(ui.messageBoxes().size(), 4u);
    EXPECT_EQ(ui.messageBoxes()[0].request.caption, "BRQ3 Stock Lengths Editor");
    EXPECT_EQ(ui.messageBoxes()[1].request.icon, ui::MessageIcon::Exclamation);
    EXPECT_EQ(ui.messageBoxes()[1].request.caption, "BRQ3 Stock Lengths Editor");
    EXPECT_THAT(ui.transcript(), HasSubstr("end of input: message box answered No\n"));
    EXPECT_THAT(ui.transcript(), HasSubstr("end of input: message box answered Cancel\n"));
    // The name is set through a free function and would outlive this test, so it is emptied for
    // the tests that follow.
    ui::setApplicationName("");
}

// No Automation is created here, which is what leaves the calls without a backend. Both the
// message box and the file dialog must then return at once and log one line each.
TEST(MessageBoxes, WithoutABackendAreLoggedAndAnswerTheirMostCautiousButton) {
    std::vector<std::string> logged;
    ui::LogSink previous = ui::setLogSink([&](std::string_view m) { logged.emplace_back(m); });
    EXPECT_EQ(ui::messageBox(nullptr, "text", "caption", ui::MessageButtons::YesNo), ui::kIdNo);
    EXPECT_EQ(ui::openFileDialog(nullptr, {}).outcome, ui::FileDialogOutcome::Failed);
    // The sink refers to the local vector, so it has to be replaced before the test ends. This is
    // done ahead of the ASSERT, which would return from the test on failure and leave a dangling
    // reference behind.
    ui::setLogSink(std::move(previous));
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_THAT(logged[0], HasSubstr("caption: text"));
}

/// A window whose loading waits for a one-shot timer, as a program does
/// that wants its window on screen before it loads.
class Loader : public ui::Dialog {
public:
    Loader() : Dialog("samples", 100) {}
    bool onInitDialog() override {
        // Timer 1 does the loading once, and timer 2 repeats and only counts. onTimer() tells them
        // apart by these ids.
        setTimer(1, std::chrono::milliseconds(5), ui::TimerMode::OneShot);
        setTimer(2, std::chrono::milliseconds(1000));
        return true;
    }
    void onTimer(int id) override {
        if (id == 2) {
            ++ticks;
            return;
        }
        // The wait cursor lasts as long as this object, so it is on during the loading and off
        // again when the handler returns.
        ui::WaitCursor wait;
        waitShown = ui::WaitCursor::isShown();
        control<ui::ListView>(1010).insertColumn(0, "Programs", 100);
        // Each run of the loading adds one row, so the row count tells the tests how often timer 1
        // fired.
        control<ui::ListView>(1010).addRow("Loaded");
        if (failLoading)
            ui::messageBox(this, "cannot open the database\n");
    }
    int ticks = 0;
    bool waitShown = false;
    bool failLoading = false;
};

TEST(Timers, FireWhenTheLoopWaitsForInputOneShotOnceRepeatingEachTime) {
    Automation ui;
    Loader dialog;
    ui.step([&] {
        EXPECT_EQ(dialog.control<ui::ListView>(1010).rowCount(), 1)
            << "loaded before the first action";
        EXPECT_EQ(dialog.ticks, 1);
    });
    ui.queue("DLG SHOW");
    ui.queue("DLG SHOW");
    // The first step saw 1 tick, and the two DLG SHOW lines in between bring it to 3. The expected
    // number depends on how many lines stand between the steps.
    ui.step([&] { EXPECT_EQ(dialog.ticks, 3); });
    ui.queue("DLG CLICK 2");
    dialog.doModal(nullptr);
    EXPECT_EQ(dialog.control<ui::ListView>(1010).rowCount(), 1) << "the one-shot timer fired once";
    EXPECT_TRUE(dialog.waitShown);
    EXPECT_FALSE(ui::WaitCursor::isShown());
    EXPECT_THAT(ui.events(), testing::Contains("wait cursor on"));
    EXPECT_THAT(ui.events(), testing::Contains("wait cursor off"));
    // A one-shot timer leaves the list once it has fired. The size is tested first so that the
    // index is valid.
    EXPECT_TRUE(dialog.timers().size() == 1 && dialog.timers()[0].id == 2)
        << "the repeating one stays set";
}

// The box waits for input inside the handler of timer 1, and waiting is when timers fire. Had the
// one-shot timer still been set at that point, there would be a second row and a second box.
TEST(Timers, AMessageBoxFromATimerHandlerDoesNotFireTheTimerAgain) {
    Automation ui;
    Loader dialog;
    dialog.failLoading = true;
    dialog.killTimer(2);
    ui.queue("DLG OK");
    ui.queue("DLG CLICK 2");
    dialog.doModal(nullptr);
    EXPECT_EQ(dialog.control<ui::ListView>(1010).rowCount(), 1);
    EXPECT_EQ(ui.messageBoxes().size(), 1u);
}

class HelpfulDialog : public ui::Dialog {
public:
    explicit HelpfulDialog(std::filesystem::path file)
        : Dialog("samples", 100), m_file(std::move(file)) {}
    // Runs when F1 is pressed and keeps each outcome, so the test can check both the result and
    // that help was asked for exactly once.
    void onHelp() override { results.push_back(ui::showHelp(this, m_file)); }
    std::vector<ui::HelpResult> results;

private:
    std::filesystem::path m_file;
};

TEST(Help, F1OpensTheHelpFileFoundWithoutRegardToCase) {
    testing_support::TempDir folder("ui-help");
    testing_support::writeFile(folder / "vistag.hlp", "<html><body>Contents</body></html>");
    Automation ui;
    HelpfulDialog dialog(folder / "Vistag.hlp");
    ui.queue("DLG KEY 1001 F1");
    ui.queue("DLG CLICK 2");
    dialog.doModal(nullptr);
    EXPECT_THAT(dialog.results, ElementsAre(ui::HelpResult::Shown));
    // The event carries the spelling found on disk, "vistag.hlp", and not the "Vistag.hlp" that
    // was asked for.
    EXPECT_THAT(ui.events(), testing::Contains((std::string("help ") +
                                                (folder / "vistag.hlp").string() + " (contents)")));

    std::vector<std::string> logged;
    ui::LogSink previous = ui::setLogSink([&](std::string_view m) { logged.emplace_back(m); });
    // A help file that doesn't exist gives Failed and one log line, even with a backend present.
    EXPECT_EQ(ui::showHelp(nullptr, folder / "BrqLdr.hlp"), ui::HelpResult::Failed);
    ui::setLogSink(std::move(previous));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_THAT(logged[0], HasSubstr("help file not found"));
}

TEST(FileDialog, RefusesMissingFilesAddsTheDefaultExtensionAndCancels) {
    testing_support::TempDir folder("ui-file");
    testing_support::writeFile(folder / "BRQ3.MDB", "");
    std::vector<ui::FileFilter> filters;
    // The string is a run of name and pattern pairs, each part ended by a bar, so four parts give
    // two filters. The single part parsed below has no pattern to go with it and is rejected.
    ASSERT_TRUE(ui::parseFilterPairs("BRQ3.mdb|BRQ3.mdb|BrqLdr.mdb|BrqLdr.mdb|", filters));
    EXPECT_THAT(filters, ElementsAre(ui::FileFilter{"BRQ3.mdb", "BRQ3.mdb"},
                                     ui::FileFilter{"BrqLdr.mdb", "BrqLdr.mdb"}));
    std::vector<ui::FileFilter> odd;
    EXPECT_FALSE(ui::parseFilterPairs("BRQ3.mdb|", odd));

    ui::FileDialogRequest request;
    request.title = "Locate BRQ Leader Database";
    request.defaultExtension = "MDB";
    request.filters = filters;
    request.flags = {ui::FileDialogFlag::FileMustExist, ui::FileDialogFlag::NoChangeDir};

    Automation ui;
    // A missing file is reported and the dialog keeps waiting, as it does after the click below,
    // which is no valid answer to it. Only the third line ends the call.
    ui.queue("DLG FILE " + (folder / "missing.mdb").string());
    ui.queue("DLG CLICK 1");
    // The name comes without an extension. "MDB" is added before the check for existence, so the
    // path becomes BRQ3.MDB, the file created above, and is accepted.
    ui.queue("DLG FILE " + (folder / "BRQ3").string());
    ui::FileDialogResult chosen = ui::openFileDialog(nullptr, request);
    EXPECT_EQ(chosen.outcome, ui::FileDialogOutcome::Ok);
    EXPECT_EQ(chosen.path, (folder / "BRQ3.MDB").string());
    std::string t = ui.transcript();
    EXPECT_THAT(t, HasSubstr("[file dialog \"Locate BRQ Leader Database\"]\n  files: BRQ3.mdb "
                             "(BRQ3.mdb), BrqLdr.mdb "
                             "(BrqLdr.mdb)\n"));
    EXPECT_THAT(t, HasSubstr("DLG: file not found: " + (folder / "missing.mdb").string() + "\n"));
    EXPECT_THAT(t, HasSubstr("DLG: a file dialog is open; answer it with FILE <path> or CANCEL\n"));

    // One line serves two calls: the first is cancelled by it and the second by the empty queue.
    // Both return Cancel, so only the transcript shows that the end of input was noticed.
    ui.queue("DLG CANCEL");
    EXPECT_EQ(ui::openFileDialog(nullptr, request).outcome, ui::FileDialogOutcome::Cancel);
    EXPECT_EQ(ui::openFileDialog(nullptr, request).outcome, ui::FileDialogOutcome::Cancel)
        << "end of input";
    EXPECT_THAT(ui.transcript(), HasSubstr("end of input: file dialog cancelled\n"));
}

// The result tells whether the line was a dialog line, not whether it did anything. Leading blanks
// and letter case don't matter, but DLG must be a whole word, so "DLGX" is turned down. The two
// lines returned as false leave no message.
TEST(WithoutADialog, DialogLinesAreReportedAndSkipped) {
    Automation ui;
    EXPECT_TRUE(ui.backend().handleLineWithoutDialog("DLG CLICK 1"));
    EXPECT_TRUE(ui.backend().handleLineWithoutDialog("  dlg yes"));
    EXPECT_FALSE(ui.backend().handleLineWithoutDialog("LINE 0,0 1,1"));
    EXPECT_FALSE(ui.backend().handleLineWithoutDialog("DLGX"));
    EXPECT_EQ(ui.transcript(), "no dialog is open\nno dialog is open\n");
}

} // namespace
