// PSCREATE and PSMODIFY through cadhost: the command-line dialogue from
// scripts, the stamp editor from piped (typed) input, attaching, detaching
// and new gaps, and the stamps that PSFIND, GETID and LISTDICT report.
#include "tests/stamp/commands/PluginRun.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <utility>
#include <vector>

namespace {

using namespace vistag_test;
using testing_support::readFile;
using testing_support::writeFile;

// The string, x and y of the last entity, printed by the script.
constexpr const char* kShowLast = "(princ (strcat \"\\n{\" (cdr (assoc 1 (entget (entlast))))"
                                  " \"}\"))\n(princ (cdr (assoc 10 (entget (entlast)))))\n";

// Spaces end the answers up to the Prefix prompt, which takes the rest of its line, so "REV A"
// keeps its space. The empty line ends the options, 0,0 is the point, and the two empty lines
// after it accept the offered height and rotation.
TEST(VistagCreate, LabelsOnlyStampTakesThePrefixAndTheRememberedHeight) {
    HostRun run = cadhost(kLoad + "PSCREATE None Prefix REV A\n\n0,0\n\n\n" + kShowLast +
                          "(sslength (PSFIND))\nLISTDICT\n");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("Prefix label: REV A"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("{REV A}"), std::string::npos) << run.out;
    // The result of an expression is printed on the line below its echo, so the needle spans both
    // lines and cannot match the echo alone.
    EXPECT_NE(run.out.find("(sslength (PSFIND))\n1"), std::string::npos) << run.out;
    // The five named values and one registry entry naming the text.
    for (const char* name : {"DwgName", "ModBy", "ModTime", "PlotBy", "PlotTime"})
        EXPECT_NE(run.out.find(std::string("Dictionary Entry Name = ") + name + ", Id = "),
                  std::string::npos)
            << name;
    EXPECT_EQ(count(run.out, "        PSId = "), 1) << run.out;
}

TEST(VistagCreate, DrawingStampShowsTheStoredLabelsAroundTheName) {
    HostRun run = cadhost(kLoad + "PSCREATE Drawing\n\n0,0\n2\n0\n" + kShowLast);
    // The drawing has not been saved, so its name is UNNAMED. The closing brace directly after it
    // also proves that no suffix follows the name.
    EXPECT_NE(run.out.find("{DWG NAME: UNNAMED}"), std::string::npos) << run.out;
}

// One way to leave PSCREATE without a stamp. The name becomes part of the test's name, so it has
// to be unique in the list and made of letters and digits. The answers carry no final line break,
// because the test adds it.
struct QuietEnd {
    const char* name;
    const char* answers;
    const char* message; ///< printed after the answers, or "" for none
};

class VistagCreateEnds : public testing::TestWithParam<QuietEnd> {};

// The line break added after the answers is itself an answer. With "" it is Enter at the kind
// prompt; with "None\n\n" the kind and the end of the options are already given, so it is Enter at
// the point prompt.
TEST_P(VistagCreateEnds, NothingIsCreated) {
    HostRun run = cadhost(kLoad + "PSCREATE\n" + GetParam().answers + "\n(PSFIND)\n");
    EXPECT_NE(run.out.find("(PSFIND)\nnil"), std::string::npos) << run.out;
    // Only the dialogue of PSCREATE is searched, from its echo to the prompt that takes (PSFIND).
    std::string after = between(run.out, "Command: PSCREATE", "Command: (PSFIND)");
    // An empty message reads as false here, and then the test makes sure that the command ended
    // without a complaint about an illegal selection.
    if (*GetParam().message)
        EXPECT_NE(after.find(GetParam().message), std::string::npos) << after;
    else
        EXPECT_EQ(after.find("Illegal"), std::string::npos) << after;
}

// The last argument names each case after its name field, so a failure reads as
// Answers/VistagCreateEnds.NothingIsCreated/Exit and not as a bare index.
INSTANTIATE_TEST_SUITE_P(
    Answers, VistagCreateEnds,
    testing::Values(QuietEnd{"EnterAtTheKind", "", ""}, QuietEnd{"Exit", "X", ""},
                    QuietEnd{"CancelInTheLoop", "Drawing\n^C", ""},
                    QuietEnd{"EnterAtThePoint", "None\n\n", "\nIllegal selection."},
                    QuietEnd{"CancelAtTheHeight", "None\n\n0,0\n^C", ""}),
    [](const testing::TestParamInfo<QuietEnd>& info) { return info.param.name; });

TEST(VistagCreate, CancelledMasterPickAsksForThePlacementAgain) {
    // Attach leads to the master pick, ^C cancels that pick only, and 1,1 then answers the
    // placement prompt that comes back. The last two empty lines accept the height and rotation.
    HostRun run = cadhost(kLoad + "PSCREATE None\n\nAttach\n^C\n1,1\n\n\n(sslength (PSFIND))\n");
    // Two prompts: the first one, answered with Attach, and the one after the cancelled pick.
    EXPECT_EQ(count(run.out, "Justify/Attach/<Start point>: "), 2) << run.out;
    EXPECT_NE(run.out.find("(sslength (PSFIND))\n1"), std::string::npos) << run.out;
}

// TEXTSIZE gives the value and LUPREC the number of decimals: 0.2 with two decimals is offered as
// 0.20, and the rotation as 0.00. With the default precision the same height reads 0.2000, as a
// later test expects.
TEST(VistagCreate, HeightDefaultFollowsTextSizeAndPrecision) {
    HostRun run = cadhost(kLoad + "LUPREC 2\nTEXTSIZE 0.2\nPSCREATE None\n\n0,0\n\n\n");
    EXPECT_NE(run.out.find("Plot Stamp Text Height <0.20>: "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Rotation Angle <0.00>: "), std::string::npos) << run.out;
}

TEST(VistagCreate, AlignedStampsAskNeitherHeightNorRotation) {
    // Each justification gets just the answers it should ask for: Align two points and nothing
    // more, Fit two points and the height 1, Middle one point and two empty lines for height and
    // rotation. A prompt too many or too few would take the next command as its answer.
    HostRun run = cadhost(kLoad + "PSCREATE None\n\nJustify\nAlign\n0,0\n10,0\n"
                                  "(cdr (assoc 72 (entget (entlast))))\n"
                                  "PSCREATE None\n\nJustify\nFit\n0,5\n10,5\n1\n"
                                  "PSCREATE None\n\nJustify\nMiddle\n0,9\n\n\n"
                                  "(cdr (assoc 73 (entget (entlast))))\n");
    // Holds whatever was asked between the second point of the aligned stamp and the next prompt
    // for a command.
    std::string align = between(run.out, "Second text line point: 10,0", "Command: (cdr");
    EXPECT_EQ(align.find("Height"), std::string::npos) << run.out;
    // In DXF text, 3 in group 72 means aligned between two points.
    EXPECT_NE(run.out.find("(cdr (assoc 72 (entget (entlast))))\n3"), std::string::npos) << run.out;
    std::string fit = between(run.out, "Second text line point: 10,5", "Command: PSCREATE");
    EXPECT_NE(fit.find("Plot Stamp Text Height"), std::string::npos) << fit;
    EXPECT_EQ(fit.find("Rotation Angle"), std::string::npos) << fit;
    // Group 73 is the vertical justification, and 2 means middle.
    EXPECT_NE(run.out.find("(cdr (assoc 73 (entget (entlast))))\n2"), std::string::npos) << run.out;
}

// Two stamps in a row: the slave sits the gap past the end of the master's
// string, on its base line, with its height; a new gap moves it at once.
TEST(VistagAttach, SlaveFollowsTheMasterAtTheGapAndANewGapMovesIt) {
    // Prints "<x,y,height>" of the last entity on a line of its own, with four decimals. The
    // echoed source shows a backslash and an n before the bracket, not a line break, so a search
    // for a real line break and "<" finds the printed results alone.
    const std::string slaveX = "(princ (strcat \"\\n<\" (rtos (car (cdr (assoc 10 (entget "
                               "(entlast))))) 2 4) \",\" (rtos (cadr (cdr (assoc 10 (entget "
                               "(entlast))))) 2 4) \",\" (rtos (cdr (assoc 40 (entget "
                               "(entlast)))) 2 4) \">\"))\n";
    // In PSMODIFY, L picks the stamp, the first empty line keeps its kind and the last one ends
    // the options. The slave is printed three times: attached at gap 1, moved to gap 2, and
    // detached. The attached PlotTime stamp gets no answers for height or rotation, since it takes
    // them from its master.
    HostRun run = cadhost(kLoad +
                          "PSCREATE Drawing\n\n5,5\n2\n0\n"
                          "PSCREATE PlotTime\n\nAttach\nL\n1\n" +
                          slaveX + "PSMODIFY\nL\n\nOffset\n2\n\n" + slaveX +
                          "PSMODIFY\nL\n\nDEtach\n\n" + slaveX + "GETID L\n");
    EXPECT_NE(run.out.find("Enter offset distance from Plot Stamp Entity <0.5>:1"),
              std::string::npos)
        << run.out;
    // Reads the n-th printed position, counted from 0. For n = 1 the loop runs twice and stops at
    // the second bracket; atof then reads x up to the first comma, and y and the height are read
    // from behind the first and second commas.
    auto place = [&](int n) {
        std::size_t at = 0;
        for (int i = 0; i <= n; ++i)
            at = run.out.find("\n<", at + 1);
        EXPECT_NE(at, std::string::npos) << run.out;
        double x = std::atof(run.out.c_str() + at + 2);
        std::size_t comma = run.out.find(',', at);
        double y = std::atof(run.out.c_str() + comma + 1);
        double h = std::atof(run.out.c_str() + run.out.find(',', comma + 1) + 1);
        return std::array<double, 3>{x, y, h};
    };
    auto first = place(0);
    auto moved = place(1);
    auto detached = place(2);
    // The master starts at x = 5 and the gap is 1, so a slave beyond 6 proves that the width of
    // the master's string is counted too.
    EXPECT_GT(first[0], 5.0 + 1.0) << run.out;
    EXPECT_DOUBLE_EQ(first[1], 5.0);
    EXPECT_DOUBLE_EQ(first[2], 2.0);
    // The gap grows from 1 to 2, so the slave moves by 1. The tolerance covers positions printed
    // with four decimals.
    EXPECT_NEAR(moved[0] - first[0], 1.0, 1e-4) << run.out;
    EXPECT_DOUBLE_EQ(moved[1], 5.0);
    // Detaching leaves the slave where it was, linked to nothing.
    EXPECT_DOUBLE_EQ(detached[0], moved[0]);
    EXPECT_NE(run.out.find("AttachTo = 0, MReactorId = 0"), std::string::npos) << run.out;
}

// Three stamps try for the same master m. PlotBy gets it and is kept as old, PlotTime answers No
// and is cancelled, and ModBy accepts the default Yes with an empty line and takes the place of
// old. The question therefore appears twice, and afterwards old has to be free while m still has a
// slave.
TEST(VistagAttach, AMasterWithASlaveAsksBeforeReplacingIt) {
    HostRun run = cadhost(kLoad + "PSCREATE Drawing\n\n0,0\n1\n0\n"
                                  "(setq m (entlast))\n"
                                  "PSCREATE PlotBy\n\nAttach\n!m\n1\n(setq old (entlast))\n"
                                  "PSCREATE PlotTime\n\nAttach\n!m\nNo\n^C\n^C\n"
                                  "PSCREATE ModBy\n\nAttach\n!m\n\n1\n"
                                  "GETID !m\nGETID !old\n");
    EXPECT_EQ(
        count(run.out, "This Plot Stamp is already attached. Replace attachment? -- No/<Yes>: "), 2)
        << run.out;
    // "No" asks for another master; the cancel there leaves the placement
    // prompt, whose cancel ends the command.
    EXPECT_NE(run.out.find("Replace attachment? -- No/<Yes>: No\nSelect a Plot Stamp entity to "
                           "attach to: "),
              std::string::npos)
        << run.out;
    // The released slave keeps its place and follows nothing.
    std::string old = between(run.out, "Choose entity to get id of:old", "Command: ");
    EXPECT_NE(old.find("AttachTo = 0, MReactorId = 0"), std::string::npos) << run.out;
    std::string master = between(run.out, "Choose entity to get id of:m", "Command: ");
    // AttachTo points from a master to the stamp that follows it, so it must not be 0 here. The
    // comma keeps the search to a value that is exactly 0.
    EXPECT_EQ(master.find("AttachTo = 0,"), std::string::npos) << master;
}

TEST(VistagModify, CommandLineChangesOnlyThePrefixAndTheTextShowsItAtOnce) {
    // After Prefix the whole line is taken, so the space behind "NAME:" is kept and stands before
    // the drawing name in the result.
    HostRun run = cadhost(kLoad +
                          "PSCREATE Drawing\n\n0,0\n1\n0\n"
                          "PSMODIFY\nL\n\nPrefix\nNAME: \n\n" +
                          kShowLast);
    EXPECT_NE(run.out.find("Prefix label <DWG NAME: >: NAME: "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("{NAME: UNNAMED}"), std::string::npos) << run.out;
}

TEST(VistagModify, ChoosingAKindLoadsItsDefaults) {
    HostRun run =
        cadhost(kLoad + "PSCREATE Drawing\n\n0,0\n1\n0\nPSMODIFY\nL\nPlotTime\n\n" + kShowLast);
    // The prefix of the new kind replaces "DWG NAME: ", and nothing follows it because this
    // drawing has not been plotted.
    EXPECT_NE(run.out.find("{PLOT TIME: }"), std::string::npos) << run.out;
}

TEST(VistagModify, ANonStampAndACancelledMasterPickAreReported) {
    // L is a plain text in the first PSMODIFY and a stamp in the second. There, Attach is followed
    // by an empty line that ends the options, and the master pick is cancelled. Unlike in
    // PSCREATE, that cancel ends with a message and not with another placement prompt.
    HostRun run = cadhost(kLoad + "TEXT 0,0 1 0 plain\nPSMODIFY\nL\n"
                                  "PSCREATE Drawing\n\n5,5\n\n\nPSMODIFY\nL\n\nAttach\n\n^C\n");
    EXPECT_NE(run.out.find("\nYou have not chosen a Plot Stamp Text entity!"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\nUnable to attach these Plot Stamp entities. (6)"), std::string::npos)
        << run.out;
}

// The dialog flows: piped input counts as typed, so CMDDIA 1 brings up the
// stamp editor; in a script the command line is used whatever CMDDIA says.
TEST(VistagDialog, CreateOpensTheEditorOnTheDrawingNameDefaults) {
    // Click 2 in kLoad answers the load question; the DLG lines after PSCREATE drive the editor.
    // Click 1 is OK, after which point, height and rotation are asked on the command line. A typed
    // session that changed its drawing needs Yes after QUIT.
    HostRun run = cadhost(kLoad +
                              "PSCREATE\nDLG SELECT 1005 \"Plot Time\"\nDLG SET 1006 -\n"
                              "DLG SHOW\nDLG CLICK 1\n0,0\n1.5\n0\n" +
                              kShowLast + "QUIT\nYes\n",
                          Input::Piped);
    // This comes from the printout made when the editor opens, before DLG SELECT changes the kind.
    EXPECT_NE(run.out.find("1005 drop-down list \"Drawing Name\" selected 0 of 5"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("1001 edit \"DWG NAME: \""), std::string::npos) << run.out;
    // The opening printout lists the same controls with the old kind, so the checks below look
    // only at what DLG SHOW prints after the change.
    std::string shown = between(run.out, "> DLG SHOW", "> DLG CLICK 1");
    EXPECT_NE(shown.find("1001 edit \"PLOT TIME: \""), std::string::npos) << shown;
    EXPECT_NE(shown.find("1011 drop-down list \"1-1-"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("1008 check box"), std::string::npos) << shown;
    // Attach is missing from this prompt, unlike on the command line, because attaching is chosen
    // inside the editor with check box 1009.
    EXPECT_NE(run.out.find("Justify/<Start point>: 0,0"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("{PLOT TIME: }"), std::string::npos) << run.out;
}

// The editor needs both typed input and CMDDIA 1. The first run has both and cancels the editor;
// the script run has CMDDIA 1 but is not typed; the last one is typed but has CMDDIA 0. Dialog 129
// is the editor, so the load question of kLoad does not disturb the search.
TEST(VistagDialog, CancelCreatesNothingAndScriptsNeverSeeTheDialog) {
    HostRun piped = cadhost(kLoad + "PSCREATE\nDLG CLICK 2\n(PSFIND)\nQUIT\n", Input::Piped);
    EXPECT_NE(piped.out.find("(PSFIND)\nnil"), std::string::npos) << piped.out;
    HostRun script = cadhost(kLoad + "CMDDIA 1\nPSCREATE\n\n");
    EXPECT_EQ(script.out.find("[dialog 129"), std::string::npos) << script.out;
    HostRun typed = cadhost(kLoad + "CMDDIA 0\nPSCREATE\n\nQUIT\n", Input::Piped);
    EXPECT_EQ(typed.out.find("[dialog 129"), std::string::npos) << typed.out;
    // The command-line prompt has to appear, or the missing dialog would prove nothing about which
    // way PSCREATE went.
    EXPECT_NE(typed.out.find("<eXit>: "), std::string::npos) << typed.out;
}

TEST(VistagDialog, AttachedInTheDialogNoPlacementIsAsked) {
    // The master is made on the command line with CMDDIA 0, then the editor is switched on for the
    // second stamp. Check box 1009 turns attaching on, field 1002 is the gap, and L after OK picks
    // the master.
    HostRun run = cadhost(kLoad + "CMDDIA 0\nPSCREATE Drawing\n\n0,0\n2\n0\nCMDDIA 1\n"
                                  "PSCREATE\nDLG CHECK 1009 ON\nDLG SET 1002 0.5\nDLG CLICK 1\nL\n"
                                  "GETID L\nQUIT\nYes\n",
                          Input::Piped);
    // Starts where the editor closes, because the first stamp was placed on the command line and
    // its Start point prompt would otherwise be found.
    std::string after = between(run.out, "[dialog 129 closed with 1", "Command: GETID");
    EXPECT_NE(after.find("Select a Plot Stamp entity to attach to: L"), std::string::npos)
        << run.out;
    EXPECT_EQ(after.find("Start point"), std::string::npos) << after;
    // Shows that GETID printed a link at all, without which the next check, that the link is not
    // 0, would pass on an empty answer.
    EXPECT_NE(run.out.find("MReactorId = "), std::string::npos);
    EXPECT_EQ(run.out.find("MReactorId = 0\n"), std::string::npos) << run.out;
}

TEST(VistagDialog, AnOffsetThatIsNoFiniteNumberNeverLeavesTheDialog) {
    // The values cover not-a-number, an infinity, a number too large for a double, a number with
    // text behind it, and plain text.
    for (const char* bad : {"nan", "-inf", "1e999", "0.5x", "abc"}) {
        // OK and Set As Default both refuse it and the dialog stays up.
        HostRun run = cadhost(kLoad + "PSCREATE\nDLG CHECK 1009 ON\nDLG SET 1002 " + bad +
                                  "\nDLG CLICK 1\nDLG OK\nDLG CLICK 3\nDLG YES\nDLG OK\n"
                                  "DLG SET 1002 0.75\nDLG CLICK 1\n^C\nQUIT\nYes\n",
                              Input::Piped);
        EXPECT_EQ(count(run.out, "[message box \"Offset\" OK]\n  Requires numeric distance."), 2)
            << bad << "\n"
            << run.out;
        EXPECT_NE(run.out.find("[dialog 129 closed with 1"), std::string::npos) << run.out;
        // The refused value must not reach the stored defaults. The 0.75 does not either, because
        // it goes through OK and not through Set As Default.
        EXPECT_NE(readFile(home() / "Vistag.Ini").find("Offset=0.5\n"), std::string::npos) << bad;
    }
}

TEST(VistagDialog, AStoredOffsetThatIsNotFiniteCountsAsMissing) {
    // Written before the host starts, so the plug-in reads these values in both runs below, which
    // share the test's home folder.
    writeFile(home() / "Vistag.Ini", "[DwgName]\nOffset=nan\n[ObjectSettings]\nTextSize=inf\n");
    // The command line offers no default and the slave lands at a real
    // place; the dialog shows an empty offset.
    HostRun run = cadhost(kLoad + "PSCREATE Drawing\n\n0,0\n2\n0\nPSCREATE ModBy\n\nAttach\nL\n\n"
                                  "(princ (cadr (assoc 10 (entget (entlast)))))\n");
    EXPECT_NE(run.out.find("Enter offset distance from Plot Stamp Entity <>:"), std::string::npos)
        << run.out;
    // The infinite TextSize is dropped too, and the height falls back to the drawing's text size,
    // shown with four decimals.
    EXPECT_NE(run.out.find("Plot Stamp Text Height <0.2000>:"), std::string::npos) << run.out;
    // The echoed expression ends with a line break, so the text behind it is the printed x, up to
    // the end of that line.
    std::string x = between(run.out, "(princ (cadr (assoc 10 (entget (entlast)))))\n", "\n");
    // An empty string would pass the search for "nan" below, so the number has to be there first.
    EXPECT_FALSE(x.empty()) << run.out;
    EXPECT_EQ(x.find("nan"), std::string::npos) << run.out;
    HostRun dialog =
        cadhost(kLoad + "PSCREATE\nDLG CHECK 1009 ON\nDLG SHOW\nDLG CLICK 2\nQUIT\n", Input::Piped);
    EXPECT_NE(dialog.out.find("1002 edit \"\""), std::string::npos) << dialog.out;
}

TEST(VistagDialog, ModifyShowsTheMastersGapAndF1OpensTheHelp) {
    // The slave is attached with a gap of 0.5 on the command line, then PSMODIFY opens the editor
    // on it. F1 is pressed in field 1001, and click 2 cancels, so the stamp stays as it was.
    HostRun run = cadhost(kLoad + "CMDDIA 0\nPSCREATE Drawing\n\n0,0\n2\n0\n"
                                  "PSCREATE ModBy\n\nAttach\nL\n0.5\nCMDDIA 1\n"
                                  "PSMODIFY\nL\nDLG KEY 1001 F1\nDLG CLICK 2\nQUIT\nYes\n",
                          Input::Piped);
    // The gap is shown with three decimals, so 0.5 becomes 0.500.
    EXPECT_NE(run.out.find("1002 edit \"0.500\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("1018 label \"User Name\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Vistag.hlp (contents)]"), std::string::npos) << run.out;
}

TEST(VistagDialog, ModifyMovesTheSlaveToANewGapAndRefusesItsOwnTextAsMaster) {
    const std::string slaveX = "(princ (cadr (assoc 10 (entget s))))\n";
    // The slave is kept in s, so the same stamp is measured before and after the editor changes
    // its gap from 0.5 to 1. Then a free PlotBy stamp is made, opened in the editor and offered to
    // itself as master through L; ^C ends the repeated pick.
    HostRun run =
        cadhost(kLoad +
                    "CMDDIA 0\nPSCREATE Drawing\n\n0,0\n2\n0\n"
                    "PSCREATE ModBy\n\nAttach\nL\n0.5\n(setq s (entlast))\n" +
                    slaveX + "CMDDIA 1\nPSMODIFY\n!s\nDLG SET 1002 1\nDLG CLICK 1\n" + slaveX +
                    "CMDDIA 0\nPSCREATE PlotBy\n\n0,5\n2\n0\nCMDDIA 1\n"
                    "PSMODIFY\nL\nDLG CHECK 1009 ON\nDLG CLICK 1\nL\n^C\nQUIT\nYes\n",
                Input::Piped);
    // The expression is searched for as it is echoed, including its line break, so each number
    // starts directly behind the match: position plus length.
    std::size_t first = run.out.find(slaveX);
    ASSERT_NE(first, std::string::npos) << run.out;
    std::size_t second = run.out.find(slaveX, first + 1);
    ASSERT_NE(second, std::string::npos) << run.out;
    double before = std::atof(run.out.c_str() + first + slaveX.size());
    double after = std::atof(run.out.c_str() + second + slaveX.size());
    EXPECT_NEAR(after - before, 0.5, 1e-6) << run.out;
    EXPECT_NE(run.out.find("Select a Plot Stamp entity to attach to: L\nThis entity is not "
                           "allowed for this selection."),
              std::string::npos)
        << run.out;
}

TEST(VistagCreate, TimeStampOptionsShapeItsString) {
    // The options are given in the order separator "-", format 3, military time, and the empty
    // line ends them. The separator comes first so that the format list is already printed with
    // it.
    HostRun run =
        cadhost(kLoad + "PSCREATE ModTime\nDS\n-\nDF\n3\nTF\nMilitary\n\n0,0\n1\n0\n" + kShowLast);
    // The date prompt lists every format with the separator being used.
    std::string prompt = between(run.out, "DateFormat/DateSeparator/<Continue>: DF\n", ": 3");
    // Format 1 has no leading zeros and format 3 has two digits for month and day, so 1 January
    // reads 1-1- in the first and 01-01- in the third.
    EXPECT_EQ(prompt.rfind("1 (1-1-", 0), 0u) << prompt;
    EXPECT_NE(prompt.find("/3 (01-01-"), std::string::npos) << prompt;
    EXPECT_NE(prompt.find(" (Current Locale))>"), std::string::npos) << prompt;
    // The line break before the brace picks the printed string; in the echoed source of kShowLast
    // a backslash and an n stand there.
    std::string shown = between(run.out, "\n{", "}");
    EXPECT_TRUE(
        std::regex_match(shown, std::regex("MOD\\. TIME: \\d\\d-\\d\\d-\\d\\d \\d\\d:\\d\\d")))
        << shown;
}

TEST(VistagModify, NoneEmptiesBothLabels) {
    // None is the answer at the kind prompt. It takes away the drawing name along with the labels,
    // so nothing is left between the braces.
    HostRun run =
        cadhost(kLoad + "PSCREATE Drawing\n\n0,0\n1\n0\nPSMODIFY\nL\nNone\n\n" + kShowLast);
    EXPECT_NE(run.out.find("{}"), std::string::npos) << run.out;
}

TEST(VistagPlot, APlotShowsThePlotterAndACancelledOneLeavesTheStampAsItWas) {
    testing_support::TempDir dir("vistag-plot");
    const std::string png = (dir / "stamps.png").string();
    const std::string show = "(cdr (assoc 1 (entget (ssname (PSFIND) 0))))\n";
    // The first PLOT is cancelled after its file name and the stamp is read; the second is
    // confirmed with Yes and the stamp is read again. Both use the same stamp, so the first
    // reading shows that a cancel leaves no name behind.
    HostRun run = cadhost(kLoad + "PSCREATE PlotBy\n\n0,0\n1\n0\nPLOT\n" + png + "\n^C\n" + show +
                          "PLOT\n" + png + "\nYes\n" + show);
    // Ties the result to the cancel: the prompt, the echoed expression and the still empty name
    // have to follow it directly.
    EXPECT_NE(run.out.find("*Cancel*\nCommand: " + show + "\"PLOT BY: \""), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\"PLOT BY: " + win::logonUserName() + "\""), std::string::npos)
        << run.out;
    EXPECT_TRUE(std::filesystem::exists(png));
}

TEST(VistagCreate, DrawingStampShowsTheFolderOnlyWithFullPath) {
    testing_support::TempDir dir("vistag-name");
    const std::string folder = (dir / "jobs").string();
    std::filesystem::create_directories(folder);
    // The drawing is saved first, so that it has a folder to show. The two stamps differ in the FP
    // answer, Yes then No, and each is printed before the next one is made. The DXF file gets
    // another name, W1, which tells it from A12 when it is opened again.
    HostRun run = cadhost(kLoad + "SAVEAS " + folder + "/A12.dwg\n" +
                          "PSCREATE Drawing\nFP\nYes\n\n0,0\n1\n0\n" + kShowLast +
                          "PSCREATE Drawing\nFP\nNo\n\n0,5\n1\n0\n" + kShowLast + "DXFOUT " +
                          folder + "/W1.dxf\n");
    EXPECT_NE(run.out.find("{DWG NAME: " + folder + "/A12.dwg}"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("{DWG NAME: A12.dwg}"), std::string::npos) << run.out;
    // Opened from DXF and saved again, the name is the drawing's, not the
    // file's with ".dwg" after it.
    HostRun reopened = cadhost(kLoad + "OPEN " + folder +
                               "/W1.dxf\nQSAVE\n(cdr (assoc 1 (entget (ssname (PSFIND) 1))))\n");
    EXPECT_NE(reopened.out.find("\"DWG NAME: W1.dwg\""), std::string::npos) << reopened.out;
    EXPECT_EQ(reopened.out.find(".dxf.dwg"), std::string::npos) << reopened.out;
}

// Three stamps in a row, A <- B <- C (B follows A, C follows B).
const std::string kRow = "PSCREATE Drawing\n\n10,0\n1\n0\n(setq a (entlast))\n"
                         "PSCREATE PlotBy\n\nAttach\n!a\n1\n(setq b (entlast))\n"
                         "PSCREATE PlotTime\n\nAttach\n!b\n1\n(setq c (entlast))\n";
// Prints "#xa,xb,xc" with three decimals on a line of its own. The variables a, b and c must be
// set beforehand, by kRow or, in a reopened drawing, from handles.
const std::string kXs = "(princ (strcat \"\\n#\" (rtos (cadr (assoc 10 (entget a))) 2 3) \",\" "
                        "(rtos (cadr (assoc 10 (entget b))) 2 3) \",\" (rtos (cadr (assoc 10 "
                        "(entget c))) 2 3)))\n";

TEST(VistagModify, AMasterThatFollowsTheStampIsRefusedSoNoLoopIsMade) {
    // C follows B and B follows A, so with C as the master of A the row would close into a loop.
    // The check has to go along the whole chain, since C is not attached to A directly. The row is
    // printed before the attempt and after moving A alone by 5.
    HostRun run = cadhost(kLoad + kRow + kXs + "PSMODIFY\n!a\n\nAttach\n\n!c\n" +
                          "MOVE\n!a\n\n0,0\n5,0\n" + kXs);
    EXPECT_NE(run.out.find("\nThis Plot Stamp is attached to the Plot Stamp you are modifying. "
                           "You cannot attach to it.\nUnable to attach these Plot Stamp entities. "
                           "(6)"),
              std::string::npos)
        << run.out;
    // The row moves as one: every stamp by the distance its master moved.
    std::size_t before = run.out.find("\n#");
    // kXs runs twice, so the second match is the state after the move.
    std::size_t after = run.out.find("\n#", before + 1);
    ASSERT_NE(after, std::string::npos) << run.out;
    double x0[3], x1[3];
    // A result of 3 means that all three numbers were read; otherwise the comparison below would
    // use unset values.
    ASSERT_EQ(std::sscanf(run.out.c_str() + before, "\n#%lf,%lf,%lf", &x0[0], &x0[1], &x0[2]), 3)
        << run.out;
    ASSERT_EQ(std::sscanf(run.out.c_str() + after, "\n#%lf,%lf,%lf", &x1[0], &x1[1], &x1[2]), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(x1[i] - x0[i], 5.0, 1e-3) << i << run.out;
}

TEST(VistagModify, TheStampItselfAsItsMasterIsNotAllowedOnTheCommandLineEither) {
    // The refused pick is asked again, and ^C leaves it. The stamp is named by L both as the one
    // to modify and as the master.
    HostRun run =
        cadhost(kLoad + "PSCREATE Drawing\n\n0,0\n1\n0\nPSMODIFY\nL\n\nAttach\n\nL\n^C\n");
    EXPECT_NE(run.out.find("Select a Plot Stamp entity to attach to: L\nThis entity is not "
                           "allowed for this selection."),
              std::string::npos)
        << run.out;
    // The stamp itself is a stamp, so the message for other entities would be the wrong answer
    // here.
    EXPECT_EQ(run.out.find("You have not chosen a Plot Stamp Text entity!"), std::string::npos)
        << run.out;
}

TEST(VistagDialog, ModifyRefusesAMasterThatFollowsTheStamp) {
    // The row is built with CMDDIA 0 and the editor used with CMDDIA 1. A has no master yet, so
    // 1009 is switched on first, and C is picked after OK. The log shows !c as "c".
    HostRun run = cadhost(kLoad + "CMDDIA 0\n" + kRow +
                              "CMDDIA 1\nPSMODIFY\n!a\nDLG CHECK 1009 ON\nDLG CLICK 1\n!c\n^C\n"
                              "QUIT\nYes\n",
                          Input::Piped);
    EXPECT_NE(run.out.find("attach to: c\nThis Plot Stamp is attached to the Plot Stamp you are "
                           "modifying. You cannot attach to it."),
              std::string::npos)
        << run.out;
}

// A DXF file as (group code, value) pairs, to change the links of stamps as
// an older drawing may hold them.
struct DxfPairs {
    // The pairs stay in file order. Code that edits them may replace values but must not insert or
    // remove pairs, or the indices from attachments() would point at other groups.
    std::vector<std::pair<int, std::string>> items;

    // Reads two lines at a time, the code and its value. stoi skips the blanks that pad a code, so
    // "  0" becomes 0; a code line that is not a number throws.
    explicit DxfPairs(const std::string& text) {
        std::istringstream in(text);
        std::string code, value;
        while (std::getline(in, code) && std::getline(in, value))
            items.emplace_back(std::stoi(code), value);
    }
    // Writes the codes without padding and the values unchanged.
    std::string text() const {
        std::string out;
        for (const auto& [code, value] : items)
            out += std::to_string(code) + "\n" + value + "\n";
        return out;
    }
    /// The VistagAttach objects: the index of their handle, attachTo,
    /// offset and master groups.
    struct Attach {
        // 0 means that the group was not found. It cannot be a real position, because the groups
        // of an object come after its starting pair, so their index is at least 1.
        std::size_t handle = 0, attachTo = 0, offset = 0, master = 0;
    };
    std::vector<Attach> attachments() const {
        std::vector<Attach> found;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i].first != 0 || items[i].second != "VISTAGATTACH")
                continue;
            Attach a;
            // Becomes true at the object's own subclass marker. A 330 before it is the owner's
            // handle, common to DXF objects, and must not be taken for the link to the slave.
            bool own = false;
            // The next pair with code 0 starts another object and ends this one.
            for (std::size_t j = i + 1; j < items.size() && items[j].first != 0; ++j) {
                if (items[j].first == 5)
                    a.handle = j;
                else if (items[j].first == 100 && items[j].second == "VistagAttach")
                    own = true;
                else if (own && items[j].first == 330)
                    a.attachTo = j;
                else if (own && items[j].first == 40)
                    a.offset = j;
                else if (own && items[j].first == 331)
                    a.master = j;
            }
            found.push_back(a);
        }
        return found;
    }
};

TEST(VistagAttach, ALoopAlreadyInADrawingMovesEachStampOnce) {
    testing_support::TempDir dir("vistag-loop");
    const std::string file = (dir / "row.dxf").string();
    const std::string handles = "(princ (strcat \"\\n#\" (cdr (assoc 5 (entget a))) \",\" (cdr "
                                "(assoc 5 (entget b))) \",\" (cdr (assoc 5 (entget c)))))\n";
    // Three labels-only stamps of one width, so the gaps are known.
    const std::string row = "PSCREATE None\nPrefix\nAAAA\n\n10,0\n1\n0\n(setq a (entlast))\n"
                            "PSCREATE None\nPrefix\nAAAA\n\nAttach\n!a\n1\n(setq b (entlast))\n"
                            "PSCREATE None\nPrefix\nAAAA\n\nAttach\n!b\n1\n(setq c (entlast))\n";
    HostRun made = cadhost(kLoad + row + handles + "DXFOUT " + file + "\n");
    std::size_t at = made.out.find("\n#");
    ASSERT_NE(at, std::string::npos) << made.out;
    // Cuts out the printed line without its "#". For "2A,2B,2C" the first comma gives 2A, the last
    // one gives 2C, and the middle part starts at 3 and is 5 - 2 - 1 = 2 characters long, which is
    // 2B.
    std::string line = made.out.substr(at + 2, made.out.find('\n', at + 2) - at - 2);
    std::string ha = line.substr(0, line.find(','));
    std::string hb = line.substr(ha.size() + 1, line.rfind(',') - ha.size() - 1);
    std::string hc = line.substr(line.rfind(',') + 1);

    // Close the row into a loop: A follows C.
    DxfPairs dxf(testing_support::readFile(file));
    const DxfPairs::Attach* ofA = nullptr;
    const DxfPairs::Attach* ofC = nullptr;
    // ofA and ofC point into this vector, so it has to stay unchanged for as long as they are
    // used.
    std::vector<DxfPairs::Attach> attachments = dxf.attachments();
    for (const DxfPairs::Attach& a : attachments) {
        // attachTo holds the handle of the stamp that follows. The object that names B therefore
        // belongs to A, and the one that names 0 belongs to C, the end of the row; B's own object
        // names C and matches neither.
        if (dxf.items[a.attachTo].second == hb)
            ofA = &a;
        if (dxf.items[a.attachTo].second == "0")
            ofC = &a;
    }
    ASSERT_TRUE(ofA && ofC && ofA != ofC) << made.out;
    // The two directions use different handles: the master group names the attachment object of C,
    // while attachTo names the text of A. The gap is kept on the master's side, so C, which had no
    // slave before, needs the offset 1.0 as well.
    dxf.items[ofA->master].second = dxf.items[ofC->handle].second;
    dxf.items[ofC->attachTo].second = ha;
    dxf.items[ofC->offset].second = "1.0";
    testing_support::writeFile(file, dxf.text());

    // LISP variables do not outlast the session, but handles are kept in the file, so a, b and c
    // are found again through them.
    const std::string names =
        "(setq a (handent \"" + ha + "\") b (handent \"" + hb + "\") c (handent \"" + hc + "\"))\n";
    HostRun run = cadhost(kLoad + "OPEN " + file + "\n" + names + kXs +
                          "MOVE\n!a\n!b\n!c\n\n0,0\n5,0\n" + kXs);
    std::size_t before = run.out.find("\n#");
    std::size_t after = run.out.find("\n#", before + 1);
    ASSERT_NE(after, std::string::npos) << run.out;
    double x0[3], x1[3];
    ASSERT_EQ(std::sscanf(run.out.c_str() + before, "\n#%lf,%lf,%lf", &x0[0], &x0[1], &x0[2]), 3)
        << run.out;
    ASSERT_EQ(std::sscanf(run.out.c_str() + after, "\n#%lf,%lf,%lf", &x1[0], &x1[1], &x1[2]), 3)
        << run.out;
    // All three moved; then C's master is A, and A's move makes A follow C
    // and B follow A, once: C keeps its move and the chain ends there.
    const double step = x0[1] - x0[0];
    EXPECT_GT(step, 1.0) << run.out;
    // With the row at 10, 15 and 20 the step is 5: C moves to 25, A then stands at 30 and B at 35.
    EXPECT_NEAR(x1[2], x0[2] + 5.0, 1e-3) << run.out;
    EXPECT_NEAR(x1[0], x1[2] + step, 1e-3) << run.out;
    EXPECT_NEAR(x1[1], x1[0] + step, 1e-3) << run.out;
}

TEST(VistagPlot, APublishedDrawingIsPlottedWithItsStampsUpToDate) {
    testing_support::TempDir dir("vistag-publish");
    const std::string drawing = (dir / "sheet.dxf").string();
    cadhost(kLoad + "PSCREATE PlotBy\n\n0,0\n1\n0\nDXFOUT " + drawing + "\n");
    // The name has to be empty before publishing, so that finding it at the end proves the
    // publishing run put it there.
    ASSERT_NE(testing_support::readFile(drawing).find("PLOT BY: \n"), std::string::npos);
    // The workers load the start-up list, so the plug-in hears the plot.
    testing_support::writeFile(home() / "acad.rx", "vistag13\n");
    const std::string host = (testing_support::binaryDir() / "bin" / "cadhost").string();
    const std::string cmd = "'" + host + "' --publish '" + (dir / "plots").string() + "' '" +
                            drawing + "' >'" + (dir / "out").string() + "' 2>&1";
    // Started directly and not through the cadhost helper, since publishing takes its drawing and
    // target folder as arguments and needs no script. The start-up list is removed right after the
    // run, before any check, so that it does not load the plug-in in later runs in the same home.
    int rc = std::system(cmd.c_str());
    std::filesystem::remove(home() / "acad.rx");
    const std::string out = testing_support::readFile(dir / "out");
    EXPECT_EQ(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, 0) << out;
    EXPECT_TRUE(std::filesystem::exists(dir / "plots" / "sheet.pdf")) << out;
    // The drawing file itself is read again, so the stamp has to be saved there with the user's
    // name and not just appear on the plotted sheet.
    EXPECT_NE(testing_support::readFile(drawing).find("PLOT BY: " + win::logonUserName()),
              std::string::npos)
        << out;
}

} // namespace
