// The catalogue of date formats (DateFormat 0 to 6) and time-of-day formats
// (TimeFormat 0 to 2) that time stamps show, the sample lines that the
// editor dialog and the command-line questions list, and the two fixed
// times of the named values. All formatting is strftime on the local
// broken-down time in the process's current locale.
#pragma once

#include <ctime>
#include <string>

namespace vistag {

/// The number of date and time-of-day formats.
inline constexpr int kDateFormatCount = 7;
inline constexpr int kTimeFormatCount = 3;

/// 26 May 1970 08:00:00 local time (daylight saving as the zone says): the
/// time of an event that never happened.
std::time_t neverTime();

/// The date part of t:
///   0 "%x"                          4/23/1998 shows 04/23/98 in the C locale
///   1 month/day without leading zeros, then strftime(sep + "%y")
///   2 as 1 with "%Y"
///   3 strftime("%m" sep "%d" sep "%y")
///   4 strftime("%m" sep "%d" sep "%Y")
///   5 "%a., %b. %d, %Y"
///   6 "%A, %B %d, %Y"
/// The separator is inserted unchanged where it stands outside a pattern
/// (the first one of formats 1 and 2); inside a pattern a "%" in it is a
/// conversion. Empty for an index outside 0 to 6.
std::string DateText(std::time_t t, int dateFormat, const std::string& separator);

/// The same for a time already broken down into local time.
std::string DateText(const std::tm& local, int dateFormat, const std::string& separator);

/// The time-of-day part of t with its leading space: 0 " %X", 1 " %I:%M %p",
/// 2 " %H:%M". Empty for an index outside 0 to 2.
std::string TimeOfDayText(std::time_t t, int timeFormat);
std::string TimeOfDayText(const std::tm& local, int timeFormat);

/// Whether a sample line is for a list of choices (1 January of this year at
/// 01:00:00, index 0 marked " (Current Locale)") or shows the current time.
enum class SampleKind { Catalogue, Now };

/// DateText of the sample time for a date format.
std::string FormatSample(int dateFormat, const std::string& separator, SampleKind kind);
/// The current time with the sample pattern of a time format ("%X",
/// "%I:%M %p", "%H:%M", no leading space); index 0 of the catalogue gets
/// " (Current Locale)". Empty for an index outside 0 to 2.
std::string FormatSample(int timeFormat, SampleKind kind);

/// The text that "ModTime" and "PlotTime" keep beside their time:
/// "%x, %I:%M %p", or empty for NeverTime.
std::string NamedTimeText(std::time_t t);

/// strftime of a pattern on the local time of t, of any length. An empty
/// pattern, or one that gives nothing, gives an empty text.
std::string formatLocalTime(std::time_t t, const std::string& pattern);

/// Whether a and b fall in the same local year, month, day, hour, minute
/// and second.
bool sameLocalSecond(std::time_t a, std::time_t b);

/// The local broken-down time of t.
std::tm localTime(std::time_t t);

} // namespace vistag
