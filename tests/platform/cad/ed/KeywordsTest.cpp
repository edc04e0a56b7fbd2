// The keyword rules: capitals mark the abbreviation, the keyword comes back
// as listed, separate short keywords win over abbreviations.
#include "platform/cad/ed/Keywords.h"

#include <gtest/gtest.h>

namespace {

using cad::ed::KeywordList;

struct Case {
    const char* list;
    const char* answer;
    const char* expected; // nullptr: no keyword
};

class KeywordMatch : public testing::TestWithParam<Case> {};

TEST_P(KeywordMatch, AnswersAsListed) {
    const Case& c = GetParam();
    auto got = KeywordList(c.list).match(c.answer);
    if (c.expected) {
        ASSERT_TRUE(got.has_value()) << c.answer;
        EXPECT_EQ(*got, c.expected);
    } else {
        EXPECT_FALSE(got.has_value()) << c.answer << " gave " << *got;
    }
}

constexpr const char* kFirst = "None Drawing ModBy MB ModTime MT PlotBy PB PlotTime PT eXit";
constexpr const char* kTime =
    "Prefix Suffix TimeFormat TF DateFormat DF DateSeparator DS Attach DEtach Offset Continue";
constexpr const char* kJustify = "Align Fit Center Middle Right TL TC TR ML MC MR BL BC BR";

INSTANTIATE_TEST_SUITE_P(
    Rules, KeywordMatch,
    testing::Values(
        // The abbreviation, any case, comes back spelled as listed.
        Case{kFirst, "x", "eXit"}, Case{kFirst, "X", "eXit"}, Case{kFirst, "exit", "eXit"},
        Case{kFirst, "EXI", "eXit"}, Case{kFirst, "d", "Drawing"}, Case{kFirst, "n", "None"},
        // A short keyword of its own wins over another keyword's capitals.
        Case{kFirst, "MB", "MB"}, Case{kFirst, "mt", "MT"}, Case{kFirst, "ModBy", "ModBy"},
        Case{kFirst, "modb", "ModBy"}, Case{kFirst, "PLOTT", "PlotTime"},
        // A beginning that does not cover all capitals names nothing.
        Case{kFirst, "M", nullptr}, Case{kFirst, "P", nullptr}, Case{kFirst, "e", nullptr},
        Case{kFirst, "ModBys", nullptr}, Case{kFirst, "", nullptr}, Case{kTime, "DS", "DS"},
        Case{kTime, "de", "DEtach"}, Case{kTime, "D", nullptr}, Case{kTime, "o", "Offset"},
        Case{kTime, "c", "Continue"}, Case{kTime, "a", "Attach"}, Case{kJustify, "mc", "MC"},
        Case{kJustify, "M", "Middle"}, Case{kJustify, "c", "Center"},
        // Keywords without capitals (digits) must be typed whole.
        Case{"0 1 2 3 4 5 6", "3", "3"}, Case{"0 1 2 3 4 5 6", "33", nullptr},
        Case{"Yes No", "y", "Yes"}, Case{"Yes No", "NO", "No"}, Case{"? Load Unload", "?", "?"},
        Case{"? Load Unload", "u", "Unload"}, Case{"Environment Logon AcadLogin AL", "AL", "AL"},
        Case{"Environment Logon AcadLogin AL", "e", "Environment"},
        // "local,global": "_GLOBAL" matches the global spelling.
        Case{"Ja,Yes Nein,No", "_Yes", "Ja"}, Case{"Ja,Yes Nein,No", "j", "Ja"},
        Case{"Ja,Yes Nein,No", "_Ja", nullptr}));

TEST(KeywordList, SplitsAtBlanksAndKeepsCapitals) {
    KeywordList list("  Spline STraight   Arrow None Exit ");
    ASSERT_EQ(list.keywords().size(), 5u);
    EXPECT_EQ(list.keywords()[1].local, "STraight");
    EXPECT_EQ(list.keywords()[1].abbreviation, "ST");
    EXPECT_EQ(list.match("st"), "STraight");
    EXPECT_EQ(list.match("s"), "Spline");
}

} // namespace
