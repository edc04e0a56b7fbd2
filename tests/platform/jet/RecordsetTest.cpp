// Recordsets: what a snapshot, a dynaset and a table recordset each show and
// allow, and the stock editor's way of writing its table.
#include "platform/jet/Recordset.h"

#include "platform/jet/Database.h"
#include "platform/jet/TableDef.h"
#include "platform/jet/Transaction.h"
#include "tests/platform/jet/JetTestSupport.h"

#include <gtest/gtest.h>

namespace {

using jet::ErrorCode;
using jet::FieldType;
using jet::RecordsetType;
using jet::Variant;
using jet_test::expectDaoError;

// Drives recordsets against a small stock database that is built anew for each test. Tests change
// rows through a recordset, or behind its back with plain SQL, and then compare two views: what
// the open recordset still shows, and what lengths() reads afresh from the table. Appending
// follows one cycle: addNew() starts a row, setFieldValue() fills it, and update() stores it or
// cancelUpdate() drops it. Table recordsets come from a TableDef, which must be opened or appended
// first.
class Recordsets : public testing::Test {
protected:
    void SetUp() override {
        // Neither stock_lengths row names `checked`, so both take the default of -1. The lengths
        // 12 and 20, in that order, are what the tests below count on.
        scratch.db.executeScript(
            "CREATE TABLE stock_lengths (program TEXT(10), size TEXT(10), length DOUBLE,"
            "  checked YESNO DEFAULT -1);"
            "INSERT INTO stock_lengths (program, size, length) VALUES ('RB', '1/2', 12), "
            "  ('RB', '3/4', 20);"
            "CREATE TABLE stock_descr (program TEXT(10), description TEXT(50));"
            "INSERT INTO stock_descr VALUES ('RB', 'Round bar');");
    }

    // Opens a new snapshot on each call, so the result is the table as `db` sees it now, in order
    // of insertion, whatever other recordsets hold.
    std::vector<double> lengths(jet::Database& db) {
        jet::Recordset rs;
        rs.open(db, RecordsetType::Snapshot, "SELECT length FROM stock_lengths ORDER BY rowid");
        std::vector<double> values;
        for (; !rs.isEOF(); rs.moveNext())
            values.push_back(rs.getFieldValue("length").asDouble());
        return values;
    }

    jet_test::ScratchDatabase scratch;
};

TEST_F(Recordsets, ASnapshotIsACopyOfTheRowsWhenItWasOpened) {
    jet::Recordset snapshot;
    snapshot.open(scratch.db, RecordsetType::Snapshot,
                  "SELECT * FROM stock_lengths WHERE program = ?", {"RB"});
    // Both statements run after the snapshot was opened: one adds a third row, the other
    // overwrites the lengths. The snapshot must still show two rows and 12, while a fresh read
    // gives 99 three times.
    scratch.db.execute("INSERT INTO stock_lengths (program, size, length) VALUES ('RB', '1', 30)");
    scratch.db.execute("UPDATE stock_lengths SET length = 99");
    EXPECT_EQ(snapshot.recordCount(), 2u);
    // The upper-case name also shows that field lookup ignores case.
    EXPECT_EQ(snapshot.getFieldValue("LENGTH"), Variant(12.0));
    EXPECT_FALSE(snapshot.canAppend());
    EXPECT_EQ(lengths(scratch.db), (std::vector<double>{99, 99, 99}));
}

TEST_F(Recordsets, ADynasetOnOneTableTakesNewRowsAtItsEnd) {
    jet::Recordset dynaset;
    // The alias matters: values are set and read under `code`, yet must land in the table's column
    // `program`.
    dynaset.open(scratch.db, RecordsetType::Dynaset,
                 "SELECT program AS code, size, length, checked FROM stock_lengths");
    ASSERT_TRUE(dynaset.canAppend());
    dynaset.addNew();
    dynaset.setFieldValue("code", "FB");
    dynaset.setFieldValue("size", "1x2");
    dynaset.setFieldValue("length", 6.5);
    dynaset.update();

    // The current row stays where it was; the new one comes last, with the
    // table's default filled in.
    EXPECT_EQ(dynaset.getFieldValue("length"), Variant(12.0));
    EXPECT_EQ(dynaset.recordCount(), 3u);
    // The current row is still the first, so two moves reach the third, which is the appended one.
    dynaset.moveNext();
    dynaset.moveNext();
    EXPECT_EQ(dynaset.getFieldValue("code"), Variant("FB"));
    // `checked` was never set on the new row, so this true is the table's -1 default read back.
    EXPECT_EQ(dynaset.getFieldValue("checked"), Variant::boolean(true));
    dynaset.moveNext();
    EXPECT_TRUE(dynaset.isEOF());

    // At the end it stays at the end.
    dynaset.addNew();
    dynaset.setFieldValue("length", 7.0);
    dynaset.update();
    EXPECT_TRUE(dynaset.isEOF());
    EXPECT_EQ(lengths(scratch.db), (std::vector<double>{12, 20, 6.5, 7}));

    dynaset.addNew();
    dynaset.setFieldValue("length", 8.0);
    // After cancelUpdate() no new row is pending, so update() has nothing to store and must raise
    // an error. The row with 8 never reaches the table, which stays at four rows.
    dynaset.cancelUpdate();
    expectDaoError([&] { dynaset.update(); }, ErrorCode::UpdateWithoutAddNew);
    EXPECT_EQ(lengths(scratch.db).size(), 4u);
}

TEST_F(Recordsets, ADynasetOverSeveralTablesOrExpressionsCannotTakeRows) {
    // Three reasons to refuse rows: a join of two tables, a grouped query with a computed count,
    // and one column selected twice, where a new row could get two values for `program`.
    const char* queries[] = {
        "SELECT l.program, d.description FROM stock_lengths l JOIN stock_descr d "
        "ON l.program = d.program",
        "SELECT program, count(*) AS n FROM stock_lengths GROUP BY program",
        "SELECT program, program AS again FROM stock_lengths",
    };
    for (const char* sql : queries) {
        SCOPED_TRACE(sql);
        jet::Recordset dynaset;
        dynaset.open(scratch.db, RecordsetType::Dynaset, sql);
        // The query does return rows, so the refusal concerns appending alone, not reading.
        EXPECT_FALSE(dynaset.isEOF());
        EXPECT_FALSE(dynaset.canAppend());
        expectDaoError([&] { dynaset.addNew(); }, ErrorCode::NotUpdatable);
    }
}

TEST_F(Recordsets, ATableRecordsetShowsTheWholeTableInItsFieldOrder) {
    jet::TableDef table(scratch.db);
    // The table is found whatever the case of the name, and name() then gives the spelling used
    // when it was created.
    table.open("STOCK_LENGTHS");
    EXPECT_EQ(table.name(), "stock_lengths");
    jet::Recordset rs;
    rs.open(table);
    ASSERT_EQ(rs.fieldCount(), 4u);
    EXPECT_EQ(rs.fieldName(0), "program");
    EXPECT_EQ(rs.fieldName(3), "checked");
    EXPECT_EQ(rs.fieldType(2).type, FieldType::Double);
    EXPECT_EQ(rs.recordCount(), 2u);
    EXPECT_EQ(rs.type(), RecordsetType::Table);
    EXPECT_TRUE(rs.canAppend());
    // With the Table type the text is not run as a query: even a valid SELECT ends in
    // TableNotFound.
    expectDaoError([&] { jet::Recordset().open(scratch.db, RecordsetType::Table, "SELECT 1"); },
                   ErrorCode::TableNotFound);
}

TEST_F(Recordsets, ATableDefinitionNotYetAppendedHasNoRecordset) {
    jet::TableDef table(scratch.db);
    table.create("New");
    // create() alone only starts a definition; until append() there is no table in the database
    // for a recordset to read.
    expectDaoError([&] { jet::Recordset().open(table); }, ErrorCode::NotOpen, {"appended"});
}

TEST_F(Recordsets, ATableWithoutFieldsStillCountsAndTakesRows) {
    jet::TableDef table(scratch.db);
    table.create("Other");
    table.append();
    EXPECT_TRUE(scratch.db.columnsOf("Other").empty());
    jet::Recordset rs;
    rs.open(table);
    EXPECT_EQ(rs.fieldCount(), 0u);
    EXPECT_TRUE(rs.isEOF());
    // With no fields there is nothing to set, so the row is added empty and can be seen only
    // through the count.
    rs.addNew();
    rs.update();
    EXPECT_EQ(rs.recordCount(), 1u);
    // Fields added later go into the table at once.
    table.createField("Name", FieldType::Text, 5, 34);
    EXPECT_EQ(scratch.db.columnsOf("Other").size(), 1u);
}

TEST_F(Recordsets, TheStockEditorWritesItsTableThroughATableRecordset) {
    // Write-out to a user database that does not exist yet: create it, make
    // stock_lengths with its three fields, and add every length.
    testing_support::TempDir folder("jet");
    std::string path = (folder / "BRQ3CUST.MDB").string();
    jet::Database user;
    user.create(path, jet::kLangGeneral, jet::kVersion30);
    jet::TableDef table(user);
    // The failed open() leaves the TableDef usable, and the same object goes on to create the
    // table.
    expectDaoError([&] { table.open("stock_lengths"); }, ErrorCode::TableNotFound);
    table.create("stock_lengths");
    table.createField("program", FieldType::Text, 10, jet::kVariableField | jet::kUpdatableField);
    table.createField("size", FieldType::Text, 10, 34);
    table.createField("length", FieldType::Double, 0, jet::kFixedField | jet::kUpdatableField);
    table.append();
    {
        jet::Recordset rs;
        rs.open(table);
        // Declared after the recordset, so it is destroyed before it. The three rows are stored
        // together by commit(), and the block ends both objects before the table and database are
        // closed.
        jet::Transaction transaction(user);
        // The 0.0 checks that a zero length is stored as a number and read back as 0, not lost as
        // an empty value.
        for (double length : {12.0, 20.0, 0.0}) {
            rs.addNew();
            rs.setFieldValue("program", "RB");
            rs.setFieldValue("size", "1/2");
            rs.setFieldValue("length", length);
            rs.update();
        }
        transaction.commit();
    }
    table.close();
    user.close();

    // Loading again, then the write-out to an existing file: delete all, add.
    jet::Database again;
    again.open(path);
    EXPECT_EQ(lengths(again), (std::vector<double>{12, 20, 0}));
    again.execute("DELETE FROM stock_lengths");
    jet::Recordset adding;
    // The table is empty at this point; the dynaset must still know its columns and accept a row.
    adding.open(again, RecordsetType::Dynaset, "SELECT * FROM stock_lengths");
    adding.addNew();
    adding.setFieldValue("program", "RB");
    adding.setFieldValue("size", "3/4");
    adding.setFieldValue("length", 24.0);
    adding.update();
    adding.close();
    EXPECT_EQ(lengths(again), (std::vector<double>{24}));
}

TEST_F(Recordsets, AnOpenRecordsetHoldsNoLockOnTheFile) {
    jet::Recordset reading;
    reading.open(scratch.db, RecordsetType::Dynaset, "SELECT * FROM stock_lengths");
    jet::DatabaseOptions impatient;
    // With no waiting time, any lock held by `reading` would make the DELETE fail at once, so its
    // success shows that there is none.
    impatient.busyTimeout = std::chrono::milliseconds(0);
    jet::Database other;
    other.open(scratch.path, jet::OpenMode::Shared, jet::Access::ReadWrite, impatient);
    other.execute("DELETE FROM stock_lengths");
    EXPECT_FALSE(reading.isEOF());
    // The rows are gone from the file, but the open recordset keeps the two it had read.
    EXPECT_EQ(reading.recordCount(), 2u);
}

TEST_F(Recordsets, RecordsetsMoveWithTheirRows) {
    jet::Recordset first;
    first.open(scratch.db, RecordsetType::Snapshot, "SELECT * FROM stock_lengths");
    // Leaves the first row before the move, so finding "3/4" afterwards shows that the position
    // travels with the rows.
    first.moveNext();
    jet::Recordset second = std::move(first);
    EXPECT_EQ(second.getFieldValue("size"), Variant("3/4"));
}

} // namespace
