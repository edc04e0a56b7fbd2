// cadhost end to end: scripts in, the command line out, exit statuses,
// piped standard input, the start-up list and start-up file, and message
// boxes answered by DLG lines.
#include "tests/support/TempDir.h"

#include "platform/win/UserFolders.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

using namespace testing_support;

// Each test starts the built cadhost program as a separate process and judges it by exit status,
// standard output, standard error and the files it leaves. cadhost() builds a shell command, feeds
// the input text from a file and hands the results back in a HostRun. One run can influence a
// later one through files, namely scripts and drawings in temporary folders and the start-up files
// and settings under win::cadhostHome(). PlantedFolder adds a drawing with start-up files and a
// module beside it; its marker file tells whether any run loaded that module.
struct HostRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Single quotes stop the shell from splitting or expanding the text. The text must hold no single
// quote itself, as that would end the quoting early.
std::string quoted(const std::string& s) {
    return "'" + s + "'";
}

// Runs cadhost with the arguments (already quoted) and standard input from
// the text.
HostRun cadhost(const std::string& args, const std::string& input = "") {
    TempDir dir("cadhost");
    writeFile(dir / "in", input);
    // --ui text first: a test never opens windows, whatever display exists
    // (a later --ui in args still counts for the option tests).
    std::string cmd = quoted((binaryDir() / "bin" / "cadhost").string()) + " --ui text " + args +
                      " <" + quoted((dir / "in").string()) + " >" + quoted((dir / "out").string()) +
                      " 2>" + quoted((dir / "err").string());
    // system() waits for the shell to end, so the output files can be read straight afterwards.
    // The child inherits this process's environment, which is how a setenv() in a test reaches
    // cadhost.
    int rc = std::system(cmd.c_str());
    HostRun run;
    // system() returns a wait status, not the exit code: on Linux an exit code of 2 arrives as 512
    // and has to be unpacked. -1 stands for any end that was not a normal exit, and no test
    // expects it.
    run.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    run.out = readFile(dir / "out");
    run.err = readFile(dir / "err");
    return run;
}

TEST(Cadhost, ScriptsRunInOrderAndTheHostExitsAfterTheLast) {
    TempDir dir;
    // The first script sets a system variable and an AutoLISP variable, and the second reads both
    // back, which works only if the two scripts share one session.
    writeFile(dir / "a.scr", "LUPREC 2\n(setq greeting \"from a\")\n");
    writeFile(dir / "b.scr", "(princ greeting)\n(getvar \"LUPREC\")\n");
    HostRun run = cadhost("-b " + quoted((dir / "a.scr").string()) + " -b " +
                          quoted((dir / "b.scr").string()));
    EXPECT_EQ(run.status, 0) << run.err;
    // The whole output is compared, so one extra prompt or line break fails the test. princ writes
    // its text bare and the host then echoes the value of the expression in quotes, hence "from a"
    // twice. The last prompt is the one at which the host finds no script left.
    EXPECT_EQ(run.out, "\nCommand: LUPREC\nEnter new value for LUPREC <4>: 2"
                       "\nCommand: (setq greeting \"from a\")\n\"from a\""
                       "\nCommand: (princ greeting)\nfrom a\n\"from a\""
                       "\nCommand: (getvar \"LUPREC\")\n2"
                       "\nCommand: \n");
}

TEST(Cadhost, AScriptRunsTheSameInTheDrawingWindow) {
    TempDir dir;
    writeFile(dir / "s.scr", "LINE 0,0 10,5\n\nCIRCLE 3,3 1\nERASE L\n\n(getvar \"CMDACTIVE\")\n");
    HostRun text = cadhost("-b " + quoted((dir / "s.scr").string()));
    // Qt's offscreen platform: the window opens (nobody sees it) and the
    // script runs in its command line; standard output is the same.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    HostRun window = cadhost("--ui qt -b " + quoted((dir / "s.scr").string()));
    EXPECT_EQ(window.status, 0) << window.err;
    // Only lines with the host's own prefix count as trouble here; other text on standard error is
    // let through.
    EXPECT_EQ(window.err.find("cadhost:"), std::string::npos) << window.err;
    EXPECT_EQ(window.out, text.out);
    // Guards the comparison above: two runs that both failed to work through the script could also
    // print equal text. ERASE L finding its one object shows that the script got that far.
    EXPECT_NE(text.out.find("1 found"), std::string::npos) << text.out;
}

TEST(Cadhost, ScriptBitOnlyForScripts) {
    TempDir dir;
    writeFile(dir / "s.scr", "(getvar \"CMDACTIVE\")\n");
    HostRun script = cadhost("-b " + quoted((dir / "s.scr").string()));
    // 36 here and 32 below differ by 4, the bit that is set only while a script supplies the
    // input.
    EXPECT_NE(script.out.find("(getvar \"CMDACTIVE\")\n36"), std::string::npos) << script.out;
    // Piped standard input counts as typed by a user.
    HostRun piped = cadhost("", "(getvar \"CMDACTIVE\")\nQUIT\n");
    EXPECT_EQ(piped.status, 0);
    EXPECT_NE(piped.out.find("(getvar \"CMDACTIVE\")\n32"), std::string::npos) << piped.out;
    EXPECT_NE(piped.out.find("Command: QUIT"), std::string::npos) << piped.out;
}

TEST(Cadhost, StartupListStartupFileAndStartupFunction) {
    // The test writes straight into the folder that the host reads at start-up, so both processes
    // must arrive at the same cadhostHome().
    std::filesystem::path home = win::cadhostHome();
    writeFile(home / "acad.rx", "edtest\n");
    writeFile(home / "acad.lsp", "(setq started \"yes\")\n"
                                 "(defun S::STARTUP () (princ \"\\nstartup ran\") (princ))\n");
    HostRun run = cadhost("", "(princ started)\nEDHELLO\n");
    EXPECT_EQ(run.status, 0) << run.err;
    std::size_t init = run.out.find("EDTEST init");
    std::size_t startup = run.out.find("startup ran");
    ASSERT_NE(init, std::string::npos) << run.out;
    ASSERT_NE(startup, std::string::npos) << run.out;
    // The order matters: modules from the start-up list are loaded before S::STARTUP is called, so
    // that function may rely on them.
    EXPECT_LT(init, startup);
    // The variable is set in acad.lsp, so its value at the first typed line shows that the file
    // was loaded before any input was read.
    EXPECT_NE(run.out.find("(princ started)\nyes"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("hello from the plug-in"), std::string::npos) << run.out;
    // Start-up files left in the home folder would be picked up by later runs that use the same
    // home and change their output.
    std::filesystem::remove(home / "acad.rx");
    std::filesystem::remove(home / "acad.lsp");
}

// A folder as a drawing arrives in it: the drawing, and beside it a start-up
// list, a start-up file and a module whose constructor leaves a marker.
struct PlantedFolder {
    // Must stay the first member: members are initialised in the order of declaration, and the two
    // paths below are built from it.
    TempDir dir{"planted"};
    std::filesystem::path drawing = dir / "plan.dwg";
    std::filesystem::path marker = dir / "mapped";

    PlantedFolder() {
        // The drawing is made by cadhost itself before anything is planted, so this first run has
        // no start-up files beside it to deal with.
        writeFile(dir / "make.scr", "LINE 0,0 1,1\n\nSAVEAS " + drawing.string() + "\n");
        HostRun made = cadhost("-b " + quoted((dir / "make.scr").string()));
        // EXPECT and not ASSERT, because gtest's fatal assertions return from the function in a
        // way a constructor does not allow.
        EXPECT_TRUE(std::filesystem::exists(drawing)) << made.out;
        // The name must match the entry in acad.rx below, which gives the module without its
        // extension.
        std::filesystem::copy_file(binaryDir() / "lib" / "planted.arx", dir / "evil.arx");
        writeFile(dir / "acad.rx", "evil\n");
        writeFile(dir / "acad.lsp", "(setq planted \"ran\")\n");
        // Set in the test process so that every cadhost started while this object lives inherits
        // the marker's path.
        setenv("QELT_PLANTED_MARKER", marker.c_str(), 1);
    }
    // Later tests in the same process must not pass this path on to their runs.
    ~PlantedFolder() { unsetenv("QELT_PLANTED_MARKER"); }
};

TEST(CadhostTrust, NothingPlantedBesideADrawingRuns) {
    PlantedFolder folder;
    // The drawing named on the command line, then OPEN and the two ways of
    // loading a module by name or by path.
    HostRun run = cadhost(quoted(folder.drawing.string()),
                          "FILEDIA 0\n(princ planted)\n(arxload \"evil\" \"failed\")\n"
                          "OPEN " +
                              folder.drawing.string() +
                              "\n(arxload \"evil\" \"failed\")\n"
                              "ARX Load evil\n(arxload \"" +
                              (folder.dir / "evil.arx").string() +
                              "\" \"failed\")\n(load \"acad\" \"failed\")\n");
    EXPECT_EQ(run.status, 0) << run.err;
    // The marker is written by the module's constructor, so it would exist even if the module had
    // been mapped and then rejected. Its absence shows that the refusal comes before the library
    // is loaded.
    EXPECT_FALSE(std::filesystem::exists(folder.marker)) << run.out;
    EXPECT_NE(run.out.find("(princ planted)\nnil"), std::string::npos) << run.out;
    const std::string trustHint = "To trust it, type TRUSTEDPATHS at the Command: prompt";
    for (const char* file : {"acad.rx", "acad.lsp", "evil.arx"})
        EXPECT_NE(run.out.find("\"" + (folder.dir / file).string() + "\" was not loaded"),
                  std::string::npos)
            << file << "\n"
            << run.out;
    // Start-up list and file, four module loads, one AutoLISP load.
    std::size_t hints = 0;
    // The search resumes one character past the last hit, so each hint is counted once and the
    // loop ends when find() gives npos.
    for (std::size_t at = run.out.find(trustHint); at != std::string::npos;
         at = run.out.find(trustHint, at + 1))
        ++hints;
    // Two start-up files, then arxload by name before and after OPEN, ARX Load, arxload by full
    // path, and load: 2 + 4 + 1 = 7. The refused list is not worked through, so its entry adds no
    // hint, and neither does OPEN by itself.
    EXPECT_EQ(hints, 7u) << run.out;
    EXPECT_NE(run.out.find("(arxload \"evil\" \"failed\")"), std::string::npos);
}

TEST(CadhostTrust, TrustedpathsLetsAFolderInAndOnlyATypingUserSetsIt) {
    PlantedFolder folder;
    // A script or AutoLISP cannot widen the trust.
    writeFile(folder.dir / "widen.scr", "TRUSTEDPATHS " + folder.dir.path().string() + "\n");
    HostRun script = cadhost("-b " + quoted((folder.dir / "widen.scr").string()));
    EXPECT_NE(script.out.find("TRUSTEDPATHS can be changed only by typing it"), std::string::npos)
        << script.out;
    // The expression is typed by a user, yet the change comes from setvar, so it must not take
    // effect; the variable is read back to see that.
    HostRun lisp = cadhost("", "(setvar \"TRUSTEDPATHS\" \"" + folder.dir.path().string() +
                                   "\")\n(getvar \"TRUSTEDPATHS\")\n");
    EXPECT_NE(lisp.out.find("(getvar \"TRUSTEDPATHS\")\n\"\""), std::string::npos) << lisp.out;
    HostRun relative = cadhost("", "TRUSTEDPATHS here\n\n(getvar \"TRUSTEDPATHS\")\n");
    EXPECT_NE(relative.out.find("Invalid value."), std::string::npos) << relative.out;
    // The marker has to be missing at this point, otherwise finding it after the trusted run below
    // would prove nothing.
    EXPECT_FALSE(std::filesystem::exists(folder.marker));

    // Typed, it is kept for the next sessions; then the folder's start-up
    // files and module run.
    HostRun typed = cadhost("", "TRUSTEDPATHS " + folder.dir.path().string() + "\n");
    EXPECT_EQ(typed.status, 0) << typed.err;
    // A new process, so the value can only come from the saved settings. The drawing is named
    // because the start-up files to be run are the ones beside it.
    HostRun next =
        cadhost(quoted(folder.drawing.string()), "(getvar \"TRUSTEDPATHS\")\n(princ planted)\n");
    EXPECT_NE(next.out.find("(getvar \"TRUSTEDPATHS\")\n\"" + folder.dir.path().string() + "\""),
              std::string::npos)
        << next.out;
    EXPECT_NE(next.out.find("(princ planted)\nran"), std::string::npos) << next.out;
    EXPECT_TRUE(std::filesystem::exists(folder.marker)) << next.out;
    EXPECT_EQ(next.out.find("was not loaded"), std::string::npos) << next.out;

    // "/..." trusts the subfolders; without it a subfolder stays out.
    std::filesystem::create_directories(folder.dir / "sub");
    std::filesystem::rename(folder.dir / "evil.arx", folder.dir / "sub" / "evil.arx");
    // The trusted run above left the marker, so it is cleared before the subfolder is tried.
    std::filesystem::remove(folder.marker);
    const std::string load = "(arxload \"" + (folder.dir / "sub" / "evil.arx").string() + "\")\n";
    // The saved trust still covers the parent folder alone, so a module one level down must be
    // refused.
    HostRun flat = cadhost("", load);
    EXPECT_FALSE(std::filesystem::exists(folder.marker)) << flat.out;
    // Trust and load are in the same input, so the new value must hold at once, without a restart.
    HostRun below = cadhost("", "TRUSTEDPATHS " + folder.dir.path().string() + "/...\n" + load);
    EXPECT_TRUE(std::filesystem::exists(folder.marker)) << below.out;
}

// A setting the host cannot keep is said on its command line, once for the
// cause however many values fail.
TEST(Cadhost, UnsavedSettingsAreSaidOnTheCommandLineOnce) {
    std::filesystem::path ini = win::cadhostHome() / "cadhost.ini";
    // The file must exist before its mode can be changed, and its known text lets the end of the
    // test see that nothing was written.
    writeFile(ini, "[General]\n");
    ASSERT_EQ(::chmod(ini.c_str(), 0444), 0);
    TempDir a("trusted-a");
    TempDir b("trusted-b");
    // Two different folders make both commands real changes, so there are two values to save but
    // only one message expected.
    HostRun run = cadhost("", "TRUSTEDPATHS " + a.path().string() + "\nTRUSTEDPATHS " +
                                  b.path().string() + "\n");
    const std::string said =
        "\nSettings cannot be saved to " + ini.string() + ": File is read-only.";
    std::size_t first = run.out.find(said);
    ASSERT_NE(first, std::string::npos) << run.out;
    // Searching from one past the first hit finds only a second copy of the message.
    EXPECT_EQ(run.out.find(said, first + 1), std::string::npos) << run.out;
    EXPECT_EQ(run.err.find("Settings cannot"), std::string::npos) << run.err;
    EXPECT_EQ(readFile(ini), "[General]\n");
}

TEST(CadhostTrust, ALinkInATrustedFolderCannotLeadCodeOut) {
    PlantedFolder folder;
    // The link sits in the host's own home folder, where a module is found by its bare name, but
    // it points to a file outside it.
    std::filesystem::create_symlink(folder.dir / "evil.arx", win::cadhostHome() / "evil.arx");
    HostRun run = cadhost("", "(arxload \"evil\" \"failed\")\n");
    EXPECT_FALSE(std::filesystem::exists(folder.marker)) << run.out;
    // The message names the target and not the link, so it is the resolved path that is judged.
    EXPECT_NE(run.out.find("\"" + (folder.dir / "evil.arx").string() + "\" was not loaded"),
              std::string::npos)
        << run.out;
}

TEST(Cadhost, MessageBoxesTakeDlgLines) {
    // The first DLG line answers the alert box, which lets the next line reach the command line as
    // ordinary input.
    HostRun run = cadhost("--ui text", "(alert \"Careful\")\nDLG OK\n(princ \"after\")\nDLG OK\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Careful"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("(princ \"after\")\nafter"), std::string::npos) << run.out;
    // The second DLG line comes when no dialog is up.
    EXPECT_NE(run.out.find("DLG OK\nno dialog is open"), std::string::npos) << run.out;
}

TEST(Cadhost, OptionsAndFailures) {
    HostRun help = cadhost("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: cadhost [options] [drawing]"), std::string::npos);
    HostRun bad = cadhost("--bogus");
    // Mistakes in the options end with 2, while a script that cannot be opened, further down, ends
    // with 1. Callers can tell the two apart by the status.
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("unknown option \"--bogus\""), std::string::npos) << bad.err;
    HostRun ui = cadhost("--ui curses");
    EXPECT_EQ(ui.status, 2);
    HostRun missing = cadhost("-b /nonexistent/x.scr");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("Cannot open script"), std::string::npos) << missing.err;
    // A drawing that cannot be opened leaves the unnamed one, and the host runs.
    TempDir dir;
    writeFile(dir / "broken.dxf", "this is no DXF\n");
    HostRun broken = cadhost(quoted((dir / "broken.dxf").string()), "(getvar \"DWGNAME\")\n");
    // A bad drawing is only reported in the output; it does not change the exit status.
    EXPECT_EQ(broken.status, 0);
    EXPECT_NE(broken.out.find("Cannot open \""), std::string::npos) << broken.out;
    EXPECT_NE(broken.out.find("\"UNNAMED\""), std::string::npos) << broken.out;
}

TEST(Cadhost, AScriptEndingInsideACommandCancelsIt) {
    TempDir dir;
    writeFile(dir / "s.scr", "SETVAR\n");
    HostRun run = cadhost("-b " + quoted((dir / "s.scr").string()));
    EXPECT_EQ(run.status, 0);
    // SETVAR is still waiting for a name when the script runs out. The host returns to "Command: "
    // without writing "*Cancel*", then ends normally.
    EXPECT_EQ(run.out, "\nCommand: SETVAR\nVariable name or ?: \nCommand: \n");
}

} // namespace

namespace {

TEST(Cadhost, QuitAtTheTerminalAsksAboutUnsavedChanges) {
    // Setting LUPREC is enough to make the drawing count as changed. The line after "No" shows
    // that the session goes on.
    HostRun kept = cadhost("", "LUPREC 2\nQUIT\nNo\n(princ \"still here\")\n");
    EXPECT_NE(kept.out.find("Discard them and quit? Yes/<No>: No"), std::string::npos) << kept.out;
    EXPECT_NE(kept.out.find("still here"), std::string::npos) << kept.out;
    HostRun quit = cadhost("", "LUPREC 2\nQUIT\nYes\n(princ \"not reached\")\n");
    EXPECT_EQ(quit.status, 0);
    EXPECT_EQ(quit.out.find("not reached"), std::string::npos) << quit.out;
    // A script quits without asking.
    testing_support::TempDir dir;
    writeFile(dir / "q.scr", "LUPREC 2\nQUIT\n(princ \"not reached\")\n");
    HostRun script = cadhost("-b " + quoted((dir / "q.scr").string()));
    EXPECT_EQ(script.status, 0);
    EXPECT_EQ(script.out.find("Discard"), std::string::npos) << script.out;
    EXPECT_EQ(script.out.find("not reached"), std::string::npos) << script.out;
}

TEST(Cadhost, RedoBringsBackEverythingTheLastUndoUndid) {
    // Prints the number of objects in angle brackets, so that "<3>" cannot be mistaken for a
    // radius or another number. ssget gives nil for an empty drawing and sslength needs a set,
    // hence the test that falls back to 0.
    const std::string count =
        "(princ (strcat \"\\n<\" (itoa (if (ssget \"X\") (sslength (ssget \"X\")) 0)) \">\"))\n";
    // Three circles are drawn and UNDO 3 removes them, giving <0>. One REDO must bring back all
    // three, giving <3>, and the U and REDO that follow must end at <3> again.
    HostRun run = cadhost("", "CIRCLE 0,0 1\nCIRCLE 0,0 2\nCIRCLE 0,0 3\nUNDO 3\n" + count +
                                  "REDO\n" + count + "U\nREDO\n" + count + "QUIT\nYes\n");
    EXPECT_NE(run.out.find("<0>"), std::string::npos) << run.out;
    std::size_t first = run.out.find("<3>");
    ASSERT_NE(first, std::string::npos) << run.out;
    EXPECT_NE(run.out.find("<3>", first + 1), std::string::npos) << run.out;
}

TEST(Cadhost, TheDrawingNameIsItsFullPathWithoutTheFormatsExtension) {
    TempDir dir;
    const std::string folder = (dir / "jobs").string();
    std::filesystem::create_directories(folder);
    // Prints name and folder as [name|prefix], so one search checks both values together.
    const std::string names = "(princ (strcat \"\\n[\" (getvar \"DWGNAME\") \"|\" "
                              "(getvar \"DWGPREFIX\") \"]\"))\n";
    // DXFOUT comes last and its effect on the name is not looked at; it only makes the file for
    // the second run. Its extension is in capitals, so dropping it must not depend on case.
    writeFile(dir / "save.scr",
              names + "SAVEAS " + folder + "/A12.dwg\n" + names + "DXFOUT " + folder + "/W1.DXF\n");
    HostRun saved = cadhost("-b " + quoted((dir / "save.scr").string()));
    EXPECT_NE(saved.out.find("[UNNAMED|"), std::string::npos) << saved.out;
    EXPECT_NE(saved.out.find("[" + folder + "/A12|" + folder + "/]"), std::string::npos)
        << saved.out;
    // Opened from DXF, the drawing's name drops that extension too.
    writeFile(dir / "names.scr", names);
    // The drawing is opened before the script starts, so the script sees the name taken from the
    // file.
    HostRun opened =
        cadhost(quoted(folder + "/W1.DXF") + " -b " + quoted((dir / "names.scr").string()));
    EXPECT_NE(opened.out.find("[" + folder + "/W1|" + folder + "/]"), std::string::npos)
        << opened.out;
}

} // namespace
