// The functions that reach the host: what the LISP asks of it, what comes
// back, and who frees the selection sets.
#include "tests/platform/cad/lisp/LispFixture.h"

#include "tests/support/TempDir.h"

namespace {

using namespace lisp_test;

// Runs LISP text through the interpreter and checks both sides of the call: the printed result,
// and what the fake host recorded. The selection set tests follow ownership, from a set held by
// variables to the moment the interpreter frees it through the host. The load tests write real
// files and register their paths with the host, because the interpreter finds a file by asking the
// host and then reads it from disk. Tables and answers have to be filled before the expression
// that needs them is run.
class LispHostFunctions : public LispFixture, public testing::Test {};

TEST_F(LispHostFunctions, ReadAndSetSystemVariables) {
    host.variables["TEXTSIZE"] = Value::real(2.5);
    host.variables["CMDNAMES"] = Value::string("");
    // The name is in both tables, so the refusal below comes from the read-only mark and not from
    // a missing variable.
    host.readOnly.insert("CMDNAMES");
    EXPECT_EQ(run("(getvar \"TEXTSIZE\")"), "2.5");
    EXPECT_EQ(run("(getvar \"NOSUCHVAR\")"), "nil");
    EXPECT_EQ(run("(setvar \"TEXTSIZE\" 3)"), "3");
    // The variable held a real, but the integer arrives as given: a conversion to real would print
    // as 3.0.
    EXPECT_EQ(printValue(host.variables["TEXTSIZE"], PrintStyle::Prin1), "3");
    EXPECT_EQ(run("(setvar \"CMDNAMES\" \"X\")"),
              "error: variable setting rejected: \"CMDNAMES\" \"X\"");
}

TEST_F(LispHostFunctions, SendCommandTokensInOrderAndStopWhenTheUserCancels) {
    EXPECT_EQ(run("(command \"LINE\" '(0 0) (list 10 5.5) \"\")"), "nil");
    EXPECT_EQ(run("(command)"), "nil");
    ASSERT_EQ(host.commands.size(), 2u);
    EXPECT_EQ(host.commands[0], "\"LINE\" (0 0) (10 5.5) \"\"");
    EXPECT_EQ(host.commands[1], "");

    // The cancel has to abandon the whole progn, not just the command call, so the setq behind it
    // must not run and AFTER stays nil.
    host.commandStatus = HostStatus::Cancelled;
    EvalResult r = lisp.evaluate("(progn (command \"CIRCLE\") (setq after t))");
    EXPECT_EQ(r.status, EvalStatus::Cancelled);
    EXPECT_EQ(r.error, "Function cancelled");
    EXPECT_EQ(valueOf("after"), "nil");
}

TEST_F(LispHostFunctions, FindEntitiesByLastAndByHandle) {
    EXPECT_EQ(run("(entlast)"), "nil");
    // The first number is printed in hexadecimal, so 0x2a appears as 2a. The second number does
    // not appear in the text.
    host.lastEntity = NamePair{0x2a, 7};
    host.handles["1F"] = NamePair{0x1f, 7};
    EXPECT_EQ(run("(entlast)"), "<Entity name: 2a>");
    EXPECT_EQ(run("(type (handent \"1F\"))"), "ENAME");
    EXPECT_EQ(run("(eq (handent \"1F\") (handent \"1F\"))"), "T");
    EXPECT_EQ(run("(handent \"ZZ\")"), "nil");
    // 31 is 0x1f, the number of an existing entity, yet an integer is refused because a handle is
    // a string.
    EXPECT_EQ(run("(handent 31)"), "error: bad argument type: stringp: 31");
}

TEST_F(LispHostFunctions, PassSelectionModesPointsAndFilters) {
    // Without a member the host would answer no set, and the calls below would print nil.
    host.selectionMembers = {{1, 0}};
    struct Case {
        const char* call;
        const char* mode;
        std::size_t points;
        const char* filter;
    };
    for (Case c : {Case{"(ssget)", "", 0, "nil"},
                   Case{"(ssget \"X\" '((0 . \"TEXT\") (8 . \"0\")))", "X", 0,
                        "((0 . \"TEXT\") (8 . \"0\"))"},
                   Case{"(ssget \"W\" '(0 0) '(10.0 10 1))", "W", 2, "nil"},
                   Case{"(ssget '(1 2))", "", 1, "nil"}}) {
        host.requests.clear();
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix and leaves the rest of the printed name open.
        EXPECT_EQ(run(c.call).rfind("<Selection set: ", 0), 0u) << c.call;
        ASSERT_EQ(host.requests.size(), 1u) << c.call;
        EXPECT_EQ(host.requests[0].mode, c.mode) << c.call;
        EXPECT_EQ(host.requests[0].points.size(), c.points) << c.call;
        EXPECT_EQ(printValue(host.requests[0].filter, PrintStyle::Prin1), c.filter) << c.call;
    }
    host.requests.clear();
    run("(ssget \"W\" '(0 0) '(10.0 10 1))");
    // The integer 10 in the list reaches the host as the real 10.0, like its neighbour.
    EXPECT_EQ(host.requests[0].points[1], (Point{10.0, 10.0, 1.0}));
    EXPECT_EQ(run("(ssget \"X\" 5)"), "error: bad argument type: listp: 5");
    host.selectionMembers.clear();
    EXPECT_EQ(run("(ssget \"X\")"), "nil");
}

TEST_F(LispHostFunctions, WalkASelectionSetAndFreeItWhenNoValueHoldsIt) {
    host.selectionMembers = {{10, 0}, {11, 0}};
    // Both variables refer to one set, so ssget runs once and the set must outlive the first of
    // them to let go.
    run("(setq ss (ssget \"X\") other ss)");
    EXPECT_EQ(run("(sslength ss)"), "2");
    // Member 11 prints as b, in hexadecimal. The last valid index is 1, so 2 and -1 give nil
    // rather than an error.
    EXPECT_EQ(run("(ssname ss 1)"), "<Entity name: b>");
    EXPECT_EQ(run("(ssname ss 2)"), "nil");
    EXPECT_EQ(run("(ssname ss -1)"), "nil");
    EXPECT_EQ(run("(sslength 5)"), "error: bad argument type: lselsetp: 5");
    // Counts sets, not the values that refer to them: SS and OTHER make one.
    EXPECT_EQ(lisp.heldSelectionSets(), 1u);

    run("(setq ss nil)");
    EXPECT_TRUE(host.freed.empty()) << "still held by OTHER";
    run("(setq other nil)");
    ASSERT_EQ(host.freed.size(), 1u);
    // The first set made by a fresh fake host is number 1.
    EXPECT_EQ(host.freed[0], (NamePair{1, 0}));
    EXPECT_EQ(lisp.heldSelectionSets(), 0u);

    // A set that a failed expression left only in a discarded value is freed
    // with it.
    run("(progn (ssget \"X\") (car 1))");
    // The count is cumulative: one set from the variables above and one from the failed progn.
    EXPECT_EQ(host.freed.size(), 2u);
}

// Does without the fixture so that the interpreter can go while the host is still there to be
// inspected. The host is declared outside the block because the interpreter frees its sets through
// it on the way out.
TEST(LispHostFunctionsLifetime, SetsStillHeldAreFreedWhenTheInterpreterGoes) {
    FakeLispHost host;
    host.selectionMembers = {{10, 0}};
    {
        Interpreter lisp(host);
        // The members are the same, but each ssget makes its own set, so two frees are due.
        lisp.evaluate("(setq a (ssget) b (ssget))");
        EXPECT_TRUE(host.freed.empty());
    }
    EXPECT_EQ(host.freed.size(), 2u);
}

TEST_F(LispHostFunctions, LoadAndUnloadApplications) {
    host.loadable.insert("vistag13");
    EXPECT_EQ(run("(arxload \"vistag13\")"), "\"vistag13\"");
    EXPECT_EQ(run("(arxload \"nosuch\")"), "error: ARXLOAD failed: \"nosuch\"");
    // The second argument replaces the error as the result of a failed load. Quoted, it comes back
    // as the symbol FAILED.
    EXPECT_EQ(run("(arxload \"nosuch\" 'failed)"), "FAILED");
    EXPECT_EQ(run("(arxunload \"vistag13\")"), "\"vistag13\"");
    EXPECT_EQ(run("(arxunload \"nosuch\")"), "error: ARXUNLOAD failed: \"nosuch\"");
    // "nosuch" is there twice because both failed calls reached the host. The unloads go to a
    // separate list.
    EXPECT_EQ(host.loaded, (std::vector<std::string>{"vistag13", "nosuch", "nosuch"}));
}

TEST_F(LispHostFunctions, AskForStringsAndPoints) {
    // Three answers for four calls: the fourth finds the queue empty and is cancelled.
    host.stringAnswers = {
        {InputStatus::Normal, "abc"}, {InputStatus::Normal, "two words"}, {InputStatus::None, ""}};
    EXPECT_EQ(run("(getstring \"Name: \")"), "\"abc\"");
    EXPECT_EQ(run("(getstring t \"Title: \")"), "\"two words\"");
    EXPECT_EQ(run("(getstring)"), "\"\"");
    EXPECT_EQ(run("(getstring \"Again: \")"), "error: Function cancelled");
    EXPECT_EQ(host.prompts,
              (std::vector<std::string>{"Name: ", "Title:  [blanks]", "", "Again: "}));

    host.prompts.clear();
    // An answer of None makes getpoint return nil, whereas getstring above turned it into an empty
    // string.
    host.pointAnswers = {{InputStatus::Normal, {1, 2, 0}}, {InputStatus::None, {}}};
    EXPECT_EQ(run("(getpoint '(0 0) \"Next point: \")"), "(1.0 2.0 0.0)");
    EXPECT_EQ(run("(getpoint)"), "nil");
    EXPECT_EQ(host.prompts, (std::vector<std::string>{"Next point:  [base]", ""}));
}

class LispLoad : public LispFixture, public testing::Test {
protected:
    // Registers the file under exactly the name given, so the name must carry its extension for a
    // load without one to find it.
    void addFile(const std::string& name, const std::string& text) {
        testing_support::writeFile(dir / name, text);
        host.files[name] = (dir / name).string();
    }
    testing_support::TempDir dir;
};

TEST_F(LispLoad, EvaluatesAFileFoundByTheHostsSearch) {
    addFile("util.lsp", "(defun twice (x) (* 2 x))\n; a comment\n(setq loaded (twice 21))\n");
    // The result of load is that of the last form in the file, here 2 * 21 = 42. The function
    // defined on the way stays available afterwards.
    EXPECT_EQ(run("(load \"util\")"), "42");
    EXPECT_EQ(run("(twice 4)"), "8");
    EXPECT_EQ(run("(findfile \"util.lsp\")"),
              printValue(Value::string(host.files["util.lsp"]), PrintStyle::Prin1));
    EXPECT_EQ(run("(findfile \"none.lsp\")"), "nil");
    EXPECT_EQ(run("(load \"missing\")"), "error: LOAD failed: \"missing\"");
    EXPECT_EQ(run("(load \"missing\" 'nope)"), "NOPE");
    addFile("plain.txt", "(+ 1 2)");
    EXPECT_EQ(run("(load \"plain.txt\")"), "3");
}

TEST_F(LispLoad, StopsAtAnErrorInTheFileAndSaysWhere) {
    addFile("bad.lsp", "(setq first 1)\n\n(setq x (car 7))\n(setq third 3)\n");
    EXPECT_EQ(run("(load \"bad\")"), "error: bad argument type: consp: 7");
    EXPECT_EQ(host.output, "\nerror: bad argument type: consp: 7\n(CAR 7) in " +
                               host.files["bad.lsp"] + ", line 3");
    EXPECT_EQ(valueOf("first"), "1");
    EXPECT_EQ(valueOf("third"), "nil");

    host.output.clear();
    addFile("broken.lsp", "(setq a 1)\n(setq b (list 1 2)\n");
    EXPECT_EQ(run("(load \"broken\")"), "error: malformed list on input");
    EXPECT_EQ(host.output,
              "\nerror: malformed list on input\nin " + host.files["broken.lsp"] + ", line 2");
}

// The nested loads must end in an ordinary LISP error instead of exhausting the real stack, and
// the interpreter must still evaluate afterwards.
TEST_F(LispLoad, RefusesAFileThatLoadsItselfWithoutEnd) {
    addFile("loop.lsp", "(load \"loop\")");
    EXPECT_EQ(run("(load \"loop\")"), "error: LISP stack overflow");
    EXPECT_EQ(run("(+ 1 1)"), "2");
}

} // namespace
