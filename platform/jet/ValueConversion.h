// How values cross between the layer's Variant and SQLite: reading a column
// as the kind its declared type asks for, binding a value, and converting a
// value for a field the way Jet does when a recordset stores it. Internal to
// the library.
#pragma once

#include "platform/jet/FieldType.h"
#include "platform/jet/Variant.h"

#include <sqlite3.h>

#include <optional>
#include <string>
#include <string_view>

namespace jet::detail {

/// Reads column `index` of the statement's current row as a value of the
/// declared type. Integers that do not fit their declared width widen
/// (16 -> 32 bits -> Double) rather than wrap; a value the type cannot hold
/// at all comes back as stored (text in a Double column stays Text).
Variant readColumn(sqlite3_stmt* statement, int index, FieldType type);

/// Binds one value: Null and Empty as NULL, Boolean as -1 or 0, Currency as
/// its amount in units, Date as "YYYY-MM-DD[ HH:MM:SS]" text.
void bindValue(sqlite3_stmt* statement, int index, const Variant& value);

/// The value converted for a field of the given type, as Jet converts on
/// assignment: numbers from numeric text, integers rounded half to even and
/// range-checked, booleans from numbers or True/False/Yes/No/On/Off. Text and
/// memo fields take any value (the engine stores its text). Raises
/// ConversionError or NumericOverflow naming the field and table.
Variant convertForField(const Variant& value, FieldType type, std::string_view field,
                        std::string_view table);

/// Days since 30 December 1899 for "YYYY-MM-DD", optionally followed by a
/// blank or "T" and "HH:MM" or "HH:MM:SS[.fff]"; nothing for other text.
std::optional<double> parseDate(std::string_view text);
/// The text form that dates are stored in: "YYYY-MM-DD", with " HH:MM:SS"
/// when the time of day is not midnight.
std::string formatDate(double days);

} // namespace jet::detail
