// Field types: how declared types read as DAO types, what kind a value of
// each type comes back as, and the enforcement of declared text sizes on
// every path that writes.
#include "platform/jet/FieldType.h"

#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/TableDef.h"
#include "platform/jet/Transaction.h"
#include "tests/platform/jet/JetTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using jet::ErrorCode;
using jet::FieldType;
using jet::Variant;
using jet::VariantKind;
using jet_test::expectDaoError;

// Checks how the type declared for a column becomes a DAO field type, and what this means for
// values written and read. The first tests only translate between type text and type information
// and need no database. AllTypes then stores values in a table with a field of every type: through
// a recordset, which converts them or refuses them, or through execute, which can store a value
// that does not suit its column; all() reads them back. TextSizes writes by statement, script and
// recordset against the declared text sizes and counts rows to show that a refused write leaves
// nothing behind.
struct DeclaredCase {
    const char* declared;
    FieldType type;
    std::size_t size;
};

// GoogleTest finds this overload because it stands in the same namespace as the type. Without it a
// failing case would be listed as the raw bytes of the struct instead of its spelling.
void PrintTo(const DeclaredCase& c, std::ostream* out) {
    *out << '"' << c.declared << '"';
}

class DeclaredTypeTest : public testing::TestWithParam<DeclaredCase> {};

TEST_P(DeclaredTypeTest, ReadsAsTheDaoType) {
    const DeclaredCase& c = GetParam();
    // Malformed text comes back as Unknown with size 0 and does not throw, so good and bad
    // spellings can share this one test body.
    jet::FieldTypeInfo info = jet::parseDeclaredType(c.declared);
    EXPECT_EQ(info.type, c.type) << c.declared;
    EXPECT_EQ(info.size, c.size) << c.declared;
}

// Letter case and blanks around the parentheses do not matter. The names follow Jet, not general
// SQL habit: INTEGER is 2 bytes wide while INT is 4, and REAL is the 4-byte Single while FLOAT is
// the 8-byte Double. A size on a type that takes none, as in DOUBLE(5), makes the whole
// declaration unknown instead of being ignored.
INSTANTIATE_TEST_SUITE_P(
    Spellings, DeclaredTypeTest,
    testing::Values(
        DeclaredCase{"TEXT(50)", FieldType::Text, 50},
        DeclaredCase{"varchar ( 20 )", FieldType::Text, 20},
        DeclaredCase{"CHAR(3)", FieldType::Text, 3},
        // Jet SQL's TEXT without a size holds 255.
        DeclaredCase{"TEXT", FieldType::Text, 255}, DeclaredCase{"MEMO", FieldType::Memo, 0},
        DeclaredCase{"LongText", FieldType::Memo, 0}, DeclaredCase{"DOUBLE", FieldType::Double, 8},
        DeclaredCase{"FLOAT", FieldType::Double, 8},
        DeclaredCase{"double precision", FieldType::Double, 8},
        DeclaredCase{"SINGLE", FieldType::Single, 4}, DeclaredCase{"REAL", FieldType::Single, 4},
        DeclaredCase{"INTEGER", FieldType::Integer, 2},
        DeclaredCase{"SHORT", FieldType::Integer, 2},
        DeclaredCase{"SMALLINT", FieldType::Integer, 2}, DeclaredCase{"LONG", FieldType::Long, 4},
        DeclaredCase{"INT", FieldType::Long, 4}, DeclaredCase{"BYTE", FieldType::Byte, 1},
        DeclaredCase{"YESNO", FieldType::Boolean, 1}, DeclaredCase{"BIT", FieldType::Boolean, 1},
        DeclaredCase{"boolean", FieldType::Boolean, 1},
        DeclaredCase{"CURRENCY", FieldType::Currency, 8},
        DeclaredCase{"DATETIME", FieldType::Date, 8}, DeclaredCase{"DATE", FieldType::Date, 8},
        // Not types this layer knows: values come back as stored.
        DeclaredCase{"BLOB", FieldType::Unknown, 0}, DeclaredCase{"", FieldType::Unknown, 0},
        DeclaredCase{"TEXT(0)", FieldType::Unknown, 0},
        DeclaredCase{"TEXT(abc)", FieldType::Unknown, 0},
        DeclaredCase{"TEXT(50", FieldType::Unknown, 0},
        DeclaredCase{"TEXT(5)(6)", FieldType::Unknown, 0},
        DeclaredCase{"DOUBLE(5)", FieldType::Unknown, 0}));

TEST(DeclaredType, WrittenTypesReadBackAsCreated) {
    // Text is left out of the list because it needs a size; it follows below with 254, which has
    // to survive the trip along with the type.
    for (FieldType type : {FieldType::Boolean, FieldType::Byte, FieldType::Integer, FieldType::Long,
                           FieldType::Currency, FieldType::Single, FieldType::Double,
                           FieldType::Date, FieldType::Memo}) {
        // The size passed is 0 and only the type is compared, since these types bring their own
        // width: Double, for instance, reads back with size 8.
        std::string declared = jet::declaredTypeFor({type, 0});
        EXPECT_EQ(jet::parseDeclaredType(declared).type, type) << declared;
    }
    EXPECT_EQ(jet::parseDeclaredType(jet::declaredTypeFor({FieldType::Text, 254})),
              (jet::FieldTypeInfo{FieldType::Text, 254}));
}

TEST(DeclaredType, IntegerPrimaryKeyIsTheRowNumberNotA16BitValue) {
    // The second argument says whether the column is the primary key. SQLite makes an INTEGER
    // PRIMARY KEY another name for the row number, which can pass 32767, the most a 16-bit Integer
    // holds.
    EXPECT_EQ(jet::parseDeclaredType("INTEGER", true).type, FieldType::Long);
    EXPECT_EQ(jet::parseDeclaredType("INTEGER", false).type, FieldType::Integer);
}

// A table with one field of every type, created through a table definition.
class AllTypes : public testing::Test {
protected:
    // Values is also an SQL keyword, which is why the statements in these tests write [Values].
    // Name is the one field with a declared size, 10, and
    // ANumberInATextFieldIsMeasuredByTheTextItIsStoredAs depends on that number.
    void SetUp() override {
        jet::TableDef table(scratch.db);
        table.create("Values");
        table.createField("Flag", FieldType::Boolean, 0, jet::kFixedField | jet::kUpdatableField);
        table.createField("Small", FieldType::Byte, 0, 33);
        table.createField("Short", FieldType::Integer, 0, 33);
        table.createField("Whole", FieldType::Long, 0, 33);
        table.createField("Money", FieldType::Currency, 0, 33);
        table.createField("Ratio", FieldType::Single, 0, 33);
        table.createField("Length", FieldType::Double, 0, 33);
        table.createField("Made", FieldType::Date, 0, 33);
        table.createField("Name", FieldType::Text, 10, 34);
        table.createField("Note", FieldType::Memo, 0, 32);
        table.append();
    }

    // Opens a new snapshot positioned on the first row, so a test calls it after its writes and
    // can read fields at once.
    jet::Recordset all() {
        jet::Recordset rs;
        rs.open(scratch.db, jet::RecordsetType::Snapshot, "SELECT * FROM [Values]");
        return rs;
    }

    jet_test::ScratchDatabase scratch;
};

TEST_F(AllTypes, ValuesComeBackInTheKindOfTheirFieldsType) {
    jet::Recordset rs;
    // A table-type recordset takes the bare table name where the others take a SELECT, so the
    // keyword needs no brackets here.
    rs.open(scratch.db, jet::RecordsetType::Table, "Values");
    // addNew starts a pending row, setFieldValue fills it and update stores it. The values go in
    // as plain C++ numbers and strings; the kinds expected further down come from the declared
    // fields.
    rs.addNew();
    rs.setFieldValue("Flag", Variant::boolean(true));
    rs.setFieldValue("Small", 200);
    rs.setFieldValue("Short", -12345);
    rs.setFieldValue("Whole", 2000000000);
    rs.setFieldValue("Money", 1.2345);
    rs.setFieldValue("Ratio", 0.5f);
    rs.setFieldValue("Length", 2.75);
    rs.setFieldValue("Made", "2024-02-29 13:45:30");
    rs.setFieldValue("Name", "1.50");
    rs.setFieldValue("Note", "007");
    rs.update();
    rs.close();

    jet::Recordset read = all();
    ASSERT_FALSE(read.isEOF());
    EXPECT_EQ(read.getFieldValue("Flag"), Variant::boolean(true));
    // A Byte comes back as a 16-bit integer: 200 would not fit a signed 8-bit one.
    EXPECT_EQ(read.getFieldValue("Small"), Variant(std::int16_t{200}));
    EXPECT_EQ(read.getFieldValue("Short"), Variant(std::int16_t{-12345}));
    EXPECT_EQ(read.getFieldValue("Whole"), Variant(std::int32_t{2000000000}));
    // Currency is a whole number of ten-thousandths, so 1.2345 becomes 12345 and compares exactly,
    // without floating-point error.
    EXPECT_EQ(read.getFieldValue("Money"), Variant::currency(12345));
    EXPECT_EQ(read.getFieldValue("Ratio"), Variant(0.5f));
    EXPECT_EQ(read.getFieldValue("Length"), Variant(2.75));
    // The kind is asserted first because asDate below only makes sense for a date. The time is the
    // fraction of a day: 13:45:30 is 49530 seconds, and 49530 / 86400 is about 0.573264, so the
    // whole value is about 45351.573264.
    ASSERT_EQ(read.getFieldValue("Made").kind(), VariantKind::Date);
    // 29 February 2024 is day 45351 after 30 December 1899.
    EXPECT_NEAR(read.getFieldValue("Made").asDate(), 45351 + (13 * 3600 + 45 * 60 + 30) / 86400.0,
                1e-9);
    // Text that looks like a number stays text, leading zeros and all.
    EXPECT_EQ(read.getFieldValue("Name"), Variant("1.50"));
    EXPECT_EQ(read.getFieldValue("Note"), Variant("007"));
}

TEST_F(AllTypes, NullReadsAsNullInEveryType) {
    // Name is set to NULL outright while the other columns are merely left out. Both must read as
    // Null, so the loop goes through the fields by position and names the one that fails.
    scratch.db.execute("INSERT INTO [Values] (Name) VALUES (NULL)");
    jet::Recordset read = all();
    for (std::size_t i = 0; i < read.fieldCount(); ++i)
        EXPECT_EQ(read.getFieldValue(i).kind(), VariantKind::Null) << read.fieldName(i);
}

TEST_F(AllTypes, YesIsStoredAsMinusOneAsJetDoes) {
    scratch.db.execute("INSERT INTO [Values] (Flag) VALUES (?)", {Variant::boolean(true)});
    jet::Recordset raw;
    // A plain SELECT Flag would come back as a boolean. Adding 0 turns the column into an
    // expression without a declared type, so the number really stored shows through.
    raw.open(scratch.db, jet::RecordsetType::Snapshot, "SELECT Flag + 0 AS stored FROM [Values]");
    EXPECT_EQ(raw.getFieldValue("stored"), Variant(std::int32_t{-1}));
}

TEST_F(AllTypes, RecordsetConvertsValuesForTheirFieldsAsJetDoes) {
    jet::Recordset rs;
    rs.open(scratch.db, jet::RecordsetType::Table, "Values");
    rs.addNew();
    // Text is converted to the field's type, with the blanks around the number ignored.
    rs.setFieldValue("Short", "  42 ");
    rs.setFieldValue("Whole", 2.5); // half to even
    rs.setFieldValue("Small", 3.5); // half to even
    rs.setFieldValue("Length", "1e3");
    rs.setFieldValue("Flag", "No");
    rs.update();
    rs.close();
    jet::Recordset read = all();
    EXPECT_EQ(read.getFieldValue("Short"), Variant(std::int16_t{42}));
    // The two halves together pin the rule down: rounding half up would turn 2.5 into 3, and
    // cutting off the fraction would turn 3.5 into 3. Only half to even gives 2 and 4.
    EXPECT_EQ(read.getFieldValue("Whole"), Variant(std::int32_t{2}));
    EXPECT_EQ(read.getFieldValue("Small"), Variant(std::int16_t{4}));
    EXPECT_EQ(read.getFieldValue("Length"), Variant(1000.0));
    EXPECT_EQ(read.getFieldValue("Flag"), Variant::boolean(false));
}

TEST_F(AllTypes, ValuesThatDoNotFitTheirFieldAreRefusedNamingIt) {
    struct Case {
        const char* field;
        Variant value;
        ErrorCode code;
    };
    // The numbers lie outside their fields' ranges: a Short ends at 32767, a Byte starts at 0 and
    // a Long ends at 2147483647. The last date is well formed, but 2023 has no 29 February.
    const Case cases[] = {
        {"Length", "abc", ErrorCode::ConversionError},
        {"Short", 40000, ErrorCode::NumericOverflow},
        {"Small", -1, ErrorCode::NumericOverflow},
        {"Whole", 3e9, ErrorCode::NumericOverflow},
        {"Flag", "perhaps", ErrorCode::ConversionError},
        {"Made", "31.12.2024", ErrorCode::ConversionError},
        {"Made", "2023-02-29", ErrorCode::ConversionError},
    };
    jet::Recordset rs;
    rs.open(scratch.db, jet::RecordsetType::Table, "Values");
    // One pending row serves all the cases and is never stored. The refusal has to come from
    // setFieldValue itself, so the caller learns of the bad value at the field and not at update.
    rs.addNew();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        expectDaoError([&] { rs.setFieldValue(c.field, c.value); }, c.code, {c.field, "Values"});
    }
}

TEST_F(AllTypes, IntegersBeyondTheirDeclaredWidthWidenInsteadOfWrapping) {
    // Files made by other programs may hold anything in a SHORT column.
    scratch.db.execute("INSERT INTO [Values] (Short, Whole, Length) VALUES (?, ?, ?)",
                       {40000, 2.5, "not a number"});
    // This is 2 to the power of 40, too large for 32 bits but exact in a double, so the comparison
    // further down needs no tolerance.
    scratch.db.execute("INSERT INTO [Values] (Short) VALUES (?)", {1099511627776.0});
    jet::Recordset read = all();
    // execute stored the value without fitting it to the column. Reading picks a kind wide enough
    // for it; forced into 16 bits, 40000 would come out as -25536.
    EXPECT_EQ(read.getFieldValue("Short"), Variant(std::int32_t{40000}));
    EXPECT_EQ(read.getFieldValue("Whole"), Variant(2.5));
    // Text that is no number stays text even in a Double column, so reading loses nothing.
    EXPECT_EQ(read.getFieldValue("Length"), Variant("not a number"));
    read.moveNext();
    EXPECT_EQ(read.getFieldValue("Short"), Variant(1099511627776.0));
}

TEST_F(AllTypes, ANumberInATextFieldIsMeasuredByTheTextItIsStoredAs) {
    // The number is written out as 12345678901.5: eleven digits, the point and one more digit make
    // 13 bytes, three over the size of 10.
    expectDaoError(
        [&] { scratch.db.execute("INSERT INTO [Values] (Name) VALUES (?)", {12345678901.5}); },
        ErrorCode::FieldTooSmall, {"Values.Name", "13 bytes", "size of 10"});
    scratch.db.execute("INSERT INTO [Values] (Name) VALUES (?)", {12345});
    jet::Recordset read = all();
    // Only the five-byte 12345 got in, so the refused number left no row.
    EXPECT_EQ(read.recordCount(), 1u);
    EXPECT_EQ(read.getFieldValue("Name"), Variant("12345"));
}

// The note table of the leader plug-in, for the size checks.
class TextSizes : public testing::Test {
protected:
    void SetUp() override {
        jet::TableDef table(scratch.db);
        table.create("GeneralLdr");
        table.createField("Category", FieldType::Text, 50, 34);
        table.createField("Desc", FieldType::Text, 254, 34);
        table.createField("Note", FieldType::Memo, 0, 32);
        table.append();
    }

    // The condition is joined straight into the SQL, so callers pass fixed text and no data. The
    // default "1" is true for every row and counts the whole table.
    std::size_t rows(const std::string& where = "1") {
        jet::Recordset rs;
        rs.open(scratch.db, jet::RecordsetType::Snapshot,
                "SELECT * FROM GeneralLdr WHERE " + where);
        return rs.recordCount();
    }

    jet_test::ScratchDatabase scratch;
};

TEST_F(TextSizes, ALongerTextIsRefusedAndNothingIsStored) {
    // Exactly 50 bytes is the longest text that fits, so this insert and the next one test both
    // sides of the limit.
    scratch.db.execute("INSERT INTO GeneralLdr (Category) VALUES (?)", {std::string(50, 'x')});
    expectDaoError(
        [&] {
            scratch.db.execute("INSERT INTO GeneralLdr (Category) VALUES (?)",
                               {std::string(51, 'y')});
        },
        ErrorCode::FieldTooSmall, {"GeneralLdr.Category", "too small", "51 bytes", "size of 50"});
    EXPECT_EQ(rows(), 1u);
}

TEST_F(TextSizes, SizesCountBytesNotCharacters) {
    std::string e = "\xc3\xa9"; // é, two bytes
    std::string fits, over;
    for (int i = 0; i < 25; ++i)
        fits += e;
    // 25 characters of two bytes fill the 50 bytes exactly; the 26th makes 52. A count of
    // characters would let both texts in.
    over = fits + e;
    scratch.db.execute("INSERT INTO GeneralLdr (Category) VALUES (?)", {fits});
    expectDaoError(
        [&] { scratch.db.execute("INSERT INTO GeneralLdr (Category) VALUES (?)", {over}); },
        ErrorCode::FieldTooSmall, {"52 bytes"});
}

TEST_F(TextSizes, EveryWritingPathIsChecked) {
    scratch.db.execute("INSERT INTO GeneralLdr (Category, Desc) VALUES ('Holes', 'Short')");
    // One byte over the 254 declared for Desc.
    const std::string longDesc(255, 'd');

    // An update keeps the old value.
    expectDaoError(
        [&] {
            scratch.db.execute("UPDATE GeneralLdr SET Desc = ? WHERE Category = 'Holes'",
                               {longDesc});
        },
        ErrorCode::FieldTooSmall, {"GeneralLdr.Desc"});
    EXPECT_EQ(rows("Desc = 'Short'"), 1u);

    // One bad row of several: none of them is stored.
    expectDaoError(
        [&] {
            // The bad value sits in the last row on purpose: the two good rows before it have to
            // be taken back when it fails. The count stays at 1, the 'Holes' row from the start.
            scratch.db.execute("INSERT INTO GeneralLdr (Category, Desc) VALUES ('a', 'ok'), "
                               "('b', 'ok'), ('c', ?)",
                               {longDesc});
        },
        ErrorCode::FieldTooSmall);
    EXPECT_EQ(rows(), 1u);

    // A script is undone as a whole, the table it made included.
    expectDaoError(
        [&] {
            // 'abc' fills the size of 3 and is accepted; 'abcd' then fails and takes the table
            // down with it.
            scratch.db.executeScript("CREATE TABLE Extra (Code TEXT(3));"
                                     "INSERT INTO Extra VALUES ('abc');"
                                     "INSERT INTO Extra VALUES ('abcd');");
        },
        ErrorCode::FieldTooSmall, {"Extra.Code"});
    EXPECT_FALSE(scratch.db.tableExists("Extra"));

    // A recordset keeps the new row, so the caller can correct it.
    jet::Recordset rs;
    rs.open(scratch.db, jet::RecordsetType::Dynaset, "SELECT * FROM GeneralLdr");
    rs.addNew();
    rs.setFieldValue("Category", std::string(60, 'c'));
    rs.setFieldValue("Desc", "From a recordset");
    // The size is checked at update, not when the field is set, unlike the conversion errors in
    // ValuesThatDoNotFitTheirFieldAreRefusedNamingIt.
    expectDaoError([&] { rs.update(); }, ErrorCode::FieldTooSmall, {"GeneralLdr.Category"});
    EXPECT_EQ(rows(), 1u);
    // Only Category is set again. Desc must still hold the text from before the failed update, and
    // the condition below checks both.
    rs.setFieldValue("Category", "Fixed");
    rs.update();
    EXPECT_EQ(rows("Category = 'Fixed' AND Desc = 'From a recordset'"), 1u);
}

TEST_F(TextSizes, ARefusedStatementInsideATransactionLeavesTheRestOfIt) {
    jet::Transaction transaction(scratch.db);
    scratch.db.execute("INSERT INTO GeneralLdr (Category) VALUES ('kept')");
    // The refused insert undoes only itself. The transaction stays open, so the commit below still
    // works and stores 'kept'.
    expectDaoError(
        [&] {
            scratch.db.execute("INSERT INTO GeneralLdr (Category) VALUES (?)",
                               {std::string(51, 'x')});
        },
        ErrorCode::FieldTooSmall);
    transaction.commit();
    EXPECT_EQ(rows(), 1u);
    EXPECT_EQ(rows("Category = 'kept'"), 1u);
}

TEST_F(TextSizes, MemoHasNoLimit) {
    scratch.db.execute("INSERT INTO GeneralLdr (Note) VALUES (?)", {std::string(100000, 'n')});
    // length counts characters, which for plain n's equals the number of bytes, so the result
    // shows that nothing was cut off.
    EXPECT_EQ(rows("length(Note) = 100000"), 1u);
}

TEST_F(TextSizes, ATableAnotherConnectionCreatesIsCheckedToo) {
    // A second connection to the same file, so the table below is created without the first
    // connection taking part.
    jet::Database other;
    other.open(scratch.path);
    // The first connection has already written once, so it knows the schema
    // as it was; the new table appears behind its back.
    scratch.db.execute("INSERT INTO GeneralLdr (Category) VALUES ('x')");
    other.execute("CREATE TABLE Later (Code TEXT(2))");
    // Three bytes against a size of 2. The first connection has to pick up the changed schema
    // before it writes; going by what it knew earlier, it would have no size to check.
    expectDaoError([&] { scratch.db.execute("INSERT INTO Later VALUES ('abc')"); },
                   ErrorCode::FieldTooSmall, {"Later.Code"});
}

} // namespace
