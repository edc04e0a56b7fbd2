// A database built by a plain SQL script, as the sample databases are, with
// the engine alone and none of this layer: its declared types give the
// kinds the note lookup formats by, and its declared sizes hold.
#include "platform/jet/Database.h"

#include "platform/jet/Recordset.h"
#include "platform/jet/TableDef.h"
#include "tests/platform/jet/JetTestSupport.h"
#include "tests/platform/jet/ProbeProcess.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>

namespace {

using jet::ErrorCode;
using jet::FieldType;
using jet::RecordsetType;
using jet::Variant;
using jet::VariantKind;
using jet_test::expectDaoError;

// Builds one sample database in three ways and checks that the layer reads it alike. The fixture
// runs this script through the bare SQLite API and then opens the file with jet::Database; a
// second test feeds it to executeScript(), and a third hands it to the jetscript program as a
// file. The column types and the '1/4' and '3/8' rows are matched by the expected values below, so
// a change here must be carried into those tests.
const char* const kScript = R"sql(
CREATE TABLE hole_notes (prog TEXT(20), descr TEXT(100), note LONGTEXT);
INSERT INTO hole_notes VALUES ('ABC', 'Tapped hole', '{td_TAP} TAP THRU');

CREATE TABLE ABC_imp (
    _siz TEXT(10), TAP TEXT(20), DEPTH DOUBLE, DIA SINGLE, QTY SHORT, CODE INTEGER,
    PARTNO LONG, SERIAL INT, THRU YESNO, SEALED BIT, PRICE CURRENCY, MADE DATETIME,
    REMARK MEMO, RAW BLOB);
INSERT INTO ABC_imp VALUES ('1/4', '1/4-20', 0.5, 0.25, 3, -7, 123456, 70000, 1, 0,
    12.5, '2001-09-11', 'see "note"', x'414243');
INSERT INTO ABC_imp (_siz, THRU, SEALED) VALUES ('3/8', -1, NULL);

CREATE TABLE GeneralLdr (Category VARCHAR(50), "Desc" VARCHAR(254), Note MEMO);
)sql";

// Creates the file with SQLite alone, closes it, and only then opens it through the layer, so that
// nothing the layer writes when it creates a database is present.
class ScriptDatabase : public testing::Test {
protected:
    void SetUp() override {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
        char* message = nullptr;
        int rc = sqlite3_exec(raw, kScript, nullptr, nullptr, &message);
        // The message is null on success and belongs to SQLite, so it is copied before being
        // freed.
        std::string error = message ? message : "";
        sqlite3_free(message);
        // Closed before the check on `rc`, because a failing ASSERT returns from SetUp at once and
        // would leave the handle open.
        sqlite3_close(raw);
        ASSERT_EQ(rc, SQLITE_OK) << error;
        db.open(path);
    }

    // An unknown column raises an error in quoteColumn(), before any query runs. A size without a
    // row gives an empty recordset instead.
    jet::Recordset sizeRow(const std::string& column, const std::string& size) {
        // The size-table lookup as the note expander makes it: names from the
        // template checked and quoted, the size bound.
        std::string sql = "SELECT " + db.quoteColumn("abc_imp", column) + " FROM " +
                          db.quoteTable("abc_imp") + " WHERE [_siz] = ?";
        jet::Recordset rs;
        rs.open(db, RecordsetType::Snapshot, sql, {size});
        return rs;
    }

    // The order of these members matters: `path` is built from `folder`, and `db` is destroyed
    // first, before the folder goes.
    testing_support::TempDir folder{"jet"};
    std::string path = (folder / "BRQ3.MDB").string();
    jet::Database db;
};

TEST_F(ScriptDatabase, OpensWithoutTheLayersOwnProperties) {
    // Locale and version are properties the layer stores in files it creates; a plain file has
    // none and reads as an empty string and 0.
    EXPECT_EQ(db.locale(), "");
    EXPECT_EQ(db.version(), 0);
    // The names come back sorted, not in the script's order, which creates hole_notes first.
    EXPECT_EQ(db.tableNames(), (std::vector<std::string>{"ABC_imp", "GeneralLdr", "hole_notes"}));
}

TEST_F(ScriptDatabase, EachColumnReadsInTheKindItsDeclaredTypeGives) {
    struct Case {
        const char* column;
        Variant expected;
    };
    // The declared type decides the kind, not the stored value: INTEGER gives 16 bits but INT and
    // LONG give 32. Currency counts ten-thousandths, so 12.5 is expected as 125000.
    const Case cases[] = {
        {"TAP", Variant("1/4-20")},
        {"DEPTH", Variant(0.5)},
        {"DIA", Variant(0.25f)},
        {"QTY", Variant(std::int16_t{3})},
        {"CODE", Variant(std::int16_t{-7})},
        {"PARTNO", Variant(std::int32_t{123456})},
        {"SERIAL", Variant(std::int32_t{70000})},
        {"THRU", Variant::boolean(true)},
        {"SEALED", Variant::boolean(false)},
        {"PRICE", Variant::currency(125000)},
        {"REMARK", Variant("see \"note\"")},
        // A type the layer does not know comes back as stored.
        {"RAW", Variant("ABC")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        jet::Recordset rs = sizeRow(c.column, "1/4");
        ASSERT_FALSE(rs.isEOF());
        EXPECT_EQ(rs.getFieldValue(std::size_t{0}), c.expected);
    }
    jet::Recordset made = sizeRow("made", "1/4");
    ASSERT_EQ(made.getFieldValue("MADE").kind(), VariantKind::Date);
    // Dates count days from 30 December 1899: 1 January 2001 is day 36892, and 11 September lies
    // 253 days later, at 37145.
    EXPECT_DOUBLE_EQ(made.getFieldValue("MADE").asDate(), 37145.0);

    // This row stores THRU as -1 where the other stores 1, and both must read as true. Its SEALED
    // is NULL and must stay Null, not turn into false.
    jet::Recordset other = sizeRow("THRU", "3/8");
    EXPECT_EQ(other.getFieldValue("THRU"), Variant::boolean(true));
    EXPECT_EQ(sizeRow("SEALED", "3/8").getFieldValue("SEALED").kind(), VariantKind::Null);
    EXPECT_TRUE(sizeRow("TAP", "1/2").isEOF());
}

TEST_F(ScriptDatabase, ColumnNamesFromATemplateAreCheckedBeforeUse) {
    expectDaoError([&] { sizeRow("LENGTH", "1/4"); }, ErrorCode::FieldNotFound,
                   {"'LENGTH'", "'abc_imp'"});
    expectDaoError([&] { db.quoteTable("ABC_met"); }, ErrorCode::TableNotFound, {"'ABC_met'"});
}

TEST_F(ScriptDatabase, ItsDeclaredSizesAreEnforced) {
    expectDaoError(
        [&] {
            // 51 characters against a declared VARCHAR(50): the shortest text that must be
            // refused. SQLite itself does not enforce such sizes, so the check has to come from
            // the layer.
            db.execute("INSERT INTO GeneralLdr (Category, \"Desc\") VALUES (?, ?)",
                       {std::string(51, 'c'), "d"});
        },
        ErrorCode::FieldTooSmall, {"GeneralLdr.Category", "size of 50"});
    // Eleven characters for a TEXT(10) column. The row is still found under '1/4' afterwards, so
    // the refused update changed nothing.
    expectDaoError([&] { db.execute("UPDATE ABC_imp SET _siz = '12345678901'"); },
                   ErrorCode::FieldTooSmall, {"ABC_imp._siz"});
    EXPECT_FALSE(sizeRow("TAP", "1/4").isEOF());
}

TEST_F(ScriptDatabase, ItsTablesOpenAsDefinitionsWithTheirTypes) {
    jet::TableDef table(db);
    table.open("GENERALLDR");
    ASSERT_EQ(table.fields().size(), 3u);
    EXPECT_EQ(table.fields()[0].type, (jet::FieldTypeInfo{FieldType::Text, 50}));
    EXPECT_EQ(table.fields()[1].name, "Desc");
    EXPECT_EQ(table.fields()[2].type.type, FieldType::Memo);
    jet::Recordset rs;
    rs.open(table);
    rs.addNew();
    // Field names are given in lower case although the script declares Category, Desc and Note.
    rs.setFieldValue("category", "Holes");
    rs.setFieldValue("desc", "Drilled");
    rs.setFieldValue("note", "DRILL THRU");
    rs.update();
    EXPECT_EQ(rs.recordCount(), 1u);
}

TEST(ScriptThroughTheLayer, BuildsTheSameDatabase) {
    testing_support::TempDir folder("jet");
    jet::Database db;
    db.create((folder / "BRQ3.MDB").string());
    db.executeScript(kScript);
    jet::Recordset rs;
    rs.open(db, RecordsetType::Snapshot, "SELECT QTY, PRICE FROM ABC_imp WHERE _siz = ?", {"1/4"});
    EXPECT_EQ(rs.getFieldValue("QTY"), Variant(std::int16_t{3}));
    EXPECT_EQ(rs.getFieldValue("PRICE"), Variant::currency(125000));
    // Unlike the fixture's file, this one was made by create(), which records a default locale.
    EXPECT_EQ(db.locale(), jet::kLangGeneral);
}

TEST(JetScriptTool, BuildsADatabaseFromScriptFiles) {
    testing_support::TempDir folder("jet");
    std::string database = (folder / "BRQ3.MDB").string();
    std::string first = (folder / "tables.sql").string();
    std::string second = (folder / "rows.sql").string();
    testing_support::writeFile(first, kScript);
    // This script needs the table made by the first one, so it also shows that the tool runs its
    // files in the order given.
    testing_support::writeFile(second, "INSERT INTO GeneralLdr VALUES ('Holes', 'Drilled', 'X');");
    {
        jet_test::ProbeProcess tool("jetscript", {database, first, second});
        // An empty line here means end of output: a successful run prints nothing.
        EXPECT_EQ(tool.readLine(), "");
        EXPECT_EQ(tool.wait(), 0);
    }
    jet::Database db;
    db.open(database);
    EXPECT_EQ(db.locale(), jet::kLangGeneral);
    EXPECT_EQ(db.tableNames().size(), 3u);
    db.close();

    // --replace starts again; a failing script takes its new database with it.
    testing_support::writeFile(second, "INSERT INTO GeneralLdr (Category) VALUES "
                                       "('a category name much longer than fifty bytes in all');");
    // The category is 51 characters long, one over the limit, so the failure comes in the second
    // script, after the first has already built its tables.
    jet_test::ProbeProcess failing("jetscript", {"--replace", database, first, second});
    std::string message = failing.readLine();
    EXPECT_EQ(failing.wait(), 1);
    EXPECT_NE(message.find("GeneralLdr.Category"), std::string::npos) << message;
    EXPECT_NE(message.find("rows.sql: "), std::string::npos) << "names the failing script";
    // The earlier run left a file at this path, so its absence shows that the old database was
    // replaced and the half-built one removed.
    EXPECT_FALSE(std::filesystem::exists(database));
}

} // namespace
