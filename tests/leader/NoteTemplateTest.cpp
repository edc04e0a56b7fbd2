// The placeholder language: what each placeholder reads from the drawing and
// from a hole's size table, how its format digits apply, and when the whole
// expansion gives up and leaves the note as typed.
#include "leader/NoteTemplate.h"

#include "leader/NoteDatabase.h"

#include "tests/leader/NoteHost.h"

#include "platform/cad/db/entities/AcDbCircle.h"

#include <gtest/gtest.h>

namespace {

using brqldr::ExpandOutcome;
using brqldr::HoleContext;
using brqldr::Placeholder;
using brqldr::PlaceholderSource;

// One placeholder body and the parts expected from it. A unitMode of 0 and a precision of -1 mean
// that the body gave none.
struct ParseCase {
    const char* body;
    const char* name;
    int unitMode;
    int precision;
};

TEST(PlaceholderParse, NameUnitModeAndPrecision) {
    // After a space the first character is taken as the mode and later digits as the precision.
    // "DEPTH 24" thus gives mode 2 and precision 4 without a second space, and in "D 2 3 7" the 7
    // overwrites the 3. In "MY TAG" the T is used up as a mode that does not fit, and the letters
    // after it join the name.
    for (const ParseCase& c : {
             ParseCase{"LENGTH", "LENGTH", 0, -1},
             ParseCase{"QELT_DIA 2 3", "QELT_DIA", 2, 3},
             ParseCase{"DEPTH 24", "DEPTH", 2, 4},
             ParseCase{"D 4", "D", 4, -1},            // a mode without precision
             ParseCase{"D 2 3 7", "D", 2, 7},          // the last digit counts
             ParseCase{"D 2x5", "D", 2, 5},            // other characters pass
             ParseCase{"D 6", "D", 0, -1},             // 6 is no mode: dropped
             ParseCase{"MY TAG", "MYAG", 0, -1},       // the T is dropped
             ParseCase{"", "", 0, -1},
         }) {
        Placeholder p = brqldr::ParsePlaceholder(PlaceholderSource::ExtendedData, c.body);
        EXPECT_EQ(p.name, c.name) << c.body;
        EXPECT_EQ(p.unitMode, c.unitMode) << c.body;
        EXPECT_EQ(p.precision, c.precision) << c.body;
    }
}

// Supplies both sources that placeholders read: a master database with size tables, and a drawing
// with a tagged reference and a bare circle. The tests expand notes against these and compare the
// text, the outcome and the messages in output.
class Expansion : public leader_test::NoteHost {
protected:
    Expansion() {
        // The drawing's precision of 2 is what turns a stored 2.5 into "2.50" when a placeholder
        // gives no precision of its own.
        db().setLuprec(2);
        // The table's name is the program and the units joined by an underscore, and _siz picks
        // the row. The row for 1/4 has one column of each type, with N left NULL to show that it
        // expands to nothing.
        master({"CREATE TABLE PRG_ENG (_siz TEXT(10), S SMALLINT, L LONG, F SINGLE, D DOUBLE, "
                "B YESNO, T TEXT(20), C CURRENCY, N DOUBLE)",
                "INSERT INTO PRG_ENG VALUES ('1/4', 20, 102501, 0.25, 0.266, -1, "
                "'1/4-20 \"UNC\"', 1.5, NULL)",
                "INSERT INTO PRG_ENG VALUES ('Q\"1', 7, 7, 7, 7, 0, 'quoted size', 0, 0)",
                "CREATE TABLE hole_notes (prog TEXT(20), descr TEXT(100), note LONGTEXT)",
                "INSERT INTO hole_notes VALUES ('PRG', 'Good', '{td_D 2 3} drill')",
                "INSERT INTO hole_notes VALUES ('BAD', 'Bad column', '{td_NOPE} drill')",
                "CREATE TABLE BAD_ENG (_siz TEXT(10), D DOUBLE)",
                "INSERT INTO BAD_ENG VALUES ('1/4', 1)"});
        // DUP appears twice with different values, so the result shows which of the two is used.
        tagged = taggedReference("TAGGED", {{"TAG1", "A"}, {"DUP", "first"}, {"DUP", "second"}});
        // Values are read from the third item after the application name. APP_SHORT has its text
        // in second place and no third item, so it counts as missing. 70000 does not fit the
        // 16-bit code 1070 and is stored under 1071 as a long.
        xdata(tagged, acutBuildList(1001, "APP_S", 1070, 1, 1000, "text \"q\"", 1001, "APP_R",
                                    1070, 1, 1040, 2.5, 1001, "APP_I", 1070, 1, 1070, 7, 1001,
                                    "APP_L", 1070, 1, 1071, 70000L, 1001, "APP_SHORT", 1000,
                                    "only two", 0));
        // The circle has neither attributes nor extended data, so each drawing value asked of it
        // is missing.
        circle = add(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1.0));
    }

    AcDbObjectId tagged;
    AcDbObjectId circle;
};

struct Case {
    const char* name;
    const char* note;
    // The values are given in the order program, diameter text, units, size. All are strings, so a
    // swapped pair would still compile.
    HoleContext hole;
    const char* expected; ///< the text after the expansion
    ExpandOutcome outcome;
    const char* message = ""; ///< on the command line, or "" for nothing
};

// Leads to the table PRG_ENG and its row 1/4.
const HoleContext kHole{"PRG", "", "ENG", "1/4"};
// With program and units empty the table name shrinks to "_", which is the name the NoHoleContext
// message reports.
const HoleContext kNone{};

TEST_F(Expansion, TableOfCases) {
    // A missing drawing value becomes XXX and the expansion still completes, while a size table,
    // row or column that cannot be read leaves the whole note as typed, even an {at_TAG1} that has
    // a value. For precision, 0.266 shows as "0.2660" when no format is given, but as "0.27" for
    // both "2 2" and "2", the latter taking the drawing's two decimals.
    const Case cases[] = {
        {"PlainText", "DRILL THRU", kNone, "DRILL THRU", ExpandOutcome::Complete},
        {"Attribute", "P/N {at_TAG1}", kNone, "P/N A", ExpandOutcome::Complete},
        {"MarkerInCapitals", "{AT_TAG1}{At_TAG1}", kNone, "AA", ExpandOutcome::Complete},
        {"TagsAreCaseSensitive", "{at_tag1}", kNone, "XXX", ExpandOutcome::Complete},
        {"LastOfTwoTagsWins", "{at_DUP}", kNone, "second", ExpandOutcome::Complete},
        {"MissingTag", "{at_NONE}", kNone, "XXX", ExpandOutcome::Complete},
        {"XdataText", "{xd_APP_S}", kNone, "text \"q\"", ExpandOutcome::Complete},
        {"XdataRealInTheDrawingsPrecision", "{xd_APP_R}", kNone, "2.50",
         ExpandOutcome::Complete},
        {"XdataRealFormatted", "{xd_APP_R 2 4}|{xd_APP_R 1 1}", kNone, "2.5000|2.5E+00",
         ExpandOutcome::Complete},
        {"ModeWithoutPrecisionTakesTheDrawingsNotThePrevious", "{xd_APP_R 2 5} {xd_APP_R 2}",
         kNone, "2.50000 2.50", ExpandOutcome::Complete},
        {"XdataIntegers", "{xd_APP_I}/{xd_APP_L}", kNone, "7/70000", ExpandOutcome::Complete},
        {"XdataMissingOrShort", "{xd_NOAPP} {xd_APP_SHORT}", kNone, "XXX XXX",
         ExpandOutcome::Complete},
        {"SizeTableEveryType", "{td_S}|{td_L}|{td_F}|{td_D}|{td_B}|{td_T}|{td_C}|{td_N}", kHole,
         "20|102501|0.2500|0.2660|-1|1/4-20 \"UNC\"||", ExpandOutcome::Complete},
        {"SizeTableFormatted", "{td_D 2 2} {td_D 2}", kHole, "0.27 0.27",
         ExpandOutcome::Complete},
        {"ColumnNamesIgnoreCase", "{td_d}", kHole, "0.2660", ExpandOutcome::Complete},
        {"QuotedSizeIsMatchedAsTyped", "{td_T}", HoleContext{"PRG", "", "ENG", "Q\"1"},
         "quoted size", ExpandOutcome::Complete},
        {"UserSizeAnswersEveryColumn", "{td_D} {td_ANYTHING}",
         HoleContext{"PRG", "0.250", "ENG", "usr"}, "0.250 0.250", ExpandOutcome::Complete},
        {"MissingTableKeepsEveryPlaceholder", "{at_TAG1} {td_D}",
         HoleContext{"NONE", "", "ENG", "1/4"}, "{at_TAG1} {td_D}", ExpandOutcome::Unresolved,
         "\nCould not find \"NONE_ENG\" in the database. (GetBRQData)"},
        {"MissingRowIsSilent", "{xd_APP_S} {td_D}", HoleContext{"PRG", "", "ENG", "9/9"},
         "{xd_APP_S} {td_D}", ExpandOutcome::Unresolved},
        {"ColumnNotInTheSchemaFailsAsAQuery", "{at_TAG1} {td_D]FROM}", kHole,
         "{at_TAG1} {td_D]FROM}", ExpandOutcome::EngineError, "D]FROM"},
        {"TableNameFromDataIsNotPasted", "{td_D}", HoleContext{"PRG_ENG]; --", "", "ENG", "1/4"},
         "{td_D}", ExpandOutcome::Unresolved, "\nCould not find \"PRG_ENG]; --_ENG\""},
        {"NoHoleContext", "{at_TAG1} {td_D}", kNone, "{at_TAG1} {td_D}",
         ExpandOutcome::Unresolved, "\nCould not find \"_\" in the database. (GetBRQData)"},
        {"UnclosedIsCopiedAsTyped", "x {at_TAG1} {xd_APP_S 2", kNone, "x A {xd_APP_S 2",
         ExpandOutcome::Complete},
        {"OtherBracesAreText", "{ {a {ab_x} {at", kNone, "{ {a {ab_x} {at",
         ExpandOutcome::Complete},
        {"EmptyName", "{at_}", kNone, "XXX", ExpandOutcome::Complete},
    };
    for (const Case& c : cases) {
        // Messages pile up in output, so it is emptied for each case; otherwise an earlier message
        // would fail the silent cases after it.
        output.clear();
        std::string text = c.note;
        // The expansion edits the string in place, which is why each case works on its own copy of
        // the note.
        EXPECT_EQ(brqldr::ExpandPlaceholders(text, tagged, c.hole), c.outcome) << c.name;
        EXPECT_EQ(text, c.expected) << c.name;
        // A message need only occur somewhere in the output, but a case without one must print
        // nothing at all.
        if (*c.message)
            EXPECT_NE(output.find(c.message), std::string::npos) << c.name << ": " << output;
        else
            EXPECT_EQ(output, "") << c.name;
    }
}

TEST_F(Expansion, DrawingValuesOfAnEntityThatIsNoBlockReference) {
    std::string text = "{at_TAG1} {xd_APP_S}";
    // ExpandNote takes no hole context, and it reports success even when every value was missing
    // and became XXX.
    EXPECT_TRUE(brqldr::ExpandNote(text, circle));
    EXPECT_EQ(text, "XXX XXX");
    text = "{at_TAG1}";
    EXPECT_TRUE(brqldr::ExpandNote(text, AcDbObjectId::kNull));
    EXPECT_EQ(text, "XXX");
}

TEST_F(Expansion, GetBRQDataTakesTheHoleContext) {
    std::string text = "{td_D 2 3} DRILL";
    // The four strings are program, diameter text, units and size. ReadHoleNote below takes the
    // size directly after the program, so arguments cannot be copied from one call to the other.
    EXPECT_TRUE(brqldr::GetBRQData(text, tagged, "PRG", "", "ENG", "1/4"));
    EXPECT_EQ(text, "0.266 DRILL");
    // The assignment resets the text before the call and passes on the same string, so the next
    // line sees what the failed call left in it.
    EXPECT_FALSE(brqldr::GetBRQData(text = "{td_D}", tagged, "PRG", "", "ENG", "none"));
    EXPECT_EQ(text, "{td_D}");
}

// The hole note reads its note, expands it and shows it in capitals; a size
// query the engine fails (a column the table lacks) fails the hole note,
// while a missing size row only leaves the placeholders as typed.
TEST_F(Expansion, HoleNotesFailOnlyWhenTheSizeQueryFails) {
    std::string descr, note;
    ASSERT_TRUE(brqldr::ReadHoleNote("PRG", "1/4", "", "ENG", tagged, descr, note));
    EXPECT_EQ(descr, "Good");
    EXPECT_EQ(note, "0.266 DRILL");
    // No row has the size 9/9, yet the hole note is read. Its placeholder stays, and turning the
    // note into capitals changes it to {TD_D 2 3}.
    ASSERT_TRUE(brqldr::ReadHoleNote("PRG", "9/9", "", "ENG", tagged, descr, note));
    EXPECT_EQ(note, "{TD_D 2 3} DRILL");
    output.clear();
    // A marker value: the failing call must not write to the caller's note, not even the
    // unexpanded text.
    note = "unchanged";
    EXPECT_FALSE(brqldr::ReadHoleNote("BAD", "1/4", "", "ENG", tagged, descr, note));
    EXPECT_EQ(note, "unchanged");
    EXPECT_NE(output.find("NOPE"), std::string::npos) << output;
}

} // namespace
