// ZOOM and PAN in cadhost's text mode, as a script runs them: each changes
// the drawing's view, read back through VIEWCTR and VIEWSIZE. No window is
// open, so views fit the default SCREENSIZE of 800 by 600 pixels.
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

using namespace testing_support;

std::string quoted(const std::string& s) {
    return "'" + s + "'";
}

std::string runScript(const TempDir& dir, const std::string& script) {
    writeFile(dir / "view.scr", script);
    std::string cmd = quoted((binaryDir() / "bin" / "cadhost").string()) + " --ui text -b " +
                      quoted((dir / "view.scr").string()) + " </dev/null >" +
                      quoted((dir / "out").string()) + " 2>&1";
    int rc = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0);
    return readFile(dir / "out");
}

struct Step {
    const char* input;
    const char* center;
    const char* size;
};

TEST(ViewCommands, ZoomAndPanInAScriptChangeTheDrawingsView) {
    // A line from 0,0 to 100,50; the limits are 0,0 to 12,9. 800 by 600
    // pixels show 4 units across for 3 up.
    const Step steps[] = {
        {"", "6.0000,4.5000,0.0000", "9.0000"},
        {"ZOOM E", "50.0000,25.0000,0.0000", "82.5000"}, // 75 high to fit 100 across, 10% margin
        {"ZOOM 2x", "50.0000,25.0000,0.0000", "41.2500"},
        {"PAN 0,0 10,5", "40.0000,20.0000,0.0000", "41.2500"},
        {"PAN 2,-1\n", "38.0000,21.0000,0.0000", "41.2500"},
        {"ZOOM W 0,0 40,30", "20.0000,15.0000,0.0000", "30.0000"},
        {"ZOOM 0,0 8,3", "4.0000,1.5000,0.0000", "6.0000"}, // a point starts a window
        {"ZOOM C 5,5 20", "5.0000,5.0000,0.0000", "20.0000"},
        {"ZOOM C 5,5 4x", "5.0000,5.0000,0.0000", "5.0000"},
        {"ZOOM 1", "5.0000,5.0000,0.0000", "9.0000"}, // the limits' height
        {"ZOOM 0.5", "5.0000,5.0000,0.0000", "18.0000"},
        {"ZOOM A", "50.0000,25.0000,0.0000", "82.5000"},
        {"ZOOM 0x", "50.0000,25.0000,0.0000", "82.5000"},        // refused
        {"ZOOM W 3,3 3,3", "50.0000,25.0000,0.0000", "82.5000"}, // refused
    };
    std::string script = "LINE 0,0 100,50\n\n";
    for (const Step& step : steps)
        script += std::string(step.input) + "\nSETVAR VIEWCTR\nSETVAR VIEWSIZE\n";
    script += "REGEN\n";
    TempDir dir;
    const std::string out = runScript(dir, script);
    std::size_t at = 0;
    for (const Step& step : steps) {
        const std::string center = std::string("VIEWCTR = ") + step.center + " (read only)";
        const std::string size = std::string("VIEWSIZE = ") + step.size + " (read only)";
        std::size_t c = out.find("VIEWCTR = ", at);
        ASSERT_NE(c, std::string::npos) << step.input << "\n" << out;
        EXPECT_EQ(out.substr(c, center.size()), center) << step.input;
        std::size_t s = out.find("VIEWSIZE = ", c);
        ASSERT_NE(s, std::string::npos) << step.input;
        EXPECT_EQ(out.substr(s, size.size()), size) << step.input;
        at = s + 1;
    }
    EXPECT_NE(out.find("The scale must be a positive number."), std::string::npos) << out;
    EXPECT_NE(out.find("The window has no size."), std::string::npos) << out;
    EXPECT_NE(out.find("Regenerating drawing."), std::string::npos) << out;
}

TEST(ViewCommands, ZoomPreviousStepsBackThroughTheLastTenViews) {
    // Twelve views after the first (the limits' view, height 9), by ZOOM C
    // at heights 1 to 12, and a PAN: thirteen earlier views, of which the
    // last ten (heights 3 to 12) are kept; ZOOM P itself notes none.
    std::string script = "LINE 0,0 100,50\n\n";
    for (int h = 1; h <= 12; ++h)
        script += "ZOOM C 5,5 " + std::to_string(h) + "\n";
    script += "PAN 1,1\n\n";
    const char* const expected[] = {
        "VIEWCTR = 5.0000,5.0000,0.0000", // PAN undone
        "VIEWSIZE = 12.0000",             //
        "VIEWSIZE = 11.0000",             // then ZOOM C 12, 11, ...
        "VIEWSIZE = 10.0000",
        "VIEWSIZE = 9.0000",
        "VIEWSIZE = 8.0000",
        "VIEWSIZE = 7.0000",
        "VIEWSIZE = 6.0000",
        "VIEWSIZE = 5.0000",
        "VIEWSIZE = 4.0000",
    };
    for (int i = 0; i < 10; ++i)
        script += "ZOOM P\nSETVAR VIEWCTR\nSETVAR VIEWSIZE\n";
    script += "ZOOM P\nSETVAR VIEWSIZE\n";
    TempDir dir;
    const std::string out = runScript(dir, script);
    std::size_t at = 0;
    for (const char* line : expected) {
        const std::size_t found = out.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << out.substr(at);
        at = found + 1;
    }
    // Ten were kept: the eleventh ZOOM P has nothing left and keeps the view.
    const std::size_t none = out.find("No previous view saved.", at);
    ASSERT_NE(none, std::string::npos) << out.substr(at);
    EXPECT_NE(out.find("VIEWSIZE = 3.0000", none), std::string::npos) << out.substr(none);
}

} // namespace
