// Loading and unloading the plug-in through cadhost: the banner, the
// command group, the settings written back, PSFIND only while a drawing is
// loaded, the automatic-load question and the start-up list.
#include "tests/stamp/commands/PluginRun.h"

#include <gtest/gtest.h>

namespace {

using namespace vistag_test;
using testing_support::readFile;
using testing_support::writeFile;

// Scripts cadhost to load, use and unload the plug-in, and checks both its output and the files it
// leaves under home(). Those files carry state from one run to the next: Vistag.Ini holds the
// settings, acad.rx the modules loaded at start, and the registry the wish not to be asked again.
// Tests with two runs depend on this, the second run showing what the first one stored.
TEST(VistagEntry, LoadPrintsTheBannerOnceAndUnloadRemovesEveryCommand) {
    HostRun run = cadhost(kLoad + "(arxload \"vistag13\")\nARX Unload vistag13\nPSCREATE\n"
                                  "LISTDICT\nPSPREFS\n(PSFIND)\n");
    EXPECT_EQ(run.status, 0) << run.out;
    // The script asks for the module again after kLoad, so a count of 1 shows that the second
    // request printed no new banner.
    EXPECT_EQ(count(run.out, "QELT Plot Stamp 1.07 Loaded!\nCommand Names: \"PSCREATE\", "
                             "\"PSMODIFY\", \"PSPREFS\"\n"),
              1)
        << run.out;
    // The splash shows while the plug-in starts and closes at its first
    // drawing.
    std::size_t opened = run.out.find("[window \"QELT Splash\" opened");
    std::size_t banner = run.out.find("QELT Plot Stamp 1.07 Loaded!");
    std::size_t closed = run.out.find("[window \"QELT Splash\" closed]");
    // Only this position needs a check of its own. If one of the other two were missing it would
    // be npos, the largest value, and the comparison that wants it smaller would fail.
    ASSERT_NE(closed, std::string::npos) << run.out;
    EXPECT_LT(opened, banner);
    EXPECT_LT(banner, closed);
    for (const char* name : {"PSCREATE", "LISTDICT", "PSPREFS"})
        EXPECT_NE(run.out.find(std::string("Unknown command \"") + name + "\""), std::string::npos)
            << name << "\n"
            << run.out;
    EXPECT_NE(run.out.find("no function definition: PSFIND"), std::string::npos) << run.out;
}

TEST(VistagEntry, EveryCommandOfTheGroupAnswers) {
    // Each ^C leaves a prompt that waits for an entity; without it the next command would be taken
    // as the answer.
    HostRun run = cadhost(kLoad + "LISTDICT\nSTARTREACTOR\nSTOPREACTOR\nGETID\n^C\nGETREACTOR\n"
                                  "^C\nPSMODIFY\n^C\n");
    EXPECT_EQ(count(run.out, "Unknown command"), 0) << run.out;
    // The drawing has no stamp yet, so LISTDICT answers with this message. That still shows the
    // command is there.
    EXPECT_NE(run.out.find("Unable to access QELT_VISTAG_DICT dictionary."), std::string::npos);
    EXPECT_NE(run.out.find("Choose entity to get id of:"), std::string::npos);
    EXPECT_NE(run.out.find("Choose entity to get reactor of:"), std::string::npos);
    EXPECT_NE(run.out.find("Select an QELT Plot Stamp Text entity to modify: "), std::string::npos);
}

// Follows the height through a whole round: 2.5 is typed in, written to the file at unload, and
// offered as the default by a second run.
TEST(VistagEntry, TheAcceptedHeightIsWrittenBackAtUnload) {
    HostRun run = cadhost(kLoad + "PSCREATE None\n\n0,0\n2.5\n\nARX Unload vistag13\n");
    EXPECT_EQ(run.status, 0) << run.out;
    // Without a remembered height the host's TEXTSIZE is offered.
    EXPECT_NE(run.out.find("Plot Stamp Text Height <0.2000>: 2.5"), std::string::npos) << run.out;
    std::string ini = readFile(home() / "Vistag.Ini");
    EXPECT_NE(ini.find("TextSize=2.500000"), std::string::npos) << ini;
    // The rotation prompt was answered with an empty line, so its default of 0 was accepted and
    // written.
    EXPECT_NE(ini.find("Rotation=0.000000"), std::string::npos) << ini;
    // The next load offers it.
    HostRun again = cadhost(kLoad + "PSCREATE None\n\n0,0\n\n\n");
    EXPECT_NE(again.out.find("Plot Stamp Text Height <2.5000>: "), std::string::npos) << again.out;
}

TEST(VistagEntry, PsfindIsGoneBetweenADrawingUnloadAndTheNextLoad) {
    // NEW unloads the drawing and loads the next: PSFIND is defined again,
    // the automatic-load check is not.
    HostRun run = cadhost(kLoad + "NEW\n(PSFIND)\n(QELT_SHEETMARK_CHECKRX)\n");
    EXPECT_NE(run.out.find("(PSFIND)\nnil"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("no function definition: QELT_SHEETMARK_CHECKRX"), std::string::npos)
        << run.out;
    // The question came for the first drawing only; NEW did not bring it up again.
    EXPECT_EQ(count(run.out, "[dialog 140 \""), 1) << run.out;
}

// Button 1 answers Yes. No list exists beforehand, so the plug-in has to create one that holds
// just its own line.
TEST(VistagAutoLoad, YesAddsTheModuleToANewStartupListWhichTheNextStartLoads) {
    HostRun run = cadhost("(arxload \"vistag13\")\nDLG CLICK 1\n");
    EXPECT_NE(run.out.find("[dialog 140 \"Autoload Sheetmark?\"]"), std::string::npos) << run.out;
    std::string list = readFile(home() / "acad.rx");
    // Only the end of the line is compared, because a folder may stand in front of the file name.
    ASSERT_NE(list.find("vistag13.arx\n"), std::string::npos) << list;
    EXPECT_EQ(count(list, "\n"), 1) << list;
    // The next start loads it from the list and does not ask again.
    HostRun next = cadhost("LISTDICT\n");
    EXPECT_EQ(count(next.out, "QELT Plot Stamp 1.07 Loaded!"), 1) << next.out;
    EXPECT_EQ(count(next.out, "[dialog 140 \""), 0) << next.out;
}

TEST(VistagAutoLoad, AStampedDrawingNamedOnTheCommandLineIsReadByThePlugIn) {
    // The start-up list loads the plug-in before the drawing is read, so
    // its stamp objects are live objects of their classes, not proxies.
    testing_support::TempDir dir("stamped");
    const std::string dwg = (dir / "stamped.dwg").string();
    HostRun made = cadhost(kLoad + "PSCREATE None\n\n0,0\n1\n0\n"
                                   "PSCREATE Drawing\n\n0,5\n1\n0\nSAVEAS " +
                           dwg + "\n");
    ASSERT_TRUE(std::filesystem::exists(dwg)) << made.out;
    writeFile(home() / "acad.rx", "vistag13\n");
    // This script has no load command, so the stamps can only be read if the list brought in the
    // plug-in. The quotes keep the path in one piece as an argument.
    HostRun run = cadhost("LISTDICT\n(sslength (PSFIND))\n", Input::Script, "'" + dwg + "'");
    std::string list = between(run.out, "Command: LISTDICT", "Command: ");
    EXPECT_EQ(count(list, "\n        PSId = "), 2) << run.out;
    EXPECT_NE(run.out.find("(sslength (PSFIND))\n2"), std::string::npos) << run.out;
    // Taken away again so that a later run does not load the plug-in from this list.
    std::filesystem::remove(home() / "acad.rx");
}

TEST(VistagAutoLoad, AnyLineNamingTheModuleCountsAsListed) {
    // The first line is in capitals and the second has the name inside a longer one, so the match
    // ignores letter case and takes any part of the line.
    for (const char* line : {"C:\\TOOLS\\VISTAG13.ARX", "/opt/x/myvistag13x.arx"}) {
        writeFile(home() / "acad.rx", std::string(line) + "\n");
        HostRun run = cadhost("(arxload \"vistag13\")\nDLG CLICK 1\n");
        EXPECT_EQ(count(run.out, "[dialog 140 \""), 0) << line << "\n" << run.out;
        // Had the question come, the click in the script would have answered Yes and added a line,
        // so an unchanged list confirms that it did not.
        EXPECT_EQ(readFile(home() / "acad.rx"), std::string(line) + "\n");
    }
    std::filesystem::remove(home() / "acad.rx");
}

// Ticks box 1027 and then answers with button 2. No list is written, so the silence of the second
// run cannot come from a listed module.
TEST(VistagAutoLoad, DoNotAskAgainIsRememberedInTheRegistry) {
    HostRun first = cadhost("(arxload \"vistag13\")\nDLG CHECK 1027 ON\nDLG CLICK 2\n");
    EXPECT_NE(first.out.find("[dialog 140"), std::string::npos) << first.out;
    EXPECT_FALSE(std::filesystem::exists(home() / "acad.rx"));
    HostRun second = cadhost("(arxload \"vistag13\")\n");
    EXPECT_EQ(count(second.out, "[dialog 140 \""), 0) << second.out;
}

TEST(VistagAutoLoad, AddingKeepsTheLinesInOrderAndTheOldListAsBackup) {
    writeFile(home() / "acad.rx", "first.arx\nsecond.arx\n");
    HostRun run = cadhost("(arxload \"vistag13\")\nDLG CLICK 1\n");
    std::string list = readFile(home() / "acad.rx");
    // Searching backwards from position 0 can match only at the very start, so this says the old
    // lines still come first and in order.
    EXPECT_EQ(list.rfind("first.arx\nsecond.arx\n", 0), 0u) << list;
    EXPECT_NE(list.find("vistag13.arx\n"), std::string::npos) << list;
    EXPECT_EQ(readFile(home() / "acad_rx.bak"), "first.arx\nsecond.arx\n");
    // No temporary file is left beside the list.
    int files = 0;
    // Each comparison adds 0 or 1. The list and its backup make 2, and a temporary file with
    // "acad" in its name would make 3.
    for (const auto& entry : std::filesystem::directory_iterator(home()))
        files += entry.path().filename().string().find("acad") != std::string::npos;
    EXPECT_EQ(files, 2);
}

// The list names the module already, so no question interrupts the script and the box starts out
// ticked. Button 2 drops the change and button 1 carries it out.
TEST(VistagPrefs, UntickingAutomaticLoadingRemovesTheEntryAndCancelKeepsIt) {
    writeFile(home() / "acad.rx", "keep.arx\n/somewhere/vistag13.arx\n");
    HostRun cancelled =
        cadhost("(arxload \"vistag13\")\nPSPREFS\nDLG CHECK 1028 OFF\nDLG CLICK 2\n", Input::Piped);
    EXPECT_NE(cancelled.out.find("1028 check box \"Automatically Load Plot Stamp At Startup\" "
                                 "checked"),
              std::string::npos)
        << cancelled.out;
    EXPECT_EQ(readFile(home() / "acad.rx"), "keep.arx\n/somewhere/vistag13.arx\n");
    HostRun ok = cadhost("(arxload \"vistag13\")\nPSPREFS\nDLG CHECK 1028 OFF\nDLG CHECK 1021 OFF\n"
                         "DLG CLICK 1\n",
                         Input::Piped);
    // Only the line naming the module is removed; the other one stays as it was.
    EXPECT_EQ(readFile(home() / "acad.rx"), "keep.arx\n");
    // Box 1021 was cleared in the same dialog, and its state goes to the settings file and not to
    // the list.
    EXPECT_NE(readFile(home() / "Vistag.Ini").find("StartUp=FALSE"), std::string::npos);
}

TEST(VistagPrefs, AReadOnlyStartupListGreysTheBoxAndStaysUntouched) {
    const std::filesystem::path list = home() / "acad.rx";
    writeFile(list, "keep.arx\n");
    // No write bit: read-only for the plug-in whoever runs the test.
    std::filesystem::permissions(list, std::filesystem::perms::owner_read);
    // The question still comes; its Yes cannot change the list.
    HostRun run =
        cadhost("(arxload \"vistag13\")\nDLG CLICK 1\nPSPREFS\nDLG CLICK 1\nQUIT\n", Input::Piped);
    EXPECT_NE(run.out.find("[dialog 140 \""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("1028 check box \"Automatically Load Plot Stamp At Startup\" "
                           "unchecked disabled"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(readFile(list), "keep.arx\n");
    // No backup either: the refusal comes before any file is made beside the list.
    EXPECT_FALSE(std::filesystem::exists(home() / "acad_rx.bak"));
    // Gives the owner the write permission back, so the list can be changed again after this test.
    std::filesystem::permissions(list, std::filesystem::perms::owner_all);
}

} // namespace
