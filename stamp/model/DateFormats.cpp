// The date and time catalogue over strftime.
#include "stamp/model/DateFormats.h"

#include "stamp/model/Clock.h"

#include <vector>

namespace vistag {

// Turns times into the text of stamps and of sample lines by running strftime on local broken-down
// time. The overloads that take a time_t break it down with localTime and pass it to their std::tm
// twins, and formatTm makes the strftime call for them. Samples start from Now(), so a held clock
// shows in them too. An unknown format index gives an empty text rather than an error.
std::tm localTime(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

bool sameLocalSecond(std::time_t a, std::time_t b) {
    // Equal seconds are the same local time; the broken-down comparison is
    // only needed for different seconds, which differ locally too except in
    // the hour that repeats when daylight saving ends.
    if (a == b)
        return true;
    // tm_isdst is not compared, so 01:30:00 before and after the clocks go back, 3600 seconds
    // apart, count as the same second.
    const std::tm x = localTime(a);
    const std::tm y = localTime(b);
    return x.tm_year == y.tm_year && x.tm_mon == y.tm_mon && x.tm_mday == y.tm_mday &&
           x.tm_hour == y.tm_hour && x.tm_min == y.tm_min && x.tm_sec == y.tm_sec;
}

namespace {

std::string formatTm(const std::tm& tm, const std::string& pattern) {
    if (pattern.empty())
        return {};
    // strftime answers 0 both for "did not fit" and for an empty result, so
    // the buffer grows a few times before an empty result is believed.
    std::vector<char> buffer(128 + pattern.size() * 8);
    // For "%x" the buffer starts at 128 + 2 * 8 = 144 bytes and grows fourfold after each 0, so
    // the sixth and last try has 144 * 1024 = 147456 bytes.
    for (int attempt = 0; attempt < 6; ++attempt) {
        std::size_t n = std::strftime(buffer.data(), buffer.size(), pattern.c_str(), &tm);
        if (n > 0)
            return std::string(buffer.data(), n);
        buffer.resize(buffer.size() * 4);
    }
    return {};
}

} // namespace

std::string formatLocalTime(std::time_t t, const std::string& pattern) {
    return formatTm(localTime(t), pattern);
}

std::time_t neverTime() {
    std::tm tm{};
    // tm_year counts from 1900 and tm_mon from 0, so 70 and 4 mean May 1970. The result depends on
    // the time zone in force at the call.
    tm.tm_year = 70;
    tm.tm_mon = 4;
    tm.tm_mday = 26;
    tm.tm_hour = 8;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

std::string DateText(std::time_t t, int dateFormat, const std::string& separator) {
    return DateText(localTime(t), dateFormat, separator);
}

std::string DateText(const std::tm& tm, int dateFormat, const std::string& separator) {
    switch (dateFormat) {
    case 0:
        return formatTm(tm, "%x");
    case 1:
    case 2:
        // to_string avoids the zeros that "%m" and "%d" would add: with "/" 23 April 1998 gives
        // "4/23/98" here and "04/23/98" in format 3.
        return std::to_string(tm.tm_mon + 1) + separator + std::to_string(tm.tm_mday) +
               formatTm(tm, separator + (dateFormat == 1 ? "%y" : "%Y"));
    case 3:
        return formatTm(tm, "%m" + separator + "%d" + separator + "%y");
    case 4:
        return formatTm(tm, "%m" + separator + "%d" + separator + "%Y");
    case 5:
        return formatTm(tm, "%a., %b. %d, %Y");
    case 6:
        return formatTm(tm, "%A, %B %d, %Y");
    default:
        return {};
    }
}

namespace {

const char* timePattern(int timeFormat) {
    switch (timeFormat) {
    case 0:
        return "%X";
    case 1:
        return "%I:%M %p";
    case 2:
        return "%H:%M";
    default:
        // Callers test for null and return an empty text, since strftime must not be given a null
        // pattern.
        return nullptr;
    }
}

constexpr const char* kLocaleMark = " (Current Locale)";

} // namespace

std::string TimeOfDayText(std::time_t t, int timeFormat) {
    return TimeOfDayText(localTime(t), timeFormat);
}

std::string TimeOfDayText(const std::tm& local, int timeFormat) {
    const char* pattern = timePattern(timeFormat);
    if (pattern == nullptr)
        return {};
    return formatTm(local, std::string(" ") + pattern);
}

std::string FormatSample(int dateFormat, const std::string& separator, SampleKind kind) {
    std::time_t t = Now();
    if (kind == SampleKind::Catalogue) {
        std::tm tm = localTime(t);
        // Only the year of today survives. Month and day 1 make the formats easy to tell apart:
        // "1/1/98" for format 1, "01/01/98" for format 3.
        tm.tm_mon = 0;
        tm.tm_mday = 1;
        tm.tm_hour = 1;
        tm.tm_min = 0;
        tm.tm_sec = 0;
        // Today's daylight-saving flag may not hold in January: left at 1 in summer, it could make
        // mktime take 01:00 as daylight time and give midnight.
        tm.tm_isdst = -1;
        t = std::mktime(&tm);
    }
    std::string line = DateText(t, dateFormat, separator);
    if (kind == SampleKind::Catalogue && dateFormat == 0)
        line += kLocaleMark;
    return line;
}

std::string FormatSample(int timeFormat, SampleKind kind) {
    const char* pattern = timePattern(timeFormat);
    if (pattern == nullptr)
        return {};
    std::string line = formatLocalTime(Now(), pattern);
    if (kind == SampleKind::Catalogue && timeFormat == 0)
        line += kLocaleMark;
    return line;
}

std::string NamedTimeText(std::time_t t) {
    if (t == neverTime())
        return {};
    return formatLocalTime(t, "%x, %I:%M %p");
}

} // namespace vistag
