// The date and time catalogue in the C locale: every date format with the
// separators that matter, the time-of-day formats, the sample lines, and
// the fixed times of the named values.
#include "stamp/model/DateFormats.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

// Builds a time from local calendar fields, with month counted from 1, because the functions under
// test print local time. tm_isdst = -1 leaves it to mktime to find out whether daylight saving
// applies on that date, so the hour asked for is the hour printed.
std::time_t localTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// The locale belongs to the whole process, and month names, AM/PM and the locale's own date layout
// depend on it, so it is set again before each test.
class CLocale : public ::testing::Test {
protected:
    void SetUp() override { std::setlocale(LC_ALL, "C"); }
};

struct DateCase {
    int format;
    const char* separator;
    const char* expected;
};

// Joins the parameter interface to CLocale. TestWithParam would bring in a second ::testing::Test
// base.
class DateTextTest : public CLocale, public ::testing::WithParamInterface<DateCase> {};

TEST_P(DateTextTest, TwentyThirdOfApril1998) {
    const DateCase& c = GetParam();
    const std::time_t t = localTime(1998, 4, 23, 14, 5, 9);
    EXPECT_EQ(vistag::DateText(t, c.format, c.separator), c.expected)
        << "format " << c.format << " separator \"" << c.separator << "\"";
}

// In format 4 both separators stand inside the pattern, so "%Y" is expanded twice: 04, 1998, 23,
// 1998, then the real year 1998. In format 1 with "%", the second separator and the year's
// conversion read as "%%y", which prints "%y". A format number outside 0 to 6 gives an empty
// string.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, DateTextTest,
    ::testing::Values(DateCase{0, "/", "04/23/98"}, DateCase{1, "/", "4/23/98"},
                      DateCase{2, "/", "4/23/1998"}, DateCase{3, "/", "04/23/98"},
                      DateCase{4, "/", "04/23/1998"}, DateCase{5, "/", "Thu., Apr. 23, 1998"},
                      DateCase{6, "/", "Thursday, April 23, 1998"}, DateCase{3, ".", "04.23.98"},
                      DateCase{3, "", "042398"}, DateCase{1, "-", "4-23-98"},
                      DateCase{2, "", "4231998"},
                      // A "%" separator is a conversion only where it stands
                      // inside a pattern: the first one of format 1 is kept.
                      DateCase{1, "%", "4%23%y"}, DateCase{4, "%Y", "0419982319981998"},
                      DateCase{7, "/", ""}, DateCase{-1, "/", ""}, DateCase{9, "/", ""}));

// The fifth of January has a zero to lose in both month and day. The two-digit year keeps its
// zero.
TEST_F(CLocale, FormatOneHasNoLeadingZerosInMonthAndDay) {
    const std::time_t t = localTime(2001, 1, 5, 0, 0, 0);
    EXPECT_EQ(vistag::DateText(t, 1, "/"), "1/5/01");
    EXPECT_EQ(vistag::DateText(t, 3, "/"), "01/05/01");
}

struct TimeCase {
    int format;
    const char* expected;
};

class TimeOfDayTest : public CLocale, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(TimeOfDayTest, FiveMinutesPastTwoInTheAfternoon) {
    const std::time_t t = localTime(1998, 4, 23, 14, 5, 9);
    EXPECT_EQ(vistag::TimeOfDayText(t, GetParam().format), GetParam().expected);
}

// The texts start with a space so that they can be put straight after a date. The twelve-hour
// format keeps its leading zero, and numbers outside 0 to 2 give an empty string.
INSTANTIATE_TEST_SUITE_P(Catalogue, TimeOfDayTest,
                         ::testing::Values(TimeCase{0, " 14:05:09"}, TimeCase{1, " 02:05 PM"},
                                           TimeCase{2, " 14:05"}, TimeCase{3, ""}, TimeCase{7, ""},
                                           TimeCase{-1, ""}));

TEST_F(CLocale, SampleLinesOfTheCatalogue) {
    std::tm now{};
    const std::time_t t = std::time(nullptr);
    localtime_r(&t, &now);
    const std::string year = std::to_string(now.tm_year + 1900);

    // Catalogue samples show the first of January of the current year, so the expected text is
    // built from the clock: in 2024 it would be "01/01/24 (Current Locale)".
    EXPECT_EQ(vistag::FormatSample(0, "/", vistag::SampleKind::Catalogue),
              "01/01/" + year.substr(2) + " (Current Locale)");
    EXPECT_EQ(vistag::FormatSample(2, "/", vistag::SampleKind::Catalogue), "1/1/" + year);
    // Searched for and not compared whole, because the weekday in front changes from year to year.
    EXPECT_NE(
        vistag::FormatSample(6, "/", vistag::SampleKind::Catalogue).find("January 01, " + year),
        std::string::npos);
    // Without the flag the line is today's date and carries no mark.
    EXPECT_EQ(vistag::FormatSample(0, "/", vistag::SampleKind::Now).find("Locale"),
              std::string::npos);
    EXPECT_EQ(vistag::FormatSample(9, "/", vistag::SampleKind::Catalogue), "");
}

TEST_F(CLocale, TimeSampleLines) {
    // Time samples show the running time, so only their shape can be checked: eight characters of
    // HH:MM:SS, then the mark.
    const std::string marked = vistag::FormatSample(0, vistag::SampleKind::Catalogue);
    ASSERT_GT(marked.size(), 8u);
    EXPECT_EQ(marked.substr(8), " (Current Locale)");
    EXPECT_EQ(marked[2], ':');
    const std::string twelveHour = vistag::FormatSample(1, vistag::SampleKind::Catalogue);
    // "HH:MM AM" has eight characters, so a sample lacks the leading space that TimeOfDayText puts
    // in front.
    ASSERT_EQ(twelveHour.size(), 8u) << twelveHour;
    EXPECT_TRUE(twelveHour.substr(6) == "AM" || twelveHour.substr(6) == "PM") << twelveHour;
    EXPECT_EQ(vistag::FormatSample(2, vistag::SampleKind::Now).size(), 5u);
    EXPECT_EQ(vistag::FormatSample(3, vistag::SampleKind::Catalogue), "");
}

TEST_F(CLocale, NeverTimeIsTheTwentySixthOfMay1970AtEight) {
    const std::time_t never = vistag::neverTime();
    EXPECT_EQ(never, localTime(1970, 5, 26, 8, 0, 0));
    // This one value stands for "has not happened" and prints as nothing, while an ordinary time
    // prints as date, comma and twelve-hour time.
    EXPECT_EQ(vistag::NamedTimeText(never), "");
    EXPECT_EQ(vistag::NamedTimeText(localTime(1998, 4, 23, 14, 5, 9)), "04/23/98, 02:05 PM");
}

TEST_F(CLocale, SameLocalSecondComparesTheWholeTime) {
    const std::time_t t = localTime(2024, 3, 10, 11, 30, 15);
    EXPECT_TRUE(vistag::sameLocalSecond(t, t));
    EXPECT_FALSE(vistag::sameLocalSecond(t, t + 1));
    // An hour later has the same minute and second, and the April date below differs in the month
    // alone. A comparison of only some fields would take one of them for equal.
    EXPECT_FALSE(vistag::sameLocalSecond(t, t + 3600));
    EXPECT_FALSE(vistag::sameLocalSecond(t, localTime(2024, 4, 10, 11, 30, 15)));
}

} // namespace
