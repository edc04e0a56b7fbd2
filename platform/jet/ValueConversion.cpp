// Values between Variant and SQLite.
#include "platform/jet/ValueConversion.h"

#include "platform/base/Ascii.h"

#include "platform/jet/DaoException.h"

#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace jet::detail {
namespace {

// Returns a view into the caller's buffer, not a copy. The casts matter because std::isspace is
// undefined for negative char values, which UTF-8 bytes can be.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// A whole number or real in the text and nothing else (blanks around allowed).
std::optional<double> parseNumber(std::string_view text) {
    text = trimmed(text);
    // std::from_chars accepts a leading minus but no plus, so the plus is dropped here and "+5"
    // reads as 5.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing must use up the whole text: "12abc" stops after 12 and is refused. A number beyond
    // the range of double, such as "1e999", is refused through the error code.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<bool> parseBoolean(std::string_view text) {
    std::string word = base::lowerAscii(trimmed(text));
    if (word == "true" || word == "yes" || word == "on")
        return true;
    if (word == "false" || word == "no" || word == "off")
        return false;
    // Anything that is not one of the words may still be a number, with zero as false: "-1" and
    // "0.5" give true, "0" gives false, and "maybe" gives nothing.
    if (auto number = parseNumber(word))
        return *number != 0;
    return std::nullopt;
}

std::string columnText(sqlite3_stmt* statement, int index) {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, index));
    int size = sqlite3_column_bytes(statement, index);
    if (sqlite3_column_type(statement, index) != SQLITE_BLOB)
        bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
    // The explicit size keeps zero bytes inside the value. SQLite hands out a null pointer for a
    // zero-length blob, which becomes an empty string.
    return bytes ? std::string(bytes, static_cast<std::size_t>(size)) : std::string();
}

// The stored value as a number, when it is one: integers and reals as they
// are, text when it is wholly a number (numeric affinity leaves text that is
// not one as it is).
std::optional<double> columnNumber(sqlite3_stmt* statement, int index) {
    switch (sqlite3_column_type(statement, index)) {
    case SQLITE_INTEGER:
        return static_cast<double>(sqlite3_column_int64(statement, index));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, index);
    case SQLITE_TEXT:
        return parseNumber(columnText(statement, index));
    // Blobs and NULL are not numbers. The empty result sends readColumn on to storedAsIs.
    default:
        return std::nullopt;
    }
}

// An integral value in the narrowest kind from `widest16` up that holds it.
Variant integerValue(double value, bool allow16) {
    // A value with a fraction stays a Double even in an integer column. Whole values try each
    // width in turn: with allow16, 1200 becomes Integer16, 40000 becomes Integer32 and 3000000000
    // stays Double.
    if (value != std::floor(value))
        return value;
    if (allow16 && value >= INT16_MIN && value <= INT16_MAX)
        return static_cast<std::int16_t>(value);
    if (value >= INT32_MIN && value <= INT32_MAX)
        return static_cast<std::int32_t>(value);
    return value;
}

// The fallback when the declared type does not fit the value. It goes by the storage class alone,
// so small integers become Integer32, never Integer16, and blobs come back as Text just as strings
// do.
Variant storedAsIs(sqlite3_stmt* statement, int index) {
    switch (sqlite3_column_type(statement, index)) {
    case SQLITE_NULL:
        return Variant::null();
    case SQLITE_INTEGER: {
        sqlite3_int64 value = sqlite3_column_int64(statement, index);
        if (value >= INT32_MIN && value <= INT32_MAX)
            return static_cast<std::int32_t>(value);
        return static_cast<double>(value);
    }
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, index);
    default:
        return columnText(statement, index);
    }
}

// Civil date <-> day number (days since 1970-01-01), proleptic Gregorian.
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before. That puts
    // the leap day at the end of the counted year, where it shifts no later month.
    y -= m <= 2;
    // Division in C++ truncates toward zero, so negative years are shifted first to round down:
    // year -1 gives (-1 - 399) / 400 = -1, and yoe stays within 0 to 399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // With March as month 0, (153 * month + 2) / 5 is the number of days before that month: April
    // is month 1 and gives 155 / 5 = 31.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days. Subtracting 719468 moves the origin from 1 March of
    // year 0 to 1 January 1970.
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// The inverse of daysFromCivil. For z = 0 the era is 4, doe 135080, yoe 369 and doy 306, so mp is
// 10 and d is 1. That is January of the counted year 1969, and the last line turns it into 1970.
void civilFromDays(long long z, long long& y, unsigned& m, unsigned& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days passed so far before dividing by 365. Without that, the last day of
    // a four-year cycle would fall into the next year: doe 1460 gives 1459 / 365 = 3, not 4.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // Months 10 and 11 of the March-based year are January and February, which belong to the next
    // calendar year. The following line adds that year back.
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

// Day number of 30 December 1899, the origin of stored dates.
const long long kDateOrigin = daysFromCivil(1899, 12, 30);

// Takes exactly `count` digits off the front. On failure the text is left as it was, but `value`
// may already be overwritten.
bool readDigits(std::string_view& text, int count, int& value) {
    if (text.size() < static_cast<std::size_t>(count))
        return false;
    value = 0;
    for (int i = 0; i < count; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
        value = value * 10 + (text[i] - '0');
    }
    text.remove_prefix(count);
    return true;
}

// Consumes the character only on a match, so a caller can try one separator after another on the
// same text, as parseDate does with the blank and the "T".
bool readChar(std::string_view& text, char c) {
    if (text.empty() || text.front() != c)
        return false;
    text.remove_prefix(1);
    return true;
}

[[noreturn]] void conversionError(const Variant& value, FieldType type, std::string_view field,
                                  std::string_view table) {
    // Text is quoted in the message, while other kinds are shown by their kind name alone.
    std::string shown = value.kind() == VariantKind::Text ? "'" + value.asText() + "'"
                                                          : std::string(kindName(value.kind()));
    throw DaoException(ErrorCode::ConversionError,
                       "Data type conversion error: the value " + shown +
                           " cannot be stored in the " + typeName(type) + " field '" +
                           std::string(field) + "' of '" + std::string(table) + "'.",
                       std::string(table));
}

[[noreturn]] void overflow(double number, FieldType type, std::string_view field,
                           std::string_view table) {
    char shown[64];
    // Seventeen significant digits are enough to tell any two doubles apart, so a value just past
    // a limit does not print as the limit itself.
    std::snprintf(shown, sizeof shown, "%.17g", number);
    throw DaoException(ErrorCode::NumericOverflow,
                       "Numeric field overflow: " + std::string(shown) + " does not fit the " +
                           typeName(type) + " field '" + std::string(field) + "' of '" +
                           std::string(table) + "'.",
                       std::string(table));
}

} // namespace

// Consumes the text from the front, piece by piece, and gives up at the first mismatch. The result
// is whole days plus the time as a fraction of a day: "1899-12-31 06:00" gives 1.25.
std::optional<double> parseDate(std::string_view text) {
    text = trimmed(text);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!readDigits(text, 4, year) || !readChar(text, '-') || !readDigits(text, 2, month) ||
        !readChar(text, '-') || !readDigits(text, 2, day))
        return std::nullopt;
    // A coarse check that lets day 31 through for every month. The round trip further down catches
    // the shorter months.
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    double fraction = 0;
    if (!text.empty()) {
        if (!readChar(text, ' ') && !readChar(text, 'T'))
            return std::nullopt;
        if (!readDigits(text, 2, hour) || !readChar(text, ':') || !readDigits(text, 2, minute))
            return std::nullopt;
        // Seconds are optional, and a fraction is looked for only after them. It may have any
        // number of digits, each worth a tenth of the one before.
        if (readChar(text, ':')) {
            if (!readDigits(text, 2, second))
                return std::nullopt;
            if (readChar(text, '.')) {
                double scale = 0.1;
                while (!text.empty() && std::isdigit(static_cast<unsigned char>(text.front()))) {
                    fraction += (text.front() - '0') * scale;
                    scale /= 10;
                    text.remove_prefix(1);
                }
            }
        }
        // Leftover text makes the whole value invalid, so "2024-01-01 10:00 PM" is refused rather
        // than read as ten in the morning.
        if (!text.empty() || hour > 23 || minute > 59 || second > 59)
            return std::nullopt;
    }
    long long days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // A day that the month does not have (31 April) does not round-trip.
    long long y;
    unsigned m, d;
    civilFromDays(days, y, m, d);
    if (static_cast<int>(m) != month || static_cast<int>(d) != day)
        return std::nullopt;
    // kDateOrigin is -25569, so 1970-01-01, day 0 of the civil count, comes out as 25569.
    return static_cast<double>(days - kDateOrigin) +
           (hour * 3600.0 + minute * 60.0 + second + fraction) / 86400.0;
}

std::string formatDate(double days) {
    // Rounds to whole seconds before splitting off the day. A time of 23:59:59.7 therefore carries
    // over to midnight of the next day instead of printing 24:00:00.
    long long seconds = std::llround(days * 86400.0);
    // Rounds down for negative values too, so the time of day stays within 0 to 86399. For -0.25
    // the seconds are -21600, the day is -1 and the time 64800, giving "1899-12-29 18:00:00".
    long long day = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    long long timeOfDay = seconds - day * 86400;
    long long y;
    unsigned m, d;
    civilFromDays(day + kDateOrigin, y, m, d);
    char text[48];
    if (timeOfDay == 0)
        std::snprintf(text, sizeof text, "%04lld-%02u-%02u", y, m, d);
    else
        std::snprintf(text, sizeof text, "%04lld-%02u-%02u %02lld:%02lld:%02lld", y, m, d,
                      timeOfDay / 3600, timeOfDay / 60 % 60, timeOfDay % 60);
    return text;
}

Variant readColumn(sqlite3_stmt* statement, int index, FieldType type) {
    const int stored = sqlite3_column_type(statement, index);
    // NULL is settled before the declared type is looked at, so it reads as Null for every type.
    if (stored == SQLITE_NULL)
        return Variant::null();
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo:
        return columnText(statement, index);
    case FieldType::Boolean:
        if (stored == SQLITE_TEXT) {
            // Text that is no recognised flag is handed out unchanged as Text, so the caller still
            // sees what the column holds.
            if (auto value = parseBoolean(columnText(statement, index)))
                return Variant::boolean(*value);
            return columnText(statement, index);
        }
        if (auto number = columnNumber(statement, index))
            return Variant::boolean(*number != 0);
        break;
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long:
        if (auto number = columnNumber(statement, index))
            return integerValue(*number, type != FieldType::Long);
        break;
    case FieldType::Single:
        if (auto number = columnNumber(statement, index))
            return static_cast<float>(*number);
        break;
    case FieldType::Double:
        if (auto number = columnNumber(statement, index))
            return *number;
        break;
    case FieldType::Currency:
        if (auto number = columnNumber(statement, index))
            return Variant::currency(std::llround(*number * 10000.0));
        break;
    case FieldType::Date:
        // Text must have the form parseDate reads, so the text "45000" comes back as Text. An
        // integer or real 45000 is taken as a day number.
        if (stored == SQLITE_TEXT) {
            if (auto days = parseDate(columnText(statement, index)))
                return Variant::date(*days);
        } else if (auto number = columnNumber(statement, index)) {
            return Variant::date(*number);
        }
        break;
    case FieldType::Unknown:
        break;
    }
    // Reached through each break above, when the value could not be read as its declared type.
    return storedAsIs(statement, index);
}

void bindValue(sqlite3_stmt* statement, int index, const Variant& value) {
    switch (value.kind()) {
    case VariantKind::Empty:
    case VariantKind::Null:
        sqlite3_bind_null(statement, index);
        return;
    case VariantKind::Integer16:
        sqlite3_bind_int64(statement, index, value.asInt16());
        return;
    case VariantKind::Integer32:
        sqlite3_bind_int64(statement, index, value.asInt32());
        return;
    case VariantKind::Boolean:
        // Jet's yes is -1, and callers print it as such.
        sqlite3_bind_int64(statement, index, value.asBoolean() ? -1 : 0);
        return;
    case VariantKind::Single:
    case VariantKind::Double:
    case VariantKind::Currency:
        // numeric() gives currency in units, so 12345 ten-thousandths is bound as 1.2345.
        // readColumn multiplies by 10000 again on the way back.
        sqlite3_bind_double(statement, index, value.numeric());
        return;
    case VariantKind::Date: {
        std::string text = formatDate(value.asDate());
        // SQLITE_TRANSIENT makes SQLite take its own copy during the call. That is needed because
        // `text` is destroyed at the end of this case, before the statement runs.
        sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
        return;
    }
    case VariantKind::Text:
        sqlite3_bind_text64(statement, index, value.asText().data(), value.asText().size(),
                            SQLITE_TRANSIENT, SQLITE_UTF8);
        return;
    }
}

Variant convertForField(const Variant& value, FieldType type, std::string_view field,
                        std::string_view table) {
    // Missing values become Null for every type. Past this point a value is either Text or one of
    // the kinds numeric() accepts, so the calls below cannot trip its assertion.
    if (value.isNullish())
        return Variant::null();
    if (type == FieldType::Text || type == FieldType::Memo || type == FieldType::Unknown)
        return value;

    if (type == FieldType::Boolean) {
        if (value.kind() == VariantKind::Text) {
            if (auto flag = parseBoolean(value.asText()))
                return Variant::boolean(*flag);
            conversionError(value, type, field, table);
        }
        return Variant::boolean(value.numeric() != 0);
    }
    if (type == FieldType::Date) {
        if (value.kind() == VariantKind::Text) {
            if (auto days = parseDate(value.asText()))
                return Variant::date(*days);
            conversionError(value, type, field, table);
        }
        return Variant::date(value.numeric());
    }

    double number = 0;
    if (value.kind() == VariantKind::Text) {
        auto parsed = parseNumber(value.asText());
        if (!parsed)
            conversionError(value, type, field, table);
        number = *parsed;
    } else {
        number = value.numeric();
    }
    // parseNumber also accepts "inf" and "nan". NaN compares false with every bound, so it would
    // slip past the range checks below and reach the integer casts.
    if (!std::isfinite(number))
        overflow(number, type, field, table);

    switch (type) {
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long: {
        // Rounding comes before the range check: for a Byte field 255.4 becomes 255 and fits,
        // while 255.5 becomes 256 and overflows. Ties go to the even neighbour, so 2.5 gives 2 and
        // 3.5 gives 4.
        double whole = std::nearbyint(number); // the default rounding: half to even
        double low = type == FieldType::Byte      ? 0
                     : type == FieldType::Integer ? INT16_MIN
                                                  : INT32_MIN;
        double high = type == FieldType::Byte      ? 255
                      : type == FieldType::Integer ? INT16_MAX
                                                   : INT32_MAX;
        // The message is given the number before rounding, so it shows what the caller supplied.
        if (whole < low || whole > high)
            overflow(number, type, field, table);
        if (type == FieldType::Long)
            return static_cast<std::int32_t>(whole);
        // Byte values are returned as Integer16 as well, since Variant has no kind of its own for
        // them.
        return static_cast<std::int16_t>(whole);
    }
    case FieldType::Single:
        // Must come before the cast, because converting a double outside the range of float is
        // undefined.
        if (std::fabs(number) > FLT_MAX)
            overflow(number, type, field, table);
        return static_cast<float>(number);
    case FieldType::Double:
        return number;
    case FieldType::Currency: {
        // Currency holds 15 digits before the point and 4 after.
        if (std::fabs(number) >= 922337203685477.0)
            overflow(number, type, field, table);
        return Variant::currency(std::llround(number * 10000.0));
    }
    default:
        return value;
    }
}

} // namespace jet::detail
