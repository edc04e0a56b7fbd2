// Evaluation: special forms, built-in functions, user functions with
// arguments and locals, and what errors do to the evaluation.
#include "tests/platform/cad/lisp/LispFixture.h"

#include "platform/cad/lisp/LispError.h"

namespace {

using namespace lisp_test;

// Evaluates LISP source text and compares the printed result, the host's output or the variables
// left behind. Tables of expression and expected text drive the parameterised test, where a
// failure simply appears as text starting with "error: ". The other tests look at effects that one
// result cannot show: which expression an error names, what happens to bindings as functions
// unwind, how *error* is called, and whether evaluation can go on. They often run several
// expressions on the same interpreter, so definitions and assignments from earlier lines matter to
// later ones.
struct Case {
    const char* expression;
    const char* result;
};

// GoogleTest builds a new fixture object for each table entry, so an entry that needs variables or
// functions sets them up itself inside a progn.
class LispEvaluates : public LispFixture, public testing::TestWithParam<Case> {};

TEST_P(LispEvaluates, ToTheExpectedValue) {
    EXPECT_EQ(run(GetParam().expression), GetParam().result) << GetParam().expression;
}

// Several entries pin down less obvious rules. A cond clause without a body returns its test
// value, so (cond ((+ 1 2))) gives 3. The forms and and or return T or nil, not the deciding
// value. foreach gives its variable the old value back, and mapcar stops at the shortest list, so
// three and two items give (11 22). Names after the slash in a defun are locals that start as nil,
// and a user function is itself a list that prints as ((X) X).
INSTANTIATE_TEST_SUITE_P(
    SpecialForms, LispEvaluates,
    testing::Values(
        Case{"(setq a 1 b (+ a 1))", "2"}, Case{"(progn (setq a 1) (setq a (* a 5)) a)", "5"},
        Case{"(progn)", "nil"}, Case{"(if nil 1 2)", "2"}, Case{"(if 0 1)", "1"},
        Case{"(if nil 1)", "nil"}, Case{"(cond ((= 1 2) 'a) ((= 1 1) 'b 'c) (t 'd))", "C"},
        Case{"(cond ((+ 1 2)))", "3"}, Case{"(cond (nil 1))", "nil"},
        Case{"(progn (setq i 0 s 0) (while (< i 5) (setq s (+ s i) i (1+ i))) s)", "10"},
        Case{"(while nil 1)", "nil"}, Case{"(progn (setq n 0) (repeat 4 (setq n (+ n 2))))", "8"},
        Case{"(repeat 0 1)", "nil"},
        Case{"(progn (setq acc nil) (foreach x '(1 2 3) (setq acc (cons x acc))) acc)", "(3 2 1)"},
        Case{"(progn (setq x 'outer) (foreach x '(1 2) x) x)", "OUTER"},
        Case{"(and 1 2 nil)", "nil"}, Case{"(and)", "T"}, Case{"(or nil 2)", "T"},
        Case{"(or)", "nil"}, Case{"(quote (a b))", "(A B)"}, Case{"'\"s\"", "\"s\""},
        Case{"((lambda (x y) (+ x y)) 1 2)", "3"},
        Case{"(mapcar '(lambda (x) (* x x)) '(1 2 3))", "(1 4 9)"},
        Case{"(mapcar (function (lambda (x) (* x 2))) '(1 2))", "(2 4)"},
        Case{"(mapcar (lambda (x) (1+ x)) '(1 2))", "(2 3)"},
        Case{"(mapcar '+ '(1 2 3) '(10 20))", "(11 22)"}, Case{"(apply '+ '(1 2 3))", "6"},
        Case{"(apply 'and '(t nil))", "nil"}, Case{"(apply 'or '(nil 1))", "T"},
        Case{"(eval '(+ 1 2))", "3"}, Case{"(progn (defun sq (x) (* x x)) (sq 7))", "49"},
        Case{"(defun foo (a / b) b)", "FOO"}, Case{"(progn (defun f (x) x) f)", "((X) X)"},
        Case{"(progn (defun f () (setq called t)) (f) called)", "T"},
        Case{"(progn (defun f (a / b) (list a b)) (f 1))", "(1 nil)"},
        Case{"(type (lambda (x) x))", "LIST"}, Case{"(progn (set 'z 5) z)", "5"}));

// Integers have 32 bits and wrap: 2147483647 + 1 gives -2147483648, and 65536 * 65536 = 2^32 gives
// 0. Dividing -2147483648 by -1 overflows in C++ and may trap, so it needs its own handling.
// Division truncates toward zero, so -7 / 2 is -3, and rem takes the sign of the dividend. One
// real operand makes the result real. Integer powers stay integers, so (expt 2 -1) is 0. Reals
// print with up to six significant digits, hence 3.14159.
INSTANTIATE_TEST_SUITE_P(
    Numbers, LispEvaluates,
    testing::Values(
        Case{"(+ 1 2 3)", "6"}, Case{"(+)", "0"}, Case{"(- 10 4 3)", "3"}, Case{"(- 5)", "-5"},
        Case{"(- 2.5)", "-2.5"}, Case{"(* 2 3.0)", "6.0"}, Case{"(*)", "0"}, Case{"(/ 7 2)", "3"},
        Case{"(/ -7 2)", "-3"}, Case{"(/ 7 2.0)", "3.5"}, Case{"(/ 8)", "8"}, Case{"(1+ 1)", "2"},
        Case{"(1- 1.5)", "0.5"}, Case{"(abs -3)", "3"}, Case{"(abs -2.5)", "2.5"},
        Case{"(min 3 1 2)", "1"}, Case{"(max 1 2.0)", "2.0"}, Case{"(max 1 3 2)", "3"},
        Case{"(rem 7 3)", "1"}, Case{"(rem -7 3)", "-1"}, Case{"(rem 7.5 2)", "1.5"},
        Case{"(fix 3.9)", "3"}, Case{"(fix -3.9)", "-3"}, Case{"(float 2)", "2.0"},
        Case{"(+ 2147483647 1)", "-2147483648"}, Case{"(* 65536 65536)", "0"},
        Case{"(/ -2147483648 -1)", "-2147483648"}, Case{"(= 1 1.0)", "T"}, Case{"(= 1 1 2)", "nil"},
        Case{"(/= 1 2)", "T"}, Case{"(/= 1 1)", "nil"}, Case{"(< 1 2 3)", "T"},
        Case{"(< 1 3 2)", "nil"}, Case{"(<= 1 1 2)", "T"}, Case{"(> \"b\" \"a\")", "T"},
        Case{"(>= 2 2)", "T"}, Case{"(= \"a\" \"a\")", "T"}, Case{"(= 'a 'a)", "T"},
        Case{"(numberp 1.5)", "T"}, Case{"(zerop 0.0)", "T"}, Case{"(minusp -1)", "T"},
        Case{"pi", "3.14159"}, Case{"(sin (/ pi 2))", "1.0"}, Case{"(cos 0)", "1.0"},
        Case{"(atan 1)", "0.785398"}, Case{"(atan 1 -1)", "2.35619"},
        Case{"(atan -1 0)", "-1.5708"}, Case{"(sqrt 16)", "4.0"}, Case{"(exp 0)", "1.0"},
        Case{"(log 1)", "0.0"}, Case{"(expt 2 10)", "1024"}, Case{"(expt 2 31)", "-2147483648"},
        Case{"(expt 2 -1)", "0"}, Case{"(expt -1 -3)", "-1"}, Case{"(expt 2.0 3)", "8.0"},
        Case{"(expt 4 0.5)", "2.0"}));

INSTANTIATE_TEST_SUITE_P(
    StringsAndLists, LispEvaluates,
    testing::Values(
        Case{"(strcat \"a\" \"bc\" \"\")", "\"abc\""}, Case{"(strcat)", "\"\""},
        Case{"(strlen \"abc\" \"de\")", "5"}, Case{"(substr \"HELLO\" 2 3)", "\"ELL\""},
        Case{"(substr \"HELLO\" 4)", "\"LO\""}, Case{"(substr \"HI\" 5)", "\"\""},
        Case{"(strcase \"aBc\")", "\"ABC\""}, Case{"(strcase \"aBc\" t)", "\"abc\""},
        Case{"(itoa -12)", "\"-12\""}, Case{"(atoi \" 42abc\")", "42"}, Case{"(atoi \"x\")", "0"},
        Case{"(atoi \"3.7\")", "3"}, Case{"(atof \"2.5e1x\")", "25.0"},
        Case{"(atof \"-.5\")", "-0.5"}, Case{"(atof \"7e\")", "7.0"}, Case{"(atof \"\")", "0.0"},
        Case{"(chr 65)", "\"A\""}, Case{"(ascii \"A\")", "65"},
        Case{"(list 1 \"a\" 'b)", "(1 \"a\" B)"}, Case{"(list)", "nil"},
        Case{"(cons 1 '(2))", "(1 2)"}, Case{"(cons 1 2)", "(1 . 2)"}, Case{"(car '(1 2))", "1"},
        Case{"(cdr '(1 2))", "(2)"}, Case{"(cadr '(1 2 3))", "2"}, Case{"(caddr '(1 2 3))", "3"},
        Case{"(cdar '((1 . 2)))", "2"}, Case{"(cadddr '(1 2 3 4))", "4"}, Case{"(car nil)", "nil"},
        Case{"(cdr nil)", "nil"}, Case{"(nth 1 '(a b c))", "B"}, Case{"(nth 5 '(a))", "nil"},
        Case{"(length '(1 2 3))", "3"}, Case{"(length nil)", "0"},
        Case{"(append '(1) '(2 3) nil '(4))", "(1 2 3 4)"}, Case{"(append)", "nil"},
        Case{"(reverse '(1 2 3))", "(3 2 1)"}, Case{"(member 2 '(1 2 3))", "(2 3)"},
        Case{"(member \"b\" '(\"a\" \"b\"))", "(\"b\")"}, Case{"(member 9 '(1))", "nil"},
        Case{"(assoc 'b '((a . 1) (b . 2)))", "(B . 2)"},
        Case{"(assoc 0 '((8 . \"0\") (0 . \"TEXT\")))", "(0 . \"TEXT\")"},
        Case{"(assoc '(1) '(((1) . x)))", "((1) . X)"}, Case{"(last '(1 2 3))", "3"},
        Case{"(listp nil)", "T"}, Case{"(listp 1)", "nil"}, Case{"(atom '(1))", "nil"},
        Case{"(atom nil)", "T"}, Case{"(not nil)", "T"}, Case{"(null 1)", "nil"},
        Case{"(eq 'a 'a)", "T"}, Case{"(eq '(1) '(1))", "nil"},
        Case{"(progn (setq l '(1)) (eq l l))", "T"},
        Case{"(equal '(1 (2 \"x\")) '(1 (2 \"x\")))", "T"}, Case{"(equal 1 1.0)", "T"},
        Case{"(equal 1.0 1.05 0.1)", "T"}, Case{"(equal 1.0 1.2 0.1)", "nil"},
        Case{"(equal '(1 . 2) '(1 2))", "nil"}, Case{"(type 1)", "INT"}, Case{"(type 1.0)", "REAL"},
        Case{"(type \"s\")", "STR"}, Case{"(type 'a)", "SYM"}, Case{"(type '(1))", "LIST"},
        Case{"(type nil)", "nil"}, Case{"(type car)", "SUBR"}, Case{"(type if)", "SUBR"},
        Case{"(boundp 'never-set-anywhere)", "nil"}, Case{"(progn (setq zz 1) (boundp 'zz))", "T"},
        Case{"(read \"(a . 1)\")", "(A . 1)"}, Case{"(read \"\")", "nil"},
        Case{"car", "<Subr: CAR>"}));

// The message shows the offending value as LISP prints it. For comparisons the first argument sets
// the expected type: (< 1 "a") asks for a number, (< "a" 1) for a string. An unknown name gives
// "no function definition", while a name bound to something that cannot be called gives "bad
// function". T is refused as a constant, but nil fails earlier because it is not a symbol. (exp
// 1000) exceeds the range of a double, and 1e20 does not fit the integer that fix returns.
INSTANTIATE_TEST_SUITE_P(
    Errors, LispEvaluates,
    testing::Values(
        Case{"(foo 1)", "error: no function definition: FOO"},
        Case{"(+ 1 \"a\")", "error: bad argument type: numberp: \"a\""},
        Case{"(strcat \"a\" 1)", "error: bad argument type: stringp: 1"},
        Case{"(car 1)", "error: bad argument type: consp: 1"},
        Case{"(/ 1 0)", "error: divide by zero"},
        Case{"(sqrt -1)", "error: function undefined for argument: -1"},
        Case{"(log 0)", "error: function undefined for argument: 0"},
        Case{"(expt -8 0.5)", "error: function undefined for argument: -8"},
        Case{"(exp 1000)", "error: floating-point overflow: 1000"},
        Case{"(sin \"a\")", "error: bad argument type: numberp: \"a\""},
        Case{"(atan)", "error: too few arguments"}, Case{"(/ 1.0 0)", "error: divide by zero"},
        Case{"(rem 1 0)", "error: divide by zero"}, Case{"(car)", "error: too few arguments"},
        Case{"(car '(1) 2)", "error: too many arguments"},
        Case{"((lambda (x) x))", "error: too few arguments"},
        Case{"((lambda () 1) 2)", "error: too many arguments"},
        Case{"(1 2)", "error: bad function: 1"}, Case{"(\"f\")", "error: bad function: \"f\""},
        Case{"(progn (setq g 5) (g))", "error: bad function: 5"},
        Case{"(setq)", "error: too few arguments"}, Case{"(setq a)", "error: too few arguments"},
        Case{"(setq 1 2)", "error: bad argument type: symbolp: 1"},
        Case{"(setq nil 2)", "error: bad argument type: symbolp: nil"},
        Case{"(setq t 1)", "error: attempt to set a constant: T"},
        Case{"(if)", "error: too few arguments"}, Case{"(if 1 2 3 4)", "error: too many arguments"},
        Case{"(repeat 1.5 1)", "error: bad argument type: fixnump: 1.5"},
        Case{"(foreach 1 '(1) 1)", "error: bad argument type: symbolp: 1"},
        Case{"(foreach x 5 1)", "error: bad argument type: listp: 5"},
        Case{"(length '(1 . 2))", "error: bad list: (1 . 2)"},
        Case{"(defun f x)", "error: bad argument type: listp: X"},
        Case{"(defun f (1) 1)", "error: bad argument list: (1)"},
        Case{"(substr \"a\" 0)", "error: bad argument value: positive: 0"},
        Case{"(< 1 \"a\")", "error: bad argument type: numberp: \"a\""},
        Case{"(< \"a\" 1)", "error: bad argument type: stringp: 1"},
        Case{"(fix 1e20)", "error: bad argument value: fix: 1.0e+20"},
        Case{"(mapcar 'car '(1))", "error: bad argument type: consp: 1"},
        Case{"(exit)", "error: quit / exit abort"}, Case{"(quit)", "error: quit / exit abort"},
        Case{"(princ 1 \"file\")", "error: bad argument type: filep: \"file\""}));

class LispErrors : public LispFixture, public testing::Test {};

TEST_F(LispErrors, NameTheInnermostExpressionAndGoOnWithTheNextOne) {
    // The failure is two levels deep, and the output must name (CAR 5), not the addition or the
    // setq around it. The assignment to x is not reached, so x stays nil, while the third
    // expression still runs and supplies the result.
    EvalResult r = lisp.evaluate("(setq a 1) (setq x (+ 1 (car 5))) (setq b 2)");
    EXPECT_EQ(host.output, "\nerror: bad argument type: consp: 5\n(CAR 5)");
    EXPECT_EQ(resultText(r), "2");
    EXPECT_EQ(valueOf("a"), "1");
    EXPECT_EQ(valueOf("x"), "nil");
    EXPECT_EQ(valueOf("b"), "2");
}

TEST_F(LispErrors, RestoreArgumentsAndLocalsOfEveryFunctionUnwound) {
    // When the error strikes, y is bound three times: 'outer-y globally, 'local in outer and
    // 'changed in inner. The car fails on 5 because inner sees the x of its caller. Unwinding must
    // undo both functions, innermost first, or a global would keep a value from inside the call.
    run("(setq x 'outer y 'outer-y)"
        "(defun inner (y) (setq y 'changed) (car x))"
        "(defun outer (x / y) (setq y 'local) (inner 1))");
    EXPECT_EQ(run("(outer 5)"), "error: bad argument type: consp: 5");
    EXPECT_EQ(valueOf("x"), "OUTER");
    EXPECT_EQ(valueOf("y"), "OUTER-Y");
}

TEST_F(LispErrors, BindDynamicallyAsAutoLispDoes) {
    // show has no x of its own and reads whichever binding is current: 42 while g is running, and
    // the global value once g has returned.
    run("(setq x 'global) (defun show () x) (defun g (x) (show))");
    EXPECT_EQ(run("(g 42)"), "42");
    EXPECT_EQ(run("(show)"), "GLOBAL");
}

TEST_F(LispErrors, GoToAnErrorHandlerThatSeesTheLocalsStillBound) {
    // The handler copies loc into seen, which works only if it runs before the locals of f are
    // unwound. Unwinding first would leave seen as nil.
    run("(defun *error* (msg) (setq caught msg seen loc) (princ \"handled\"))"
        "(defun f (/ loc) (setq loc 'inside) (car 1))");
    EvalResult r = lisp.evaluate("(f)");
    EXPECT_EQ(r.status, EvalStatus::Failed);
    // With a handler defined, the standard error message is not printed; the handler's own output
    // is all there is.
    EXPECT_EQ(host.output, "handled");
    EXPECT_EQ(valueOf("caught"), "\"bad argument type: consp: 1\"");
    EXPECT_EQ(valueOf("seen"), "INSIDE");
    // After the handler has finished, the local is unbound again.
    EXPECT_EQ(valueOf("loc"), "nil");
}

TEST_F(LispErrors, FromAFunctionLocalErrorHandlerLeaveTheGlobalOneUntouched) {
    // Because *error* is listed among the locals, the defun inside the function binds the local
    // name, and that binding disappears when c:foo unwinds.
    run("(defun c:foo (/ *error*) (defun *error* (m) (princ (strcat \"local:\" m))) (exit))");
    EvalResult r = lisp.evaluate("(c:foo)");
    // Leaving through exit still calls the handler but counts as cancelled, not as failed.
    EXPECT_EQ(r.status, EvalStatus::Cancelled);
    EXPECT_EQ(host.output, "local:quit / exit abort");
    host.output.clear();
    // No handler is left at this point, so the standard message with the failing expression must
    // appear again.
    run("(car 1)");
    EXPECT_EQ(host.output, "\nerror: bad argument type: consp: 1\n(CAR 1)");
}

TEST_F(LispErrors, InsideTheErrorHandlerArePrintedAndDoNotLoop) {
    // The handler receives the message as a string, and car of a string fails, so an error arises
    // while one is being handled.
    run("(defun *error* (msg) (princ \"in handler\") (car msg))");
    EvalResult r = lisp.evaluate("(/ 1 0)");
    // The result keeps the first error. The second is printed in the standard way and not passed
    // to *error*, which would otherwise call itself without end.
    EXPECT_EQ(r.error, "divide by zero");
    EXPECT_EQ(host.output, "in handler\nerror: bad argument type: consp: \"divide by zero\"\n"
                           "(CAR MSG)");
}

TEST_F(LispErrors, StopRunawayRecursionWithAMessageAndRecover) {
    // There is no end condition, so the recursion must be stopped by the interpreter's own limit
    // before the program's real stack runs out.
    run("(defun r (n) (r (1+ n)))");
    EXPECT_EQ(run("(r 0)"), "error: LISP stack overflow");
    // Shows that the depth count is back to normal after the overflow, and that the limit leaves
    // room for ordinary recursion: 500 nested calls add 1 each and return 500.
    EXPECT_EQ(run("(progn (defun down (n) (if (> n 0) (1+ (down (1- n))) 0)) (down 500))"), "500");
}

TEST_F(LispErrors, CancelEndsLoopsWithFunctionCancelled) {
    // poke takes no arguments and raises the cancel request from inside the evaluation, which
    // makes the moment of cancelling predictable without a second thread.
    lisp.defineSubr("poke", 0, 0, [](Interpreter& l, Arguments) {
        l.requestCancel();
        return Value();
    });
    EvalResult r =
        lisp.evaluate("(progn (setq n 0) (while t (setq n (1+ n)) (if (> n 3) (poke))))");
    EXPECT_EQ(r.status, EvalStatus::Cancelled);
    EXPECT_EQ(r.error, "Function cancelled");
    EXPECT_EQ(host.output, "\nerror: Function cancelled");
    // poke first runs when n reaches 4, and the loop must end before n is raised again. That this
    // expression evaluates at all shows the request was cleared and does not cancel later work.
    EXPECT_EQ(run("(+ n 0)"), "4");
}

TEST_F(LispErrors, FromHostFunctionsThrowingOtherExceptionsBecomeLispErrors) {
    // The return type is written out because the body just throws; it would otherwise be deduced
    // as void.
    lisp.defineSubr("boom", 0, 0, [](Interpreter&, Arguments) -> Value {
        throw std::runtime_error("drawing is read-only");
    });
    EXPECT_EQ(run("(list (boom))"), "error: drawing is read-only");
    // The text of the C++ exception becomes the LISP message, and the expression named is the call
    // of the host function, not the list around it.
    EXPECT_EQ(host.output, "\nerror: drawing is read-only\n(BOOM)");
}

TEST_F(LispErrors, InANamedSourceSayWhichLine) {
    lisp.evaluate("(setq a 1)\n\n  (setq b (car 1))", "startup.scr");
    EXPECT_EQ(host.output, "\nerror: bad argument type: consp: 1\n(CAR 1) in startup.scr, line 3");
    host.output.clear();
    // The list is still open when the text ends. The position given is that of its opening
    // parenthesis, which helps more than the end of the text.
    lisp.evaluate("(setq a 1)\n(setq b", "startup.scr");
    EXPECT_EQ(host.output, "\nerror: malformed list on input\nstartup.scr, line 2, column 1");
}

TEST_F(LispErrors, SyntaxErrorsGiveTheirPlace) {
    EvalResult r = lisp.evaluate("(setq a 1)\n(setq b \"x)");
    EXPECT_EQ(r.error, "malformed string on input");
    EXPECT_EQ(host.output, "\nerror: malformed string on input\nline 2, column 9");
    // Expressions are read and evaluated one after the other, so the first has taken effect before
    // the broken text is reached.
    EXPECT_EQ(valueOf("a"), "1");
    host.output.clear();
    // A stray closing parenthesis is reported and skipped, and reading goes on, so the assignment
    // after it still gives 3.
    EXPECT_EQ(run(") (setq c 3)"), "3");
    EXPECT_EQ(host.output, "\nerror: extra right paren on input\nline 1, column 1");
}

class LispOutput : public LispFixture, public testing::Test {};

TEST_F(LispOutput, FollowsPrincPrin1AndPrintRules) {
    // princ writes the line break itself, while prin1 writes quotes and the escape \n so that the
    // text can be read back. print starts a new line first and adds a space after the value, and
    // terpri supplies the line break before SYM.
    run("(princ \"a\\nb\") (prin1 \"a\\nb\") (print '(1 \"s\")) (terpri) (princ 'sym) (princ 2.0)");
    EXPECT_EQ(host.output, "a\nb\"a\\nb\"\n(1 \"s\") \nSYM2.0");
}

TEST_F(LispOutput, EndingInBarePrincIsQuiet) {
    // The last form is princ without arguments, whose value prints as nothing. It keeps a command
    // from having its return value echoed after its own output.
    run("(defun c:hello () (princ \"hi\") (princ))");
    EvalResult quiet = lisp.evaluate("(c:hello)");
    EXPECT_EQ(quiet.echo, Echo::Quiet);
    EXPECT_EQ(printValue(quiet.value, PrintStyle::Prin1), "");
    EvalResult shown = lisp.evaluate("(princ \"x\")");
    // With an argument, princ returns that argument as an ordinary value, so "x" is echoed in
    // quotes in addition to being written.
    EXPECT_EQ(shown.echo, Echo::Value);
    EXPECT_EQ(resultText(shown), "\"x\"");
}

} // namespace
