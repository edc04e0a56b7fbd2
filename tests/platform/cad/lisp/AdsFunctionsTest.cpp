// The ADS functions of plug-ins: defining LISP functions and calling them
// with arguments, every way of returning a result, codes per application,
// symbols read and set from a plug-in, queued expressions, and the
// conversions between values and result-buffer chains.
#include "tests/platform/cad/lisp/LispFixture.h"

#include "platform/cad/lisp/Reader.h"
#include "platform/cad/lisp/ResbufConversion.h"
#include "platform/cad/lisp/adslisp.h"

#include <dlfcn.h>

#include <memory>
#include <stdexcept>

namespace {

using namespace lisp_test;

// Exercises the C-style ADS interface from both sides: LISP expressions call handlers registered
// here, and the tests call the interface directly. A function is defined under a name and a code,
// the code is bound to a handler, and a call runs that handler, which picks its action by
// ads_getfuncode() and leaves its result through an ads_ret function. Arguments, results and
// symbol values travel as linked resbuf chains, which the tests hold in Chain so that acutRelRb
// releases them on every path. Handlers are plain functions without a context pointer, so they
// report to the tests through globals.
struct ChainDeleter {
    void operator()(resbuf* rb) const { acutRelRb(rb); }
};
using Chain = std::unique_ptr<resbuf, ChainDeleter>;

/// The types of a chain, for instance "RTLB RTSHORT RTLE".
std::string typesOf(const resbuf* rb) {
    // A null chain gives an empty string, which is how a call without arguments shows up below.
    std::string text;
    for (; rb; rb = rb->rbnext) {
        const char* name = nullptr;
        switch (rb->restype) {
        case RTSHORT:
            name = "RTSHORT";
            break;
        case RTLONG:
            name = "RTLONG";
            break;
        case RTREAL:
            name = "RTREAL";
            break;
        case RTSTR:
            name = "RTSTR";
            break;
        case RTENAME:
            name = "RTENAME";
            break;
        case RTPICKS:
            name = "RTPICKS";
            break;
        case RTPOINT:
            name = "RTPOINT";
            break;
        case RT3DPOINT:
            name = "RT3DPOINT";
            break;
        case RTLB:
            name = "RTLB";
            break;
        case RTLE:
            name = "RTLE";
            break;
        case RTDOTE:
            name = "RTDOTE";
            break;
        case RTNIL:
            name = "RTNIL";
            break;
        case RTT:
            name = "RTT";
            break;
        case RTVOID:
            name = "RTVOID";
            break;
        default:
            break;
        }
        // A type without a name above is written as its number, so a filter chain reads like "0 8
        // 10 40".
        text +=
            (text.empty() ? "" : " ") + (name ? std::string(name) : std::to_string(rb->restype));
    }
    return text;
}

// What the handlers below saw, for the test to check.
std::string g_argumentTypes;
// Counts runs of returningHandler over the whole process and is not reset between tests, so a test
// has to compare it with a value taken beforehand.
int g_calls = 0;

// One handler serves codes 1 to 16, one behaviour for each. Its return value tells the interpreter
// whether the call succeeded, and the LISP value is set separately by the ads_ret functions, whose
// own status is mostly passed on as the return value.
int returningHandler() {
    ++g_calls;
    static const ads_point point = {1, 2, 3};
    static const ads_name entity = {0x1f, 7};
    static const ads_name set = {5, 0};
    switch (ads_getfuncode()) {
    case 1:
        return ads_retvoid();
    case 2:
        return ads_retnil();
    case 3:
        return ads_rett();
    case 4:
        return ads_retint(-42);
    case 5:
        return ads_retreal(2.5);
    case 6:
        return ads_retstr("hi \"there\"");
    case 7:
        return ads_retname(entity, RTENAME);
    case 8:
        return ads_retname(set, RTPICKS);
    case 9:
        return ads_retpoint(point);
    case 10: {
        // The chain holds bare items without outer parentheses, since ads_retlist makes the list
        // around them. It is released when this block ends, after ads_retlist has returned, so the
        // result must not depend on it any longer.
        Chain list(
            acutBuildList(RTSHORT, 1, RTSTR, "a", RTLB, RTREAL, 2.0, RTDOTE, RTSTR, "b", RTLE, 0));
        return ads_retlist(list.get());
    }
    case 11: {
        // Here the chain brings its own RTLB and RTLE, because ads_retval takes it as one complete
        // value.
        Chain value(acutBuildList(RTLB, RTSHORT, 1, RTLONG, 2, RTLE, 0));
        return ads_retval(value.get());
    }
    case 12:
        // Success without any result set; the caller gets nil.
        return RTNORM;
    case 13:
        // The failure status must win over the result already set, so LISP sees an error and not
        // 1.
        ads_retint(1);
        return RTERROR;
    case 14: {
        // The list is opened but not closed. The outcome is turned round: a refusal counts as
        // success and yields nil, while acceptance would make the call fail.
        Chain unbalanced(acutBuildList(RTLB, RTSHORT, 1, 0));
        return ads_retlist(unbalanced.get()) == RTERROR ? RTNORM : RTERROR;
    }
    case 15: {
        // The caller owns the chain from ads_getargs, so it goes into a Chain. Sending the same
        // chain back tests both directions of the conversion in one call.
        Chain arguments(ads_getargs());
        g_argumentTypes = typesOf(arguments.get());
        return ads_retlist(arguments.get());
    }
    case 16:
        // The exception must be stopped before it leaves the interpreter and be reported like any
        // failed call.
        throw std::runtime_error("a plug-in that throws");
    default:
        return RTERROR;
    }
}

class LispAds : public LispFixture, public testing::Test {
protected:
    // Defines F1 to F16 afresh for each test. This needs an active interpreter, which the
    // LispFixture base has to provide before this body runs, as ads_defun answers RTERROR without
    // one.
    LispAds() {
        for (short code = 1; code <= 16; ++code) {
            EXPECT_EQ(ads_defun(("F" + std::to_string(code)).c_str(), code), RTNORM);
            EXPECT_EQ(ads_regfunc(returningHandler, code), RTNORM);
        }
    }
};

TEST_F(LispAds, HandlersReturnEveryKindOfResult) {
    struct Case {
        const char* call;
        const char* result;
    };
    // F15 and the bare call of F1 are missing here because they need other checks: F15 depends on
    // its arguments, and F1 is judged by its echo. The name in a failure message is upper case,
    // whatever the call used.
    for (Case c : {Case{"(f2)", "nil"}, Case{"(f3)", "T"}, Case{"(f4)", "-42"}, Case{"(f5)", "2.5"},
                   Case{"(f6)", R"("hi \"there\"")"}, Case{"(f7)", "<Entity name: 1f>"},
                   Case{"(type (f8))", "PICKSET"}, Case{"(f9)", "(1.0 2.0 3.0)"},
                   Case{"(f10)", "(1 \"a\" (2.0 . \"b\"))"}, Case{"(f11)", "(1 2)"},
                   Case{"(f12)", "nil"}, Case{"(f13)", "error: function failed: F13"},
                   Case{"(f14)", "nil"}, Case{"(f16)", "error: function failed: F16"},
                   Case{"(type f1)", "EXSUBR"}, Case{"f1", "<Exsubr: F1>"}})
        EXPECT_EQ(run(c.call), c.result) << c.call;

    // Uses evaluate() because the quiet echo of a void result is not part of the text that run()
    // returns.
    EvalResult quiet = lisp.evaluate("(f1)");
    EXPECT_EQ(quiet.status, EvalStatus::Ok);
    EXPECT_EQ(quiet.echo, Echo::Quiet);
    // The void value is an element of the list but prints as nothing, where nil would print as
    // "(nil)".
    EXPECT_EQ(resultText(lisp.evaluate("(list (f1))")), "()");
}

TEST_F(LispAds, HandlersGetTheCallsArgumentsAsAChain) {
    // 70000 does not fit in 16 bits and so travels as RTLONG. Lists of two or three reals become
    // points, while the integer list (1 2) stays a list. The symbol A crosses as a string, so it
    // comes back as "A" in quotes.
    EXPECT_EQ(run("(f15 1 70000 2.5 \"s\" '(1.0 2.0) '(1.0 2.0 3.0) '(1 2) '(a . 1) nil t"
                  " (handent \"1F\") (list (list 1)))"),
              "(1 70000 2.5 \"s\" (1.0 2.0) (1.0 2.0 3.0) (1 2) (\"A\" . 1) nil T nil ((1)))");
    EXPECT_EQ(g_argumentTypes,
              "RTSHORT RTLONG RTREAL RTSTR RTPOINT RT3DPOINT RTLB RTSHORT RTSHORT RTLE RTLB "
              "RTSTR RTDOTE RTSHORT RTLE RTNIL RTT RTNIL RTLB RTLB RTSHORT RTLE RTLE");
    EXPECT_EQ(run("(f15)"), "nil");
    EXPECT_EQ(g_argumentTypes, "");
    // A built-in function has no form in a chain, so passing one is a type error.
    EXPECT_EQ(run("(f15 car)"), "error: bad argument type: <Subr: CAR>");
}

// An interpreter is active here, but no LISP call is in progress, so there is no code, argument
// list or result slot to work with.
TEST_F(LispAds, CallsOutsideAFunctionCallAreRefused) {
    EXPECT_EQ(ads_getfuncode(), RTERROR);
    EXPECT_EQ(ads_getargs(), nullptr);
    EXPECT_EQ(ads_retint(1), RTERROR);
    EXPECT_EQ(ads_retvoid(), RTERROR);
    ads_name name = {1, 2};
    EXPECT_EQ(ads_retname(name, RTENAME), RTERROR);
}

TEST_F(LispAds, SelectionSetsReturnedToLispBelongToLisp) {
    // Both calls return the same set name {5, 0}. The two values must share one owner, or the set
    // would be freed while the other variable still holds it, or freed twice.
    run("(setq s (f8) again (f8))");
    EXPECT_TRUE(host.freed.empty());
    EXPECT_EQ(run("(eq s again)"), "T");
    // Clearing both variables drops the last references, and the host must then see exactly one
    // release.
    run("(setq s nil again nil)");
    EXPECT_EQ(host.freed, (std::vector<NamePair>{{5, 0}}));
}

TEST_F(LispAds, UndefineOnlyWhatTheApplicationDefinedWithThatCode) {
    // Name and code must both match; F4 was defined with code 4, so this attempt changes nothing.
    EXPECT_EQ(ads_undef("F4", 5), RTERROR);
    EXPECT_EQ(run("(f4)"), "-42");
    EXPECT_EQ(ads_undef("f4", 4), RTNORM);
    EXPECT_EQ(run("(f4)"), "error: no function definition: F4");
    EXPECT_EQ(ads_undef("F4", 4), RTERROR);

    // The user's definition replaces the plug-in's under the same name, and ads_undef must not
    // remove what the application no longer owns.
    run("(defun f5 () 'mine)");
    EXPECT_EQ(ads_undef("F5", 5), RTERROR);
    EXPECT_EQ(run("(f5)"), "MINE");

    // A code bound to no handler any more fails the call plainly.
    EXPECT_EQ(ads_regfunc(nullptr, 6), RTNORM);
    EXPECT_EQ(run("(f6)"), "error: no handler for function: F6");
}

TEST_F(LispAds, RefuseNamesThatAreNotSymbols) {
    // Code 1 is valid and in use, so a refusal can only come from the name. The list covers text
    // that reads as nothing, as several tokens, as a number, as a string and as nil.
    for (const char* name : {"", "a b", "(x", "12", "\"s\"", "a'b", "nil"})
        EXPECT_EQ(ads_defun(name, 1), RTERROR) << name;
    EXPECT_EQ(ads_defun(nullptr, 1), RTERROR);
}

int g_handlerA() {
    return ads_retstr("A");
}
int g_handlerB() {
    return ads_retstr("B");
}

TEST_F(LispAds, KeepFunctionCodesApartPerApplication) {
    // The addresses of these two variables serve as application keys; their values play no part.
    int keyA = 0, keyB = 0;
    {
        // Definitions made while the scope object lives belong to its key, so the braces decide
        // which application owns which call.
        ApplicationScope a(&keyA);
        ads_defun("PSFIND", 1);
        ads_regfunc(g_handlerA, 1);
    }
    {
        ApplicationScope b(&keyB);
        ads_defun("C:BRQLDR_DATA", 1);
        ads_regfunc(g_handlerB, 1);
    }
    // Code 1 now has three handlers: one under each key and the fixture's own. Each call must find
    // the handler of the application that defined the function.
    EXPECT_EQ(run("(list (psfind) (c:brqldr_data) (f4))"), "(\"A\" \"B\" -42)");
    lisp.forgetApplication(&keyA);
    EXPECT_EQ(run("(psfind)"), "error: no function definition: PSFIND");
    EXPECT_EQ(run("(c:brqldr_data)"), "\"B\"");
}

// No ApplicationScope is used here, so the owner of a definition has to be found from the module
// that makes the call.
TEST_F(LispAds, TellApartTheModulesThatCallWithoutBeingTold) {
    void* module = dlopen(LISP_TEST_APP_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto define = reinterpret_cast<int (*)()>(dlsym(module, "lispTestAppDefine"));
    auto undefine = reinterpret_cast<int (*)()>(dlsym(module, "lispTestAppUndefine"));
    ASSERT_TRUE(define && undefine);
    EXPECT_EQ(define(), RTNORM);
    // Code 1 is the application's own; the test program's F1 keeps its code.
    EXPECT_EQ(run("(list (appfn) (f3))"), "(\"from the application\" T)");
    // Name and code are right, but this call comes from the test program, which did not define the
    // function.
    EXPECT_EQ(ads_undef("APPFN", 1), RTERROR) << "defined by the other module";
    EXPECT_EQ(undefine(), RTNORM);
    EXPECT_EQ(run("(appfn)"), "error: no function definition: APPFN");

    EXPECT_EQ(define(), RTNORM);
    // Defined a second time to test the other way out: forgetting the module by the key found from
    // the address of one of its functions. It comes before dlclose so that no handler in unloaded
    // code stays registered.
    lisp.forgetApplication(applicationOf(reinterpret_cast<const void*>(define)));
    EXPECT_EQ(run("(appfn)"), "error: no function definition: APPFN");
    EXPECT_EQ(run("(f3)"), "T");
    dlclose(module);
}

int g_checkRuns = 0;

// The handler removes its own binding and name while its call is still running, so the call must
// not depend on either once it has begun.
int checkHandler() {
    // The shape of a run-once start-up check: unbind, undefine, no value.
    ++g_checkRuns;
    ads_regfunc(nullptr, 99);
    ads_undef("QELT_SHEETMARK_CHECKRX", 99);
    ads_retvoid();
    return RTNORM;
}

// Keeps the text announced at each start, so a test can see that a queued expression was reported
// to observers.
class StartLog : public LispObserver {
public:
    void lispWillStart(const std::string& firstLine) override { lines.push_back(firstLine); }
    void lispEnded() override {}
    std::vector<std::string> lines;
};

TEST_F(LispAds, QueuedRunOnceFunctionRunsAtTheNextDrainAndIsGoneAfter) {
    StartLog log;
    lisp.addObserver(log);
    ads_defun("QELT_SHEETMARK_CHECKRX", 99);
    ads_regfunc(checkHandler, 99);
    EXPECT_EQ(ads_queueexpr("(QELT_SHEETMARK_CHECKRX)"), RTNORM);
    EXPECT_EQ(ads_queueexpr(nullptr), RTERROR);
    // Queueing merely stores the expression; nothing runs before the drain.
    EXPECT_EQ(g_checkRuns, 0);
    // The count is 1 because the null expression was refused and not queued.
    EXPECT_EQ(drainQueuedExpressions(), 1u);
    EXPECT_EQ(g_checkRuns, 1);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"(QELT_SHEETMARK_CHECKRX)"}));
    EXPECT_EQ(host.output, "");
    EXPECT_EQ(run("(qelt_sheetmark_checkrx)"),
              "error: no function definition: QELT_SHEETMARK_CHECKRX");
}

TEST_F(LispAds, CFunctionsOfPluginsAreCommands) {
    ads_defun("C:F1CMD", 1);
    ads_regfunc(returningHandler, 1);
    // The command is looked up without the "C:" prefix and in any letter case.
    std::optional<CommandFunction> command = findCommandFunction("f1cmd");
    ASSERT_TRUE(command);
    // F1 shares code 1 and the handler with this command, so the difference is what proves that
    // the command ran once.
    int before = g_calls;
    EXPECT_EQ(command->run().echo, Echo::Quiet);
    EXPECT_EQ(g_calls, before + 1);
}

TEST_F(LispAds, PluginsReadAndSetSymbols) {
    Chain folder(acutBuildList(RTSTR, "/data/brq", 0));
    EXPECT_EQ(ads_putsym("QELT_BRQDIR", folder.get()), RTNORM);
    EXPECT_EQ(valueOf("QELT_BRQDIR"), "\"/data/brq\"");

    resbuf* raw = nullptr;
    EXPECT_EQ(ads_getsym("qelt_brqdir", &raw), RTNORM);
    // ads_getsym hands over a chain that the caller must release, hence the Chain around the raw
    // pointer.
    Chain value(raw);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->restype, RTSTR);
    EXPECT_STREQ(value->resval.rstring, "/data/brq");

    // Reading a symbol that was never set succeeds and gives nil; it is not an error.
    EXPECT_EQ(ads_getsym("NEVER_SET_SYMBOL", &raw), RTNORM);
    Chain unset(raw);
    EXPECT_EQ(typesOf(unset.get()), "RTNIL");

    run("(setq lst (list 1 \"a\" (list 2.0 3.0)) fn car)");
    EXPECT_EQ(ads_getsym("LST", &raw), RTNORM);
    Chain list(raw);
    EXPECT_EQ(typesOf(list.get()), "RTLB RTSHORT RTSTR RTPOINT RTLE");
    // Puts a non-null pointer into raw, so the check below shows that a failed read clears it
    // instead of leaving the old value.
    raw = reinterpret_cast<resbuf*>(&raw);
    EXPECT_EQ(ads_getsym("FN", &raw), RTERROR);
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(ads_getsym("bad name", &raw), RTERROR);
    EXPECT_EQ(ads_getsym("LST", nullptr), RTERROR);

    // A null chain stands for nil when setting a symbol.
    EXPECT_EQ(ads_putsym("LST", nullptr), RTNORM);
    EXPECT_EQ(valueOf("LST"), "nil");
    EXPECT_EQ(ads_putsym("T", folder.get()), RTERROR);
    Chain unbalanced(acutBuildList(RTLB, RTSHORT, 1, 0));
    run("(setq keep 1)");
    // A chain that does not form a complete value is refused before the symbol changes, so KEEP
    // still holds 1.
    EXPECT_EQ(ads_putsym("KEEP", unbalanced.get()), RTERROR);
    EXPECT_EQ(valueOf("KEEP"), "1");

    ads_name set = {9, 0};
    Chain picks(acutBuildList(RTPICKS, set, 0));
    EXPECT_EQ(ads_putsym("SS", picks.get()), RTNORM);
    EXPECT_EQ(run("(type ss)"), "PICKSET");
    // Storing the set handed it over to LISP, so dropping the last reference frees it.
    run("(setq ss nil)");
    EXPECT_EQ(host.freed, (std::vector<NamePair>{{9, 0}}));
}

// Uses no fixture, so no interpreter exists. The functions must answer with RTERROR instead of
// reaching for one, as a plug-in may call them at any time.
TEST(LispAdsWithoutInterpreter, AnswersErrors) {
    ASSERT_EQ(Interpreter::active(), nullptr);
    resbuf* raw = nullptr;
    EXPECT_EQ(ads_defun("X", 1), RTERROR);
    EXPECT_EQ(ads_regfunc(returningHandler, 1), RTERROR);
    EXPECT_EQ(ads_getsym("X", &raw), RTERROR);
    EXPECT_EQ(ads_putsym("X", nullptr), RTERROR);
    EXPECT_EQ(ads_queueexpr("(x)"), RTERROR);
}

TEST(LispResbufConversion, FilterListsBecomeGroupCodedChains) {
    Reader reader("((0 . \"TEXT\") (8 . \"0\") (10 1.0 2 3.0) (40 . 2) (62 . 1) (90 . 70000)"
                  " (-4 . \"<OR\"))");
    Value filter = reader.next().form;
    Chain chain(toDxfResbufChain(filter));
    ASSERT_NE(chain, nullptr);
    // Each group becomes one entry with the group code as its type, with no list markers around
    // it.
    EXPECT_EQ(typesOf(chain.get()), "0 8 10 40 62 90 -4");
    EXPECT_STREQ(chain->resval.rstring, "TEXT");
    EXPECT_DOUBLE_EQ(chain->rbnext->rbnext->resval.rpoint[1], 2.0);

    // The group code decides the type of the value, so the integers in groups 10 and 40 come back
    // as reals, while 62 and 90 stay integers.
    std::optional<Value> back = fromResbufChain(chain.get(), ChainShape::List);
    ASSERT_TRUE(back);
    EXPECT_EQ(printValue(*back, PrintStyle::Prin1),
              "((0 . \"TEXT\") (8 . \"0\") (10 1.0 2.0 3.0) (40 . 2.0) (62 . 1) (90 . 70000) "
              "(-4 . \"<OR\"))");

    // In order: a number for a text code, text for an integer code, an element that is no group, a
    // point with one coordinate, a value beyond 16 bits for code 62, and a list with a dotted end.
    for (const char* bad : {"((0 . 5))", "((62 . \"red\"))", "(5)", "((10 1.0))", "((62 . 70000))",
                            "((0 . \"A\") . 1)"}) {
        Reader badReader(bad);
        EXPECT_EQ(toDxfResbufChain(badReader.next().form), nullptr) << bad;
    }
}

TEST(LispResbufConversion, NestingDeeperThanTheStackConvertsBothWays) {
    // One call per level would exhaust the stack, so converting and printing must work without
    // recursion. The chain has 50000 opening marks, the number and 50000 closing marks, 100001
    // entries in all.
    constexpr int kDepth = 50000;
    Value nested = Value::integer(1);
    for (int i = 0; i < kDepth; ++i)
        nested = makeList({nested});
    Chain chain(toResbufChain(nested));
    ASSERT_NE(chain, nullptr);
    std::optional<Value> back = fromResbufChain(chain.get(), ChainShape::Single);
    ASSERT_TRUE(back);
    EXPECT_EQ(printValue(*back, PrintStyle::Prin1), printValue(nested, PrintStyle::Prin1));
}

} // namespace
