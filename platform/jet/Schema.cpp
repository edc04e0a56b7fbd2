// Schema questions of the database layer.
#include "platform/jet/Schema.h"

#include "platform/jet/Connection.h"
#include "platform/jet/DaoException.h"

namespace jet::detail {
namespace {

// Answers questions about the schema by querying SQLite's own catalog. findTable turns a caller's
// spelling into the stored one, which columnsOf then takes to list the columns. findTable and
// tableNames share one filter, so a name that is not listed cannot be found either. Each query is
// prepared through the connection and stepped until SQLITE_DONE; other result codes go to the
// connection's raise.
std::string columnString(sqlite3_stmt* statement, int index) {
    const unsigned char* text = sqlite3_column_text(statement, index);
    // The byte count is asked for after sqlite3_column_text, so it measures the UTF-8 form just
    // fetched. NULL becomes an empty string.
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<std::size_t>(sqlite3_column_bytes(statement, index)))
                : std::string();
}

// The length is passed because a string_view need not end in a zero byte, and SQLITE_TRANSIENT
// makes SQLite copy the text, so the view may go away before the statement is stepped.
void bindText(sqlite3_stmt* statement, int index, std::string_view text) {
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
}

// Tables and views a caller may name: not the engine's own, not the layer's.
constexpr const char* kVisibleTables =
    "SELECT name FROM sqlite_schema WHERE type IN ('table', 'view') "
    "AND name NOT LIKE 'sqlite!_%' ESCAPE '!' AND name <> '_jet_properties' COLLATE NOCASE";

} // namespace

// NOCASE folds ASCII letters only: "ORDERS" finds a table stored as "Orders" and returns "Orders".
std::string findTable(Connection& connection, std::string_view name, TableKinds kinds) {
    std::string sql = std::string(kVisibleTables) + " AND name = ?1 COLLATE NOCASE";
    if (kinds == TableKinds::TablesOnly)
        sql += " AND type = 'table'";
    CachedStatement statement = connection.prepare(sql);
    bindText(statement.get(), 1, name);
    int rc = sqlite3_step(statement.get());
    if (rc == SQLITE_ROW)
        return columnString(statement.get(), 0);
    if (rc != SQLITE_DONE)
        connection.raise(rc);
    return {};
}

std::vector<std::string> tableNames(Connection& connection) {
    // The order is by bytes, so "Zeta" comes before "alpha".
    CachedStatement statement = connection.prepare(std::string(kVisibleTables) + " ORDER BY name");
    std::vector<std::string> names;
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW)
        names.push_back(columnString(statement.get(), 0));
    if (rc != SQLITE_DONE)
        connection.raise(rc);
    return names;
}

std::vector<Field> columnsOf(Connection& connection, const std::string& table) {
    // pk is a column's 1-based place in the primary key, or 0, and the subquery counts the key's
    // columns. Hidden value 1 marks a virtual table's hidden columns; generated columns have other
    // values and stay in.
    CachedStatement statement = connection.prepare(
        "SELECT name, type, pk, (SELECT count(*) FROM pragma_table_xinfo(?1) WHERE pk > 0) "
        "FROM pragma_table_xinfo(?1) WHERE hidden <> 1");
    bindText(statement.get(), 1, table);
    std::vector<Field> fields;
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        Field field;
        field.name = columnString(statement.get(), 0);
        if (field.name == kNoFieldsColumn)
            continue;
        field.declaredType = columnString(statement.get(), 1);
        // INTEGER PRIMARY KEY alone is the row number, not a 16-bit integer.
        bool rowidAlias = sqlite3_column_int(statement.get(), 2) == 1 &&
                          sqlite3_column_int(statement.get(), 3) == 1;
        // In a key of two columns the count is 2, so neither column is taken for the row number.
        field.type = parseDeclaredType(field.declaredType, rowidAlias);
        field.attributes = defaultAttributes(field.type.type);
        fields.push_back(std::move(field));
    }
    if (rc != SQLITE_DONE)
        connection.raise(rc);
    return fields;
}

void raiseTableNotFound(const Connection& connection, std::string_view name) {
    throw DaoException(ErrorCode::TableNotFound,
                       "The table or query '" + std::string(name) +
                           "' does not exist in the database '" + connection.path() + "'.",
                       std::string(name));
}

} // namespace jet::detail
