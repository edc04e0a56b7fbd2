// The built-in commands in cadhost run as a user runs it: a -b script that
// draws, saves and plots, then the saved drawing opened from the command
// line of the program.
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

// Single quotes keep spaces and dollar signs literal for the shell. A quote inside the text would
// end the quoting early, so it must not contain one.
std::string shellQuoted(const std::string& s) {
    return "'" + s + "'";
}

struct HostRun {
    int status = -1;
    std::string out;
};

// Standard input is empty, so a prompt the script leaves unanswered meets end of file instead of
// waiting for a user. Both output streams go to one file, which the next run in the same folder
// overwrites.
HostRun cadhost(const TempDir& dir, const std::string& args) {
    std::string cmd = shellQuoted((binaryDir() / "bin" / "cadhost").string()) + " --ui text " +
                      args + " </dev/null >" + shellQuoted((dir / "out").string()) + " 2>&1";
    int rc = std::system(cmd.c_str());
    // The exit code means something only after a normal exit; otherwise, as when no shell could be
    // started, the status is -1.
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, readFile(dir / "out")};
}

TEST(CadhostCommands, AScriptDrawsSavesAndPlotsAndTheDrawingOpensAgain) {
    TempDir dir;
    std::string dwg = (dir / "room.dwg").string();
    std::string png = (dir / "room.png").string();
    writeFile(dir / "draw.scr", "LAYER M walls C red walls\n\n"
                                "LINE 0,0 100,0 100,50 0,50 C\n"
                                "CIRCLE 50,25 10\n"
                                "TEXT J MC 50,25 5 0 Room 1\n"
                                "SAVEAS " +
                                    dwg + "\nPLOT " + png + " Yes\n");
    HostRun run = cadhost(dir, "-b " + shellQuoted((dir / "draw.scr").string()));
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("Plot written to " + png + "."), std::string::npos) << run.out;
    ASSERT_TRUE(fs::exists(png));
    // A PNG file opens with one non-text byte, and the three letters follow it.
    EXPECT_EQ(readFile(png).substr(1, 3), "PNG");
    ASSERT_TRUE(fs::exists(dwg));

    writeFile(dir / "list.scr", "LIST ALL\n\n");
    run = cadhost(dir, "-b " + shellQuoted((dir / "list.scr").string()) + " " + shellQuoted(dwg));
    EXPECT_EQ(run.status, 0) << run.out;
    // Three typed segments, the one C closes, the circle and the text make six.
    EXPECT_NE(run.out.find("6 found"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Layer: walls"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Text Room 1"), std::string::npos) << run.out;
}

} // namespace
