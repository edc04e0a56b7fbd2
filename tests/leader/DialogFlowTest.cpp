// The note dialogs as BRQLDR shows them in cadhost with the real plug-in,
// answered through the text backend: a general note chosen or added (with
// the "Save?" question's answers, a duplicate and incomplete data), a block
// note added and found again, Help and F1, and the note that reaches the
// drawing's multiline text.
#include "tests/leader/LeaderRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <vector>

namespace {

using namespace leader_test;
using testing_support::TempDir;
namespace fs = std::filesystem;

class DialogFlow : public testing::Test {
protected:
    DialogFlow() { fs::copy_file(sampleData("BRQ3CUST.MDB"), data / "BRQLDR.MDB"); }

    /// Loads the plug-in on the sample notes and starts BRQLDR on an empty
    /// spot, which leads to the general note dialog.
    std::string generalNote() const {
        return "(setq QELT_BRQDIR \"" + data.path().string() + "\")\n" + kLoad +
               "BRQLDR\n100,100\n110,110\n\n";
    }
    /// Writes the drawing as DXF and returns the contents of its
    /// multiline texts, in order.
    std::string dxfOut() const { return "DXFOUT\n" + (data / "out.dxf").string() + "\n"; }
    std::vector<std::string> mtexts() const {
        std::istringstream in(testing_support::readFile(data / "out.dxf"));
        std::vector<std::string> found;
        std::string code, value;
        bool inMText = false;
        while (std::getline(in, code) && std::getline(in, value)) {
            if (code == "  0")
                inMText = value == "MTEXT";
            else if (inMText && code == "  1")
                found.push_back(value);
        }
        return found;
    }

    TempDir data{"leader-flow"};
};

TEST_F(DialogFlow, ADoubleClickedDescriptionGivesTheTextAndIsRemembered) {
    HostRun run = cadhost(generalNote() + "DLG SELECT 1010 \"Material\"\nDLG DBLCLICK 1009 1\n" +
                          dxfOut() + "(arxunload \"brqldr13\")\n");
    EXPECT_NE(run.out.find("[dialog 131 closed with 1 (OK)]"), std::string::npos) << run.out;
    EXPECT_EQ(mtexts(), std::vector<std::string>{"MATERIAL: 1\" DIA 1018 CRS"}) << run.out;
    EXPECT_EQ(readSetting("Category").value_or("(none)"), "Material");
    EXPECT_EQ(readSetting("Description").value_or("(none)"), "Bar stock 1\" round");
}

TEST_F(DialogFlow, ANewCategorySavedAtOkIsStoredAndOfferedNextTime) {
    const std::string help = "[help " + (testing_support::binaryDir() / "lib" / "BrqLdr.hlp").string() +
                             " (contents)]";
    HostRun run = cadhost(generalNote() +
                          "DLG CLICK 1015\nDLG KEY 1007 F1\nDLG CLICK 1008\nDLG SET 1004 Welding "
                          "shop\nDLG SET 1006 Grind \"flush\"\nDLG SET 1007 GRIND XXX FLUSH\n"
                          "DLG CLICK 1\nDLG YES\n" +
                          "BRQLDR\n200,100\n210,110\n\nDLG CLICK 1\n" + dxfOut());
    EXPECT_EQ(count(run.out, help), 2) << run.out;
    EXPECT_EQ(count(run.out, "[message box \"Save?\" Yes No Cancel (question)]"), 1) << run.out;
    // The second run opens on the note just added.
    EXPECT_NE(run.out.find("1010 drop-down list \"Welding shop\" selected"), std::string::npos)
        << run.out;
    EXPECT_EQ(mtexts(), (std::vector<std::string>{"GRIND XXX FLUSH", "GRIND XXX FLUSH"}));
}

TEST_F(DialogFlow, SaveNoKeepsTheNoteOutOfTheDatabaseAndCancelLeavesNoLeader) {
    HostRun run = cadhost(generalNote() +
                          "DLG SELECT 1010 \"Finish\"\nDLG CLICK 1011\nDLG SET 1006 Powder coat\n"
                          "DLG SET 1007 POWDER COAT RAL XXX\nDLG CLICK 1\nDLG CANCEL\nDLG CLICK "
                          "1\nDLG NO\n" +
                          "BRQLDR\n200,100\n210,110\n\nDLG SELECT 1010 \"Finish\"\nDLG SHOW\n"
                          "DLG CLICK 2\n" +
                          dxfOut());
    EXPECT_EQ(count(run.out, "[message box \"Save?\""), 2) << run.out;
    EXPECT_EQ(mtexts(), std::vector<std::string>{"POWDER COAT RAL XXX"}) << run.out;
    EXPECT_NE(run.out.find("*Cancel*"), std::string::npos) << run.out;
    // Not stored: the category still has its four descriptions.
    EXPECT_NE(run.out.find("selected 0 of 4 [\"Anodize\", \"Black oxide\", \"Machined "
                           "surface\", \"Paint\"]"),
              std::string::npos)
        << run.out;
}

TEST_F(DialogFlow, ADuplicateShowsTheStoredNoteAndIncompleteDataIsRefused) {
    HostRun run = cadhost(generalNote() +
                          "DLG CLICK 1008\nDLG CLICK 1000\nDLG OK\n"
                          "DLG SELECT 1010 \"Finish\"\nDLG CLICK 1011\nDLG SET 1006 Paint\n"
                          "DLG SET 1007 MY OWN PAINT NOTE\nDLG CLICK 1000\nDLG OK\nDLG CLICK 1\n" +
                          dxfOut());
    EXPECT_NE(run.out.find("[message box \"Data Incomplete\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("[message box \"Duplicate Description\" OK]"), std::string::npos)
        << run.out;
    EXPECT_EQ(mtexts(), std::vector<std::string>{"PRIME AND PAINT XXX\\PCOLOR PER CUSTOMER SPEC"})
        << run.out;
}

TEST_F(DialogFlow, ABlockNoteAddedOnceIsFoundForTheNextLeader) {
    const std::string block = "CIRCLE\n0,0\n1\nBLOCK\nTANK\n0,0\nL\n\nINSERT\nTANK\n10,10\n1\n\n0\n";
    const std::string pickTank = "BRQLDR\n11,10\n14,13\n\n";
    HostRun run = cadhost(block + "(setq QELT_BRQDIR \"" + data.path().string() + "\")\n" + kLoad +
                          pickTank +
                          "DLG CLICK 1\nDLG OK\nDLG SET 1006 Water tank\nDLG SET 1007 TANK "
                          "{at_CAP} GAL\nDLG CLICK 1000\nDLG CLICK 1\n" +
                          pickTank + "DLG CLICK 1\n" + dxfOut());
    EXPECT_NE(run.out.find("1001 label \"Block Name\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("1004 edit \"TANK\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("[message box \"No Note\""), std::string::npos) << run.out;
    EXPECT_EQ(count(run.out, "[message box \"Save?\""), 0) << "added before OK";
    // The second leader finds the note (the block has no CAP attribute).
    EXPECT_NE(run.out.find("1006 edit \"Water tank\" caret 0 disabled"), std::string::npos)
        << run.out;
    EXPECT_EQ(mtexts(), (std::vector<std::string>{"TANK XXX GAL", "TANK XXX GAL"})) << run.out;
}

} // namespace
