// Loading and unloading the leader plug-in through cadhost: the splash and
// the banner, the two commands defined with every drawing and gone after
// unload, the registry values read and written back, where the user
// database is found, and BRQLDR_DATA choosing another one.
#include "tests/leader/LeaderRun.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace leader_test;
using testing_support::TempDir;
using testing_support::writeFile;
namespace fs = std::filesystem;

// Loads and unloads the leader plug-in by running cadhost on short scripts, then judges each run
// by its printed output, the settings left behind and the database files on disk. Settings and
// files that should affect a load are put in place before the run, since the plug-in reads them
// while loading. The settings belong to the folder named by CADHOST_HOME, so a test that needs a
// clean start in mid-course points that variable at a new folder. Most location tests end by
// comparing the stored DataPath with the path the search should have chosen.
std::string lispString(const fs::path& path) {
    return "\"" + path.string() + "\"";
}

/// The family's main plug-in (a stand-in of that name) loaded before ours.
std::string withFamilyPlugin() {
    const fs::path module = home() / "brq3_13.arx";
    // Overwriting lets this be called again in the same home folder, where a plain copy would
    // throw because the file exists.
    fs::copy_file(testing_support::binaryDir() / "tests" / "leader" / "brq3_13.arx", module,
                  fs::copy_options::overwrite_existing);
    return "(arxload " + lispString(module) + ")\n";
}

TEST(LeaderEntry, LoadShowsSplashAndBannerAndEveryDrawingHasBothCommandsUntilUnload) {
    // The data command is cancelled once in the first drawing and once in the one NEW makes. After
    // the unload both command names are typed again and have to be unknown.
    HostRun run = cadhost(kLoad + "BRQLDR_DATA\nDLG CANCEL\nNEW\n\nBRQLDR_DATA\nDLG CANCEL\n"
                                  "(arxunload \"brqldr13\")\nBRQLDR_DATA\nBRQLDR\n");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(count(run.out, kBanner), 1) << run.out;
    const std::size_t opened = run.out.find("[window \"QELT Splash\" opened");
    const std::size_t banner = run.out.find(kBanner);
    const std::size_t closed = run.out.find("[window \"QELT Splash\" closed]");
    // A search that fails gives npos, the largest value, so a missing "closed" line would pass the
    // order check below. A missing "opened" or banner line fails those checks by itself.
    ASSERT_NE(closed, std::string::npos) << run.out;
    EXPECT_LT(opened, banner);
    EXPECT_LT(banner, closed);
    // Defined again with the new drawing; both gone after the unload.
    EXPECT_EQ(count(run.out, "Current BRQ Leader Database location is " +
                                 (home() / "BRQLDR.MDB").string() + "."),
              2)
        << run.out;
    EXPECT_EQ(count(run.out, "*Cancel*"), 2) << run.out;
    EXPECT_NE(run.out.find("Unknown command \"BRQLDR_DATA\""), std::string::npos) << run.out;
    // The closing quote matters: without it, the message about BRQLDR_DATA would match too.
    EXPECT_NE(run.out.find("Unknown command \"BRQLDR\""), std::string::npos) << run.out;
}

struct IncludeLeaderCase {
    const char* stored; ///< nullptr: no value
    // The value expected in the settings after one load and unload.
    const char* written;
};

class IncludeLeaderSetting : public testing::TestWithParam<IncludeLeaderCase> {};

TEST_P(IncludeLeaderSetting, IsFalseOnlyForNoInAnyCaseAndIsWrittenBackAsYesOrNo) {
    const IncludeLeaderCase& c = GetParam();
    // With nullptr the setting stays absent, which is a different case from the stored empty
    // string.
    if (c.stored != nullptr)
        writeSetting("Include Leader", c.stored);
    HostRun run = cadhost(kLoad + "(arxunload \"brqldr13\")\n");
    EXPECT_EQ(count(run.out, kBanner), 1) << run.out;
    // The fallback makes an absent value show up as a readable mismatch.
    EXPECT_EQ(readSetting("Include Leader").value_or("(none)"), c.written);
}

// Letter case is ignored but blanks are not trimmed: "NO" comes back as "No", while "No " with its
// trailing space counts as something else and comes back as "Yes".
const IncludeLeaderCase kIncludeLeaderCases[] = {
    {"no", "No"}, {"NO", "No"}, {"No", "No"},         {"Yes", "Yes"},
    {"maybe", "Yes"}, {"", "Yes"}, {nullptr, "Yes"}, {"No ", "Yes"},
};

INSTANTIATE_TEST_SUITE_P(Values, IncludeLeaderSetting, testing::ValuesIn(kIncludeLeaderCases));

TEST(LeaderEntry, TheLastNoteChosenIsKeptAndABlankOneIsNotWritten) {
    writeSetting("Category", "Finish");
    writeSetting("Description", "Bar stock 1\" round");
    HostRun run = cadhost(kLoad + "(arxunload \"brqldr13\")\n");
    EXPECT_EQ(readSetting("Category").value_or("(none)"), "Finish");
    EXPECT_EQ(readSetting("Description").value_or("(none)"), "Bar stock 1\" round");

    // The second half starts from a home without settings. Category and Description have to stay
    // absent, not become empty strings, while "Include Leader" appearing as "Yes" proves that the
    // unload did write its values.
    TempDir other("leader-home");
    setenv("CADHOST_HOME", other.path().c_str(), 1);
    cadhost(kLoad + "(arxunload \"brqldr13\")\n");
    EXPECT_FALSE(readSetting("Category").has_value());
    EXPECT_FALSE(readSetting("Description").has_value());
    EXPECT_EQ(readSetting("Include Leader").value_or("(none)"), "Yes");
}

// A stored path wins over QELT_BRQDIR, which names another folder here. The file name is kept too,
// with its space and mixed case, and is not replaced by BRQLDR.MDB.
TEST(LeaderEntry, AStoredDataPathIsUsedAsItStands) {
    TempDir data("leader-data");
    const fs::path path = data / "Shop Notes.mdb";
    writeSetting("DataPath", path.string());
    HostRun run = cadhost("(setq QELT_BRQDIR \"/nowhere\")\n" + kLoad + "BRQLDR_DATA\nDLG CANCEL\n");
    EXPECT_EQ(count(run.out, kBanner), 1) << run.out;
    EXPECT_NE(run.out.find("location is " + path.string() + "."), std::string::npos) << run.out;
    EXPECT_TRUE(fs::exists(path)) << "the user database is made at load";
    EXPECT_EQ(readSetting("DataPath").value_or("(none)"), path.string());
}

// Where the user database is expected when no DataPath is stored, in the
// order of the search; the path found is kept as found (never upper-cased)
// and stored.
TEST(LeaderLocation, QeltBrqdirNamesTheFolderWithOrWithoutItsSeparator) {
    TempDir data("leader-data");
    for (const std::string& folder : {data.path().string(), data.path().string() + "/"}) {
        // Each round needs its own home: the DataPath stored by the first would otherwise settle
        // the second before QELT_BRQDIR was looked at. The data folder is shared, so the second
        // round meets the database the first one made.
        TempDir fresh("leader-home");
        setenv("CADHOST_HOME", fresh.path().c_str(), 1);
        HostRun run = cadhost("(setq QELT_BRQDIR " + lispString(folder) + ")\n" + kLoad);
        EXPECT_EQ(count(run.out, kBanner), 1) << run.out;
        EXPECT_EQ(readSetting("DataPath").value_or("(none)"), (data / "BRQLDR.MDB").string());
    }
    EXPECT_TRUE(fs::exists(data / "BRQLDR.MDB"));
}

TEST(LeaderLocation, WithTheFamilyPluginTheCustomerDatabaseGoesBesideTheMaster) {
    TempDir data("leader-data");
    // The master has to be in place, or the load would report that it could not be opened.
    fs::copy_file(sampleData("BRQ3.MDB"), data / "BRQ3.MDB");
    HostRun run = cadhost(withFamilyPlugin() + "(setq QELT_BRQDIR " + lispString(data.path()) + ")\n" +
                          kLoad);
    EXPECT_EQ(count(run.out, kBanner), 1) << run.out;
    EXPECT_EQ(run.out.find("could not be opened"), std::string::npos) << run.out;
    // With the family plug-in loaded, the name becomes BRQ3CUST.MDB, where the same variable alone
    // gives BRQLDR.MDB.
    EXPECT_EQ(readSetting("DataPath").value_or("(none)"), (data / "BRQ3CUST.MDB").string());
    EXPECT_TRUE(fs::exists(data / "BRQ3CUST.MDB"));
}

TEST(LeaderLocation, TheFileSearchFindsTheDatabaseInAnyLetterCase) {
    // The drawing's folder is on the host's file search path once the
    // drawing has been saved there.
    TempDir data("leader-data");
    fs::copy_file(sampleData("BRQ3CUST.MDB"), data / "brqldr.mdb");
    HostRun run = cadhost("SAVEAS\n" + (data / "plan.dwg").string() + "\n" + kLoad);
    EXPECT_EQ(count(run.out, kBanner), 1) << run.out;
    // The stored path has the spelling searched for, not the lower-case one on disk. The check
    // after it therefore needs a file system that tells letter case apart.
    EXPECT_EQ(readSetting("DataPath").value_or("(none)"), (data / "BRQLDR.MDB").string());
    EXPECT_FALSE(fs::exists(data / "BRQLDR.MDB")) << "the existing file is used, none is made";
}

TEST(LeaderLocation, ALeaderDatabaseBesideTheModuleFixesTheFolder) {
    // The plug-in loaded from a trusted folder of its own, with a
    // "BrqLdr.MDB" beside it and no customer database anywhere.
    TempDir tools("leader-tools");
    fs::copy_file(testing_support::binaryDir() / "lib" / "brqldr13.arx", tools / "brqldr13.arx");
    fs::copy_file(sampleData("BRQ3CUST.MDB"), tools / "BrqLdr.MDB");
    writeFile(home() / "cadhost.ini", "[General]\nTRUSTEDPATHS=" + tools.path().string() + "\n");
    // The script loads the copy by its own path instead of using kLoad, so that the module's
    // folder is the one holding "BrqLdr.MDB".
    HostRun run = cadhost(withFamilyPlugin() + "(arxload " + lispString(tools / "brqldr13.arx") + ")\n");
    EXPECT_EQ(count(run.out, kBanner), 1) << run.out;
    // The file beside the module settles only the folder; the name still comes from the family
    // plug-in being loaded.
    EXPECT_EQ(readSetting("DataPath").value_or("(none)"), (tools / "BRQ3CUST.MDB").string());
    // The master it expects there is missing.
    EXPECT_NE(run.out.find("The database \"" + (tools / "BRQ3.MDB").string() +
                           "\" could not be opened."),
              std::string::npos)
        << run.out;
}

// The last resort: no stored path, no QELT_BRQDIR, no family plug-in and no database found by the
// search.
TEST(LeaderLocation, OtherwiseTheHostsSupportFolderHoldsIt) {
    HostRun run = cadhost(kLoad);
    EXPECT_EQ(count(run.out, kBanner), 1) << run.out;
    EXPECT_EQ(readSetting("DataPath").value_or("(none)"), (home() / "BRQLDR.MDB").string());
    EXPECT_TRUE(fs::exists(home() / "BRQLDR.MDB"));
}

TEST(LeaderLocation, AQeltBrqdirThatIsNoFolderStopsTheLoadBeforeTheBanner) {
    // A number, a string of blanks and a list: none of them names a folder.
    for (const char* value : {"5", "\"  \"", "'(\"/tmp\")"}) {
        TempDir fresh("leader-home");
        setenv("CADHOST_HOME", fresh.path().c_str(), 1);
        HostRun run = cadhost(std::string("(setq QELT_BRQDIR ") + value + ")\n" + kLoad +
                              "BRQLDR_DATA\nDLG CANCEL\n");
        EXPECT_NE(run.out.find("Unable to locate path to BRQLDR.MDB from QELT_BRQDIR variable."),
                  std::string::npos)
            << value << "\n"
            << run.out;
        EXPECT_EQ(count(run.out, kBanner), 0) << run.out;
        EXPECT_FALSE(readSetting("DataPath").has_value());
        // Still loaded, with its commands.
        EXPECT_NE(run.out.find("Current BRQ Leader Database location is ."), std::string::npos)
            << run.out;
    }
}

// Unlike a value that is no folder name, a well-formed path that cannot be opened still lets the
// load reach its banner.
TEST(LeaderLocation, AFolderThatCannotHoldTheDatabaseIsReportedAndLoadingGoesOn) {
    HostRun run = cadhost("(setq QELT_BRQDIR \"/nonexistent/leader\")\n" + kLoad);
    EXPECT_NE(run.out.find("The database \"/nonexistent/leader/BRQLDR.MDB\" could not be opened."),
              std::string::npos)
        << run.out;
    EXPECT_EQ(count(run.out, kBanner), 1) << run.out;
}

struct DataChoice {
    const char* file;   ///< the file picked, in the test's folder
    const char* stored; ///< the DataPath it gives, in the same folder
};

class LeaderDataChoice : public testing::TestWithParam<DataChoice> {};

TEST_P(LeaderDataChoice, StoresTheUserDatabaseOfTheFilePicked) {
    const DataChoice& c = GetParam();
    TempDir data("leader-data");
    // The contents are the same sample in each case, so only the name of the picked file can
    // change the outcome.
    fs::copy_file(sampleData("BRQ3.MDB"), data / c.file);
    // The unload and second load are needed because picking a file stores the path, and the
    // database it names is opened at the next load.
    HostRun run = cadhost(kLoad + "BRQLDR_DATA\nDLG FILE " + (data / c.file).string() + "\n" +
                          "(arxunload \"brqldr13\")\n" + kLoad);
    EXPECT_NE(run.out.find("BRQ Leader Database location updated."), std::string::npos) << run.out;
    EXPECT_EQ(readSetting("DataPath").value_or("(none)"), (data / c.stored).string());
    // The next load opens (and if need be makes) the new user database.
    EXPECT_TRUE(fs::exists(data / c.stored)) << run.out;
}

// Picking the master, in either letter case, stores BRQ3CUST.MDB beside it. Other names are stored
// as picked, so "BrqLdr.mdb" keeps its spelling.
const DataChoice kDataChoices[] = {
    {"BRQ3.MDB", "BRQ3CUST.MDB"},
    {"brq3.mdb", "BRQ3CUST.MDB"},
    {"BrqLdr.mdb", "BrqLdr.mdb"},
    {"BRQ3CUST.MDB", "BRQ3CUST.MDB"},
};

INSTANTIATE_TEST_SUITE_P(Files, LeaderDataChoice, testing::ValuesIn(kDataChoices));

TEST(LeaderData, CancelKeepsTheLocation) {
    HostRun run = cadhost(kLoad + "BRQLDR_DATA\nDLG CANCEL\n");
    EXPECT_NE(run.out.find("*Cancel*"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("location updated"), std::string::npos) << run.out;
    // This is the default location that the load itself had stored before the dialog was
    // cancelled.
    EXPECT_EQ(readSetting("DataPath").value_or("(none)"), (home() / "BRQLDR.MDB").string());
}

} // namespace
