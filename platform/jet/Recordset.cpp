// Recordsets.
#include "platform/jet/Recordset.h"

#include "platform/jet/Connection.h"
#include "platform/jet/DaoException.h"
#include "platform/jet/Database.h"
#include "platform/jet/Identifier.h"
#include "platform/jet/Schema.h"
#include "platform/jet/TableDef.h"
#include "platform/jet/ValueConversion.h"

#include <cassert>

namespace jet {
namespace {

// Reads the whole result of a SELECT into memory when opened, then serves fields from that copy
// while a position moves forward over it. Both open overloads end in load, or in openTable for a
// whole table, and these decide through m_baseTable whether new rows can be added; empty means
// they cannot. A new row goes through addNew, setFieldValue and update, which inserts it into the
// table and then appends it to the copy. The recordset does not keep its connection alive, so its
// calls check that the database is still open.
std::string inQuotes(std::string_view name) {
    std::string text;
    text.reserve(name.size() + 2);
    text += '\'';
    text += name;
    text += '\'';
    return text;
}

std::string textOrEmpty(const char* text) {
    return text ? std::string(text) : std::string();
}

} // namespace

Recordset::Recordset() = default;
Recordset::~Recordset() = default;
Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;

// A table recordset takes a table name in `sql`, the other types take a statement. m_open is set
// last, so a call that raises leaves the recordset closed and it can be opened again.
void Recordset::open(Database& database, RecordsetType type, std::string_view sql,
                     const std::vector<Variant>& params) {
    if (m_open)
        throw DaoException(ErrorCode::InvalidArgument,
                           "The recordset is already open on " + inQuotes(m_source) + ".");
    auto connection = database.connection();
    if (type == RecordsetType::Table) {
        if (!params.empty())
            throw DaoException(ErrorCode::InvalidArgument,
                               "A table recordset on " + inQuotes(sql) + " takes no parameters.");
        // TablesOnly leaves out views, so a view's name raises TableNotFound here; a view has to
        // be read through a SELECT.
        std::string spelled = detail::findTable(*connection, sql, detail::TableKinds::TablesOnly);
        if (spelled.empty())
            detail::raiseTableNotFound(*connection, sql);
        openTable(connection, spelled);
        return;
    }
    load(*connection, sql, params, type);
    m_connection = connection;
    m_type = type;
    m_source = std::string(sql);
    m_open = true;
}

void Recordset::open(TableDef& table) {
    if (m_open)
        throw DaoException(ErrorCode::InvalidArgument,
                           "The recordset is already open on " + inQuotes(m_source) + ".");
    // Checked before the connection is asked for, so a definition that is closed or not yet
    // appended gets its own message.
    if (!table.isAppended())
        throw DaoException(ErrorCode::NotOpen,
                           table.isOpen() ? "The table " + inQuotes(table.name()) +
                                                " has not been appended to its database yet."
                                          : std::string("The table definition is not open."),
                           table.name());
    auto connection = table.connection();
    // The definition may have been opened before another program changed
    // the table; the schema as it is now decides.
    std::string spelled =
        detail::findTable(*connection, table.name(), detail::TableKinds::TablesOnly);
    if (spelled.empty())
        detail::raiseTableNotFound(*connection, table.name());
    openTable(connection, spelled);
}

// Expects the schema's spelling of a table that exists. The recordset must be closed, as its
// contents are replaced without a check.
void Recordset::openTable(const std::shared_ptr<detail::Connection>& connection,
                          const std::string& spelledTable) {
    std::vector<Field> fields = detail::columnsOf(*connection, spelledTable);
    if (fields.empty()) {
        // A table created without fields still has rows to count.
        detail::CachedStatement count =
            connection->prepare("SELECT count(*) FROM " + quoteIdentifier(spelledTable));
        int rc = sqlite3_step(count.get());
        if (rc != SQLITE_ROW)
            connection->raise(rc);
        m_columns.clear();
        m_values.clear();
        // The count stands in for the rows: the position can move over them, but there are no
        // columns and therefore no values to read.
        m_rowCount = static_cast<std::size_t>(sqlite3_column_int64(count.get(), 0));
        m_position = 0;
        // An empty base table on a read-only connection makes addNew refuse, the same rule that
        // load applies.
        m_baseTable = connection->isReadOnly() ? std::string() : spelledTable;
    } else {
        // Columns are named one by one and quoted, so the result follows the order of `fields` and
        // odd names work. Fields a and b of table t give SELECT "a", "b" FROM "t".
        std::string sql = "SELECT ";
        for (std::size_t i = 0; i < fields.size(); ++i)
            sql += (i ? ", " : "") + quoteIdentifier(fields[i].name);
        sql += " FROM " + quoteIdentifier(spelledTable);
        load(*connection, sql, {}, RecordsetType::Table);
    }
    m_connection = connection;
    m_type = RecordsetType::Table;
    m_source = spelledTable;
    m_open = true;
}

// Everything is collected in local variables and moved into the members at the very end, so an
// error in preparing, binding or reading leaves the recordset as it was.
void Recordset::load(detail::Connection& connection, std::string_view sql,
                     const std::vector<Variant>& params, RecordsetType type) {
    detail::CachedStatement statement = connection.prepareCallerStatement(sql);
    sqlite3_stmt* st = statement.get();
    const int count = sqlite3_column_count(st);
    // Both tests are needed. A plain INSERT has no result columns, while an INSERT with RETURNING
    // has some but is not read-only.
    if (count == 0 || !sqlite3_stmt_readonly(st))
        throw DaoException(ErrorCode::InvalidArgument,
                           "A recordset needs a statement that reads rows (SELECT); statements "
                           "that change data run through execute.",
                           connection.path());
    connection.bindAll(st, params);

    std::vector<Column> columns;
    columns.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Column column;
        column.name = textOrEmpty(sqlite3_column_name(st, i));
        // SQLite gives null for the origin of an expression such as a + 1, and textOrEmpty turns
        // that into an empty string. An empty originTable therefore means that the column does not
        // come straight from a table.
        column.originTable = textOrEmpty(sqlite3_column_table_name(st, i));
        column.originColumn = textOrEmpty(sqlite3_column_origin_name(st, i));
        std::string database = textOrEmpty(sqlite3_column_database_name(st, i));
        std::string declared = textOrEmpty(sqlite3_column_decltype(st, i));
        bool rowidAlias = false;
        // The key is looked up just for table columns declared INTEGER, because parseDeclaredType
        // uses the flag for no other type.
        if (!column.originTable.empty() && sameName(declared, "INTEGER")) {
            int primaryKey = 0;
            sqlite3_table_column_metadata(connection.handle(), database.c_str(),
                                          column.originTable.c_str(), column.originColumn.c_str(),
                                          nullptr, nullptr, nullptr, &primaryKey, nullptr);
            rowidAlias = primaryKey != 0;
        }
        // The INSERT built in update names its table without a schema, so only tables of the main
        // database qualify. Clearing the origin of temporary or attached tables keeps them from
        // becoming the base table. This has to follow the key lookup above, which still needs the
        // name.
        if (database != "main")
            column.originTable.clear();
        column.type = parseDeclaredType(declared, rowidAlias);
        columns.push_back(std::move(column));
    }

    // One flat list, row after row, with `count` values for each row. The field readers compute
    // their index from this layout.
    std::vector<Variant> values;
    std::size_t rows = 0;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        for (int i = 0; i < count; ++i)
            values.push_back(
                detail::readColumn(st, i, columns[static_cast<std::size_t>(i)].type.type));
        ++rows;
    }
    // The loop ends on any result other than a row. Only SQLITE_DONE means that all rows were
    // read; otherwise the partial result is dropped.
    if (rc != SQLITE_DONE)
        connection.raise(rc);

    // New rows can go to one table only, and only when every column comes
    // straight from it (no expression, no join, no column twice).
    std::string base;
    if (type != RecordsetType::Snapshot && !connection.isReadOnly()) {
        // front() is valid because a statement without columns was refused above.
        base = columns.front().originTable;
        for (std::size_t i = 0; i < columns.size() && !base.empty(); ++i) {
            // An expression has an empty origin and so differs from the base: SELECT a, b + 1 FROM
            // t cannot take new rows.
            if (!sameName(columns[i].originTable, base))
                base.clear();
            // Compares each column with those before it. SELECT a, a AS x FROM t is refused
            // because both would write to column a.
            for (std::size_t j = 0; j < i && !base.empty(); ++j) {
                if (sameName(columns[j].originColumn, columns[i].originColumn))
                    base.clear();
            }
        }
    }

    m_columns = std::move(columns);
    m_values = std::move(values);
    m_rowCount = rows;
    // Starts on the first row; with no rows, position 0 equals the row count and the recordset is
    // at its end at once.
    m_position = 0;
    m_baseTable = std::move(base);
    m_newRow.reset();
}

// Does not ask for an open recordset, so it can be called twice or after the database was closed.
// A pending new row is dropped without being written.
void Recordset::close() {
    m_open = false;
    m_connection.reset();
    m_columns.clear();
    m_values.clear();
    m_rowCount = 0;
    m_position = 0;
    m_baseTable.clear();
    m_source.clear();
    m_newRow.reset();
}

RecordsetType Recordset::type() const {
    requireOpen();
    return m_type;
}

// Two things can end a recordset: its own close, and the release of the connection by its last
// owner. The second is seen only here, since m_connection does not own what it points to.
void Recordset::requireOpen() const {
    if (!m_open)
        throw DaoException(ErrorCode::NotOpen, "The recordset is not open.");
    if (m_connection.expired())
        throw DaoException(ErrorCode::NotOpen,
                           "The database of the recordset on " + inQuotes(m_source) +
                               " has been closed.",
                           m_source);
}

// Returns an owning pointer, so the connection cannot go away while the caller works with it;
// requireOpen merely looks.
std::shared_ptr<detail::Connection> Recordset::connection() const {
    auto connection = m_connection.lock();
    if (!connection)
        throw DaoException(ErrorCode::NotOpen,
                           "The database of the recordset on " + inQuotes(m_source) +
                               " has been closed.",
                           m_source);
    return connection;
}

// Valid positions run from 0 to m_rowCount - 1. A position equal to m_rowCount is the end of file.
void Recordset::requireCurrent() const {
    if (m_position >= m_rowCount)
        throw DaoException(ErrorCode::NoCurrentRecord,
                           "No current record in the recordset on " + inQuotes(m_source) + ".",
                           m_source);
}

// Names the base table in errors when there is one, otherwise the text the recordset was opened
// on.
std::string Recordset::subject() const {
    return m_baseTable.empty() ? m_source : m_baseTable;
}

bool Recordset::isEOF() const {
    requireOpen();
    return m_position >= m_rowCount;
}

// Stepping off the last row is allowed and reaches the end; one more step raises NoCurrentRecord.
// With 3 rows the third call moves from 2 to 3 and the fourth raises.
void Recordset::moveNext() {
    requireOpen();
    requireCurrent();
    ++m_position;
}

std::size_t Recordset::recordCount() const {
    requireOpen();
    return m_rowCount;
}

std::size_t Recordset::fieldCount() const {
    requireOpen();
    return m_columns.size();
}

// The reference points into m_columns and is no longer valid after close.
const std::string& Recordset::fieldName(std::size_t index) const {
    requireOpen();
    assert(index < m_columns.size() && "Recordset::fieldName: index beyond fieldCount()");
    return m_columns[index].name;
}

FieldTypeInfo Recordset::fieldType(std::size_t index) const {
    requireOpen();
    assert(index < m_columns.size() && "Recordset::fieldType: index beyond fieldCount()");
    return m_columns[index].type;
}

// Names need not be unique in a SELECT; the first match from the left wins. Later columns of the
// same name can be read by index.
std::size_t Recordset::columnIndex(std::string_view column) const {
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        if (sameName(m_columns[i].name, column))
            return i;
    }
    throw DaoException(ErrorCode::FieldNotFound,
                       "Item not found in this collection: the recordset on " + inQuotes(m_source) +
                           " has no field " + inQuotes(column) + ".",
                       subject());
}

Variant Recordset::getFieldValue(std::string_view column) const {
    requireOpen();
    // The name is resolved before the position is checked, so an unknown field raises
    // FieldNotFound even at the end of file.
    std::size_t index = columnIndex(column);
    requireCurrent();
    // Row start plus column: with 3 columns, position 2 and index 1 this reads value 2 * 3 + 1 =
    // 7.
    return m_values[m_position * m_columns.size() + index];
}

Variant Recordset::getFieldValue(std::size_t index) const {
    requireOpen();
    // The index counts from 0 but the message counts from 1: index 3 on three fields reports "has
    // 3 fields, not 4".
    if (index >= m_columns.size())
        throw DaoException(ErrorCode::FieldNotFound,
                           "Item not found in this collection: the recordset on " +
                               inQuotes(m_source) + " has " + std::to_string(m_columns.size()) +
                               " fields, not " + std::to_string(index + 1) + ".",
                           subject());
    requireCurrent();
    return m_values[m_position * m_columns.size() + index];
}

bool Recordset::canAppend() const {
    requireOpen();
    return !m_baseTable.empty();
}

void Recordset::addNew() {
    requireOpen();
    if (m_baseTable.empty()) {
        // Asks in the same order as load why the base table is empty; the last case is what
        // remains when neither the type nor the access explains it.
        std::string reason = m_type == RecordsetType::Snapshot ? "a snapshot is read-only"
                             : connection()->isReadOnly()
                                 ? "the database is open read-only"
                                 : "its columns do not all come from one table";
        throw DaoException(ErrorCode::NotUpdatable,
                           "Cannot update: the recordset on " + inQuotes(m_source) +
                               " cannot take new rows (" + reason + ").",
                           m_source);
    }
    // One empty slot per column. An empty slot means "not set" and differs from a slot holding
    // Null. Calling addNew again throws away the values set so far.
    m_newRow.emplace(m_columns.size());
}

void Recordset::setFieldValue(std::string_view column, const Variant& value) {
    requireOpen();
    if (!m_newRow)
        throw DaoException(ErrorCode::UpdateWithoutAddNew,
                           "Cannot set the field " + inQuotes(column) + " of the recordset on " +
                               inQuotes(m_source) + " without addNew first.",
                           subject());
    // Looks up the name the recordset shows, while conversion and INSERT use the table's own.
    // After SELECT a AS x FROM t, setting "x" writes column a.
    std::size_t index = columnIndex(column);
    const Column& target = m_columns[index];
    (*m_newRow)[index] =
        detail::convertForField(value, target.type.type, target.originColumn, m_baseTable);
}

void Recordset::cancelUpdate() {
    requireOpen();
    m_newRow.reset();
}

// Inserts the pending row, reads it back and commits before the copy in memory changes. If any of
// this raises, rows and position stay as they were and the new row is still pending, so the caller
// can correct it and call update again, or drop it with cancelUpdate.
void Recordset::update() {
    requireOpen();
    if (!m_newRow)
        throw DaoException(ErrorCode::UpdateWithoutAddNew,
                           "Update without addNew on the recordset on " + inQuotes(m_source) + ".",
                           subject());
    auto c = connection();
    const std::vector<std::optional<Variant>>& pending = *m_newRow;

    std::string names;
    std::string placeholders;
    std::vector<Variant> values;
    // Only fields that were set are named, so the table's defaults fill the others. With a and c
    // set out of a, b, c this gives ("a", "c") VALUES (?, ?). Names and values are added in step,
    // which keeps each placeholder with its value.
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        if (!pending[i])
            continue;
        names += (values.empty() ? "" : ", ") + quoteIdentifier(m_columns[i].originColumn);
        placeholders += values.empty() ? "?" : ", ?";
        values.push_back(*pending[i]);
    }
    std::string sql = "INSERT INTO " + quoteIdentifier(m_baseTable);
    // With no field set there is no column list to write, and SQLite needs DEFAULT VALUES for such
    // a row.
    sql += values.empty() ? " DEFAULT VALUES" : " (" + names + ") VALUES (" + placeholders + ")";

    detail::WriteScope scope(*c);
    detail::CachedStatement insert = c->prepare(sql);
    c->bindAll(insert.get(), values);
    c->runWrite(insert.get());

    // Read the stored row back, so defaults and the engine's conversions show
    // as the next reader will see them.
    std::vector<Variant> stored;
    if (!m_columns.empty()) {
        std::string select = "SELECT ";
        for (std::size_t i = 0; i < m_columns.size(); ++i)
            select += (i ? ", " : "") + quoteIdentifier(m_columns[i].originColumn);
        select += " FROM " + quoteIdentifier(m_baseTable) + " WHERE rowid = ?1";
        // A table declared WITHOUT ROWID has no rowid to select by, so this statement may not
        // prepare. That is expected, and the fallback below takes over.
        detail::CachedStatement readBack = c->tryPrepare(select);
        if (readBack) {
            sqlite3_stmt* raw = readBack.get();
            // The row number belongs to the connection and to its latest insert, so it is fetched
            // before anything else is written there.
            sqlite3_bind_int64(raw, 1, sqlite3_last_insert_rowid(c->handle()));
            int rc = sqlite3_step(raw);
            if (rc == SQLITE_ROW) {
                for (std::size_t i = 0; i < m_columns.size(); ++i)
                    stored.push_back(
                        detail::readColumn(raw, static_cast<int>(i), m_columns[i].type.type));
            } else if (rc != SQLITE_DONE) {
                c->raise(rc);
            }
        }
        if (stored.empty()) {
            // A table without row numbers: the row is as it was given.
            for (const std::optional<Variant>& value : pending)
                stored.push_back(value ? *value : Variant::null());
        }
    }
    // Committing after the read-back means that a failed read also undoes the insert.
    scope.commit();

    // A recordset at its end stays there. With 3 rows and position 3, the count becomes 4 and
    // position 3 would suddenly be the new row, so the position moves to 4. From an earlier row
    // nothing moves, and moveNext will reach the new row last.
    bool wasAtEnd = m_position >= m_rowCount;
    // `stored` has one value per column whichever way it was filled, which keeps the row layout of
    // m_values intact.
    m_values.insert(m_values.end(), stored.begin(), stored.end());
    ++m_rowCount;
    if (wasAtEnd)
        m_position = m_rowCount;
    // `pending` refers into m_newRow, so the reset has to wait until its last use is past.
    m_newRow.reset();
}

} // namespace jet
