// Quoting of table and column names for SQL text. Names that come from data
// (a size table's name, a column a note template names) are first checked
// against the schema with Database::quoteTable / Database::quoteColumn, which
// use these; callers never paste a name in unquoted.
#pragma once

#include "platform/jet/Export.h"

#include <string>
#include <string_view>

namespace jet {

/// The name in double quotes with each double quote doubled, which SQLite
/// always reads as an identifier (string literals in double quotes are turned
/// off on every connection of this layer). Works for any name, including ones
/// holding "]" that square brackets could not quote.
JET_EXPORT std::string quoteIdentifier(std::string_view name);

/// Why a name cannot be given to a new table or field, or empty when it can.
/// The rules are Jet's: 1 to 64 bytes, no leading blank, no control
/// characters and none of . ! ` [ ]; names beginning with "sqlite_" are the
/// engine's and "_jet_" the layer's own.
JET_EXPORT std::string invalidNameReason(std::string_view name);

/// ASCII case-insensitive equality, as the engine compares table and column names.
JET_EXPORT bool sameName(std::string_view a, std::string_view b);

} // namespace jet
