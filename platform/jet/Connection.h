// One open SQLite connection and the rules every statement of the layer runs
// under: engine errors become DaoException, writes run whole inside a
// transaction or savepoint, declared text sizes are enforced, and callers'
// statements cannot attach files or steer transactions behind the layer.
// Internal to the library: the public classes hold a Connection through
// shared or weak pointers and never show it.
#pragma once

#include "platform/jet/DatabaseOptions.h"
#include "platform/jet/FieldType.h"
#include "platform/jet/Variant.h"

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace jet::detail {

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

class Connection;

/// A compiled statement lent by its connection's cache, so a statement run
/// again and again (an insert per row) is compiled once. Given back reset,
/// with its values cleared, when the handle goes; so a statement never holds
/// a lock past the call that ran it. Lives within the call that borrowed it.
class CachedStatement {
public:
    CachedStatement() = default;
    CachedStatement(Connection* owner, std::string key, Statement statement);
    ~CachedStatement();
    CachedStatement(CachedStatement&& other) noexcept;
    CachedStatement& operator=(CachedStatement&& other) noexcept;

    sqlite3_stmt* get() const { return m_statement.get(); }
    explicit operator bool() const { return m_statement != nullptr; }
    /// Gives the statement back now.
    void reset();

private:
    Connection* m_owner = nullptr;
    std::string m_key;
    Statement m_statement;
};

/// The name of the hidden column that lets a table be created without fields
/// (SQLite needs at least one column). Column lists never show it.
inline constexpr std::string_view kNoFieldsColumn = "_jet_nofields";
/// The layer's own table: the locale and version given to `create`.
inline constexpr std::string_view kPropertiesTable = "_jet_properties";

class Connection {
public:
    /// Opens an existing database file; never creates one. Raises
    /// FileNotFound, NotADatabase (also for an empty file and a Jet .mdb),
    /// CannotOpen (unreadable, or not writable when ReadWrite is asked),
    /// Locked (Exclusive while another holds the file).
    static std::shared_ptr<Connection> open(const std::string& path, OpenMode mode, Access access,
                                            const DatabaseOptions& options);

    /// Makes a new database file at `path` with the properties table, built
    /// under a temporary name and moved into place, so that no half-made file
    /// is ever seen under `path`. Raises AlreadyExists when `path` is taken.
    static void createFile(const std::string& path, std::string_view locale, long version,
                           const DatabaseOptions& options);

    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* handle() const { return m_db; }
    const std::string& path() const { return m_path; }
    bool isReadOnly() const { return m_access == Access::ReadOnly; }

    /// Compiles exactly one statement of a caller. Raises for a syntax error,
    /// an empty text, text after the first statement (TrailingText), and
    /// transaction or ATTACH statements, which the layer keeps to itself.
    CachedStatement prepareCallerStatement(std::string_view sql);
    /// Compiles one of the layer's own statements.
    CachedStatement prepare(std::string_view sql);
    /// As prepare, but an empty handle instead of an exception on failure.
    CachedStatement tryPrepare(std::string_view sql);
    /// Binds `values` to the statement's parameters in order; the counts must match.
    void bindAll(sqlite3_stmt* statement, const std::vector<Variant>& values);

    /// Steps a writing statement to its end and returns the rows it changed.
    /// Must run inside a WriteScope. A text beyond its field's declared size
    /// anywhere in the statement raises FieldTooSmall after the step; the
    /// scope then undoes everything the statement did.
    std::int64_t runWrite(sqlite3_stmt* statement);
    /// Runs fixed SQL of the layer's own (no values).
    void exec(const char* sql);
    /// Runs a caller's script of statements without values, each as
    /// runWrite does; transaction statements raise as for a single statement.
    /// Must run inside a WriteScope.
    void runScript(std::string_view script);

    /// Raises the DaoException for an engine result code, with the engine's
    /// message and the file's name.
    [[noreturn]] void raise(int resultCode) const;
    [[noreturn]] void raise(int resultCode, const std::string& engineMessage) const;

private:
    struct ColumnLimit {
        std::string name;
        std::size_t size = 0; ///< 0 when the column has no text limit
    };
    struct Violation {
        std::string table;
        std::string column;
        std::size_t bytes = 0;
        std::size_t size = 0;
    };

    friend class CachedStatement;
    /// Takes the compiled statement filed under `key` out of the cache, or nothing.
    Statement takeCached(const std::string& key);
    void giveBack(std::string key, Statement statement);

    Connection(sqlite3* db, std::string path, Access access, const DatabaseOptions& options);
    void configure();
    void reloadLimitsIfSchemaChanged();
    void checkRow(int op, const char* database, const char* table);

    static int authorize(void* self, int action, const char*, const char*, const char*,
                         const char*);
    static void preupdate(void* self, sqlite3* db, int op, const char* database, const char* table,
                          sqlite3_int64, sqlite3_int64);

    sqlite3* m_db;
    std::string m_path;
    Access m_access;
    DatabaseOptions m_options;

    /// Declared text sizes by lower-cased table name, column by column in the
    /// table's own order, valid for the schema version m_limitsVersion.
    std::unordered_map<std::string, std::vector<ColumnLimit>> m_limits;
    long long m_limitsVersion = -1;
    /// Compiled statements not in use, the most recently used first.
    std::vector<std::pair<std::string, Statement>> m_cache;
    std::string m_lookupKey;
    std::optional<Violation> m_violation;

    /// Set while a caller's statement is being compiled; the authorizer
    /// records what the statement would do to the transaction.
    bool m_compilingCallerStatement = false;
    bool m_callerControlsTransaction = false;
};

/// A write that runs whole or not at all: BEGIN IMMEDIATE when no transaction
/// is open (the write lock is taken first, waiting up to the busy timeout, so
/// two writers cannot deadlock), else a savepoint inside the caller's
/// transaction. Destroyed without commit() it undoes the write.
class WriteScope {
public:
    explicit WriteScope(Connection& connection);
    ~WriteScope();
    WriteScope(const WriteScope&) = delete;
    WriteScope& operator=(const WriteScope&) = delete;

    void commit();

private:
    Connection& m_connection;
    bool m_outermost = false;
    bool m_done = false;
};

/// Lower-cases ASCII letters, as the engine compares names.
std::string foldName(std::string_view name);

} // namespace jet::detail
