// Table definitions.
#include "platform/jet/TableDef.h"

#include "platform/jet/Connection.h"
#include "platform/jet/DaoException.h"
#include "platform/jet/Database.h"
#include "platform/jet/Identifier.h"
#include "platform/jet/Schema.h"

namespace jet {
namespace {

// Builds table definitions and turns them into SQL. A definition moves between three states:
// create starts a new one whose fields are only collected in memory until append writes them as
// one CREATE TABLE, while open goes straight to the appended state with the fields read from the
// schema. createField serves both, and runs ALTER TABLE at once when the table already exists.
// Arguments are checked before anything is written, and the members change only after the database
// work has succeeded.
std::string inQuotes(std::string_view name) {
    std::string text;
    text.reserve(name.size() + 2);
    text += '\'';
    text += name;
    text += '\'';
    return text;
}

void checkName(std::string_view name, std::string_view what) {
    std::string reason = invalidNameReason(name);
    if (!reason.empty())
        throw DaoException(ErrorCode::InvalidName,
                           inQuotes(name) + " is not a valid " + std::string(what) +
                               " name: " + reason + ".",
                           std::string(name));
}

// The column text of a field in CREATE TABLE and ALTER TABLE.
std::string columnDefinition(const Field& field) {
    std::string text = quoteIdentifier(field.name) + " " + field.declaredType;
    // SQLite compares text byte by byte unless the column says otherwise. CREATE TABLE and ALTER
    // TABLE both take their column text from here, so a field added later compares like those the
    // table began with.
    if (field.type.type == FieldType::Text || field.type.type == FieldType::Memo)
        text += " COLLATE NOCASE";
    return text;
}

} // namespace

// Only a reference is kept, so the Database must outlive this object. Its connection is fetched in
// open and create, not here.
TableDef::TableDef(Database& database) : m_database(database) {}

TableDef::~TableDef() = default;

// The definition holds the connection weakly and does not keep it alive; the shared pointer
// returned here does, for as long as the caller's operation needs it. After close this raises
// NotOpen too, since the pointer has been reset.
std::shared_ptr<detail::Connection> TableDef::connection() const {
    auto connection = m_connection.lock();
    if (!connection)
        throw DaoException(
            ErrorCode::NotOpen,
            "The database of the table definition " + inQuotes(m_name) + " is not open.", m_name);
    return connection;
}

// Both lookups finish before a member changes, so a missing table leaves the previous definition
// as it was. The stored spelling is kept as the name for later statements and messages.
void TableDef::open(std::string_view name) {
    auto connection = m_database.connection();
    std::string spelled = detail::findTable(*connection, name, detail::TableKinds::TablesOnly);
    if (spelled.empty())
        detail::raiseTableNotFound(*connection, name);
    m_fields = detail::columnsOf(*connection, spelled);
    m_name = spelled;
    m_connection = connection;
    m_state = State::Appended;
}

// Nothing reaches the database here, and a name already in use is noticed only by append. A
// refused name or attribute leaves the previous definition intact; success discards its fields.
void TableDef::create(std::string_view name, long attributes) {
    auto connection = m_database.connection();
    checkName(name, "table");
    if (attributes != 0)
        throw DaoException(ErrorCode::InvalidArgument,
                           "The table " + inQuotes(name) +
                               " cannot be created with attributes; only plain tables are kept.",
                           std::string(name));
    m_name = std::string(name);
    m_fields.clear();
    m_connection = connection;
    m_state = State::New;
}

void TableDef::createField(std::string_view name, FieldType type, std::size_t size,
                           long attributes) {
    if (m_state == State::Closed)
        throw DaoException(ErrorCode::NotOpen, "The table definition is not open.");
    // Fetched for a new definition as well, so a closed database is reported before a field is
    // collected.
    auto c = connection();
    checkName(name, "field");
    for (const Field& field : m_fields) {
        if (sameName(field.name, name))
            throw DaoException(ErrorCode::DuplicateField,
                               "The field " + inQuotes(name) + " is already defined in " +
                                   inQuotes(m_name) + ".",
                               m_name);
    }
    if (type == FieldType::Unknown || !kindOf(type))
        throw DaoException(ErrorCode::InvalidArgument,
                           "The field " + inQuotes(name) + " of " + inQuotes(m_name) +
                               " needs one of the field types.",
                           m_name);
    // Sizes 0 and 256 are refused, 1 and 255 pass. The message spells out 255, so it must change
    // along with kMaxTextSize.
    if (type == FieldType::Text && (size == 0 || size > kMaxTextSize))
        throw DaoException(ErrorCode::InvalidArgument,
                           "The text field " + inQuotes(name) + " of " + inQuotes(m_name) +
                               " needs a size from 1 to 255; " + std::to_string(size) +
                               " was given.",
                           m_name);
    // Tested ahead of the general mask so that this attribute gets a message of its own.
    if (attributes & kAutoIncrField)
        throw DaoException(ErrorCode::InvalidArgument,
                           "The field " + inQuotes(name) + " of " + inQuotes(m_name) +
                               " cannot be auto-increment; that attribute is not supported.",
                           m_name);
    // Clearing the three accepted flags must leave zero: 34, 33 and 32 pass, while a value with a
    // further bit set is refused.
    if (attributes & ~(kFixedField | kVariableField | kUpdatableField))
        throw DaoException(ErrorCode::InvalidArgument,
                           "The field " + inQuotes(name) + " of " + inQuotes(m_name) +
                               " has attributes " + std::to_string(attributes) +
                               " that are not supported.",
                           m_name);

    Field field;
    field.name = std::string(name);
    // Types other than text take a round trip through their declared type, so the field carries
    // the type information parsed from that text and the caller's size is dropped.
    field.type = type == FieldType::Text ? FieldTypeInfo{type, size}
                                         : parseDeclaredType(declaredTypeFor({type, 0}));
    field.declaredType = declaredTypeFor(field.type);
    // The caller's attributes were only checked; the stored ones follow from the type, as they do
    // in columnsOf.
    field.attributes = defaultAttributes(type);

    if (m_state == State::Appended) {
        std::string sql =
            "ALTER TABLE " + quoteIdentifier(m_name) + " ADD COLUMN " + columnDefinition(field);
        detail::WriteScope scope(*c);
        detail::CachedStatement statement = c->prepare(sql);
        c->runWrite(statement.get());
        scope.commit();
    }
    // Reached only after the commit for an existing table, so a failed ALTER TABLE leaves the
    // field list without the new field.
    m_fields.push_back(std::move(field));
}

// Works only on a definition begun with create; a second call is refused because the first has
// moved the state on.
void TableDef::append() {
    if (m_state != State::New)
        throw DaoException(ErrorCode::InvalidArgument,
                           m_state == State::Closed
                               ? std::string("The table definition is not open.")
                               : "The table " + inQuotes(m_name) + " has already been appended.",
                           m_name);
    auto c = connection();
    std::string sql = "CREATE TABLE " + quoteIdentifier(m_name) + " (";
    if (m_fields.empty()) {
        // SQLite cannot hold a table without columns; a hidden one stands in.
        sql += quoteIdentifier(detail::kNoFieldsColumn) + " INTEGER";
    }
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        sql += (i ? ", " : "") + columnDefinition(m_fields[i]);
    sql += ")";

    // The check below covers views as well as tables, because SQLite keeps both in one namespace.
    detail::WriteScope scope(*c);
    // Checked under the write lock, so no other writer can take the name
    // between the check and the creation.
    if (!detail::findTable(*c, m_name, detail::TableKinds::TablesAndViews).empty())
        throw DaoException(ErrorCode::TableExists,
                           "The table " + inQuotes(m_name) + " already exists in the database " +
                               inQuotes(c->path()) + ".",
                           m_name);
    detail::CachedStatement statement = c->prepare(sql);
    c->runWrite(statement.get());
    scope.commit();
    // Set last, so a failure above leaves the definition new, with its fields, and append can be
    // called again. From here on createField alters the table directly.
    m_state = State::Appended;
}

// Fields not yet appended are lost. The name stays, so name() still answers, and the object can be
// used again through open or create.
void TableDef::close() {
    m_state = State::Closed;
    m_fields.clear();
    m_connection.reset();
}

} // namespace jet
