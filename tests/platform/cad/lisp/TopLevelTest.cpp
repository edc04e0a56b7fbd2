// Top-level evaluation as the host starts it: the LISP notifications with
// each expression's first line, the start-up file and function, the queue of
// posted expressions, and the "C:" command functions.
#include "tests/platform/cad/lisp/LispFixture.h"

#include "tests/support/TempDir.h"

namespace {

using namespace lisp_test;

// Logs the interpreter's notifications as short strings, so that a test can compare a whole
// sequence of starts, cancels and ends at once. The fixture below attaches one log to its
// interpreter, and the tests then evaluate text directly, through the start-up calls, through the
// queue or through a command function. The log only grows, so a test that is interested in later
// events clears it first. The last test uses interpreters of its own to show which one the free
// functions act on.
class EventLog : public LispObserver {
public:
    void lispWillStart(const std::string& firstLine) override {
        events.push_back("start " + firstLine);
    }
    void lispEnded() override { events.push_back("end"); }
    void lispCancelled() override { events.push_back("cancel"); }
    std::vector<std::string> events;
};

class LispTopLevel : public LispFixture, public testing::Test {
protected:
    // The base class has already built the interpreter, and the log exists by the time this body
    // runs.
    LispTopLevel() { lisp.addObserver(log); }
    EventLog log;
};

// An empty event list is a real expectation: the source must announce nothing.
struct Announced {
    const char* source;
    std::vector<std::string> events;
};

class LispAnnounces : public LispTopLevel, public testing::WithParamInterface<Announced> {};

TEST_P(LispAnnounces, EachTopLevelExpressionWithItsFirstLine) {
    lisp.evaluate(GetParam().source);
    EXPECT_EQ(log.events, GetParam().events) << GetParam().source;
}

// A failed expression gives cancel and then end, so a start is always closed by an end, and the
// next expression still runs. The call (exit) is announced as cancelled too. The first line stops
// before \r\n and leaves out a comment behind the form. A text whose only form is unclosed never
// gets as far as a start.
INSTANTIATE_TEST_SUITE_P(
    Table, LispAnnounces,
    testing::Values(Announced{"(S::STARTUP)", {"start (S::STARTUP)", "cancel", "end"}},
                    Announced{"(defun c:foo ()\r\n  (princ))\n(c:foo)",
                              {"start (defun c:foo ()", "end", "start (c:foo)", "end"}},
                    Announced{"  (setq a 1)   ; set a\n'b  x",
                              {"start (setq a 1)", "end", "start 'b", "end", "start x", "end"}},
                    Announced{"(car 1) (setq ok t)",
                              {"start (car 1)", "cancel", "end", "start (setq ok t)", "end"}},
                    Announced{
                        "(ad_convertr1) (exit)",
                        {"start (ad_convertr1)", "cancel", "end", "start (exit)", "cancel", "end"}},
                    Announced{"(princ \"a\"", {}}, Announced{"", {}}));

TEST_F(LispTopLevel, LoadingAFileOrCallingFunctionsInsideAnExpressionIsOneEvaluation) {
    testing_support::TempDir dir;
    testing_support::writeFile(dir / "two.lsp", "(setq a 1)\n(setq b 2)\n");
    host.files["two.lsp"] = (dir / "two.lsp").string();
    // The two forms in the file and the eval run inside the outer progn, so only that one is
    // announced.
    lisp.evaluate("(progn (load \"two\") (eval '(setq c 3)))");
    EXPECT_EQ(log.events,
              (std::vector<std::string>{"start (progn (load \"two\") (eval '(setq c 3)))", "end"}));
}

TEST_F(LispTopLevel, IsEvaluatingOnlyWhileAnExpressionRuns) {
    bool during = false;
    // The function reads the state from within the evaluation, the only moment at which it should
    // be true.
    lisp.defineSubr("probe", 0, 0, [&during](Interpreter& l, Arguments) {
        during = l.isEvaluating();
        return Value();
    });
    EXPECT_FALSE(lisp.isEvaluating());
    lisp.evaluate("(probe)");
    EXPECT_TRUE(during);
    EXPECT_FALSE(lisp.isEvaluating());
}

TEST_F(LispTopLevel, RunsTheStartupFileAndFunctionOnlyWhenThere) {
    // With no file and no function there is no result at all, which is different from a failed
    // one, and nothing is announced.
    EXPECT_FALSE(lisp.loadStartupFile());
    EXPECT_FALSE(lisp.runStartupFunction());
    EXPECT_TRUE(log.events.empty());

    testing_support::TempDir dir;
    // Loading defines the function and sets the counter to 0. The 1 expected below shows that
    // loading did not call the function itself, as a second call would give 2.
    testing_support::writeFile(dir / "acad.lsp",
                               "(defun S::STARTUP () (setq started (1+ started)))\n"
                               "(setq started 0)\n");
    host.files["acad.lsp"] = (dir / "acad.lsp").string();
    std::optional<EvalResult> loaded = lisp.loadStartupFile();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->status, EvalStatus::Ok);
    std::optional<EvalResult> started = lisp.runStartupFunction();
    ASSERT_TRUE(started);
    EXPECT_EQ(resultText(*started), "1");
    EXPECT_EQ(log.events, (std::vector<std::string>{"start (load \"acad.lsp\")", "end",
                                                    "start (S::STARTUP)", "end"}));
}

TEST_F(LispTopLevel, DrainsQueuedExpressionsInOrderAndLeavesNewOnesForTheNextDrain) {
    lisp.defineSubr("requeue", 0, 0, [](Interpreter& l, Arguments) {
        l.queueExpression("(setq trail (cons 'again trail))");
        return Value();
    });
    // Each expression puts its symbol at the front, so the trail reads from newest to oldest.
    lisp.queueExpression("(setq trail (cons 'first trail))");
    lisp.queueExpression("(car 1)");
    lisp.queueExpression("(progn (requeue) (setq trail (cons 'third trail)))");
    // The failing (car 1) counts as drained and does not hold up the third expression. What that
    // one queues is left waiting, so an expression that requeues itself cannot keep a drain going
    // for ever.
    EXPECT_EQ(lisp.drainQueuedExpressions(), 3u);
    EXPECT_EQ(valueOf("trail"), "(THIRD FIRST)");
    EXPECT_EQ(lisp.queuedExpressionCount(), 1u);
    // The free function works on the active interpreter, which is this fixture's, as the trail
    // shows.
    EXPECT_EQ(drainQueuedExpressions(), 1u);
    EXPECT_EQ(valueOf("trail"), "(AGAIN THIRD FIRST)");
    EXPECT_EQ(lisp.drainQueuedExpressions(), 0u);
    EXPECT_EQ(log.events.front(), "start (setq trail (cons 'first trail))");
    // Three from the first drain and one from the second. The drain of the empty queue adds none.
    EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "end"), 4);
}

TEST_F(LispTopLevel, RunsCFunctionsAsCommands) {
    // C:DATA has the prefix but holds a number, and HELPER is a function without the prefix, so
    // neither counts as a command.
    run("(defun c:hello () (setq greeted t) (princ)) (defun c:Abc (/ x) 1) (setq c:data 5)"
        "(defun helper () nil)");
    EXPECT_TRUE(lisp.hasCommandFunction("hello"));
    EXPECT_TRUE(lisp.hasCommandFunction("HELLO"));
    EXPECT_FALSE(lisp.hasCommandFunction("DATA"));
    EXPECT_FALSE(lisp.hasCommandFunction("HELPER"));
    // The names come without the prefix, in upper case and sorted, although HELLO was defined
    // first.
    EXPECT_EQ(lisp.commandFunctionNames(), (std::vector<std::string>{"ABC", "HELLO"}));

    // The definitions above were announced as well and would otherwise come first in the log.
    log.events.clear();
    std::optional<CommandFunction> command = findCommandFunction("Hello");
    ASSERT_TRUE(command);
    EvalResult r = command->run();
    // The function ends in (princ) without an argument, which asks for no echo of the result.
    EXPECT_EQ(r.echo, Echo::Quiet);
    EXPECT_EQ(valueOf("greeted"), "T");
    EXPECT_EQ(log.events, (std::vector<std::string>{"start (C:HELLO)", "end"}));
    EXPECT_FALSE(findCommandFunction("NOSUCH"));
    EXPECT_FALSE(lisp.runCommandFunction("NOSUCH"));
}

TEST(LispActiveInterpreter, IsTheFirstUntilAnotherIsMadeActiveOrItGoes) {
    FakeLispHost host;
    // Held by pointer so that it can be destroyed while the second interpreter is still alive.
    auto first = std::make_unique<Interpreter>(host);
    Interpreter second(host);
    EXPECT_EQ(Interpreter::active(), first.get());
    first->evaluate("(defun c:one () 1)");
    EXPECT_TRUE(findCommandFunction("ONE"));
    second.makeActive();
    EXPECT_EQ(Interpreter::active(), &second);
    // The lookup follows the active interpreter, and C:ONE was defined only in the first.
    EXPECT_FALSE(findCommandFunction("ONE"));
    first->makeActive();
    first.reset();
    // The second interpreter does not take over when the active one goes. Until makeActive is
    // called again there is none, and draining through the free function simply reports 0.
    EXPECT_EQ(Interpreter::active(), nullptr);
    EXPECT_EQ(drainQueuedExpressions(), 0u);
}

} // namespace
