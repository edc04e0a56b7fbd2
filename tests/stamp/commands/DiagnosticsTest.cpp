// The inspection commands, PSFIND and the stamp editor's Set As Default,
// through cadhost.
#include "tests/stamp/commands/PluginRun.h"

#include <gtest/gtest.h>

namespace {

using namespace vistag_test;
using testing_support::readFile;

// Feeds cadhost a script of commands and checks what it prints, so each test covers the way from
// typed command to reply. between() cuts out the part that answers one command, so text printed
// elsewhere cannot satisfy a check. The shared script draws two stamps, a plain text and, last of
// all, a line. The editor test also reads Vistag.Ini under home(), where saved defaults end up.
const std::string kTwoStampsAndALine = kLoad + "PSCREATE None\n\n0,0\n1\n0\n"
                                               "PSCREATE Drawing\n\n0,5\n1\n0\n"
                                               "TEXT 0,10 1 0 plain\nLINE 0,0 1,1\n\n";

// Two of the seven entries are the stamps, the ones with a PSId line; the other five are the named
// values.
TEST(VistagDiagnostics, ListdictShowsTheNamedValuesAndOneEntryPerStamp) {
    HostRun run = cadhost(kTwoStampsAndALine + "LISTDICT\n");
    std::string list = between(run.out, "Command: LISTDICT", "Command: ");
    EXPECT_EQ(count(list, "\nDictionary Entry Name = "), 7) << list;
    EXPECT_EQ(count(list, "\n        PSId = "), 2) << list;
    EXPECT_EQ(count(list, ", IsXRef = 0"), 2) << list;
    EXPECT_EQ(count(list, "Is erased = 0, Handle = "), 7) << list;
}

TEST(VistagDiagnostics, GetidAndGetreactorOnAStampAndOnALine) {
    // L picks the last entity drawn, the line. The point 1,5.3 lies on the second stamp, whose
    // text starts at 0,5 with a height of 1.
    HostRun run = cadhost(kTwoStampsAndALine + "GETID L\nGETREACTOR L\n"
                                               "GETID 1,5.3\nGETREACTOR 1,5.3\n");
    std::string line =
        between(run.out, "Command: GETID\nChoose entity to get id of:L", "Command: GETREACTOR");
    EXPECT_NE(line.find("\n    No Extenstion Dictionary Data!"), std::string::npos) << line;
    std::string reactorOfLine = between(run.out, "Choose entity to get reactor of:L", "Command: ");
    EXPECT_EQ(reactorOfLine.find("ReactorId"), std::string::npos) << reactorOfLine;
    std::string stamp = between(run.out, "Choose entity to get id of:1,5.3", "Command: ");
    EXPECT_NE(stamp.find("\n    VistagAttach: ReactorId = "), std::string::npos) << stamp;
    EXPECT_NE(stamp.find("\n        AttachTo = 0, MReactorId = 0"), std::string::npos) << stamp;
    EXPECT_NE(stamp.find("\n    VistagObj: ReactorId = "), std::string::npos) << stamp;
    std::string reactor = between(run.out, "Choose entity to get reactor of:1,5.3", "Command: ");
    EXPECT_NE(reactor.find("\nReactorId = "), std::string::npos) << reactor;
}

TEST(VistagDiagnostics, PsfindFindsExactlyTheStampTexts) {
    HostRun none = cadhost(kLoad + "TEXT 0,0 1 0 plain\n(PSFIND)\n");
    EXPECT_NE(none.out.find("(PSFIND)\nnil"), std::string::npos) << none.out;
    // The third stamp brings the count to 3; the plain text and the line of the shared script are
    // left out.
    HostRun run = cadhost(kTwoStampsAndALine + "PSCREATE PlotBy\n\n0,7\n1\n0\n"
                                               "(sslength (PSFIND))\n");
    EXPECT_NE(run.out.find("(sslength (PSFIND))\n3"), std::string::npos) << run.out;
}

// Button 3 asks before saving. After NO the file must still hold the old label and not the X typed
// into the box.
TEST(VistagEditor, SetAsDefaultKeepsTheBlanksOfALabelAndNoWritesNothing) {
    HostRun no = cadhost(
        kLoad + "PSCREATE\nDLG SET 1001 X\nDLG CLICK 3\nDLG NO\nDLG CLICK 2\nQUIT\n", Input::Piped);
    EXPECT_NE(no.out.find("[message box \"SAVE SETINGS AS DEFAULT?\" Yes No Cancel]\n  You are "
                          "about to change the default settings for the \"Drawing Name\" Stamp "
                          "Type. Are you sure you want the current settings to be used as the "
                          "default settings for all future \"Drawing Name\" Plot Stamp objects "
                          "you create?"),
              std::string::npos)
        << no.out;
    EXPECT_NE(readFile(home() / "Vistag.Ini").find("Prefix=\"DWG NAME: \""), std::string::npos);
    // One blank ends the control number and the other two belong to the label, so it is stored
    // with two blanks on each side. Changing the type and back before DLG SHOW makes the editor
    // fetch the label from the saved defaults again.
    HostRun yes = cadhost(kLoad + "PSCREATE\nDLG SET 1001   SPACED  \nDLG CLICK 3\nDLG YES\n"
                                  "DLG SELECT 1005 1\nDLG SELECT 1005 0\nDLG SHOW\nDLG CLICK 2\n"
                                  "QUIT\n",
                          Input::Piped);
    EXPECT_NE(readFile(home() / "Vistag.Ini").find("Prefix=\"  SPACED  \""), std::string::npos);
    std::string shown = between(yes.out, "> DLG SHOW", "> DLG CLICK 2");
    EXPECT_NE(shown.find("1001 edit \"  SPACED  \""), std::string::npos) << shown;
}

} // namespace
