// cadhost end to end: scripts in, the command line out, exit statuses,
// piped standard input, the start-up list and start-up file, and message
// boxes answered by DLG lines.
#include "tests/support/TempDir.h"

#include "platform/win/UserFolders.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

namespace {

using namespace testing_support;

struct HostRun {
    int status = -1;
    std::string out;
    std::string err;
};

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
    int rc = std::system(cmd.c_str());
    HostRun run;
    run.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    run.out = readFile(dir / "out");
    run.err = readFile(dir / "err");
    return run;
}

TEST(Cadhost, ScriptsRunInOrderAndTheHostExitsAfterTheLast) {
    TempDir dir;
    writeFile(dir / "a.scr", "LUPREC 2\n(setq greeting \"from a\")\n");
    writeFile(dir / "b.scr", "(princ greeting)\n(getvar \"LUPREC\")\n");
    HostRun run = cadhost("-b " + quoted((dir / "a.scr").string()) + " -b " +
                          quoted((dir / "b.scr").string()));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "\nCommand: LUPREC\nEnter new value for LUPREC <4>: 2"
                       "\nCommand: (setq greeting \"from a\")\n\"from a\""
                       "\nCommand: (princ greeting)\nfrom a\n\"from a\""
                       "\nCommand: (getvar \"LUPREC\")\n2"
                       "\nCommand: \n");
}

TEST(Cadhost, ScriptBitOnlyForScripts) {
    TempDir dir;
    writeFile(dir / "s.scr", "(getvar \"CMDACTIVE\")\n");
    HostRun script = cadhost("-b " + quoted((dir / "s.scr").string()));
    EXPECT_NE(script.out.find("(getvar \"CMDACTIVE\")\n36"), std::string::npos) << script.out;
    // Piped standard input counts as typed by a user.
    HostRun piped = cadhost("", "(getvar \"CMDACTIVE\")\nQUIT\n");
    EXPECT_EQ(piped.status, 0);
    EXPECT_NE(piped.out.find("(getvar \"CMDACTIVE\")\n32"), std::string::npos) << piped.out;
    EXPECT_NE(piped.out.find("Command: QUIT"), std::string::npos) << piped.out;
}

TEST(Cadhost, StartupListStartupFileAndStartupFunction) {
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
    EXPECT_LT(init, startup);
    EXPECT_NE(run.out.find("(princ started)\nyes"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("hello from the plug-in"), std::string::npos) << run.out;
    std::filesystem::remove(home / "acad.rx");
    std::filesystem::remove(home / "acad.lsp");
}

TEST(Cadhost, MessageBoxesTakeDlgLines) {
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
    EXPECT_EQ(broken.status, 0);
    EXPECT_NE(broken.out.find("Cannot open \""), std::string::npos) << broken.out;
    EXPECT_NE(broken.out.find("\"UNNAMED\""), std::string::npos) << broken.out;
}

TEST(Cadhost, AScriptEndingInsideACommandCancelsIt) {
    TempDir dir;
    writeFile(dir / "s.scr", "SETVAR\n");
    HostRun run = cadhost("-b " + quoted((dir / "s.scr").string()));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "\nCommand: SETVAR\nVariable name or ?: \nCommand: \n");
}

} // namespace

namespace {

TEST(Cadhost, QuitAtTheTerminalAsksAboutUnsavedChanges) {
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

} // namespace
