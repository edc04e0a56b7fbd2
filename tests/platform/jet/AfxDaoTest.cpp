// The DAO-named facade: the calls the leader plug-in and the stock editor
// make, values tagged by VARTYPE, and failures thrown as CDaoException
// pointers that the catcher deletes.
#include "platform/jet/afxdao.h"

#include "platform/jet/Database.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <memory>

namespace {

// Runs `call`, which must throw a CDaoException*; returns its description
// and frees it the way callers do.
template <typename Call>
std::string daoFailure(Call&& call, long* code = nullptr) {
    // Only a CDaoException* is caught here; anything else thrown passes on to the test framework.
    // When nothing is thrown the test is marked failed and `code` keeps its old value, so a code
    // checked afterwards may come from an earlier call.
    try {
        call();
    } catch (CDaoException* e) {
        // The text and code are copied out before Delete, because the exception object must not be
        // read after it.
        std::string description = e->m_pErrorInfo->m_strDescription;
        if (code)
            *code = e->m_pErrorInfo->m_lErrorCode;
        e->Delete();
        return description;
    }
    ADD_FAILURE() << "no CDaoException* was thrown";
    return {};
}

// Each test gets its own folder, so a database made by one is never seen by another. The order of
// the two members matters: userPath is built from folder, which must be constructed first.
class Facade : public testing::Test {
protected:
    testing_support::TempDir folder{"jet"};
    std::string userPath = (folder / "BRQLDR.MDB").string();
};

TEST_F(Facade, TheNoteDatabaseIsCreatedWhenItCannotBeOpened) {
    CDaoDatabase db;
    // The folder is empty, so this Open must fail, name the path it tried, and leave no file
    // behind.
    std::string description = daoFailure([&] { db.Open(userPath, false, false, ""); });
    EXPECT_NE(description.find(userPath), std::string::npos) << description;
    EXPECT_FALSE(db.IsOpen());
    EXPECT_FALSE(std::filesystem::exists(userPath));

    // Close is called on a database that never opened and must not throw; the same object then
    // goes on to create the file.
    db.Close();
    db.Create(userPath, dbLangGeneral, dbVersion30);
    EXPECT_TRUE(db.IsOpen());
    EXPECT_EQ(db.GetName(), userPath);

    CDaoTableDef table(&db);
    long code = 0;
    // 3078 is the code for a table that is not there. The failed Open leaves the object usable,
    // and the definition below is built on it.
    daoFailure([&] { table.Open("GeneralLdr"); }, &code);
    EXPECT_EQ(code, 3078);
    table.Create("GeneralLdr");
    table.CreateField("Category", dbText, 50, dbVariableField | dbUpdatableField);
    table.CreateField("Desc", dbText, 254, dbVariableField | dbUpdatableField);
    table.CreateField("Note", dbMemo, 0, dbUpdatableField);
    // Create and CreateField only describe the table; Append is what puts it in the database, so
    // it comes after the last field.
    table.Append();
    EXPECT_TRUE(table.IsOpen());
    table.Close();
    EXPECT_FALSE(table.IsOpen());

    // The values are bound to the question marks rather than pasted into the statement, so the
    // double quotes in the second one need no escaping. The query below finds the row by the same
    // text.
    db.Execute("INSERT INTO GeneralLdr([Category], [Desc], [Note]) SELECT ?, ?, ?",
               {"Holes", "Say \"when\"", "DRILL {at_DIA} THRU"}, dbFailOnError);
    EXPECT_EQ(db.GetRecordsAffected(), 1);

    CDaoRecordset rs(&db);
    rs.Open(dbOpenSnapshot,
            "SELECT Category, [Desc], Note FROM GeneralLdr WHERE (Category=?) And ([Desc]=?)",
            {"Holes", "Say \"when\""});
    ASSERT_FALSE(rs.IsEOF());
    COleVariant note = rs.GetFieldValue("Note");
    EXPECT_EQ(note.vt, VT_BSTR);
    EXPECT_EQ(note.bstrVal, "DRILL {at_DIA} THRU");
    // One row was inserted, so a single step reaches the end.
    rs.MoveNext();
    EXPECT_TRUE(rs.IsEOF());
    rs.Close();
    EXPECT_FALSE(rs.IsOpen());
    db.Close();
    EXPECT_FALSE(db.IsOpen());
}

TEST_F(Facade, FieldValuesCarryTheirVariantType) {
    CDaoDatabase db;
    db.Create(userPath);
    db.Execute("CREATE TABLE ABC_imp (_siz TEXT(10), A SHORT, B LONG, C SINGLE, D DOUBLE, "
               "E YESNO, F CURRENCY, G DATETIME, H TEXT(5), I MEMO)");
    db.Execute("INSERT INTO ABC_imp VALUES ('1/4', 3, 70000, 0.5, 2.25, 1, 1.5, '1899-12-31', "
               "'abc', NULL)");
    CDaoRecordset rs(&db);
    rs.Open(dbOpenSnapshot, "SELECT * FROM ABC_imp WHERE [_siz] = ?", {"1/4"});
    struct Expected {
        const char* column;
        VARTYPE vt;
    };
    // The tag follows the column's declared type, except for I: a NULL is tagged VT_NULL although
    // the column is a MEMO.
    for (Expected e : {Expected{"A", VT_I2}, Expected{"B", VT_I4}, Expected{"C", VT_R4},
                       Expected{"D", VT_R8}, Expected{"E", VT_BOOL}, Expected{"F", VT_CY},
                       Expected{"G", VT_DATE}, Expected{"H", VT_BSTR}, Expected{"I", VT_NULL}})
        EXPECT_EQ(rs.GetFieldValue(e.column).vt, e.vt) << e.column;
    EXPECT_EQ(rs.GetFieldValue("A").iVal, 3);
    EXPECT_EQ(rs.GetFieldValue("B").lVal, 70000);
    EXPECT_EQ(rs.GetFieldValue("C").fltVal, 0.5f);
    EXPECT_EQ(rs.GetFieldValue("D").dblVal, 2.25);
    EXPECT_EQ(rs.GetFieldValue("E").boolVal, VARIANT_TRUE);
    // A currency value is an integer in ten-thousandths: 1.5 * 10000 = 15000.
    EXPECT_EQ(rs.GetFieldValue("F").cyVal.int64, 15000);
    // Variant dates count days from 1899-12-30, so 1899-12-31 is 1.0.
    EXPECT_EQ(rs.GetFieldValue("G").date, 1.0);
    // Columns are also reached by position, counted from 0; the first one is _siz.
    EXPECT_EQ(rs.GetFieldValue(0).bstrVal, "1/4");
}

TEST_F(Facade, TheStockEditorWritesThroughATableRecordset) {
    CDaoDatabase db;
    // The same sequence an editor runs on first use: the open fails, the file is created, the
    // table is missing, the table is defined.
    daoFailure([&] { db.Open(userPath); });
    db.Create(userPath, dbLangGeneral, dbVersion30);
    CDaoTableDef table(&db);
    daoFailure([&] { table.Open("stock_lengths"); });
    table.Create("stock_lengths");
    table.CreateField("program", dbText, 10, dbVariableField | dbUpdatableField);
    table.CreateField("size", dbText, 10, dbVariableField | dbUpdatableField);
    table.CreateField("length", dbDouble, 0, dbFixedField | dbUpdatableField);
    table.Append();
    CDaoRecordset rs(&db);
    // The recordset is opened on the table definition itself, with no SQL, and only to add rows.
    rs.Open(&table, dbOpenTable, dbAppendOnly);
    for (double length : {12.0, 20.0}) {
        rs.AddNew();
        rs.SetFieldValue("program", COleVariant("RB"));
        rs.SetFieldValue("size", "1/2");
        rs.SetFieldValue("length", COleVariant(length));
        rs.Update();
    }
    // The code has 13 characters and the field holds 10. SetFieldValue accepts it; the width is
    // checked in Update, which raises 3163 and names table and column.
    rs.AddNew();
    rs.SetFieldValue("program", "TOO-LONG-CODE");
    long code = 0;
    std::string description = daoFailure([&] { rs.Update(); }, &code);
    EXPECT_EQ(code, 3163);
    EXPECT_NE(description.find("stock_lengths.program"), std::string::npos) << description;
    // The refused row is still pending after the failed Update. It is dropped here, which is why
    // the count below is 2 and not 3.
    rs.CancelUpdate();
    rs.Close();
    table.Close();

    CDaoRecordset check(&db);
    check.Open(dbOpenDynaset, "SELECT * FROM stock_lengths");
    EXPECT_EQ(check.GetRecordCount(), 2);
    EXPECT_EQ(check.GetFieldValue("length").dblVal, 12.0);
    // The misspelling is deliberate: an unknown column must raise 3265, not return an empty value.
    daoFailure([&] { check.GetFieldValue("lenght"); }, &code);
    EXPECT_EQ(code, 3265);
}

TEST_F(Facade, RefusalsArriveAsExceptionsToo) {
    CDaoDatabase db;
    db.Create(userPath);
    db.Execute("CREATE TABLE t (v TEXT(5))");
    long code = 0;
    // The star after DELETE is accepted by Jet but is a syntax error to the SQLite engine
    // underneath.
    std::string description = daoFailure([&] { db.Execute("DELETE * FROM t", dbFailOnError); });
    EXPECT_NE(description.find("syntax error"), std::string::npos) << description;
    // The file was created by db above, so creating it again must raise 3204 rather than replace
    // it.
    daoFailure([&] { CDaoDatabase().Create(userPath); }, &code);
    EXPECT_EQ(code, 3204);
    // A connect string that carries a password is refused, and so, in the next call, is a file
    // version of 2.
    daoFailure([&] { CDaoDatabase().Open(userPath, false, false, ";PWD=secret"); });
    daoFailure([&] { CDaoDatabase().Create((folder / "X.MDB").string(), dbLangGeneral, 2); });

    CDaoRecordset readOnly(&db);
    // A dynaset over one plain table could take new rows; here the dbReadOnly option alone makes
    // CanAppend false and AddNew raise 3027.
    readOnly.Open(dbOpenDynaset, "SELECT * FROM t", dbReadOnly);
    EXPECT_FALSE(readOnly.CanAppend());
    daoFailure([&] { readOnly.AddNew(); }, &code);
    EXPECT_EQ(code, 3027);
    // A recordset without a database and a table definition built on nullptr can both be
    // constructed; the failure comes as an exception from Open.
    CDaoRecordset noDatabase;
    daoFailure([&] { noDatabase.Open(dbOpenSnapshot, "SELECT 1"); });
    CDaoTableDef noTable(nullptr);
    daoFailure([&] { noTable.Open("t"); });
    EXPECT_FALSE(noTable.IsOpen());
}

TEST_F(Facade, FileNamesAreFoundWithoutRegardToCase) {
    // The leader plug-in keeps its database path in upper case.
    auto upper = [](std::string text) {
        // toupper is undefined for negative values, so the char passes through unsigned char
        // first.
        for (char& c : text)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return text;
    };
    std::string lower = (folder / "brqldr.mdb").string();
    {
        // The inner block ends the life of this handle before the facade opens the same file.
        jet::Database made;
        made.create(lower);
        made.execute("CREATE TABLE GeneralLdr (Category TEXT(50))");
    }
    CDaoDatabase db;
    // The whole path is put in upper case, folders included, so each part has to be matched
    // without regard to case. GetName still returns the path as the caller wrote it.
    db.Open(upper(lower));
    EXPECT_EQ(db.GetName(), upper(lower));
    CDaoTableDef table(&db);
    table.Open("GeneralLdr");
    table.Close();
    db.Close();
    EXPECT_EQ(db.GetName(), "");

    long code = 0;
    // Create must also see the file that exists under the lower-case name; otherwise two files
    // differing only in case could stand side by side.
    daoFailure([&] { CDaoDatabase().Create(upper(lower)); }, &code);
    EXPECT_EQ(code, 3204);
    std::string master = upper((folder / "BRQ3.MDB").string());
    CDaoDatabase created;
    // The folder is found by its upper-case spelling, and the new file lands in that real folder,
    // not in a second one.
    created.Create(master);
    EXPECT_TRUE(std::filesystem::exists(folder / "BRQ3.MDB"));
}

// A size table named after a program and a column a note names reach SQL
// only as the schema spells them, quoted; a name the schema lacks is refused
// with the engine's codes, so it never becomes part of a statement.
TEST_F(Facade, NamesFromDataAreCheckedAgainstTheSchemaAndQuoted) {
    CDaoDatabase db;
    db.Create(userPath);
    // Inside a quoted SQL name a double quote is written twice, so this table is called
    // CB"ORE_ENG.
    db.Execute("CREATE TABLE \"CB\"\"ORE_ENG\" (_siz TEXT, \"DEPTH\" DOUBLE)");
    // The lookup ignores case but returns the schema's spelling, wrapped in quotes and with the
    // inner quote doubled, ready to be joined into a statement.
    EXPECT_EQ(db.QuoteTable("cb\"ore_eng"), "\"CB\"\"ORE_ENG\"");
    EXPECT_EQ(db.QuoteColumn("CB\"ORE_ENG", "depth"), "\"DEPTH\"");
    db.Execute("INSERT INTO " + db.QuoteTable("CB\"ORE_ENG") + " VALUES (?, ?)",
               {COleVariant("1/4"), COleVariant(0.5)});
    CDaoRecordset rs(&db);
    rs.Open(dbOpenSnapshot,
            "SELECT " + db.QuoteColumn("CB\"ORE_ENG", "DEPTH") + " FROM " +
                db.QuoteTable("CB\"ORE_ENG") + " WHERE _siz=?",
            {COleVariant("1/4")}, dbReadOnly);
    ASSERT_FALSE(rs.IsEOF());
    EXPECT_EQ(rs.GetFieldValue(0).dblVal, 0.5);
    rs.Close();

    long code = 0;
    // No table has this name, so the lookup throws before any SQL is built from it. The column
    // case below raises 3265 in the same way.
    daoFailure([&] { (void)db.QuoteTable("CBORE_ENG]; DROP TABLE x; --"); }, &code);
    EXPECT_EQ(code, 3078);
    daoFailure([&] { (void)db.QuoteColumn("CB\"ORE_ENG", "DEPTH] FROM x --"); }, &code);
    EXPECT_EQ(code, 3265);
}

TEST(COleVariantValues, ConstructorsSetTheirTags) {
    EXPECT_EQ(COleVariant().vt, VT_EMPTY);
    EXPECT_EQ(COleVariant(short{5}).vt, VT_I2);
    EXPECT_EQ(COleVariant(5).vt, VT_I4);
    EXPECT_EQ(COleVariant(70000L).lVal, 70000);
    // VARIANT_TRUE is -1, not 1, so a number tagged VT_BOOL is converted and not just stored.
    EXPECT_EQ(COleVariant(1L, VT_BOOL).boolVal, VARIANT_TRUE);
    COleVariant yes(1, VT_BOOL);
    EXPECT_EQ(yes.vt, VT_BOOL);
    EXPECT_EQ(yes.boolVal, VARIANT_TRUE);
    EXPECT_EQ(COleVariant(0.5f).vt, VT_R4);
    EXPECT_EQ(COleVariant(0.5).vt, VT_R8);
    EXPECT_EQ(COleVariant(2.0, VT_DATE).date, 2.0);
    COleVariant text(std::string("abc"));
    EXPECT_EQ(text.bstrVal, "abc");
    // Clear resets the string as well as the tag, so no old text can be read afterwards.
    text.Clear();
    EXPECT_EQ(text.vt, VT_EMPTY);
    EXPECT_EQ(text.bstrVal, "");
}

} // namespace
