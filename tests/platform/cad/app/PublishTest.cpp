// cadhost --publish and the PUBLISH command end to end: a batch of drawings
// from different folders and formats, some that cannot be opened, plotted by
// two workers; the summary, the exit status, the plot files and their names;
// option mistakes.
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// The tests run the built cadhost as a separate process and check its exit status, its messages
// and the plot files it leaves. The drawings for a batch come from makeDrawing(), which lets
// cadhost itself create them from a script, so those runs must succeed before the batch is
// started. cadhost() adds no options of its own, so script runs pass "--ui text" themselves while
// --publish runs go without it.
struct HostRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Keeps a path with a blank, such as "site plan.dwg", one argument for the shell. The text must
// not hold a single quote.
std::string quoted(const std::string& s) {
    return "'" + s + "'";
}

HostRun cadhost(const std::string& args) {
    TempDir dir("publish");
    std::string cmd = quoted((binaryDir() / "bin" / "cadhost").string()) + " " + args +
                      " </dev/null >" + quoted((dir / "out").string()) + " 2>" +
                      quoted((dir / "err").string());
    // Standard input is /dev/null, so a run that asks for more reads the end of input and does not
    // wait at a terminal.
    int rc = std::system(cmd.c_str());
    HostRun run;
    run.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    run.out = readFile(dir / "out");
    run.err = readFile(dir / "err");
    return run;
}

// Makes a drawing with one line by a script: SAVEAS, or DXFOUT for ".dxf".
void makeDrawing(const fs::path& file) {
    TempDir dir("publish-make");
    // The comparison is exact: only a lower-case ".dxf" chooses DXFOUT, and any other extension is
    // saved with SAVEAS.
    const char* save = file.extension() == ".dxf" ? "DXFOUT" : "SAVEAS";
    // The name is given as an AutoLISP expression because blanks separate answers in a script, as
    // in the LINE before it. The value of strcat arrives whole, blank included.
    writeFile(dir / "make.scr",
              std::string("LINE 0,0 10,10\n\n") + save + "\n(strcat \"" + file.string() + "\")\n");
    HostRun made = cadhost("--ui text -b " + quoted((dir / "make.scr").string()));
    // A fatal failure leaves only this function; the calling test goes on without the drawing.
    ASSERT_TRUE(fs::exists(file)) << made.out << made.err;
}

TEST(Publish, EveryDrawingIsPlottedAndSavedAndTheFailuresAreNamed) {
    TempDir dir("publish-batch");
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    const fs::path plan = dir / "a" / "plan.dwg";
    // Same base name as plan in another folder and format, so both would be plotted to plan.pdf if
    // names were not kept apart.
    const fs::path samePlan = dir / "b" / "plan.dxf";
    const fs::path blanks = dir / "a" / "site plan.dwg";
    for (const fs::path& file : {plan, samePlan, blanks})
        makeDrawing(file);
    // This file exists but is no drawing, while missing.dwg is never made, so both ways of failing
    // to open are covered.
    writeFile(dir / "broken.dwg", "not a drawing\n");
    const fs::path out = dir / "plots";

    HostRun run = cadhost("--publish " + quoted(out.string()) + " -j 2 " + quoted(plan.string()) +
                          " " + quoted(samePlan.string()) + " " + quoted(blanks.string()) + " " +
                          quoted((dir / "broken.dwg").string()) + " " +
                          quoted((dir / "missing.dwg").string()));
    // The status is 1 although three of the five drawings were published: a single failure is
    // enough, and it does not stop the rest.
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.out.find("Published 3 of 5 drawings"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("2 drawings failed:"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find((dir / "broken.dwg").string() + ": Cannot open"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find((dir / "missing.dwg").string() + ": Cannot open"), std::string::npos)
        << run.out;
    // One plot a drawing, the second "plan" under a name of its own.
    for (const char* name : {"plan.pdf", "plan-2.pdf", "site plan.pdf"}) {
        ASSERT_TRUE(fs::exists(out / name)) << name << "\n" << run.out;
        // rfind with position 0 can match only at the very start, so the result is 0 exactly when
        // the file begins with "%PDF".
        EXPECT_EQ(readFile(out / name).rfind("%PDF", 0), 0u) << name;
    }
    EXPECT_FALSE(fs::exists(out / "broken.pdf"));
    EXPECT_FALSE(fs::exists(out / "missing.pdf"));
    // Every drawing was saved again in its own format.
    EXPECT_TRUE(fs::exists(dir / "a" / "plan.bak")) << "the save keeps the previous file";
    // The DXF drawing must still be DXF text after the save, not a DWG under the old name.
    EXPECT_NE(readFile(samePlan).find("SECTION"), std::string::npos);
}

TEST(Publish, MistakesInTheOptionsStopBeforeAnyWork) {
    TempDir dir("publish-options");
    // A plain file where a parent folder would have to be, so "file/plots" cannot be created.
    writeFile(dir / "file", "in the way\n");
    struct Case {
        const char* args;
        const char* says;
    };
    const std::string inTheWay = quoted((dir / "file" / "plots").string());
    // x.dwg does not exist. Status 2 with a message about the option, and not status 1 for a
    // failed drawing, shows that the options are checked before any drawing is opened.
    const Case cases[] = {
        {"--publish", "--publish needs an output folder"},
        {"--publish plots", "--publish needs the drawings to publish"},
        {"--publish plots -j 0 x.dwg", "-j needs a number of workers"},
        {"-j 2 x.dwg", "-j goes with --publish"},
    };
    for (const Case& c : cases) {
        HostRun run = cadhost(c.args);
        EXPECT_EQ(run.status, 2) << c.args;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.args << ": " << run.err;
    }
    HostRun blocked = cadhost("--publish " + inTheWay + " x.dwg");
    EXPECT_EQ(blocked.status, 2);
    EXPECT_NE(blocked.err.find("cannot make the output folder"), std::string::npos) << blocked.err;
}

TEST(Publish, ThePublishCommandAsksForTheFolderAndTheDrawings) {
    TempDir dir("publish-command");
    const fs::path plan = dir / "plan.dwg";
    makeDrawing(plan);
    // The first PUBLISH gets a folder, two drawings and an empty line that ends the list. The
    // second takes the offered folder with one empty line and ends its list at once with another,
    // so it has nothing to publish.
    writeFile(dir / "publish.scr", "PUBLISH\n" + (dir / "out").string() + "\n" + plan.string() +
                                       "\n" + (dir / "none.dwg").string() + "\n\nPUBLISH\n\n\n");
    HostRun run = cadhost("--ui text -b " + quoted((dir / "publish.scr").string()));
    EXPECT_NE(run.out.find("Output folder <"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Drawing to publish <done>: "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nPublished 1 of 2 drawings"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\n  " + (dir / "none.dwg").string() + ": Cannot open"),
              std::string::npos)
        << run.out;
    EXPECT_TRUE(fs::exists(dir / "out" / "plan.pdf")) << run.out;
    EXPECT_NE(run.out.find("\nNo drawings to publish."), std::string::npos) << run.out;
}

} // namespace
