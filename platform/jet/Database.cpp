// Database handles.
#include "platform/jet/Database.h"

#include "platform/jet/Connection.h"
#include "platform/jet/DaoException.h"
#include "platform/jet/Identifier.h"
#include "platform/jet/Schema.h"

#include <utility>

namespace jet {
namespace {

using detail::Statement;

// Runs SQL and schema lookups against one SQLite file through a shared connection object. open and
// create set m_connection and m_name, close clears both, and the calls that touch the file first
// go through connection(), which raises NotOpen on a closed handle. They hold the shared pointer
// it returns until they finish. Writes run inside a WriteScope that is committed only after the
// statement or script has succeeded. quoteTable and quoteColumn match a caller's name with the
// schema and hand back the schema's spelling, quoted.
std::string columnString(sqlite3_stmt* statement, int index) {
    const unsigned char* text = sqlite3_column_text(statement, index);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<std::size_t>(sqlite3_column_bytes(statement, index)))
                : std::string();
}

// SQLITE_TRANSIENT makes SQLite take its own copy, so the viewed text may go away before the
// statement is stepped. The length is passed because a string_view need not end in a zero byte.
void bindText(sqlite3_stmt* statement, int index, std::string_view text) {
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
}

} // namespace

Database::Database() = default;
Database::~Database() = default;
Database::Database(Database&&) noexcept = default;
Database& Database::operator=(Database&&) noexcept = default;

void Database::open(const std::string& path, OpenMode mode, Access access,
                    const DatabaseOptions& options) {
    if (isOpen())
        throw DaoException(ErrorCode::InvalidArgument,
                           "The database handle is already open on '" + m_name + "'.", m_name);
    // The connection comes first: if opening raises, m_connection and m_name are both untouched
    // and the handle still counts as closed.
    m_connection = detail::Connection::open(path, mode, access, options);
    m_name = path;
}

void Database::create(const std::string& path, std::string_view locale, long version,
                      const DatabaseOptions& options) {
    if (isOpen())
        throw DaoException(ErrorCode::InvalidArgument,
                           "The database handle is already open on '" + m_name + "'.", m_name);
    // The file is made completely before this handle attaches to it, and then opened by the same
    // path as an existing file.
    detail::Connection::createFile(path, locale, version, options);
    open(path, OpenMode::Shared, Access::ReadWrite, options);
}

bool Database::isOpen() const {
    return m_connection != nullptr;
}

const std::string& Database::name() const {
    return m_name;
}

void Database::close() {
    m_connection.reset();
    m_name.clear();
}

std::shared_ptr<detail::Connection> Database::connection() const {
    if (!m_connection)
        throw DaoException(ErrorCode::NotOpen, "The database is not open.");
    return m_connection;
}

// Returns the lookup statement still standing on its row, so the caller reads column 0 from it and
// must keep it alive while doing so. When `found` is false there is no row to read, and the
// statement may even be empty.
static detail::CachedStatement propertyStatement(detail::Connection& connection,
                                                 std::string_view property, bool& found) {
    found = false;
    // Preparing a SELECT on a missing table is an error in SQLite, so the table is looked up
    // first. A file made by a plain script thus gives "not found" instead of an exception.
    detail::CachedStatement exists = connection.prepare(
        "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = '_jet_properties'");
    int rc = sqlite3_step(exists.get());
    if (rc == SQLITE_DONE)
        return {};
    if (rc != SQLITE_ROW)
        connection.raise(rc);
    detail::CachedStatement value =
        connection.prepare("SELECT value FROM _jet_properties WHERE name = ?1");
    bindText(value.get(), 1, property);
    rc = sqlite3_step(value.get());
    if (rc == SQLITE_ROW)
        found = true;
    else if (rc != SQLITE_DONE)
        connection.raise(rc);
    return value;
}

std::string Database::locale() const {
    auto c = connection();
    bool found = false;
    detail::CachedStatement value = propertyStatement(*c, "Locale", found);
    return found ? columnString(value.get(), 0) : std::string();
}

long Database::version() const {
    auto c = connection();
    bool found = false;
    detail::CachedStatement value = propertyStatement(*c, "Version", found);
    return found ? static_cast<long>(sqlite3_column_int64(value.get(), 0)) : 0;
}

std::int64_t Database::execute(std::string_view sql, const std::vector<Variant>& params) {
    auto c = connection();
    detail::CachedStatement statement = c->prepareCallerStatement(sql);
    // A statement with result columns is turned away before parameters are bound or the write
    // begins, so this error wins over a wrong parameter count.
    if (sqlite3_column_count(statement.get()) > 0)
        throw DaoException(ErrorCode::SelectInExecute,
                           "Cannot execute a select query; open a recordset on it instead.",
                           m_name);
    c->bindAll(statement.get(), params);
    // If runWrite raises, commit is not reached and the scope ends uncommitted.
    detail::WriteScope scope(*c);
    std::int64_t changed = c->runWrite(statement.get());
    scope.commit();
    return changed;
}

void Database::executeScript(std::string_view script) {
    auto c = connection();
    detail::WriteScope scope(*c);
    c->runScript(script);
    scope.commit();
}

bool Database::tableExists(std::string_view name) const {
    auto c = connection();
    return !detail::findTable(*c, name, detail::TableKinds::TablesAndViews).empty();
}

std::vector<std::string> Database::tableNames() const {
    auto c = connection();
    return detail::tableNames(*c);
}

std::vector<Field> Database::columnsOf(std::string_view table) const {
    auto c = connection();
    // findTable answers with the schema's spelling, or with an empty string when nothing matches.
    std::string spelled = detail::findTable(*c, table, detail::TableKinds::TablesAndViews);
    if (spelled.empty())
        detail::raiseTableNotFound(*c, table);
    return detail::columnsOf(*c, spelled);
}

std::string Database::quoteTable(std::string_view table) const {
    auto c = connection();
    std::string spelled = detail::findTable(*c, table, detail::TableKinds::TablesAndViews);
    if (spelled.empty())
        detail::raiseTableNotFound(*c, table);
    return quoteIdentifier(spelled);
}

// Goes through columnsOf, which raises TableNotFound for the table. A column declared as Size and
// asked for as "size" comes back as "Size" in double quotes.
std::string Database::quoteColumn(std::string_view table, std::string_view column) const {
    for (const Field& field : columnsOf(table)) {
        if (sameName(field.name, column))
            return quoteIdentifier(field.name);
    }
    throw DaoException(ErrorCode::FieldNotFound,
                       "The field '" + std::string(column) + "' does not exist in the table '" +
                           std::string(table) + "' of the database '" + m_name + "'.",
                       std::string(table));
}

} // namespace jet
