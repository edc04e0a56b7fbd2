// Loading and unloading application modules end to end: the messages in
// their order, command groups and AutoLISP functions coming and going,
// locking, refused modules, the start-up list and (arxload).
#include "EditorHarness.h"

#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/ed/DynamicLinker.h"
#include "platform/cad/ed/FileSearch.h"
#include "platform/win/UserFolders.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

using testing_support::EditorHarness;

// Runs scripts that load real modules from the build's lib folder and checks what the command line
// shows, in which order. The folder is added before each test, so a module can be named without a
// path. The tests read the modules' own messages and the host's from the same captured output, and
// ask the linker which applications remain. The shutdown test at the end builds its own editor,
// because it needs the output after the editor is gone.
class Linker : public testing::Test {
protected:
    void SetUp() override {
        host.editor.fileSearch().addModuleFolder(testing_support::binaryDir() / "lib");
    }
    EditorHarness host;
};

// Finds the first occurrence and returns its position, so two calls can be compared to prove an
// order. A missing text is reported with the whole output, and the test goes on with npos.
std::size_t at(const std::string& out, const std::string& what) {
    std::size_t p = out.find(what);
    EXPECT_NE(p, std::string::npos) << "missing \"" << what << "\" in:" << out;
    return p;
}

TEST_F(Linker, LoadsRunsAndUnloadsAModule) {
    // The first unload comes while the module is still locked and must fail; EDUNLOCK lets the
    // second one through. The last two lines then try a command and a function that should be
    // gone.
    std::string out = host.run("ARX L edtest\nEDHELLO\n(edadd 2 3 4)\nEDLISP\nARX ?\n"
                               "ARX U edtest\nEDUNLOCK\nARX U edtest\nEDHELLO\n(edadd 1 2)\n");
    // Init, then the current drawing.
    EXPECT_LT(at(out, "EDTEST init"), at(out, "EDTEST load drawing"));
    at(out, "EDHELLO\nhello from the plug-in");
    at(out, "(edadd 2 3 4)\n9");
    at(out, "EDLISP\nlisp command of the plug-in");
    at(out, "Loaded applications:\n  edtest.arx  (locked)");
    // Locked until the module unlocks itself.
    at(out, "Unable to unload edtest.arx: the application is locked.");
    std::size_t unloaded = at(out, "EDTEST unload\nedtest unloaded.");
    // Its command group and its functions are gone with it.
    EXPECT_LT(unloaded, at(out, "Unknown command \"EDHELLO\""));
    // The script types edadd in small letters and the echo keeps them, so capitals after the
    // unload come from the host's complaint about the function.
    EXPECT_NE(out.find("EDADD", unloaded), std::string::npos) << out;
    EXPECT_TRUE(host.editor.linker().applications().empty());
}

TEST_F(Linker, EveryDrawingChangeIsAnnounced) {
    ASSERT_EQ(host.editor.linker().load("edtest"), cad::ed::LoadStatus::Ok);
    // Drops the messages of the load itself, so the exact comparison below sees the change of
    // drawing alone.
    host.output.clear();
    host.editor.replaceDrawing(std::make_unique<AcDbDatabase>(), "");
    EXPECT_EQ(host.output, "\nEDTEST unload drawing\nEDTEST load drawing");
    // The functions are defined again for the new drawing.
    std::string out = host.run("(edadd 20 22)\n");
    at(out, "\n42");
}

TEST_F(Linker, RefusedModulesAreReportedAndTheHostGoesOn) {
    std::string out = host.run("ARX L noentry\nARX L oldapi\nARX L nosuchmodule\n"
                               "(arxload \"edtest\")\n(arxload \"edtest\")\nEDHELLO\n");
    at(out, "Unable to load noentry: the module has no entry point acrxEntryPoint");
    at(out, "Unable to load oldapi: interface version 0xC0000, the host needs 0xD0004");
    at(out, "Unable to load nosuchmodule: file not found on the search path");
    at(out, "edtest.arx is already loaded.");
    at(out, "hello from the plug-in");
    // Three modules were refused and the second (arxload) found edtest already there, which leaves
    // one application.
    EXPECT_EQ(host.editor.linker().applications().size(), 1u);
}

TEST_F(Linker, AModuleThatFailsToStartIsUnloadedWithWhatItLeftBehind) {
    std::string out = host.run("ARX L forgetful\nFORGOTTEN\n(forgotfn)\nARX ?\n");
    // The module still gets its unload message although its initialisation failed, and it comes
    // before the host reports the failure.
    EXPECT_LT(at(out, "forgetful unload"),
              at(out, "Unable to load forgetful.arx: its initialisation failed"));
    // Its command, its reactor and its function are gone: the next command
    // reaches none of them.
    at(out, "Unknown command \"FORGOTTEN\"");
    EXPECT_EQ(out.find("forgetful hears"), std::string::npos) << out;
    at(out, "(forgotfn)\nerror");
    EXPECT_TRUE(host.editor.linker().applications().empty());
}

TEST_F(Linker, StartupListLoadsEachLine) {
    testing_support::writeFile(win::cadhostHome() / "acad.rx",
                               "; the start-up list\n\nedtest.arx\r\nmissing13.arx\n");
    // Of the four lines, the comment and the blank one load nothing, edtest.arx loads in spite of
    // its carriage return, and missing13.arx fails, hence 1.
    EXPECT_EQ(host.editor.linker().loadStartupList("acad.rx"), 1);
    EXPECT_NE(host.output.find("Unable to load missing13.arx"), std::string::npos) << host.output;
    // Listed in small letters and found in capitals: the lookup ignores case.
    EXPECT_TRUE(host.editor.linker().find("EDTEST.ARX"));
}

} // namespace

namespace {

TEST(LinkerShutdown, TheHostGoingAwayClosesTheDrawingThenUnloads) {
    // Declared outside the block so that it outlives the editor, whose destructor still writes to
    // it.
    std::string output;
    {
        cad::ed::Editor editor;
        editor.setOutput([&](std::string_view text) { output += text; });
        editor.fileSearch().addModuleFolder(testing_support::binaryDir() / "lib");
        ASSERT_EQ(editor.linker().load("edtest"), cad::ed::LoadStatus::Ok);
        output.clear();
    }
    EXPECT_EQ(output, "\nEDTEST unload drawing\nEDTEST unload");
}

} // namespace
