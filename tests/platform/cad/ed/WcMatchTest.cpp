// The wildcard matcher's pattern rules.
#include "platform/cad/ed/WcMatch.h"

#include <gtest/gtest.h>

namespace {

// Checks wcMatch against a table of text, pattern and expected verdict, where the whole text has
// to match, not just a part of it. The single test body prints both strings on a mismatch, which
// identifies the failing row.
struct Case {
    const char* text;
    const char* pattern;
    bool matches;
};

class WcMatch : public testing::TestWithParam<Case> {};

TEST_P(WcMatch, Pattern) {
    const Case& c = GetParam();
    EXPECT_EQ(cad::ed::wcMatch(c.text, c.pattern), c.matches)
        << '"' << c.text << "\" against \"" << c.pattern << '"';
}

// The stars allow a folder before the name and an extension after it; the digits are literal, so
// vistag12 fails.
constexpr const char* kEntry = "*[Vv][Ii][Ss][Tt][Aa][Gg]13*";

// A comma separates alternatives, a leading ~ negates, and a backquote makes the next character
// literal. An unclosed class matches nothing here, and in abcb the star must run past the first b
// to reach the end.
INSTANTIATE_TEST_SUITE_P(
    Rules, WcMatch,
    testing::Values(
        // The start-up list entry pattern ignores case through its classes.
        Case{"/opt/tools/VISTAG13.ARX", kEntry, true}, Case{"myvistag13x.arx", kEntry, true},
        Case{"/x/vistag12.arx", kEntry, false}, Case{"vistag13", kEntry, true},
        // Letter case counts otherwise.
        Case{"abc", "ABC", false}, Case{"ABC", "ABC", true}, Case{"", "*", true},
        Case{"", "?", false}, Case{"a", "?", true}, Case{"ab", "?", false}, Case{"x7", "@#", true},
        Case{"77", "@#", false}, Case{"a-", "@.", true}, Case{"aa", "@.", false},
        Case{"b", "[a-c]", true}, Case{"d", "[a-c]", false}, Case{"d", "[~a-c]", true},
        Case{"b", "[~a-c]", false}, Case{"]", "[]]", true}, Case{"abc", "~abc", false},
        Case{"abd", "~abc", true}, Case{"TEXT", "LINE,TEXT", true}, Case{"ARC", "LINE,TEXT", false},
        Case{"*", "`*", true}, Case{"a", "`*", false}, Case{"a,b", "a`,b", true},
        Case{"abc", "[ab", false}, Case{"aXbXc", "a*b*c", true}, Case{"abcb", "a*b", true},
        Case{"abcd", "a*b", false}));

} // namespace
