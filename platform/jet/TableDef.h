// A table definition: an existing table opened by name, or a new one built
// field by field and appended to the database.
#pragma once

#include "platform/jet/Export.h"
#include "platform/jet/FieldType.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace jet {

class Database;
namespace detail {
class Connection;
}

class JET_EXPORT TableDef {
public:
    /// A closed definition on the database, which must be open.
    explicit TableDef(Database& database);
    ~TableDef();
    TableDef(const TableDef&) = delete;
    TableDef& operator=(const TableDef&) = delete;

    /// Opens the table of this name (without regard to case; views do not
    /// count). Raises TableNotFound naming the table and the file.
    void open(std::string_view name);

    /// Starts a new definition. `attributes` must be 0 (no attached or
    /// system tables). Raises InvalidName for a name Jet would refuse.
    void create(std::string_view name, long attributes = 0);

    /// Adds a field. On a new definition it is kept until append; on an
    /// opened table it is added to the table at once. Text needs a size of 1
    /// to 255 bytes, the other types ignore `size`. `attributes` may hold
    /// kFixedField, kVariableField and kUpdatableField (what DAO callers
    /// pass: 34 for text, 33 for numbers, 32 for memo); auto-increment is
    /// refused. Raises InvalidName, DuplicateField, InvalidArgument.
    void createField(std::string_view name, FieldType type, std::size_t size, long attributes);

    /// Creates the new table in the database. Text and memo fields compare
    /// and sort without regard to case, as Jet's general sort order does. A
    /// definition without fields gives a table that shows none. Raises
    /// TableExists when the name is taken.
    void append();

    /// True once opened or created, until closed.
    bool isOpen() const { return m_state != State::Closed; }
    /// True for an opened table and after append; false for a new definition
    /// not yet appended.
    bool isAppended() const { return m_state == State::Appended; }
    void close();

    /// The table's name (the schema's spelling once opened).
    const std::string& name() const { return m_name; }
    const std::vector<Field>& fields() const { return m_fields; }

    /// The connection of the database; raises NotOpen when it was closed.
    std::shared_ptr<detail::Connection> connection() const;

private:
    enum class State { Closed, New, Appended };

    Database& m_database;
    std::weak_ptr<detail::Connection> m_connection;
    State m_state = State::Closed;
    std::string m_name;
    std::vector<Field> m_fields;
};

} // namespace jet
