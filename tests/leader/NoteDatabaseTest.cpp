// The note databases in the test's own process: opening and making them,
// the two note tables, the user file before the master, adding notes with
// every outcome, values with quotes, and another program writing the user
// file while it is open.
#include "leader/LeaderState.h"
#include "leader/NoteDatabase.h"

#include "tests/support/TempDir.h"

#include "platform/cad/ed/Editor.h"
#include "platform/jet/Database.h"
#include "platform/jet/TableDef.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace brqldr;
using testing::ElementsAre;
using testing::HasSubstr;
namespace fs = std::filesystem;

// These tests call the note functions in process, against database files in a temporary folder.
// The fixture points the shared LeaderState at a user file there, collects what the editor prints,
// and closes the databases after each test because that state outlives the fixture. Most tests
// first make a file by script, then add, list or read notes; adding, listing and hole lookups open
// the file themselves, while EnsureNoteTable needs it open already. Many also check that nothing
// was printed, since a missing table or file must stay silent in lookups.
const char* kNoteTables = R"(
CREATE TABLE GeneralLdr (Category TEXT(50) COLLATE NOCASE, "Desc" TEXT(254) COLLATE NOCASE,
                         Note LONGTEXT COLLATE NOCASE);
CREATE TABLE MiscBlockLdr (BlockName TEXT(32) COLLATE NOCASE, "Desc" TEXT(254) COLLATE NOCASE,
                           Note LONGTEXT COLLATE NOCASE);
)";

// Holds just the table. Tests append their INSERT statements to this text, so it has to end with a
// finished statement.
const char* kHoleNotes = R"(
CREATE TABLE hole_notes (prog TEXT(20), descr TEXT(100), note LONGTEXT);
)";

class NoteDatabase : public testing::Test {
protected:
    void SetUp() override {
        // Text from successive calls piles up in `output`; a test that wants only the later
        // messages has to call takeOutput first.
        editor.setOutput([this](std::string_view text) { output += text; });
        useUserFile(kCustomerDatabaseName);
    }
    // Runs before the members are destroyed, so the databases are closed by the time the temporary
    // folder goes away.
    void TearDown() override { CloseNoteDatabases(); }

    // Writes the path and name straight into the state and closes nothing. Call it before a
    // database is opened, or after CloseNoteDatabases, or the open database and the path will
    // disagree.
    void useUserFile(const std::string& name) {
        state().UserDatabasePath = (dir / name).string();
        state().UserDatabaseName = name;
    }
    /// A database file made by a script, as another program makes one.
    void makeFile(const std::string& name, const std::string& script) {
        jet::Database db;
        db.create((dir / name).string());
        db.executeScript(script);
    }
    static LeaderState& state() { return leaderState(); }
    // Hands over the collected text and leaves the buffer empty in one step.
    std::string takeOutput() { return std::exchange(output, std::string()); }

    cad::ed::Editor editor;
    testing_support::TempDir dir{"notes"};
    std::string output;
};

TEST_F(NoteDatabase, TheFirstNoteMakesTheUserFileAndTheTableButNeverAMaster) {
    ASSERT_FALSE(fs::exists(dir / "BRQ3CUST.MDB"));
    EXPECT_EQ(AddNote(kGeneralTable, "Finish", "Paint", "PAINT XXX"),
              AddNoteResult::InsertFailed)
        << "the table is made by the command before its dialog, not by the add";
    // The failed add still opened the user file, and so created it; the master is not created
    // along the way.
    EXPECT_TRUE(fs::exists(dir / "BRQ3CUST.MDB"));
    EXPECT_FALSE(fs::exists(dir / "BRQ3.MDB"));
    takeOutput();

    // The database is still open from the failed add, which this call relies on: on a closed one
    // it only reports and returns false.
    ASSERT_TRUE(EnsureNoteTable(state().UserDatabase, kGeneralTable, CreateMode::CreateIfMissing));
    ASSERT_TRUE(EnsureNoteTable(state().UserDatabase, kBlockTable, CreateMode::CreateIfMissing));
    EXPECT_EQ(AddNote(kGeneralTable, "Finish", "Paint", "PAINT XXX"), AddNoteResult::Added);
    EXPECT_EQ(output, "");
    // Closed first, so that the checks below read what reached the file, through a Database object
    // of their own.
    CloseNoteDatabases();

    // The layout other programs of the family read.
    jet::Database db;
    db.open((dir / "BRQ3CUST.MDB").string());
    EXPECT_EQ(db.locale(), ";LANGID=0x0409;CP=1252;COUNTRY=0");
    EXPECT_EQ(db.version(), 32);
    struct Column {
        const char* table;
        const char* name;
        jet::FieldType type;
        std::size_t size;
    };
    const Column expected[] = {
        {"GeneralLdr", "Category", jet::FieldType::Text, 50},
        {"GeneralLdr", "Desc", jet::FieldType::Text, 254},
        {"GeneralLdr", "Note", jet::FieldType::Memo, 0},
        {"MiscBlockLdr", "BlockName", jet::FieldType::Text, 32},
        {"MiscBlockLdr", "Desc", jet::FieldType::Text, 254},
        {"MiscBlockLdr", "Note", jet::FieldType::Memo, 0},
    };
    for (const Column& c : expected) {
        // Without this flag a column missing from the table would match nothing in the loop and
        // pass unnoticed.
        bool found = false;
        for (const jet::Field& field : db.columnsOf(c.table)) {
            if (field.name != c.name)
                continue;
            found = true;
            EXPECT_EQ(field.type.type, c.type) << c.table << "." << c.name;
            // A size of 0 marks the memo columns, whose size is not compared.
            if (c.size != 0) {
                EXPECT_EQ(field.type.size, c.size) << c.table << "." << c.name;
            }
        }
        EXPECT_TRUE(found) << c.table << "." << c.name;
    }
}

TEST_F(NoteDatabase, EnsureNoteTableReportsAClosedDatabaseAndMakesOtherTablesEmpty) {
    // CreateIfMissing covers the table only. It does not open the database, which nothing has
    // opened yet in this test.
    EXPECT_FALSE(EnsureNoteTable(state().UserDatabase, kGeneralTable, CreateMode::CreateIfMissing));
    EXPECT_EQ(takeOutput(), "\nSpecified database was not open.");
    ASSERT_TRUE(OpenNoteDatabase(state().UserDatabasePath, CreateMode::CreateIfMissing));
    // The three calls build on each other: OpenOnly fails without making the table,
    // CreateIfMissing makes it, and OpenOnly then finds it.
    EXPECT_FALSE(EnsureNoteTable(state().UserDatabase, "Extra", CreateMode::OpenOnly));
    EXPECT_TRUE(EnsureNoteTable(state().UserDatabase, "Extra", CreateMode::CreateIfMissing));
    EXPECT_TRUE(EnsureNoteTable(state().UserDatabase, "Extra", CreateMode::OpenOnly));
    EXPECT_EQ(takeOutput(), "") << "a missing table is silent";
}

TEST_F(NoteDatabase, AddNoteGivesEachOfItsFourOutcomes) {
    makeFile("BRQ3CUST.MDB", kNoteTables);
    struct Case {
        const char* table;
        const char* key;
        const char* description;
        AddNoteResult result;
    };
    // One character more than the TEXT(50) column takes. It is a named string because the case
    // keeps only a pointer into it.
    const std::string tooLong(51, 'C');
    // The order of the rows matters, as each add sees those before it. A duplicate needs the same
    // table, key and description: "Deburr" with "Break edges" is refused the second time, but goes
    // in again under another description, another category or in the block table.
    const Case cases[] = {
        {kGeneralTable, "Deburr", "Break edges", AddNoteResult::Added},
        {kGeneralTable, "Deburr", "Break edges", AddNoteResult::Duplicate},
        {kGeneralTable, "Deburr", "Deburr holes", AddNoteResult::Added},
        {kGeneralTable, "Finish", "Break edges", AddNoteResult::Added},
        {kBlockTable, "Deburr", "Break edges", AddNoteResult::Added},
        {kBlockTable, "Deburr", "Break edges", AddNoteResult::Duplicate},
        {kGeneralTable, tooLong.c_str(), "Break edges", AddNoteResult::InsertFailed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AddNote(c.table, c.key, c.description, "NOTE"), c.result)
            << c.table << " " << c.key << " " << c.description;
    EXPECT_THAT(output, HasSubstr("GeneralLdr.Category")) << "the engine says what was too long";

    // The open database has to go before the path changes, or the add could still use it. The new
    // path lies in a folder that does not exist, so the file can be neither opened nor created.
    CloseNoteDatabases();
    takeOutput();
    useUserFile("missing-folder/BRQ3CUST.MDB");
    EXPECT_EQ(AddNote(kGeneralTable, "Deburr", "Other", "NOTE"),
              AddNoteResult::DatabaseUnavailable);
    EXPECT_THAT(output, HasSubstr("\nThe database \"" + state().UserDatabasePath +
                                  "\" could not be opened."));
}

TEST_F(NoteDatabase, QuotesInEveryValueAreStoredAndMatchedAsTyped) {
    makeFile("BRQ3CUST.MDB", kNoteTables);
    const std::string category = "Bar \"stock\"";
    // Has a single quote mark and two in a row, so that both doubling and halving of quotes would
    // show up.
    const std::string description = "1\" round, \"\" doubled";
    const std::string note = "MATERIAL: 1\" DIA\nSAY \"HI\"";
    ASSERT_EQ(AddNote(kGeneralTable, category, description, note), AddNoteResult::Added);
    ASSERT_EQ(AddNote(kBlockTable, "VALVE\"2", description, note), AddNoteResult::Added);
    EXPECT_EQ(AddNote(kGeneralTable, category, description, "other"), AddNoteResult::Duplicate);
    EXPECT_TRUE(NoteExists(kGeneralTable, category, description));
    // One quote mark fewer than was stored: a match here would mean that doubled quotes are
    // collapsed on the way.
    EXPECT_FALSE(NoteExists(kGeneralTable, category, "1\" round, \" doubled"));
    EXPECT_FALSE(NoteExists(kGeneralTable, "Bar \"\"stock\"\"", description))
        << "a value is never doubled on the way in";

    std::vector<std::string> categories;
    ASSERT_TRUE(ListCategories(categories));
    EXPECT_THAT(categories, ElementsAre(category));
    std::vector<std::string> descriptions;
    ASSERT_TRUE(ListDescriptions(category, descriptions));
    EXPECT_THAT(descriptions, ElementsAre(description));

    std::string desc = description;
    std::string read;
    ASSERT_TRUE(ReadNote(state().UserDatabase, kGeneralTable, category, desc, read, {}));
    EXPECT_EQ(read, note);
    std::string blockDesc;
    // The description goes in empty and comes back filled, since a block note is looked up by
    // block name and the row supplies its description.
    ASSERT_TRUE(ReadNote(state().UserDatabase, kBlockTable, "VALVE\"2", blockDesc, read, {}));
    EXPECT_EQ(blockDesc, description);
    EXPECT_EQ(output, "");
}

TEST_F(NoteDatabase, ReadNoteAndTheListsFollowTheRows) {
    makeFile("BRQ3CUST.MDB", std::string(kNoteTables) + R"(
INSERT INTO GeneralLdr VALUES ('Weld', 'Grind', 'GRIND FLUSH'), ('Weld', 'Fillet', NULL),
                              (NULL, 'Orphan', 'X'), ('Deburr', 'Edges', 'BREAK EDGES');
INSERT INTO MiscBlockLdr VALUES ('PUMP', 'First', 'FIRST NOTE'), ('PUMP', 'Second', 'SECOND');
)");
    std::vector<std::string> categories;
    // "Weld" has two rows but is listed once, and "Deburr" comes first although it was inserted
    // last: the list is distinct and sorted.
    ASSERT_TRUE(ListCategories(categories));
    EXPECT_THAT(categories, ElementsAre("Deburr", "Weld")) << "a NULL category is left out";
    // The list is appended to, not replaced, so a caller that reuses a vector has to clear it. An
    // unknown category returns false and adds nothing.
    std::vector<std::string> descriptions{"kept"};
    ASSERT_TRUE(ListDescriptions("Weld", descriptions));
    EXPECT_THAT(descriptions, ElementsAre("kept", "Fillet", "Grind"));
    EXPECT_FALSE(ListDescriptions("Paint", descriptions));
    EXPECT_EQ(descriptions.size(), 3u);

    std::string description = "asked for";
    std::string note = "before";
    ASSERT_TRUE(ReadNote(state().UserDatabase, kBlockTable, "PUMP", description, note, {}));
    EXPECT_EQ(description, "First") << "a block note is found by its name alone";
    EXPECT_EQ(note, "FIRST NOTE");
    description = "Fillet";
    ASSERT_TRUE(ReadNote(state().UserDatabase, kGeneralTable, "Weld", description, note, {}));
    EXPECT_EQ(note, "") << "a NULL note reads as no text";
    description = "Grind";
    // "Grind" exists only under "Weld"; a general note needs both its category and its description
    // to match.
    EXPECT_FALSE(ReadNote(state().UserDatabase, kGeneralTable, "Deburr", description, note, {}));
    EXPECT_EQ(output, "");
}

// One arrangement of user file and master with the expected lookup of CBORE. `note` is compared
// only when `found` is true.
struct HoleCase {
    const char* name;
    const char* userScript;   ///< nullptr: no user file
    const char* masterScript; ///< nullptr: no master
    const char* userName;
    bool found;
    const char* note;
};

class HoleNotes : public NoteDatabase, public testing::WithParamInterface<HoleCase> {};

TEST_P(HoleNotes, ComeFromTheUserFileBeforeTheMaster) {
    const HoleCase& c = GetParam();
    useUserFile(c.userName);
    // The file is made under the same name the state was given, otherwise the lookup would not
    // find it.
    if (c.userScript != nullptr)
        makeFile(c.userName, c.userScript);
    if (c.masterScript != nullptr)
        makeFile("BRQ3.MDB", c.masterScript);
    EXPECT_EQ(HoleNoteExists("CBORE"), c.found);
    // Marker texts show whether a failed lookup writes to its results; in that case only the note
    // is checked.
    std::string descr = "unchanged";
    std::string note = "unchanged";
    EXPECT_EQ(ReadHoleNote("CBORE", "1/4", "", "ENG", {}, descr, note), c.found);
    if (c.found) {
        EXPECT_EQ(note, c.note);
        EXPECT_EQ(descr, "Counterbore");
    } else {
        EXPECT_EQ(note, "unchanged");
    }
    EXPECT_EQ(output, "") << "a missing file or table is silent";
}

// Defined ahead of kHoleCases, which stores pointers into these strings while it is initialised.
// The doubled apostrophe is SQL's way to write one, so the stored text reads c'bore and comes back
// in capitals.
const std::string kMaster = std::string(kHoleNotes) +
                            "INSERT INTO hole_notes VALUES ('CBORE', 'Counterbore', "
                            "'Master c''bore x 0.25 deep');";
// The ø is expected back unchanged while the letters around it turn into capitals.
const std::string kUserHoles = std::string(kHoleNotes) +
                               "INSERT INTO hole_notes VALUES ('CBORE', 'Counterbore', "
                               "'user cbore ø');";
const std::string kUserOther = std::string(kHoleNotes) +
                               "INSERT INTO hole_notes VALUES ('TAP', 'Tap', 'tap');";

// The master is asked only if the user file is missing or has no hole_notes table, and only if the
// user file is named BRQ3CUST.MDB in any case of letters. A user table ends the search even when
// it lacks the program: with only TAP in it, CBORE is not found although the master has it.
const HoleCase kHoleCases[] = {
    {"MasterWhenTheUserHasNoTable", kNoteTables, kMaster.c_str(), "BRQ3CUST.MDB", true,
     "MASTER C'BORE X 0.25 DEEP"},
    {"MasterWhenThereIsNoUserFile", nullptr, kMaster.c_str(), "BRQ3CUST.MDB", true,
     "MASTER C'BORE X 0.25 DEEP"},
    {"UserTableWins", kUserHoles.c_str(), kMaster.c_str(), "BRQ3CUST.MDB", true,
     "USER CBORE ø"},
    {"UserTableWinsEvenWithoutTheProgram", kUserOther.c_str(), kMaster.c_str(), "BRQ3CUST.MDB",
     false, ""},
    {"NoMasterBesideALeaderDatabase", kNoteTables, kMaster.c_str(), "BRQLDR.MDB", false, ""},
    {"CustomerNameInAnyCase", kNoteTables, kMaster.c_str(), "brq3cust.mdb", true,
     "MASTER C'BORE X 0.25 DEEP"},
    {"NeitherHasTheTable", kNoteTables, kNoteTables, "BRQ3CUST.MDB", false, ""},
};

// The case name becomes part of the test's name, so it has to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Files, HoleNotes, testing::ValuesIn(kHoleCases),
                         [](const testing::TestParamInfo<HoleCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(NoteDatabase, AHoleProgramWithQuotesIsMatchedAsTyped) {
    makeFile("BRQ3CUST.MDB", std::string(kHoleNotes) +
                                 "INSERT INTO hole_notes VALUES ('SPOT\"FACE', 'Spot face', "
                                 "'spot \"face\"');");
    EXPECT_TRUE(HoleNoteExists("SPOT\"FACE"));
    // The stored name has one quote mark, so asking with two must fail.
    EXPECT_FALSE(HoleNoteExists("SPOT\"\"FACE"));
    std::string descr, note;
    ASSERT_TRUE(ReadHoleNote("SPOT\"FACE", "", "", "", {}, descr, note));
    EXPECT_EQ(note, "SPOT \"FACE\"");
}

TEST_F(NoteDatabase, RowsAnotherProgramWritesWhileTheFileIsOpenAreSeen) {
    makeFile("BRQ3CUST.MDB", kNoteTables);
    ASSERT_TRUE(OpenNoteDatabase(state().UserDatabasePath, CreateMode::CreateIfMissing));
    ASSERT_EQ(AddNote(kGeneralTable, "Deburr", "Edges", "BREAK EDGES"), AddNoteResult::Added);
    // Asked while the table does not exist yet, so a remembered "no such table" would make the
    // same question fail further down.
    EXPECT_FALSE(HoleNoteExists("DRILL"));

    // The stock editor or any other program of the family, in a process
    // of its own, adds a table and rows to the open file.
    const fs::path script = dir / "other.sql";
    testing_support::writeFile(script, std::string(kHoleNotes) +
                                           "INSERT INTO hole_notes VALUES ('DRILL', 'Drill', "
                                           "'drill thru');"
                                           "INSERT INTO GeneralLdr VALUES ('Paint', 'Red', 'RED');");
    const std::string jetscript = (testing_support::binaryDir() / "bin" / "jetscript").string();
    // The call waits for the other process to end, so its rows are written before the checks go
    // on; a status other than 0 stops the test.
    ASSERT_EQ(std::system(("'" + jetscript + "' '" + state().UserDatabasePath + "' '" +
                           script.string() + "'")
                              .c_str()),
              0);

    // Shows that the rows below are seen through the database that was open all along, not through
    // a fresh opening.
    ASSERT_TRUE(state().UserDatabase.IsOpen());
    EXPECT_TRUE(HoleNoteExists("DRILL"));
    std::vector<std::string> categories;
    ASSERT_TRUE(ListCategories(categories));
    EXPECT_THAT(categories, ElementsAre("Deburr", "Paint"));
    // The check for duplicates sees the other program's row as well.
    EXPECT_EQ(AddNote(kGeneralTable, "Paint", "Red", "RED"), AddNoteResult::Duplicate);
}

TEST_F(NoteDatabase, ANewUserFileNameClosesTheUserDatabase) {
    ASSERT_TRUE(OpenNoteDatabase(state().UserDatabasePath, CreateMode::CreateIfMissing));
    // A bare file name is turned down and leaves the open database alone; the full paths below are
    // accepted.
    EXPECT_FALSE(SetUserDatabaseName("BRQLDR.MDB"));
    EXPECT_TRUE(state().UserDatabase.IsOpen());
    EXPECT_TRUE(SetUserDatabaseName(state().UserDatabasePath));
    EXPECT_TRUE(state().UserDatabase.IsOpen()) << "the same file stays open";
    const std::string other = (dir / "BrqLdr.mdb").string();
    // This file does not exist yet; the name is taken all the same, and the database of the old
    // name is closed.
    EXPECT_TRUE(SetUserDatabaseName(other));
    EXPECT_EQ(state().UserDatabaseName, "BrqLdr.mdb");
    EXPECT_FALSE(state().UserDatabase.IsOpen());
    // OpenOnly is enough here, because the first call of this test created the file.
    ASSERT_TRUE(OpenNoteDatabase((dir / "BRQ3CUST.MDB").string(), CreateMode::OpenOnly));
    // A file of the same name in another folder is another database too.
    fs::create_directory(dir / "elsewhere");
    EXPECT_TRUE(SetUserDatabaseName((dir / "elsewhere" / "BRQ3CUST.MDB").string()));
    EXPECT_FALSE(state().UserDatabase.IsOpen());
}

} // namespace
