// Questions about a connection's schema that the public classes share:
// which tables exist under which spelling, and their columns. Internal to
// the library.
#pragma once

#include "platform/jet/FieldType.h"

#include <string>
#include <string_view>
#include <vector>

namespace jet::detail {

class Connection;

enum class TableKinds { TablesAndViews, TablesOnly };

/// The schema's spelling of the table or view named `name` without regard to
/// case, or empty when there is none. The engine's and the layer's own tables
/// are never found.
std::string findTable(Connection& connection, std::string_view name, TableKinds kinds);

/// Names of the tables and views a caller may use, sorted.
std::vector<std::string> tableNames(Connection& connection);

/// The columns of the table or view spelled `table` (as findTable gives it),
/// without the stand-in column of a table created without fields.
std::vector<Field> columnsOf(Connection& connection, const std::string& table);

/// Raises TableNotFound for `name` in the connection's file.
[[noreturn]] void raiseTableNotFound(const Connection& connection, std::string_view name);

} // namespace jet::detail
