// The order in which editor reactors and database reactors hear a command,
// a cancelled or failed command, a transparent command, AutoLISP, a
// "C:" command, queued expressions and (command) from AutoLISP; and that
// CMDNAMES and CMDACTIVE read true from inside the notifications.
#include "DrawingFixture.h"
#include "EditorHarness.h"

#include "platform/cad/db/AcDbReactors.h"
#include "platform/cad/db/persist/UndoManager.h"
#include "platform/cad/ed/AcEditorReactor.h"
#include "platform/cad/ed/CommandStack.h"
#include "platform/cad/ed/Selection.h"
#include "platform/cad/ed/ads.h"
#include "platform/cad/lisp/adslisp.h"
#include "platform/cad/rx/AcRxClass.h"

#include "platform/cad/db/AcDbIdMapping.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace {

using testing_support::EditorHarness;

// Records what reactors hear while scripts run, as one list of strings in the order of arrival.
// The editor reactor, the database reactor and the test commands all append to this log, so a
// single comparison proves how commands, AutoLISP and database changes interleave. The fixture
// empties it, registers the commands and attaches both reactors before each test; the test then
// runs a script and compares the log. Some callbacks also read CMDNAMES and CMDACTIVE on the spot,
// which ties those values to the moment of the notification.
std::vector<std::string> g_log;

std::string getString(const char* var) {
    resbuf rb;
    if (ads_getvar(var, &rb) != RTNORM || rb.restype != RTSTR)
        return "?";
    // Copied first, because the string from ads_getvar belongs to the caller and is freed on the
    // next line. A failed read gives "?", which no expected log contains.
    std::string s = rb.resval.rstring;
    acutDelString(rb.resval.rstring);
    return s;
}

int getShort(const char* var) {
    resbuf rb;
    // A failed read gives -1, which cannot be mistaken for the 0 of an idle editor.
    if (ads_getvar(var, &rb) != RTNORM || rb.restype != RTSHORT)
        return -1;
    return rb.resval.rint;
}

class RecordingEditorReactor : public AcEditorReactor {
public:
    // When set, the translation step below reports an error, which makes the host abort the clone.
    bool refuseClone = false;
    void commandWillStart(const char* cmd) override {
        g_log.push_back(std::string("commandWillStart ") + cmd + " [" + getString("CMDNAMES") +
                        " " + std::to_string(getShort("CMDACTIVE")) + "]");
    }
    void commandEnded(const char* cmd) override {
        g_log.push_back(std::string("commandEnded ") + cmd + " [" + getString("CMDNAMES") + "]");
    }
    void commandCancelled(const char* cmd) override {
        g_log.push_back(std::string("commandCancelled ") + cmd);
    }
    void commandFailed(const char* cmd) override {
        g_log.push_back(std::string("commandFailed ") + cmd);
    }
    void lispWillStart(const char* line) override {
        g_log.push_back(std::string("lispWillStart ") + line + " [" +
                        std::to_string(getShort("CMDACTIVE")) + "]");
    }
    void lispEnded() override { g_log.push_back("lispEnded"); }
    void beginDeepClone(AcDbDatabase*, AcDbIdMapping& map) override {
        g_log.push_back("beginDeepClone " + std::to_string(map.deepCloneContext()));
    }
    void beginDeepCloneXlation(AcDbIdMapping& map, Acad::ErrorStatus* status) override {
        // The pairs are counted by walking the map at this moment, so the log shows how many
        // objects were already cloned when translation begins.
        int pairs = 0;
        AcDbIdMappingIter it(map);
        for (it.start(); !it.done(); it.next())
            ++pairs;
        g_log.push_back("beginDeepCloneXlation " + std::to_string(pairs) + " pairs");
        // The status is written only to refuse; otherwise it stays as the host passed it.
        if (refuseClone)
            *status = Acad::eNullObjectId;
    }
    void abortDeepClone(AcDbIdMapping&) override { g_log.push_back("abortDeepClone"); }
    void endDeepClone(AcDbIdMapping&) override { g_log.push_back("endDeepClone"); }
    void unknownCommand(const char* cmd, AcDbVoidPtrArray*) override {
        g_log.push_back(std::string("unknownCommand ") + cmd);
    }
};

class RecordingDbReactor : public AcDbDatabaseReactor {
public:
    void objectAppended(const AcDbDatabase*, const AcDbObject* obj) override {
        g_log.push_back(std::string("objectAppended ") + obj->isA()->name());
    }
};

// Draws into the current editor's database, the one the fixture's database reactor watches, so
// each run logs one objectAppended. Both TESTADD and TESTT use it.
void addLineCommand() {
    testing_support::addLine(*cad::ed::Editor::current().database(), AcGePoint3d(0, 0, 0),
                             AcGePoint3d(1, 1, 0));
}

void askCommand() {
    ads_point p;
    int rc = ads_getpoint(nullptr, "\nPoint: ", p);
    // RTCAN is logged by name and other codes as numbers, so a point that was given shows as 5100,
    // the value of RTNORM.
    g_log.push_back(std::string("ask returned ") + (rc == RTCAN ? "RTCAN" : std::to_string(rc)));
}

void failCommand() {
    // The exception leaves the command function on purpose: the command loop has to turn it into
    // commandFailed and show its text.
    throw std::runtime_error("disk on fire");
}

void queueCommand() {
    // The expression does not run here but after the command has ended, as the log of the queue
    // test shows.
    ads_queueexpr("(princ \"queued\")");
}

// COPY's core: the last entity deep-cloned into model space.
void copyCommand() {
    AcDbDatabase* db = cad::ed::Editor::current().database();
    ads_name last;
    AcDbObjectId id;
    // With nothing drawn yet there is no last entity, and the command ends normally without
    // copying.
    if (ads_entlast(last) != RTNORM || acdbGetObjectId(id, last) != Acad::eOk)
        return;
    AcDbObjectIdArray ids;
    ids.append(id);
    AcDbObjectId owner = db->modelSpaceId();
    AcDbIdMapping map;
    // A refused clone comes back as an error code, not an exception, so the command has to mark
    // itself as failed; otherwise it would be announced as ended.
    if (db->deepCloneObjects(ids, owner, map) != Acad::eOk)
        cad::ed::Editor::current().markCommand(cad::ed::CommandOutcome::Failed);
}

class Notify : public testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        auto& stack = cad::ed::CommandStack::instance();
        // Flags of 0 make a command modal. TESTT below runs the same function and differs in its
        // Transparent flag, so the tests can set one against the other.
        stack.add("EDTESTS", "TESTADD", "TESTADD", 0, addLineCommand);
        stack.add("EDTESTS", "TESTASK", "TESTASK", 0, askCommand);
        stack.add("EDTESTS", "TESTFAIL", "TESTFAIL", 0, failCommand);
        stack.add("EDTESTS", "TESTQUEUE", "TESTQUEUE", 0, queueCommand);
        stack.add("EDTESTS", "TESTCOPY", "TESTCOPY", 0, copyCommand);
        stack.add("EDTESTS", "TESTT", "TESTT",
                  static_cast<cad::ed::CommandFlags>(cad::ed::CommandFlag::Transparent),
                  addLineCommand);
        acedEditor->addReactor(&m_editorReactor);
        host.editor.database()->addReactor(&m_dbReactor);
    }
    void TearDown() override {
        // Both reactors are members declared after host and are destroyed before it, so they must
        // be detached here or the editor would keep pointers to dead objects while it shuts down.
        // The database is looked up again, so a test must not replace the drawing in between.
        acedEditor->removeReactor(&m_editorReactor);
        host.editor.database()->removeReactor(&m_dbReactor);
    }
    EditorHarness host;
    RecordingEditorReactor m_editorReactor;
    RecordingDbReactor m_dbReactor;
};

using Log = std::vector<std::string>;

TEST_F(Notify, ACommandIsAnnouncedAroundItsChanges) {
    host.run("TESTADD\n");
    // CMDACTIVE 5: a command (1) from a script (4).
    EXPECT_EQ(g_log, (Log{"commandWillStart TESTADD [TESTADD 5]", "objectAppended AcDbLine",
                          "commandEnded TESTADD [TESTADD]"}));
}

TEST_F(Notify, CancelAndFailureEndCommandsTheirOwnWay) {
    // The last TESTASK has no answer at all: the end of the script cancels a waiting prompt just
    // as ^C does.
    std::string out = host.run("TESTASK ^C\nTESTFAIL\nTESTASK");
    EXPECT_EQ(g_log, (Log{"commandWillStart TESTASK [TESTASK 5]", "ask returned RTCAN",
                          "commandCancelled TESTASK", "commandWillStart TESTFAIL [TESTFAIL 5]",
                          "commandFailed TESTFAIL", "commandWillStart TESTASK [TESTASK 5]",
                          "ask returned RTCAN", "commandCancelled TESTASK"}));
    EXPECT_NE(out.find("TESTFAIL failed: disk on fire"), std::string::npos) << out;
}

TEST_F(Notify, TransparentCommandsNestInsideTheOneTheyInterrupt) {
    // The apostrophe starts TESTT while TESTASK waits for its point. Afterwards the same prompt
    // takes 1,1, so "ask returned" comes after the whole of TESTT.
    host.run("TESTASK 'TESTT 1,1\n");
    // CMDACTIVE 7: command, transparent command, script.
    EXPECT_EQ(g_log, (Log{"commandWillStart TESTASK [TESTASK 5]",
                          "commandWillStart TESTT [TESTASK'TESTT 7]", "objectAppended AcDbLine",
                          "commandEnded TESTT [TESTASK'TESTT]", "ask returned 5100",
                          "commandEnded TESTASK [TESTASK]"}));
}

TEST_F(Notify, ModalCommandsRefuseTransparentUse) {
    std::string out = host.run("TESTASK 'TESTADD 1,1\n");
    EXPECT_NE(out.find("** That command may not be invoked transparently **"), std::string::npos)
        << out;
    // The three entries are TESTASK's start, its answer and its end; had TESTADD run, its own
    // start, line and end would make six.
    EXPECT_EQ(g_log.size(), 3u);
}

TEST_F(Notify, LispExpressionsCommandFunctionsAndQueuedExpressions) {
    // TWICE is typed like a command but announced as the expression (C:TWICE), with no
    // commandWillStart of its own; the two TESTADD calls inside it are announced as commands.
    // NOSUCH causes unknownCommand alone.
    host.run("(setq a 1)\n(defun c:twice () (command \"TESTADD\" \"TESTADD\") (princ))\n"
             "TWICE\nTESTQUEUE\nNOSUCH\n");
    // CMDACTIVE 36 is AutoLISP (32) in a script (4); 37 adds the command.
    EXPECT_EQ(g_log,
              (Log{"lispWillStart (setq a 1) [36]", "lispEnded",
                   "lispWillStart (defun c:twice () (command \"TESTADD\" \"TESTADD\") "
                   "(princ)) [36]",
                   "lispEnded", "lispWillStart (C:TWICE) [36]",
                   "commandWillStart TESTADD [TESTADD 37]", "objectAppended AcDbLine",
                   "commandEnded TESTADD [TESTADD]", "commandWillStart TESTADD [TESTADD 37]",
                   "objectAppended AcDbLine", "commandEnded TESTADD [TESTADD]", "lispEnded",
                   "commandWillStart TESTQUEUE [TESTQUEUE 5]", "commandEnded TESTQUEUE [TESTQUEUE]",
                   "lispWillStart (princ \"queued\") [36]", "lispEnded", "unknownCommand NOSUCH"}));
}

TEST_F(Notify, EachCommandIsOneUndoGroup) {
    cad::UndoManager* undo = cad::UndoManager::of(host.editor.database());
    ASSERT_NE(undo, nullptr);
    host.run("TESTADD\n(command \"TESTADD\" \"TESTADD\")\n");
    // A command from AutoLISP is a group of its own too.
    EXPECT_EQ(undo->numUndoGroups(), 3);
    EXPECT_EQ(undo->nextUndoName(), "TESTADD");
    // Undoing all three groups must leave the drawing without entities, which shows that no change
    // fell outside a group.
    ASSERT_EQ(undo->undo(3), Acad::eOk);
    EXPECT_TRUE(host.editor.selection().all(nullptr).empty());
}

TEST_F(Notify, DeepClonesAreAnnouncedInsideTheCommand) {
    host.run("TESTADD\n");
    // The line drawn first is only there to be copied, so its entries are dropped.
    g_log.clear();
    host.run("TESTCOPY\n");
    // The clone joins the drawing before its references are translated.
    EXPECT_EQ(g_log, (Log{"commandWillStart TESTCOPY [TESTCOPY 5]", "beginDeepClone 0",
                          "objectAppended AcDbLine", "beginDeepCloneXlation 1 pairs",
                          "endDeepClone", "commandEnded TESTCOPY [TESTCOPY]"}));
    // A reactor that refuses the translation aborts the clone, and the copy
    // is gone again.
    m_editorReactor.refuseClone = true;
    g_log.clear();
    // Counted before the refused copy, because the clone is appended before translation starts and
    // has to be taken out again when it aborts.
    std::size_t before = host.editor.selection().all(nullptr).size();
    host.run("TESTCOPY\n");
    EXPECT_NE(std::find(g_log.begin(), g_log.end(), "abortDeepClone"), g_log.end());
    EXPECT_EQ(g_log.back(), "commandFailed TESTCOPY");
    EXPECT_EQ(host.editor.selection().all(nullptr).size(), before);
}

TEST_F(Notify, CommandNamesAreEmptyWhenIdle) {
    // An empty script starts no command, so the loop simply runs out of input.
    host.run("");
    EXPECT_EQ(getString("CMDNAMES"), "");
    // Zero also means that the script bit, 4, is cleared once the source is used up.
    EXPECT_EQ(getShort("CMDACTIVE"), 0);
}

} // namespace
