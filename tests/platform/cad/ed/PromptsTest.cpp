// The input requests through the command loop: a script in, the command
// line out. Test commands call the ads functions exactly as a plug-in does
// and print what came back.
#include "EditorHarness.h"

#include "platform/cad/ed/CommandStack.h"
#include "platform/cad/ed/ads.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <random>

namespace {

using testing_support::EditorHarness;

// CommandStack::instance() is one shared stack and SetUp runs before each test, so the same names
// are registered again for every test. The global and local names are the same string, and the
// flags are 0.
void add(const char* name, void (*handler)()) {
    cad::ed::CommandStack::instance().add("EDTESTS", name, name, 0, handler);
}

// Turns a result code into the text the expectations look for. A code outside the five listed
// prints as "?", which then shows up in the transcript instead of passing unnoticed.
const char* rcName(int rc) {
    switch (rc) {
    case RTNORM:
        return "RTNORM";
    case RTNONE:
        return "RTNONE";
    case RTCAN:
        return "RTCAN";
    case RTKWORD:
        return "RTKWORD";
    case RTERROR:
        return "RTERROR";
    default:
        return "?";
    }
}

// Stamp option prompt of the create command: keyword list with short forms.
void kwCommand() {
    // The capitals mark the short form, so "x" answers eXit. MB, MT, PB and PT are entries of
    // their own: typing MB gives back "MB", not "ModBy", and a real plug-in has to handle both.
    // With flags 0 an empty answer is allowed and comes back as RTNONE.
    ads_initget(0, "None Drawing ModBy MB ModTime MT PlotBy PB PlotTime PT eXit");
    char kw[512] = "";
    int rc = ads_getkword("\nDrawing name/ModBy/ModTime/PlotBy/PlotTime/<eXit>: ", kw);
    // The keyword is printed for RTNORM alone; after RTNONE the line still ends in the blank of
    // the format, which the expected transcript contains as well.
    ads_printf("\n=> %s %s", rcName(rc), rc == RTNORM ? kw : "");
}

// Placement prompt: a point or a keyword fetched with ads_getinput.
void pointCommand() {
    // ads_initget holds for the next request only, so it has to come directly before ads_getpoint.
    ads_initget(0, "Justify Attach");
    ads_point p;
    int rc = ads_getpoint(nullptr, "\nJustify/Attach/<Start point>: ", p);
    char kw[512] = "";
    // ads_getpoint reports a keyword through its result code alone. The text waits to be fetched
    // with ads_getinput, which gives the full listed word: "a" typed is "Attach" here.
    if (rc == RTKWORD)
        ads_getinput(kw);
    // p has no initial value, so it is printed for RTNORM only. After a cancel kw is still empty
    // and just the code appears.
    if (rc == RTNORM)
        ads_printf("\n=> %s %g,%g,%g", rcName(rc), p[0], p[1], p[2]);
    else
        ads_printf("\n=> %s %s", rcName(rc), kw);
}

void distCommand() {
    ads_point base = {1, 1, 0};
    ads_real d = 0;
    // With a base, a point is as good an answer as a number: 4,5 seen from 1,1 is 3 across and 4
    // up, so d becomes 5. d is shared with the second request below.
    int rc = ads_getdist(base, "\nHeight <0.20>: ", &d);
    ads_printf("\n=> %s %.4f", rcName(rc), d);
    rc = ads_getdist(nullptr, "\nDistance: ", &d);
    ads_printf("\n=> %s %.4f", rcName(rc), d);
}

void angleCommand() {
    ads_point base = {0, 0, 0};
    // -1 is none of the angles the tests expect, so a request that reports RTNORM without storing
    // its result is caught.
    ads_real a = -1;
    int rc = ads_getangle(base, "\nRotation Angle <0.0000>: ", &a);
    ads_printf("\n=> %s %.6f", rcName(rc), a);
}

// getangle answers from ANGBASE, getorient from east; getcorner is a point
// request from a base.
void orientCommand() {
    ads_real a = -1, o = -1;
    int rc1 = ads_getangle(nullptr, "\nAngle: ", &a);
    int rc2 = ads_getorient(nullptr, "\nOrientation: ", &o);
    ads_point base = {1, 1, 0}, corner;
    // A relative corner is measured from the base: "@2,3" from 1,1 gives 3,4. Measured from a last
    // point of 0,0 it would be 2,3.
    int rc3 = ads_getcorner(base, "\nOther corner: ", corner);
    ads_printf("\n=> %s %.6f %s %.6f %s %g,%g", rcName(rc1), a, rcName(rc2), o, rcName(rc3),
               corner[0], corner[1]);
}

void numbersCommand() {
    // The three flags guard the scale only. They are used up by ads_getreal, and the count below
    // is asked without options.
    ads_initget(RSG_NONULL | RSG_NOZERO | RSG_NONEG, nullptr);
    ads_real r = 0;
    int rc = ads_getreal("\nScale: ", &r);
    ads_printf("\n=> %s %g", rcName(rc), r);
    int i = 0;
    rc = ads_getint("\nCount: ", &i);
    ads_printf("\n=> %s %d", rcName(rc), i);
}

void stringCommand() {
    // One char more than the longest answer, for the terminating zero.
    char text[kMaxStringAnswer + 1] = "";
    // The first argument decides what ends the answer: with 1 blanks belong to the text and only
    // the end of the line closes it, with 0 the first blank does.
    int rc = ads_getstring(1, "\nPrefix label: ", text);
    ads_printf("\n=> %s [%s]", rcName(rc), text);
    rc = ads_getstring(0, "\nEnvironment variable: ", text);
    ads_printf("\n=> %s [%s]", rcName(rc), text);
}

class Prompts : public testing::Test {
protected:
    void SetUp() override {
        add("TESTKW", kwCommand);
        add("TESTPT", pointCommand);
        add("TESTDIST", distCommand);
        add("TESTANG", angleCommand);
        add("TESTNUM", numbersCommand);
        add("TESTORI", orientCommand);
        add("TESTSTR", stringCommand);
    }
    // The fixture object is built anew for every test, so each one starts with its own harness,
    // while the lines of one script share drawing, variables and last point.
    EditorHarness host;
};

TEST_F(Prompts, KeywordsComeBackAsListed) {
    // A blank ends a keyword answer just as Enter does. In "TESTKW m d" the "m" is too short for
    // any keyword and is refused, and "d" then answers the repeated prompt. In the last line the
    // blank ends the command name and the line end is the empty answer.
    std::string out = host.run("TESTKW x\nTESTKW MB\nTESTKW modb\nTESTKW m d\nTESTKW \n");
    // The whole transcript is compared, not a part of it, so prompts, echo, line breaks and the
    // closing "Command: " are all fixed by this test.
    EXPECT_EQ(out, "\nCommand: TESTKW"
                   "\nDrawing name/ModBy/ModTime/PlotBy/PlotTime/<eXit>: x\n=> RTNORM eXit"
                   "\nCommand: TESTKW"
                   "\nDrawing name/ModBy/ModTime/PlotBy/PlotTime/<eXit>: MB\n=> RTNORM MB"
                   "\nCommand: TESTKW"
                   "\nDrawing name/ModBy/ModTime/PlotBy/PlotTime/<eXit>: modb\n=> RTNORM ModBy"
                   "\nCommand: TESTKW"
                   "\nDrawing name/ModBy/ModTime/PlotBy/PlotTime/<eXit>: m"
                   "\nInvalid option keyword."
                   "\nDrawing name/ModBy/ModTime/PlotBy/PlotTime/<eXit>: d\n=> RTNORM Drawing"
                   "\nCommand: TESTKW"
                   "\nDrawing name/ModBy/ModTime/PlotBy/PlotTime/<eXit>: \n=> RTNONE "
                   "\nCommand: \n");
}

TEST_F(Prompts, PointsKeywordsAndCancel) {
    // The order of the lines matters, as each relative point builds on the result before it. The
    // last TESTPT has no line end and no answer, so the script runs out while the point is being
    // asked.
    std::string out = host.run("TESTPT 2,3\nTESTPT @1,1\nTESTPT @2<90\nTESTPT a\n"
                               "TESTPT nowhere 4,5,6\nTESTPT (list 7 8)\nTESTPT ^C\nTESTPT");
    EXPECT_NE(out.find("<Start point>: 2,3\n=> RTNORM 2,3,0"), std::string::npos) << out;
    // "@" is relative to the last point given.
    EXPECT_NE(out.find("<Start point>: @1,1\n=> RTNORM 3,4,0"), std::string::npos) << out;
    // Polar form: 2 units at 90 degrees from the last point 3,4 gives 3,6.
    EXPECT_NE(out.find("<Start point>: @2<90\n=> RTNORM 3,6,0"), std::string::npos) << out;
    EXPECT_NE(out.find("<Start point>: a\n=> RTKWORD Attach"), std::string::npos) << out;
    // The blank after "nowhere" ends that answer, so 4,5,6 is already waiting when the prompt is
    // repeated.
    EXPECT_NE(out.find("nowhere\nPoint or option keyword required."
                       "\nJustify/Attach/<Start point>: 4,5,6\n=> RTNORM 4,5,6"),
              std::string::npos)
        << out;
    // Blanks inside the parentheses do not end the answer; the expression is read as a whole. Its
    // list of two numbers is taken as a point with z 0.
    EXPECT_NE(out.find("(list 7 8)\n=> RTNORM 7,8,0"), std::string::npos) << out;
    EXPECT_NE(out.find("<Start point>: *Cancel*\n=> RTCAN"), std::string::npos) << out;
    // ^C and a script that ends inside the request both cancel it.
    std::size_t cancels = 0;
    for (std::size_t at = out.find("=> RTCAN"); at != std::string::npos;
         at = out.find("=> RTCAN", at + 1))
        ++cancels;
    EXPECT_EQ(cancels, 2u) << out;
}

TEST_F(Prompts, DistancesFromBasePointsAndNumbers) {
    // In the last line the first blank ends the command name, the second is the empty answer to
    // the height, and the line end answers the distance.
    std::string out = host.run("TESTDIST 3 2.5\nTESTDIST 4,5 0,0 3,4\nTESTDIST  \n");
    EXPECT_NE(out.find("Height <0.20>: 3\n=> RTNORM 3.0000\nDistance: 2.5\n=> RTNORM 2.5000"),
              std::string::npos)
        << out;
    // A point is the distance from the base; without base a second point
    // is asked.
    EXPECT_NE(out.find("Height <0.20>: 4,5\n=> RTNORM 5.0000\nDistance: 0,0"
                       "\nSecond point: 3,4\n=> RTNORM 5.0000"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Height <0.20>: \n=> RTNONE"), std::string::npos) << out;
}

TEST_F(Prompts, AnglesInTheDrawingsUnits) {
    // Three ways to a quarter turn: 90 degrees, the point 0,5 straight above the base 0,0, and 100
    // grads under AUNITS 2. AUNITS goes back to 0 before the clockwise case so that its 90 is read
    // as degrees.
    std::string out = host.run("TESTANG 90\nTESTANG 0,5\nAUNITS 2\nTESTANG 100\n"
                               "AUNITS 0\nANGDIR 1\nTESTANG 90\n");
    const double half = std::numbers::pi / 2;
    char expected[64];
    std::snprintf(expected, sizeof expected, "=> RTNORM %.6f", half);
    // Each search starts behind the previous hit, so three separate results are needed. The
    // ASSERTs matter: npos + 1 wraps to 0, and the next search would start over from the
    // beginning.
    std::size_t first = out.find(expected);
    ASSERT_NE(first, std::string::npos) << out;
    std::size_t second = out.find(expected, first + 1);
    ASSERT_NE(second, std::string::npos) << out;
    ASSERT_NE(out.find(expected, second + 1), std::string::npos) << out;
    // Clockwise angles: 90 typed is 270 counterclockwise.
    std::snprintf(expected, sizeof expected, "=> RTNORM %.6f", 3 * half);
    EXPECT_NE(out.find(expected), std::string::npos) << out;
}

TEST_F(Prompts, OrientationCornerAndAngleBase) {
    // ANGBASE a quarter turn: "0" typed is north for getorient, and 0 for
    // getangle, which measures from ANGBASE.
    std::string out = host.run("(setvar \"ANGBASE\" (/ pi 2))\nTESTORI 0 0 @2,3\n");
    // The three results stand on one line: angle 0, orientation pi/2 or 1.570796, and the corner
    // 1,1 plus 2,3.
    char expected[96];
    std::snprintf(expected, sizeof expected, "=> RTNORM %.6f RTNORM %.6f RTNORM 3,4", 0.0,
                  std::numbers::pi / 2);
    EXPECT_NE(out.find(expected), std::string::npos) << out;
}

TEST_F(Prompts, NumberOptionsRefuseAndAskAgain) {
    // The second blank after TESTNUM is an empty answer. RSG_NONULL turns it down without a
    // message, which is why "Scale: " appears twice in a row below.
    std::string out = host.run("TESTNUM  0 -2 x 1.5 7.5 40000 12\n");
    EXPECT_NE(out.find("\nScale: \nScale: 0\nValue must be positive and nonzero."
                       "\nScale: -2\nValue must be positive and nonzero."
                       "\nScale: x\nRequires numeric value.\nScale: 1.5\n=> RTNORM 1.5"),
              std::string::npos)
        << out;
    // ads_getint stores into an int but accepts the 16-bit range only, so 40000 is refused
    // although the variable could hold it.
    EXPECT_NE(out.find("Count: 7.5\nRequires an integer value.\nCount: 40000"
                       "\nValue must be between -32768 and 32767.\nCount: 12\n=> RTNORM 12"),
              std::string::npos)
        << out;
}

TEST_F(Prompts, StringsWithAndWithoutBlanks) {
    std::string longAnswer(200, 'a');
    // "HOME PATH" answers a request that stops at a blank, so PATH is left over. In the second run
    // the long line answers the label and the empty line the variable.
    std::string out = host.run("TESTSTR\nREV A\nHOME PATH\nTESTSTR\n" + longAnswer + "\n\n");
    EXPECT_NE(out.find("Prefix label: REV A\n=> RTNORM [REV A]"), std::string::npos) << out;
    EXPECT_NE(out.find("Environment variable: HOME\n=> RTNORM [HOME]"), std::string::npos) << out;
    // The rest of that line is the next answer, at the command prompt.
    EXPECT_NE(out.find("Command: PATH"), std::string::npos) << out;
    // The closing bracket makes this exact: the 200 letters have to be cut at kMaxStringAnswer,
    // neither earlier nor later.
    EXPECT_NE(out.find("=> RTNORM [" + std::string(kMaxStringAnswer, 'a') + "]"), std::string::npos)
        << out;
    EXPECT_NE(out.find("Environment variable: \n=> RTNORM []"), std::string::npos) << out;
}

TEST_F(Prompts, UnknownCommandsAndLispAtTheCommandPrompt) {
    // The c: prefix makes the function a command that can be typed as HELLO. The final (princ)
    // without arguments keeps a return value from being printed after "hi".
    std::string out =
        host.run("NOSUCH\n(+ 1 2)\n(defun c:hello () (princ \"hi\") (princ))\nHELLO\n");
    EXPECT_NE(out.find("Command: NOSUCH\nUnknown command \"NOSUCH\".  Press F1 for help."),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Command: (+ 1 2)\n3"), std::string::npos) << out;
    EXPECT_NE(out.find("Command: HELLO\nhi"), std::string::npos) << out;
}

TEST_F(Prompts, CommandFromLispWithPause) {
    // PAUSE lets the script answer the height; the angle comes from the list.
    std::string out = host.run("(command \"TESTDIST\" pause \"7\")\n4\n");
    EXPECT_NE(out.find("Height <0.20>: 4\n=> RTNORM 4.0000\nDistance: 7\n=> RTNORM 7.0000"),
              std::string::npos)
        << out;
}

TEST_F(Prompts, GarbageAtEveryRequestIsRefusedNotFatal) {
    // Random answers at the command prompt and inside every request: the
    // host must refuse, ask again or cancel, never crash or hang. (AutoLISP
    // is left out: a random program may loop forever by design.)
    std::mt19937 rng(1234);
    // No parenthesis is in here, so no AutoLISP expression can come about. Blanks, "@", "<", ","
    // and the pair "^C" are, so that answers end early, look like half a point or cancel.
    const std::string alphabet = "0123456789.,@<*'-/\"^Cexyz MBPTLW#";
    const char* commands[] = {"TESTKW",  "TESTPT",  "TESTDIST", "TESTANG", "TESTNUM",
                              "TESTSTR", "TESTORI", "SETVAR",   "LUPREC",  "ARX"};
    std::string script;
    for (int line = 0; line < 2000; ++line) {
        // One line in three starts with a command name, 667 of the 2000. The others are answers to
        // whatever request is open, or go to the command prompt.
        if (line % 3 == 0)
            script += std::string(commands[rng() % std::size(commands)]) + " ";
        // 0 to 11 characters; length 0 makes an empty line, the same as pressing Enter.
        int length = static_cast<int>(rng() % 12);
        for (int i = 0; i < length; ++i)
            script += alphabet[rng() % alphabet.size()];
        script += "\n";
    }
    host.run(script);
    // A request still open when the script ends is cancelled, so no command may be left active.
    EXPECT_FALSE(host.editor.isCommandActive());
    // Shows that the run did get into commands again and again instead of staying inside one early
    // request.
    EXPECT_GT(host.editor.commandCount(), 20u);
}

TEST_F(Prompts, DialogLinesWithoutADialogAreReportedAndSkipped) {
    // The second DLG line arrives while the keyword is being asked. It must not be taken as the
    // answer; the "x" after it is.
    std::string out = host.run("DLG CLICK 1\nTESTKW\nDLG OK\nx\n");
    EXPECT_NE(out.find("Command: DLG CLICK 1\nno dialog is open"), std::string::npos) << out;
    EXPECT_NE(out.find("=> RTNORM eXit"), std::string::npos) << out;
}

} // namespace
