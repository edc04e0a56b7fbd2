// A database handle: one SQLite file opened shared and writable (or as the
// options say), the statements a caller runs on it, and the schema questions
// that keep names from data safe to put into SQL.
#pragma once

#include "platform/jet/DatabaseOptions.h"
#include "platform/jet/Export.h"
#include "platform/jet/FieldType.h"
#include "platform/jet/Variant.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace jet {

namespace detail {
class Connection;
}

/// The locale string of the general (English) sort order, recorded by create.
inline constexpr std::string_view kLangGeneral = ";LANGID=0x0409;CP=1252;COUNTRY=0";
/// The version number of the Jet 3.0 format, recorded by create.
inline constexpr long kVersion30 = 32;

/// Every failing call raises DaoException; none returns an error code. A
/// handle and everything opened on it are used from one thread at a time.
///
/// SQL is SQLite's dialect with Jet's [bracketed] names accepted; Jet-only
/// words (DISTINCTROW, "DELETE * FROM") are not. Values always go in as `?`
/// parameters. Double-quoted text is an identifier, never a string.
class JET_EXPORT Database {
public:
    Database();
    ~Database();
    Database(Database&&) noexcept;
    Database& operator=(Database&&) noexcept;

    /// Opens an existing database file. Never creates one: a missing file
    /// raises FileNotFound. A folder, an empty file, a Jet .mdb or any other
    /// file that is not an SQLite database raises NotADatabase; a read-only
    /// file or folder opened ReadWrite raises CannotOpen with the reason.
    /// Raises InvalidArgument when this handle is already open.
    void open(const std::string& path, OpenMode mode = OpenMode::Shared,
              Access access = Access::ReadWrite, const DatabaseOptions& options = {});

    /// Creates a new database file, records `locale` and `version`, and opens
    /// it shared and writable. Raises AlreadyExists when the path is taken
    /// (nothing is replaced); a half-made file never appears under `path`.
    void create(const std::string& path, std::string_view locale = kLangGeneral,
                long version = kVersion30, const DatabaseOptions& options = {});

    bool isOpen() const;
    /// The path it was opened with; empty when closed.
    const std::string& name() const;
    /// Closes the file; a transaction left open is rolled back. Recordsets
    /// and table definitions on it stop working (NotOpen). Closing a closed
    /// handle does nothing.
    void close();

    /// The locale string and version that create recorded; empty and 0 for a
    /// file made some other way (a plain SQL script).
    std::string locale() const;
    long version() const;

    /// Runs one action statement (INSERT, UPDATE, DELETE, CREATE, DROP, ...)
    /// with `params` bound to its `?` placeholders in order. It runs whole or
    /// raises with nothing changed: a text beyond its field's size in any row
    /// raises FieldTooSmall; a statement that returns rows raises
    /// SelectInExecute; text after the first statement raises TrailingText;
    /// a parameter count that differs raises TooFewParameters. Waits up to the
    /// busy timeout for another writer, then raises Locked. Returns the number
    /// of rows changed.
    std::int64_t execute(std::string_view sql, const std::vector<Variant>& params = {});

    /// Runs a script of several statements without parameters (the SQL that
    /// builds a sample database) in one transaction: all or nothing. Sizes
    /// are enforced as for execute. The script must not hold BEGIN or COMMIT.
    void executeScript(std::string_view script);

    /// Whether a table or view of this name exists, without regard to case.
    bool tableExists(std::string_view name) const;
    /// Names of the tables and views, in the schema's own spelling.
    std::vector<std::string> tableNames() const;
    /// The columns of a table or view in their order, with the types their
    /// declared types give. Raises TableNotFound.
    std::vector<Field> columnsOf(std::string_view table) const;

    /// The table's name as the schema spells it, quoted for SQL. A name that
    /// comes from data goes through here before it goes into a statement.
    /// Raises TableNotFound when no such table or view exists.
    std::string quoteTable(std::string_view table) const;
    /// A column of the table, checked and quoted likewise. Raises
    /// TableNotFound for the table, FieldNotFound for the column.
    std::string quoteColumn(std::string_view table, std::string_view column) const;

    /// The connection the table definitions, recordsets and transactions on
    /// this handle share. Raises NotOpen when closed.
    std::shared_ptr<detail::Connection> connection() const;

private:
    std::shared_ptr<detail::Connection> m_connection;
    std::string m_name;
};

} // namespace jet
