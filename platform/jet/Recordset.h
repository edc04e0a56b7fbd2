// A recordset: the rows of a SELECT statement or of a whole table, read
// through a cursor, and a buffer for adding rows.
#pragma once

#include "platform/jet/Export.h"
#include "platform/jet/FieldType.h"
#include "platform/jet/Variant.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jet {

class Database;
class TableDef;
namespace detail {
class Connection;
}

/// Snapshot: a read-only copy of a SELECT's rows. Dynaset: the rows of a
/// SELECT that can take new rows when every column comes straight from one
/// table. Table: every row of one table, which can take new rows.
enum class RecordsetType { Snapshot, Dynaset, Table };

/// All three kinds read their rows when opened and hold no lock afterwards,
/// so a recordset kept open never blocks another process's writer. Rows that
/// others write later show in a recordset opened later. Rows added through a
/// dynaset or table recordset are appended to it (after the rows it has,
/// leaving the current position where it was).
class JET_EXPORT Recordset {
public:
    Recordset();
    ~Recordset();
    Recordset(Recordset&&) noexcept;
    Recordset& operator=(Recordset&&) noexcept;

    /// Opens on a SELECT with `params` bound to its `?` placeholders. For
    /// RecordsetType::Table, `sql` is a table's name instead. Raises for
    /// statement errors as Database::execute does, InvalidArgument for a
    /// statement that does not read rows, TableNotFound for a missing table,
    /// and InvalidArgument when already open.
    void open(Database& database, RecordsetType type, std::string_view sql,
              const std::vector<Variant>& params = {});
    /// A table recordset on an opened (or appended) table definition.
    void open(TableDef& table);

    bool isOpen() const { return m_open; }
    /// Forgets the rows and any pending addNew. Closing a closed recordset
    /// does nothing.
    void close();
    RecordsetType type() const;

    /// True when no current row is left (at once for an empty result).
    bool isEOF() const;
    /// Raises NoCurrentRecord at end of file.
    void moveNext();
    /// The rows read when opened plus those added since.
    std::size_t recordCount() const;

    std::size_t fieldCount() const;
    /// The result column's name (its alias, or the column's name).
    const std::string& fieldName(std::size_t index) const;
    /// The declared type of a result column (Unknown for an expression).
    FieldTypeInfo fieldType(std::size_t index) const;

    /// The current row's value of the named column, without regard to case;
    /// its kind follows the column's declared type. Raises FieldNotFound and
    /// NoCurrentRecord.
    Variant getFieldValue(std::string_view column) const;
    Variant getFieldValue(std::size_t index) const;

    /// Whether addNew is allowed: a dynaset whose columns all come from one
    /// table, or a table recordset, on a database open for writing.
    bool canAppend() const;
    /// Starts a new row with every field unset (NULL unless the table has a
    /// default). Raises NotUpdatable.
    void addNew();
    /// Sets a field of the new row, converting the value to the field's type
    /// as Jet does (numeric text into numbers, rounding into integers).
    /// Raises UpdateWithoutAddNew, FieldNotFound, ConversionError,
    /// NumericOverflow. Text sizes are checked by update.
    void setFieldValue(std::string_view column, const Variant& value);
    /// Stores the new row. It runs whole or not at all; a text beyond its
    /// field's size raises FieldTooSmall and stores nothing, keeping the new
    /// row's values so the caller may correct and retry, or cancelUpdate.
    void update();
    /// Drops a pending new row.
    void cancelUpdate();

private:
    struct Column {
        std::string name;
        FieldTypeInfo type;
        std::string originTable;  ///< empty for expressions
        std::string originColumn; ///< the table's column the value comes from
    };

    void requireOpen() const;
    std::shared_ptr<detail::Connection> connection() const;
    void requireCurrent() const;
    std::size_t columnIndex(std::string_view column) const;
    std::string subject() const;
    void load(detail::Connection& connection, std::string_view sql,
              const std::vector<Variant>& params, RecordsetType type);
    void openTable(const std::shared_ptr<detail::Connection>& connection,
                   const std::string& spelledTable);

    std::weak_ptr<detail::Connection> m_connection;
    bool m_open = false;
    RecordsetType m_type = RecordsetType::Snapshot;
    std::string m_source; ///< the statement or table, for messages
    std::vector<Column> m_columns;
    std::vector<Variant> m_values; ///< row after row, fieldCount() values each
    std::size_t m_rowCount = 0;
    std::size_t m_position = 0;
    std::string m_baseTable; ///< where new rows go; empty when none can be added
    std::optional<std::vector<std::optional<Variant>>> m_newRow;
};

} // namespace jet
