// The settings file: created with its defaults in the per-user folder when
// the search path has none, used unchanged when found, and the value forms
// of its keys.
#include "StampFixture.h"

#include "stamp/model/StampSettings.h"

#include "platform/cad/ed/FileSearch.h"
#include "platform/win/UserFolders.h"
#include "tests/support/TempDir.h"

namespace {

using namespace stamp_test;

class Settings : public StampHost {
protected:
    // The settled path outlives a test because it is held outside the fixture. Closing it here
    // lets the next test start without one.
    ~Settings() override { vistag::closeSettings(); }
};

TEST_F(Settings, CreatedWithItsDefaultsInThePerUserFolder) {
    ASSERT_TRUE(vistag::OpenSettings());
    EXPECT_EQ(vistag::settingsPath(), win::cadhostHome() / "Vistag.Ini");
    const std::string file = testing_support::readFile(vistag::settingsPath());
    // Position 0 and not just presence: the section must open the file.
    EXPECT_EQ(file.find("[Preferences]"), 0u) << file;
    EXPECT_NE(file.find("Prefix=\"DWG NAME: \""), std::string::npos) << file;
    EXPECT_LT(file.find("[PlotTime]"), file.find("[ObjectSettings]"));

    std::string prefix;
    ASSERT_TRUE(vistag::ReadSetting("DwgName", "Prefix", prefix));
    EXPECT_EQ(prefix, "DWG NAME: ") << "quotes gone, trailing blank kept";
    // Starts at -1, which none of the reads below should give, so a read that left it alone would
    // be noticed.
    int flag = -1;
    ASSERT_TRUE(vistag::ReadSetting("Preferences", "StartUp", flag));
    EXPECT_EQ(flag, 1);
    ASSERT_TRUE(vistag::ReadSetting("ModBy", "UserType", flag));
    EXPECT_EQ(flag, 0);
    ASSERT_TRUE(vistag::ReadSetting("PlotTime", "DateFormat", flag));
    EXPECT_EQ(flag, 1);
    double offset = 0;
    ASSERT_TRUE(vistag::ReadSetting("DwgName", "Offset", offset));
    EXPECT_DOUBLE_EQ(offset, 0.5);
    // The starting -1 shows that the 0 comes from the read and is not just the variable's old
    // value.
    double size = -1;
    ASSERT_TRUE(vistag::ReadSetting("ObjectSettings", "TextSize", size));
    EXPECT_EQ(size, 0.0) << "an empty value reads as 0";
    // For a key that is not there, the answer is false and the caller's variable stays as it was,
    // so callers can put their own default in it beforehand.
    std::string untouched = "mine";
    EXPECT_FALSE(vistag::ReadSetting("ObjectSettings", "Missing", untouched));
    EXPECT_EQ(untouched, "mine");
}

TEST_F(Settings, AFileOnTheSearchPathIsUsedUnchanged) {
    testing_support::TempDir support("stamp-support");
    // The text mixes number forms on purpose and leaves out many keys, so that both the reading
    // rules and the rule against completing a found file can be checked.
    const std::string original = "[DwgName]\nPrefix=NAME: \n[ModBy]\nUserType=TRUE\n"
                                 "[PlotBy]\nUserType=2\n[ModTime]\nDateFormat=4x\n"
                                 "[PlotTime]\nDateFormat=abc\nPrefix=ERROR\n"
                                 "[Preferences]\nStartUp=true\n";
    testing_support::writeFile(support / "VISTAG.INI", original);
    // Must come before OpenSettings, which settles on the path.
    editor.fileSearch().setSupportFolders({support.path()});
    ASSERT_TRUE(vistag::OpenSettings());
    EXPECT_EQ(testing_support::readFile(support / "VISTAG.INI"), original);

    struct IntCase {
        const char* section;
        const char* key;
        int expected;
    };
    // TRUE reads as 1 and 2 as itself. 4x gives 4, from the digits at its start, and abc gives 0
    // because it has none. The lower-case true also gives 0, so the match with TRUE depends on
    // case. The call still answers true in these cases, as the key exists.
    const IntCase cases[] = {
        {"ModBy", "UserType", 1},      {"PlotBy", "UserType", 2},     {"ModTime", "DateFormat", 4},
        {"PlotTime", "DateFormat", 0}, {"Preferences", "StartUp", 0},
    };
    for (const IntCase& c : cases) {
        int value = -1;
        EXPECT_TRUE(vistag::ReadSetting(c.section, c.key, value)) << c.section << " " << c.key;
        EXPECT_EQ(value, c.expected) << c.section << " " << c.key;
    }
    std::string prefix;
    ASSERT_TRUE(vistag::ReadSetting("DwgName", "Prefix", prefix));
    EXPECT_EQ(prefix, "NAME:") << "without quotes the trailing blank is lost";
    EXPECT_FALSE(vistag::ReadSetting("PlotTime", "Prefix", prefix)) << "ERROR counts as absent";
    // This file has no ObjectSettings section, so the 7 must survive the failed read.
    double size = 7;
    EXPECT_FALSE(vistag::ReadSetting("ObjectSettings", "TextSize", size));
    EXPECT_EQ(size, 7) << "missing keys are not added";
}

// The stored form varies: 2.5 gets six decimals, IncludePath 0 becomes FALSE and StartUp 5 becomes
// TRUE, while the 2 of UserType and TimeFormat stays a digit. After such a write StartUp no longer
// tells 5 from 1.
TEST_F(Settings, WrittenForms) {
    ASSERT_TRUE(vistag::OpenSettings());
    ASSERT_TRUE(vistag::WriteSetting("ObjectSettings", "TextSize", 2.5));
    ASSERT_TRUE(vistag::WriteSetting("PlotBy", "UserType", 2));
    ASSERT_TRUE(vistag::WriteSetting("ModTime", "TimeFormat", 2));
    ASSERT_TRUE(vistag::WriteSetting("DwgName", "IncludePath", 0));
    ASSERT_TRUE(vistag::WriteSetting("Preferences", "StartUp", 5));
    const std::string file = testing_support::readFile(vistag::settingsPath());
    for (const char* line :
         {"TextSize=2.500000", "UserType=2", "TimeFormat=2", "IncludePath=FALSE", "StartUp=TRUE"})
        EXPECT_NE(file.find(line), std::string::npos) << line << " in\n" << file;
    // Reads the value back through the interface, since the search above would accept the line in
    // whichever section it stood.
    int userType = -1;
    ASSERT_TRUE(vistag::ReadSetting("PlotBy", "UserType", userType));
    EXPECT_EQ(userType, 2);
}

TEST_F(Settings, NoFolderToCreateItInIsAnAlert) {
    testing_support::TempDir dir("stamp-nofolder");
    testing_support::writeFile(dir / "plain-file", "");
    // A folder below a plain file cannot be made.
    setenv("CADHOST_HOME", (dir / "plain-file" / "home").c_str(), 1);
    // The search path has no settings file and the per-user folder cannot be made, so there is
    // nowhere left to go. The path stays empty, and later reads fail without touching the caller's
    // variable.
    EXPECT_FALSE(vistag::OpenSettings());
    EXPECT_TRUE(vistag::settingsPath().empty());
    std::string value = "kept";
    EXPECT_FALSE(vistag::ReadSetting("DwgName", "Prefix", value));
    EXPECT_EQ(value, "kept");
}

// OpenSettings is left out on purpose: reading and writing do not open the file themselves, they
// answer false.
TEST_F(Settings, WithoutASettledPathNothingIsReadOrWritten) {
    std::string value = "kept";
    EXPECT_FALSE(vistag::ReadSetting("DwgName", "Prefix", value));
    EXPECT_FALSE(vistag::WriteSetting("DwgName", "Prefix", std::string("x")));
    EXPECT_EQ(value, "kept");
}

} // namespace
