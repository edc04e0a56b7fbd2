// Failures: every one raises the layer's exception with a description that
// names the file or table, and leaves files as they were.
#include "platform/jet/DaoException.h"

#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/TableDef.h"
#include "tests/platform/jet/JetTestSupport.h"
#include "tests/platform/jet/ProbeProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

using jet::ErrorCode;
using jet::FieldType;
using jet::RecordsetType;
using jet_test::expectDaoError;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

// One way a database file can be wrong, and the error that opening it must raise. Besides the two
// special contents noted below, the test swaps "jet" and "damaged" for binary data; other text is
// written as it stands.
struct BadFile {
    // Also used as the test's name suffix, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    const char* content; ///< nullptr: no file at all; "/": a folder
    ErrorCode code;
    // A piece of text the description must contain, besides the path.
    const char* words;
};

// googletest finds this overload through the type's namespace and prints the short name for a
// parameter.
void PrintTo(const BadFile& bad, std::ostream* out) {
    *out << bad.name;
}

class OpeningABadFile : public testing::TestWithParam<BadFile> {};

TEST_P(OpeningABadFile, RaisesNamingTheFileAndChangesNothing) {
    const BadFile& bad = GetParam();
    TempDir folder("jet");
    std::filesystem::path path = folder / "BRQLDR.MDB";
    std::string content;
    // The pointer is tested first, since a std::string cannot be built from nullptr.
    if (bad.content && std::string(bad.content) == "/") {
        std::filesystem::create_directory(path);
    } else if (bad.content) {
        content = bad.content;
        // The explicit length 20 is needed because the literal holds zero bytes: 4 leading bytes,
        // 15 letters and spaces, 1 closing zero. Without it the string would end before its first
        // character.
        if (content == "jet")
            content = std::string("\0\1\0\0Standard Jet DB\0", 20) + std::string(200, '\0');
        // The 16 bytes are the genuine SQLite signature, and 4080 more make 4096. The file
        // therefore passes a check of its first bytes and is only found out when the rest is read.
        if (content == "damaged")
            content = std::string("SQLite format 3\0", 16) + std::string(4080, '\x5a');
        writeFile(path, content);
    }

    jet::Database db;
    // The same call checks the error code and that both the path and the words occur in the
    // description.
    expectDaoError([&] { db.open(path.string()); }, bad.code, {path.string(), bad.words});
    EXPECT_FALSE(db.isOpen());
    EXPECT_EQ(db.name(), "");
    // A missing file must stay missing, and an existing one must keep its exact bytes. The folder
    // case has no content to compare.
    if (!bad.content) {
        EXPECT_FALSE(std::filesystem::exists(path)) << "opening must never create the file";
    } else if (std::string(bad.content) != "/") {
        EXPECT_EQ(readFile(path), content);
    }
    // Nothing else appears beside it (no journal, no new file).
    std::size_t entries = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(folder.path()))
        ++entries;
    // The folder holds just the bad file or folder itself, or nothing in the missing case.
    EXPECT_EQ(entries, bad.content ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Files, OpeningABadFile,
    testing::Values(BadFile{"Missing", nullptr, ErrorCode::FileNotFound, "Could not find file"},
                    BadFile{"Folder", "/", ErrorCode::NotADatabase, "folder"},
                    BadFile{"Empty", "", ErrorCode::NotADatabase, "empty"},
                    BadFile{"Text", "Category,Desc,Note\n", ErrorCode::NotADatabase,
                            "Unrecognized database format"},
                    BadFile{"AccessFile", "jet", ErrorCode::NotADatabase, "Microsoft Access"},
                    BadFile{"Damaged", "damaged", ErrorCode::NotADatabase,
                            "Unrecognized database format"}),
    [](const testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

TEST(OpeningErrors, MissingFolderAndEmptyPath) {
    TempDir folder("jet");
    std::string path = (folder / "NOFOLDER" / "BRQ3.MDB").string();
    jet::Database db;
    // The file's parent folder is missing too; opening must report that and not create the folder.
    expectDaoError([&] { db.open(path); }, ErrorCode::FileNotFound, {path});
    expectDaoError([&] { db.open(""); }, ErrorCode::FileNotFound);
    EXPECT_FALSE(std::filesystem::exists(folder / "NOFOLDER"));
}

TEST(OpeningErrors, OpeningAnOpenHandleAgainIsRefused) {
    jet_test::ScratchDatabase scratch;
    // The second open is refused without disturbing the first: the handle stays open under its old
    // name.
    expectDaoError([&] { scratch.db.open(scratch.path); }, ErrorCode::InvalidArgument,
                   {"already open"});
    EXPECT_TRUE(scratch.db.isOpen());
    EXPECT_EQ(scratch.db.name(), scratch.path);
}

TEST(CreatingErrors, AnExistingFileIsNeverReplaced) {
    jet_test::ScratchDatabase scratch;
    scratch.db.execute("CREATE TABLE kept (x)");
    scratch.db.close();
    // A fresh handle is used, with the first one closed, so the refusal comes from the file on
    // disk and not from an open handle.
    jet::Database again;
    expectDaoError([&] { again.create(scratch.path); }, ErrorCode::AlreadyExists,
                   {scratch.path, "already exists"});
    // The failed create leaves `again` closed and usable, and finding the table proves the file
    // was not emptied.
    again.open(scratch.path);
    EXPECT_TRUE(again.tableExists("kept"));

    TempDir folder("jet");
    std::string text = (folder / "NOTES.MDB").string();
    writeFile(text, "not a database");
    // The rule holds for any existing file, not only for databases.
    expectDaoError([&] { jet::Database().create(text); }, ErrorCode::AlreadyExists);
    EXPECT_EQ(readFile(text), "not a database");
    // Create makes the file but not the folders above it.
    std::string nowhere = (folder / "NOFOLDER" / "NEW.MDB").string();
    expectDaoError([&] { jet::Database().create(nowhere); }, ErrorCode::FileNotFound,
                   {"NOFOLDER", "does not exist"});
}

TEST(CreatingErrors, CreateLeavesOnlyTheDatabaseWithItsLocaleAndVersion) {
    TempDir folder("jet");
    std::string path = (folder / "BRQ3CUST.MDB").string();
    jet::Database db;
    db.create(path, jet::kLangGeneral, jet::kVersion30);
    EXPECT_TRUE(db.isOpen());
    EXPECT_EQ(db.locale(), ";LANGID=0x0409;CP=1252;COUNTRY=0");
    // The locale and version are read back as given to create; kVersion30 has the value 32.
    EXPECT_EQ(db.version(), 32);
    EXPECT_TRUE(db.tableNames().empty());
    std::vector<std::string> names;
    for (auto& entry : std::filesystem::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    // Comparing the whole list also catches a journal or temporary file left beside the database.
    EXPECT_EQ(names, std::vector<std::string>{"BRQ3CUST.MDB"});
}

TEST(ClosedHandles, EveryCallOnAClosedDatabaseRaisesNotOpen) {
    jet_test::ScratchDatabase scratch;
    scratch.db.execute("CREATE TABLE t (v TEXT(10))");
    // The recordset and table definition are opened first, so that closing the database under them
    // can be tested. They must notice it and raise NotOpen rather than use a connection that is
    // gone.
    jet::Recordset rs;
    rs.open(scratch.db, RecordsetType::Dynaset, "SELECT * FROM t");
    jet::TableDef table(scratch.db);
    table.open("t");
    scratch.db.close();
    scratch.db.close(); // closing twice does nothing

    expectDaoError([&] { scratch.db.execute("DELETE FROM t"); }, ErrorCode::NotOpen);
    expectDaoError([&] { scratch.db.tableExists("t"); }, ErrorCode::NotOpen);
    // Even a plain question such as isEOF throws here; it does not answer true.
    expectDaoError([&] { rs.isEOF(); }, ErrorCode::NotOpen, {"closed"});
    expectDaoError([&] { rs.addNew(); }, ErrorCode::NotOpen);
    expectDaoError([&] { table.createField("w", FieldType::Double, 0, 33); }, ErrorCode::NotOpen);
    // A new recordset on the stale table definition is refused as well, since that definition's
    // database is closed.
    expectDaoError([&] { jet::Recordset().open(table); }, ErrorCode::NotOpen);
}

TEST(TableDefErrors, MissingTablesAndBadDefinitions) {
    jet_test::ScratchDatabase scratch;
    jet::TableDef table(scratch.db);
    expectDaoError([&] { table.open("MiscBlockLdr"); }, ErrorCode::TableNotFound,
                   {"'MiscBlockLdr'", scratch.path});
    EXPECT_FALSE(table.isOpen());

    // In order: empty, a dot, brackets, a leading space, a control character, and two reserved
    // prefixes. SQLite keeps names starting with sqlite_ for itself.
    for (const char* bad : {"", "a.b", "[x]", " lead", "tab\tname", "sqlite_x", "_jet_x"}) {
        SCOPED_TRACE(bad);
        expectDaoError([&] { table.create(bad); }, ErrorCode::InvalidName,
                       {"not a valid table name"});
    }
    // One byte over the limit of 64.
    expectDaoError([&] { table.create(std::string(65, 'n')); }, ErrorCode::InvalidName,
                   {"64 bytes"});
    expectDaoError([&] { table.create("t", 2); }, ErrorCode::InvalidArgument, {"attributes"});

    // The refused creates above leave the object ready for a valid one. From here the definition
    // is being built and is not yet in the database.
    table.create("stock_lengths");
    // 34 is 32 (updatable) plus 2 (variable size) in DAO's field attributes; 33 further down is 32
    // plus 1 (fixed size).
    table.createField("program", FieldType::Text, 10, 34);
    // Field names are compared without regard to case, so PROGRAM clashes with program.
    expectDaoError([&] { table.createField("PROGRAM", FieldType::Text, 10, 34); },
                   ErrorCode::DuplicateField, {"'PROGRAM'", "stock_lengths"});
    // Text sizes run from 1 to 255; 0 and 256 are the values just outside.
    expectDaoError([&] { table.createField("size", FieldType::Text, 0, 34); },
                   ErrorCode::InvalidArgument, {"1 to 255"});
    expectDaoError([&] { table.createField("size", FieldType::Text, 256, 34); },
                   ErrorCode::InvalidArgument, {"256"});
    // The 16 is DAO's auto-increment attribute, which is refused even on a Long field.
    expectDaoError([&] { table.createField("id", FieldType::Long, 0, 16 | 1); },
                   ErrorCode::InvalidArgument, {"auto-increment"});
    expectDaoError([&] { table.createField("odd", FieldType::Unknown, 0, 0); },
                   ErrorCode::InvalidArgument, {"field types"});
    expectDaoError([&] { table.createField("x.y", FieldType::Double, 0, 33); },
                   ErrorCode::InvalidName, {"field name"});
    // The refused fields left no trace, so the table is appended with program alone. A second
    // append of the same definition is an error.
    table.append();
    expectDaoError([&] { table.append(); }, ErrorCode::InvalidArgument, {"already been appended"});

    jet::TableDef second(scratch.db);
    // Create does not look for a clash; append does, and it ignores case. The count below shows
    // that the first table was left alone.
    second.create("STOCK_LENGTHS");
    expectDaoError([&] { second.append(); }, ErrorCode::TableExists, {"already exists"});
    EXPECT_EQ(scratch.db.columnsOf("stock_lengths").size(), 1u);
}

TEST(RecordsetErrors, StatementAndCursorFailuresNameTheirSource) {
    jet_test::ScratchDatabase scratch;
    scratch.db.executeScript(
        "CREATE TABLE stock_lengths (program TEXT(10), size TEXT(10), length DOUBLE);"
        "INSERT INTO stock_lengths VALUES ('RB', '1/2', 12);");
    jet::Recordset rs;
    expectDaoError(
        [&] { rs.open(scratch.db, RecordsetType::Snapshot, "SELECT * FROM stock_sizes"); },
        ErrorCode::TableNotFound, {"'stock_sizes'", scratch.path});
    // A missing table gives the same code whether it is named in SQL or opened directly as a
    // table.
    expectDaoError([&] { rs.open(scratch.db, RecordsetType::Table, "stock_sizes"); },
                   ErrorCode::TableNotFound, {"'stock_sizes'"});
    expectDaoError(
        [&] { rs.open(scratch.db, RecordsetType::Snapshot, "SELEKT * FROM stock_lengths"); },
        ErrorCode::Engine, {"syntax error", scratch.path});
    // Jet's own dialect is not SQLite's.
    expectDaoError([&] { scratch.db.execute("DELETE * FROM stock_lengths"); }, ErrorCode::Engine,
                   {"syntax error"});
    // A recordset accepts only statements that return rows, so the DELETE is refused here. The row
    // it names is still there for the cursor checks below.
    expectDaoError(
        [&] { rs.open(scratch.db, RecordsetType::Snapshot, "DELETE FROM stock_lengths"); },
        ErrorCode::InvalidArgument, {"SELECT"});
    // After each failed open the recordset is still closed, which is why one object can serve for
    // all of them.
    EXPECT_FALSE(rs.isOpen());
    expectDaoError([&] { rs.isEOF(); }, ErrorCode::NotOpen, {"not open"});

    rs.open(scratch.db, RecordsetType::Snapshot, "SELECT * FROM stock_lengths");
    expectDaoError([&] { rs.open(scratch.db, RecordsetType::Snapshot, "SELECT 1"); },
                   ErrorCode::InvalidArgument, {"already open"});
    expectDaoError([&] { rs.getFieldValue("lenght"); }, ErrorCode::FieldNotFound, {"'lenght'"});
    // The table has three columns, numbered 0 to 2, so 3 is the first position out of range.
    expectDaoError([&] { rs.getFieldValue(std::size_t{3}); }, ErrorCode::FieldNotFound);
    // A snapshot takes no new rows. Without a successful addNew there is no pending row, so
    // setFieldValue and update have nothing to work on.
    expectDaoError([&] { rs.addNew(); }, ErrorCode::NotUpdatable, {"snapshot"});
    expectDaoError([&] { rs.setFieldValue("length", 1.0); }, ErrorCode::UpdateWithoutAddNew);
    expectDaoError([&] { rs.update(); }, ErrorCode::UpdateWithoutAddNew);
    // The single row is passed, so the cursor is at the end: reading a field or moving on again
    // must raise instead of returning old data.
    rs.moveNext();
    EXPECT_TRUE(rs.isEOF());
    expectDaoError([&] { rs.getFieldValue("length"); }, ErrorCode::NoCurrentRecord,
                   {"No current record"});
    expectDaoError([&] { rs.moveNext(); }, ErrorCode::NoCurrentRecord);
    rs.close();
    // Closing twice is allowed and does nothing.
    rs.close();

    // A dynaset can add rows only when its columns map straight onto one table; the computed
    // column `twice` has no place to be stored.
    jet::Recordset computed;
    computed.open(scratch.db, RecordsetType::Dynaset,
                  "SELECT program, length * 2 AS twice FROM stock_lengths");
    EXPECT_FALSE(computed.canAppend());
    expectDaoError([&] { computed.addNew(); }, ErrorCode::NotUpdatable, {"one table"});
}

// Tests run as root, whom no permission stops; the probe process runs as an
// unprivileged user, for whom a read-only file is one.
std::string openForWritingAsAUser(const std::string& path) {
    // The probe tries to open the file for writing and reports the outcome as one line of text,
    // which is read before its exit status is collected.
    jet_test::ProbeProcess probe("jet_probe", {"open-write", path},
                                 jet_test::ProbeUser::Unprivileged);
    std::string line = probe.readLine();
    int status = probe.wait();
    // By shell convention 126 means a program could not be executed and 127 that it was not found.
    // Callers skip the test on this answer, because the probe then says nothing about the file.
    if (status == 126 || status == 127)
        return "cannot start";
    return line;
}

// Provides a database with one row, in a file that nobody has permission to write. The path member
// depends on folder, so folder must stay declared first.
class ReadOnlyFiles : public testing::Test {
protected:
    void SetUp() override {
        {
            // The inner block ends the handle's life before the permissions are changed, so the
            // setup's own writes are finished by then.
            jet::Database db;
            db.create(path);
            db.execute("CREATE TABLE t (v TEXT(10))");
            db.execute("INSERT INTO t VALUES ('kept')");
        }
        // The probe's user must reach the folder.
        ::chmod(folder.path().c_str(), 0755);
        ::chmod(path.c_str(), 0444);
    }

    TempDir folder{"jet"};
    std::string path = (folder / "BRQ3.MDB").string();
};

TEST_F(ReadOnlyFiles, ARegularUserCannotOpenAReadOnlyFileForWriting) {
    std::string line = openForWritingAsAUser(path);
    if (line == "cannot start")
        GTEST_SKIP() << "the probe cannot run as an unprivileged user here";
    // rfind with position 0 matches only at the start, so this tests that the line begins with the
    // code 3051.
    EXPECT_EQ(line.rfind("error 3051 ", 0), 0u) << line;
    EXPECT_NE(line.find(path), std::string::npos) << line;
    EXPECT_NE(line.find("read-only"), std::string::npos) << line;
    EXPECT_NE(line.find("Permission denied"), std::string::npos) << line;
}

TEST_F(ReadOnlyFiles, AReadOnlyFolderRefusesWritingWithTheReason) {
    ::chmod(path.c_str(), 0666);
    ::chmod(folder.path().c_str(), 0555);
    // This time the file is writable and the folder is not. SQLite has to create its journal
    // beside the database, so writing is still impossible.
    std::string line = openForWritingAsAUser(path);
    ::chmod(folder.path().c_str(), 0755);
    // The folder is made writable again before the skip or any check, so that the temporary folder
    // can be removed however the test ends.
    if (line == "cannot start")
        GTEST_SKIP() << "the probe cannot run as an unprivileged user here";
    EXPECT_EQ(line.rfind("error 3051 ", 0), 0u) << line;
    EXPECT_NE(line.find("folder"), std::string::npos) << line;
    EXPECT_NE(line.find("journal"), std::string::npos) << line;
}

TEST_F(ReadOnlyFiles, OpenedReadOnlyItReadsAndRefusesWrites) {
    jet::Database db;
    // This runs in the test process itself, so the refusals below come from the requested access
    // mode and do not rely on file permissions.
    db.open(path, jet::OpenMode::Shared, jet::Access::ReadOnly);
    jet::Recordset rs;
    rs.open(db, RecordsetType::Dynaset, "SELECT * FROM t");
    EXPECT_EQ(rs.getFieldValue("v"), jet::Variant("kept"));
    // This would be an updatable dynaset on a writable database, as it selects from a single
    // table.
    EXPECT_FALSE(rs.canAppend());
    expectDaoError([&] { rs.addNew(); }, ErrorCode::NotUpdatable, {"read-only"});
    expectDaoError([&] { db.execute("DELETE FROM t"); }, ErrorCode::NotUpdatable,
                   {"read-only", path});
    jet::TableDef table(db);
    // Describing a table writes nothing and is allowed; the error comes from append, the step that
    // would change the file.
    table.create("New");
    expectDaoError([&] { table.append(); }, ErrorCode::NotUpdatable);
}

} // namespace
