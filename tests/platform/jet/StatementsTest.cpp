// Statements: values go in as parameters and stay data, one call runs one
// statement, names from data are checked against the schema before they go
// into SQL, and transactions store all or nothing.
#include "platform/jet/Database.h"

#include "platform/jet/Identifier.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/TableDef.h"
#include "platform/jet/Transaction.h"
#include "tests/platform/jet/JetTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using jet::ErrorCode;
using jet::FieldType;
using jet::RecordsetType;
using jet::Variant;
using jet_test::expectDaoError;

// Runs SQL through the database layer and checks what gets through, what is refused and what is
// left in the table afterwards. The fixture builds GeneralLdr anew for each test, so a test starts
// from three known columns and no rows. Writes go in through execute or executeScript; results are
// read back through separately opened snapshot recordsets, often by way of count, so a test sees
// what the table holds. Refusals are wrapped in expectDaoError with the expected code and often
// parts of the message, and in several tests a later count or tableExists shows that the refused
// call changed nothing.
class Statements : public testing::Test {
protected:
    void SetUp() override {
        // The fields are described first and append comes last. SchemaQuestions reads these sizes
        // and attribute numbers back by position, so a changed or reordered field here has to be
        // changed there too.
        jet::TableDef table(scratch.db);
        table.create("GeneralLdr");
        table.createField("Category", FieldType::Text, 50, 34);
        table.createField("Desc", FieldType::Text, 254, 34);
        table.createField("Note", FieldType::Memo, 0, 32);
        table.append();
    }

    // Opens a new snapshot on every call, so the number reflects what was written up to that
    // moment. An error from open passes through to the caller, which
    // DoubleQuotedTextIsANameNeverAValue relies on when it wraps count in expectDaoError.
    std::size_t count(const std::string& sql = "SELECT * FROM GeneralLdr",
                      const std::vector<Variant>& params = {}) {
        jet::Recordset rs;
        rs.open(scratch.db, RecordsetType::Snapshot, sql, params);
        return rs.recordCount();
    }

    jet_test::ScratchDatabase scratch;
};

TEST_F(Statements, HostileValuesStayData) {
    const std::string values[] = {
        "'; DROP TABLE GeneralLdr; --",
        "Robert\"); DROP TABLE GeneralLdr;--",
        "say \"hi\" and 'bye'",
        "[Desc]",
        "? ?1 :name @x $y",
        "",
    };
    for (const std::string& value : values) {
        // The same value is bound to three columns: two serve to find the row again, the third to
        // compare what was stored. The values in the list must differ by more than letter case,
        // because text fields compare without it and the lookup below expects exactly one row.
        scratch.db.execute("INSERT INTO GeneralLdr ([Category], [Desc], [Note]) VALUES (?, ?, ?)",
                           {value, value, value});
    }
    // Asserted, not merely expected: without the table the queries below could only fail with less
    // telling errors.
    ASSERT_TRUE(scratch.db.tableExists("GeneralLdr"));
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        jet::Recordset rs;
        rs.open(scratch.db, RecordsetType::Snapshot,
                "SELECT Category, [Desc], Note FROM GeneralLdr WHERE (Category=?) And ([Desc]=?)",
                {value, value});
        // Must hold before the field is read, since getFieldValue takes its value from the current
        // row.
        ASSERT_EQ(rs.recordCount(), 1u);
        EXPECT_EQ(rs.getFieldValue("Note"), Variant(value));
    }
}

TEST_F(Statements, OneCallRunsOneStatement) {
    // Text after the first statement is refused before anything runs.
    expectDaoError(
        [&] {
            scratch.db.execute(
                "INSERT INTO GeneralLdr (Category) VALUES ('a'); DROP TABLE GeneralLdr");
        },
        ErrorCode::TrailingText);
    expectDaoError(
        [&] {
            jet::Recordset rs;
            // Opening a recordset follows the same rule as execute, although its first statement
            // is a query.
            rs.open(scratch.db, RecordsetType::Snapshot,
                    "SELECT * FROM GeneralLdr; DELETE FROM GeneralLdr");
        },
        ErrorCode::TrailingText);
    EXPECT_TRUE(scratch.db.tableExists("GeneralLdr"));
    // The leading INSERT is valid on its own, so a count of 1 would mean that it ran before the
    // trailing text was noticed.
    EXPECT_EQ(count(), 0u);
    // A closing semicolon and comments are not another statement.
    scratch.db.execute("INSERT INTO GeneralLdr (Category) VALUES ('b'); -- done\n ; /* end */");
    EXPECT_EQ(count(), 1u);
}

TEST_F(Statements, ParameterCountsMustMatch) {
    expectDaoError(
        [&] {
            // Two markers and one value: the message has to give both numbers.
            scratch.db.execute("INSERT INTO GeneralLdr (Category, [Desc]) VALUES (?, ?)", {"a"});
        },
        ErrorCode::TooFewParameters, {"expects 2", "1 were given"});
    // A surplus value is refused under the same code as a missing one; only the message, which
    // expects 0, tells the cases apart.
    expectDaoError(
        [&] { scratch.db.execute("INSERT INTO GeneralLdr (Category) VALUES ('a')", {"extra"}); },
        ErrorCode::TooFewParameters, {"expects 0"});
    EXPECT_EQ(count(), 0u);
}

TEST_F(Statements, ExecuteRunsActionsAndReportsRowsChanged) {
    // The result counts rows, not statements: one INSERT with three value lists gives 3. The
    // DELETE then matches both 'a' rows and gives 2.
    EXPECT_EQ(scratch.db.execute("INSERT INTO GeneralLdr (Category) VALUES ('a'), ('a'), ('b')"),
              3);
    EXPECT_EQ(scratch.db.execute("DELETE FROM GeneralLdr WHERE Category = ?", {"a"}), 2);
    // execute hands back only a number, so a query, whose rows would have nowhere to go, is an
    // error.
    expectDaoError([&] { scratch.db.execute("SELECT * FROM GeneralLdr"); },
                   ErrorCode::SelectInExecute);
    // Text made up of blanks and a comment holds no statement and is reported as empty instead of
    // succeeding with 0 rows.
    expectDaoError([&] { scratch.db.execute("  -- nothing\n"); }, ErrorCode::InvalidArgument,
                   {"empty"});
}

TEST_F(Statements, TransactionsAndOtherFilesStayWithTheLayer) {
    // Transaction control typed as SQL would change the state that jet::Transaction keeps track
    // of, so the message points the caller to that class.
    const char* refused[] = {"BEGIN", "COMMIT", "SAVEPOINT s", "ROLLBACK"};
    for (const char* sql : refused)
        expectDaoError([&] { scratch.db.execute(sql); }, ErrorCode::InvalidArgument,
                       {"jet::Transaction"});
    std::string other = (scratch.folder / "OTHER.MDB").string();
    // The path arrives as a parameter, so the refusal depends on the kind of statement and not on
    // the file it names. The check below shows that no such file came into being.
    expectDaoError([&] { scratch.db.execute("ATTACH DATABASE ? AS other", {other}); },
                   ErrorCode::InvalidArgument, {"not allowed"});
    EXPECT_FALSE(std::filesystem::exists(other));
}

TEST_F(Statements, DoubleQuotedTextIsANameNeverAValue) {
    // A value pasted between double quotes, as old statements did, fails
    // loudly instead of matching by accident.
    scratch.db.execute("INSERT INTO GeneralLdr (Category) VALUES ('Holes')");
    // SQLite can take an unknown double-quoted name for a string. Here that would match the stored
    // 'Holes' and give 1 row, hence the demand for an error that names the field.
    expectDaoError([&] { count("SELECT * FROM GeneralLdr WHERE Category = \"Holes\""); },
                   ErrorCode::FieldNotFound, {"Holes"});
    EXPECT_EQ(count("SELECT * FROM GeneralLdr WHERE \"Category\" = 'Holes'"), 1u);
}

TEST_F(Statements, TextFieldsCompareWithoutRegardToCaseAsJetDoes) {
    scratch.db.execute(
        "INSERT INTO GeneralLdr (Category, [Desc]) VALUES ('Holes', 'b'), ('HOLES', 'A')");
    // 'holes' equals neither stored spelling byte for byte, yet finds both rows; the grouping
    // below likewise folds the two spellings into one.
    EXPECT_EQ(count("SELECT * FROM GeneralLdr WHERE Category = ?", {"holes"}), 2u);
    EXPECT_EQ(count("SELECT Category FROM GeneralLdr GROUP BY Category"), 1u);
    jet::Recordset sorted;
    sorted.open(scratch.db, RecordsetType::Snapshot,
                "SELECT [Desc] FROM GeneralLdr ORDER BY [Desc]");
    EXPECT_EQ(sorted.getFieldValue("Desc"), Variant("A"));
}

TEST_F(Statements, NamesFromDataAreCheckedAndQuotedInTheSchemasSpelling) {
    // The result carries the spelling of the schema, not the caller's, with the quotes already in
    // place for use in SQL.
    EXPECT_EQ(scratch.db.quoteTable("generalldr"), "\"GeneralLdr\"");
    EXPECT_EQ(scratch.db.quoteColumn("GENERALLDR", "desc"), "\"Desc\"");

    expectDaoError([&] { scratch.db.quoteTable("Missing"); }, ErrorCode::TableNotFound,
                   {"'Missing'", scratch.path});
    // The argument is looked up as one whole name, so a real table name with more text behind it
    // is simply an unknown table.
    expectDaoError([&] { scratch.db.quoteTable("GeneralLdr; DROP TABLE GeneralLdr"); },
                   ErrorCode::TableNotFound);
    expectDaoError([&] { scratch.db.quoteColumn("GeneralLdr", "Nope"); }, ErrorCode::FieldNotFound,
                   {"'Nope'", "'GeneralLdr'"});
    // Category exists in GeneralLdr, but the table is checked first, so the error is about the
    // table.
    expectDaoError([&] { scratch.db.quoteColumn("Missing", "Category"); }, ErrorCode::TableNotFound,
                   {"'Missing'"});
    // The layer's own and the engine's tables are not there for callers.
    for (const char* hidden : {"_jet_properties", "sqlite_schema", "sqlite_master"})
        EXPECT_FALSE(scratch.db.tableExists(hidden)) << hidden;
}

TEST_F(Statements, AnyNameTheSchemaHoldsCanBeQuoted) {
    // Square brackets cannot quote a "]"; double quotes can quote anything.
    scratch.db.executeScript(
        "CREATE TABLE \"ABC_i\"\"m]p\" (\"_siz\" TEXT(10), \"DE]P\"\"TH\" DOUBLE);"
        "INSERT INTO \"ABC_i\"\"m]p\" VALUES ('0.25', 1.5);");
    // In the script the doubled quote stands for one, so the table's real name is ABC_i"m]p. The
    // lookup takes that real name, in any letter case, and quoteTable doubles the quote again for
    // use in SQL.
    std::string table = scratch.db.quoteTable("abc_i\"m]p");
    std::string column = scratch.db.quoteColumn("abc_i\"m]p", "de]p\"th");
    jet::Recordset rs;
    // Only the two checked and quoted names are joined into the text; the value still goes in as a
    // parameter.
    rs.open(scratch.db, RecordsetType::Snapshot,
            "SELECT " + column + " FROM " + table + " WHERE [_siz] = ?", {"0.25"});
    ASSERT_FALSE(rs.isEOF());
    // The explicit size_t selects the lookup by position instead of by name.
    EXPECT_EQ(rs.getFieldValue(std::size_t{0}), Variant(1.5));
    EXPECT_EQ(jet::quoteIdentifier("a\"b"), "\"a\"\"b\"");
}

TEST_F(Statements, SchemaQuestions) {
    scratch.db.executeScript("CREATE VIEW Holes AS SELECT Category FROM GeneralLdr;");
    // A view answers to tableExists as a table does, and tableNames below lists it as well.
    EXPECT_TRUE(scratch.db.tableExists("holes"));
    EXPECT_EQ(scratch.db.tableNames(), (std::vector<std::string>{"GeneralLdr", "Holes"}));
    std::vector<jet::Field> fields = scratch.db.columnsOf("generalldr");
    // Guards the indexing below: with fewer fields, fields[2] would read past the end.
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0].name, "Category");
    EXPECT_EQ(fields[0].type, (jet::FieldTypeInfo{FieldType::Text, 50}));
    EXPECT_EQ(fields[0].attributes, 34);
    EXPECT_EQ(fields[1].type, (jet::FieldTypeInfo{FieldType::Text, 254}));
    EXPECT_EQ(fields[2].type.type, FieldType::Memo);
    EXPECT_EQ(fields[2].attributes, 32);
    expectDaoError([&] { scratch.db.columnsOf("Nothing"); }, ErrorCode::TableNotFound,
                   {"'Nothing'"});
}

TEST_F(Statements, TransactionsStoreAllOrNothing) {
    {
        // Never committed, so the end of the block undoes the insert. The braces matter: count has
        // to run after the destructor.
        jet::Transaction transaction(scratch.db);
        scratch.db.execute("INSERT INTO GeneralLdr (Category) VALUES ('dropped')");
    }
    EXPECT_EQ(count(), 0u);
    {
        jet::Transaction outer(scratch.db);
        scratch.db.execute("INSERT INTO GeneralLdr (Category) VALUES ('outer')");
        {
            // A transaction inside another can be undone alone. Its rollback takes back 'inner'
            // and leaves the outer one open with its own row.
            jet::Transaction inner(scratch.db);
            scratch.db.execute("INSERT INTO GeneralLdr (Category) VALUES ('inner')");
            inner.rollback();
            EXPECT_FALSE(inner.isActive());
        }
        outer.commit();
        // commit ends the transaction for good; a second call raises an error instead of doing
        // nothing.
        expectDaoError([&] { outer.commit(); }, ErrorCode::InvalidArgument, {"already ended"});
    }
    EXPECT_EQ(count("SELECT * FROM GeneralLdr WHERE Category = 'outer'"), 1u);
    // One row in total, and the line above found it to be 'outer', so 'inner' is gone.
    EXPECT_EQ(count(), 1u);
}

TEST_F(Statements, AScriptRunsWholeOrNotAtAll) {
    expectDaoError(
        [&] {
            // The first two statements are valid and only the third fails. The missing table A
            // afterwards shows that even a CREATE TABLE is taken back.
            scratch.db.executeScript("CREATE TABLE A (x TEXT(5)); INSERT INTO A VALUES ('1');"
                                     "INSERT INTO Missing VALUES (1);");
        },
        ErrorCode::TableNotFound, {"'Missing'"});
    EXPECT_FALSE(scratch.db.tableExists("A"));
    // A COMMIT of its own would let a script make part of its work permanent, which would break
    // the rule of whole or not at all.
    expectDaoError([&] { scratch.db.executeScript("BEGIN; CREATE TABLE B (x); COMMIT;"); },
                   ErrorCode::InvalidArgument, {"transaction"});
    EXPECT_FALSE(scratch.db.tableExists("B"));
}

} // namespace
