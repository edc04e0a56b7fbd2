// SQLite connections of the database layer: opening and creating files,
// error mapping, the write scope, and the enforcement of declared text sizes.
#include "platform/jet/Connection.h"

#include "platform/jet/DaoException.h"
#include "platform/jet/Identifier.h"
#include "platform/jet/ValueConversion.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace jet::detail {
namespace {

// Opens and creates SQLite files and runs statements on them, turning engine result codes into
// DaoException. A file is checked by hand before the engine sees it, and a new one is built under
// a temporary name and then moved into place. Compiled statements travel between the connection's
// cache and CachedStatement objects, which hand them back when they end. Writes go through
// runWrite, which refreshes the declared text sizes, steps the statement while the preupdate hook
// compares each row with them, and throws afterwards if one was too long. WriteScope supplies the
// transaction or savepoint that undoes such a write.
std::string inQuotes(std::string_view name) {
    std::string text;
    text.reserve(name.size() + 2);
    text += '\'';
    text += name;
    text += '\'';
    return text;
}

std::string systemReason(int error) {
    return std::strerror(error);
}

// The folder a file lies in, "." for a bare file name.
std::string folderOf(const std::string& path) {
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// Every SQLite file begins with these 16 bytes.
constexpr char kSqliteMagic[] = "SQLite format 3";

// Refuses, with the reason, a path that is not an SQLite database file: a
// missing file (never created here), a folder, an empty file (SQLite would
// take it for an empty database and start writing into it), a Jet file from
// the original platform, or any other content.
void checkDatabaseFile(const std::string& path) {
    struct stat status {};
    // ENOTDIR counts as not found too: in "a.db/b.db", where a.db is a plain file, there can be no
    // b.db. Other failures, such as a folder that may not be searched, are reported as CannotOpen
    // with the system's reason.
    if (::stat(path.c_str(), &status) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            throw DaoException(ErrorCode::FileNotFound,
                               "Could not find file " + inQuotes(path) + ".", path);
        throw DaoException(
            ErrorCode::CannotOpen,
            "Cannot open the database " + inQuotes(path) + ": " + systemReason(errno) + ".", path);
    }
    if (S_ISDIR(status.st_mode))
        throw DaoException(ErrorCode::NotADatabase,
                           inQuotes(path) + " is a folder, not a database file.", path);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw DaoException(
            ErrorCode::CannotOpen,
            "Cannot read the database " + inQuotes(path) + ": " + systemReason(errno) + ".", path);
    char header[100] = {};
    ssize_t got = ::read(fd, header, sizeof header);
    // Saved at once because close may overwrite errno before the failure is reported.
    int readError = errno;
    ::close(fd);
    if (got < 0)
        throw DaoException(ErrorCode::CannotOpen,
                           "Cannot read the database " + inQuotes(path) + ": " +
                               systemReason(readError) + ".",
                           path);
    if (got == 0)
        throw DaoException(ErrorCode::NotADatabase,
                           "The file " + inQuotes(path) + " is empty, not a database.", path);
    // The view covers only the bytes that were read, so a short file is judged by its real length
    // and not by the zeros that fill the rest of the buffer.
    std::string_view content(header, static_cast<std::size_t>(got));
    // The signature stands at offset 4 and is 15 characters long, so 19 bytes are needed. The size
    // test comes first because substr throws when the offset lies past the end.
    if (content.size() >= 19 &&
        (content.substr(4, 15) == "Standard Jet DB" || content.substr(4, 15) == "Standard ACE DB"))
        throw DaoException(ErrorCode::NotADatabase,
                           "The file " + inQuotes(path) +
                               " is a Microsoft Access database; this system keeps its databases "
                               "as SQLite files, so it has to be converted first.",
                           path);
    // sizeof counts the closing zero byte, 15 characters and 1, and that zero is part of the
    // file's signature. A file of just the 15 letters is therefore refused.
    if (content.size() < sizeof kSqliteMagic ||
        std::memcmp(header, kSqliteMagic, sizeof kSqliteMagic) != 0)
        throw DaoException(ErrorCode::NotADatabase,
                           "Unrecognized database format " + inQuotes(path) +
                               ": the file is not a database.",
                           path);
}

// A writable database also needs a writable folder: the rollback journal is
// created beside the file at every write.
void checkWritable(const std::string& path) {
    // Asked before opening because SQLite, told to open a write-protected file for writing, falls
    // back to reading it without an error. The check here can name the cause, the file or its
    // folder.
    if (::access(path.c_str(), W_OK) != 0)
        throw DaoException(ErrorCode::CannotOpen,
                           "The database " + inQuotes(path) +
                               " cannot be opened for writing: the file is read-only (" +
                               systemReason(errno) + ").",
                           path);
    std::string folder = folderOf(path);
    if (::access(folder.c_str(), W_OK) != 0)
        throw DaoException(ErrorCode::CannotOpen,
                           "The database " + inQuotes(path) +
                               " cannot be opened for writing: its folder " + inQuotes(folder) +
                               " is read-only, so no journal can be kept there (" +
                               systemReason(errno) + ").",
                           path);
}

// Removes a half-made file (and any journal of it) unless released.
class TemporaryFile {
public:
    // Construct this only once the file has been created by the caller: the destructor unlinks the
    // path whoever made the file. An empty path marks the released state.
    explicit TemporaryFile(std::string path) : m_path(std::move(path)) {}
    ~TemporaryFile() {
        if (m_path.empty())
            return;
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            ::unlink((m_path + suffix).c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::string& path() const { return m_path; }
    void release() { m_path.clear(); }

private:
    std::string m_path;
};

// close_v2 takes a null handle, and one with statements still open, which it keeps until the last
// of them is finalized. The deleter therefore suits each error path of open and createFile.
struct DatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DatabaseHandle = std::unique_ptr<sqlite3, DatabaseCloser>;

// With a handle the engine's own message is used, so the call has to come before the handle is
// closed or used again. Without one only the general text of the result code is left. The path is
// the name the caller asked for, not the temporary one.
[[noreturn]] void raiseFor(sqlite3* db, int resultCode, const std::string& path) {
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(resultCode);
    throw DaoException(ErrorCode::Engine,
                       "The database " + inQuotes(path) + " could not be created: " + message + ".",
                       path);
}

// For the bare handle of a file being made, which has no Connection yet and so neither statement
// cache nor hooks.
void execOn(sqlite3* db, const char* sql, const std::string& path) {
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        raiseFor(db, rc, path);
}

// Moves the finished file into place without replacing anything there.
void publish(const std::string& from, const std::string& to) {
    // Tries three ways in turn, each used only when the file system lacks the one before: a rename
    // that refuses to replace, a hard link followed by removing the old name, and a look followed
    // by a plain rename. Whichever way finds the name taken ends in the same AlreadyExists error.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return;
    // Kept in a variable because the fallbacks replace it with their own reason; the error
    // reported at the end is that of the last way tried.
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        // A file system without the no-replace rename: a hard link fails
        // when the name is taken, which keeps the same guarantee.
        if (::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
            return;
        }
        // A taken name gives EEXIST here, which skips the next fallback and goes straight to the
        // AlreadyExists report.
        error = errno;
        if (error == EPERM || error == EOPNOTSUPP || error == ENOSYS) {
            // Nor hard links (some shared folders): look, then rename. Only
            // a creator slipping in between the two could still be replaced.
            if (::access(to.c_str(), F_OK) == 0)
                error = EEXIST;
            else if (::rename(from.c_str(), to.c_str()) == 0)
                return;
            else
                error = errno;
        }
    }
    if (error == EEXIST)
        throw DaoException(ErrorCode::AlreadyExists,
                           "The database " + inQuotes(to) + " already exists.", to);
    throw DaoException(
        ErrorCode::CannotOpen,
        "The database " + inQuotes(to) + " could not be created: " + systemReason(error) + ".", to);
}

// substr stops at the end of the text, so a text shorter than the prefix compares unequal instead
// of being read past its end.
bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace

// Folds the ASCII letters only, as SQLite does when it compares table names: "Orders" and "ORDERS"
// meet in "orders", while "Ä" and "ä" stay two names. The keys of m_limits are made here, and
// checkRow folds its lookup key with the same rule; change both together or limits are no longer
// found.
std::string foldName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

// Works from cheap checks to sure ones: the file's header and permissions, then the engine's open,
// then a read of the schema. From the moment the Connection exists it owns the handle, so an
// exception in a later step closes the file through the shared pointer.
std::shared_ptr<Connection> Connection::open(const std::string& path, OpenMode mode, Access access,
                                             const DatabaseOptions& options) {
    if (path.empty())
        throw DaoException(ErrorCode::FileNotFound, "Could not find file ''.", path);
    checkDatabaseFile(path);
    if (access == Access::ReadWrite)
        checkWritable(path);

    // SQLITE_OPEN_READWRITE without SQLITE_OPEN_CREATE: a file that vanished
    // since the check is reported, never made anew.
    int flags = (access == Access::ReadWrite ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) |
                SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_EXRESCODE;
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    // Owned before the result is looked at, because SQLite usually hands out a handle even when
    // opening fails, and that one must be closed as well.
    DatabaseHandle handle(raw);
    if (rc != SQLITE_OK) {
        // The handle is null only when the engine could not allocate it; then the text for the
        // code stands in for the connection's message.
        std::string message = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
        throw DaoException(
            (rc & 0xff) == SQLITE_CANTOPEN ? ErrorCode::CannotOpen : ErrorCode::Engine,
            "Cannot open the database " + inQuotes(path) + ": " + message + ".", path);
    }
    std::shared_ptr<Connection> connection(new Connection(handle.release(), path, access, options));
    // Comes before the first statement, so that even the probe below waits for a lock and runs
    // under the authorizer.
    connection->configure();

    // The header check passed, but only reading the schema proves the file.
    CachedStatement probe = connection->prepare("SELECT count(*) FROM sqlite_schema");
    rc = sqlite3_step(probe.get());
    if (rc != SQLITE_ROW)
        connection->raise(rc);
    // Gives the statement back to the cache, which resets it and so ends its read before the
    // locking mode is changed below.
    probe.reset();

    // The engine may have fallen back to read-only although the permission checks passed; without
    // this test the caller would learn of it only at the first write.
    if (access == Access::ReadWrite && sqlite3_db_readonly(connection->m_db, "main") == 1)
        throw DaoException(ErrorCode::CannotOpen,
                           "The database " + inQuotes(path) +
                               " cannot be opened for writing: the engine can only read it.",
                           path);
    if (mode == OpenMode::Exclusive) {
        connection->exec("PRAGMA locking_mode=EXCLUSIVE");
        // The lock is taken by the first write and then kept until close.
        connection->exec("BEGIN EXCLUSIVE");
        connection->exec("COMMIT");
    }
    return connection;
}

// Builds the complete database under a temporary name and publishes it as the last step, so nobody
// sees a half-made file under the wanted name. A failure before that leaves the wanted name
// untouched, and the guard object removes what was begun.
void Connection::createFile(const std::string& path, std::string_view locale, long version,
                            const DatabaseOptions& options) {
    if (path.empty())
        throw DaoException(ErrorCode::InvalidArgument,
                           "A database cannot be created without a name.");
    struct stat status {};
    // lstat does not follow links, so a symbolic link counts as taken even when its target is
    // missing. This look only gives an early answer; publish decides about a file that appears in
    // the meantime.
    if (::lstat(path.c_str(), &status) == 0)
        throw DaoException(ErrorCode::AlreadyExists,
                           "The database " + inQuotes(path) + " already exists.", path);
    std::string folder = folderOf(path);
    if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        throw DaoException(ErrorCode::FileNotFound,
                           "The database " + inQuotes(path) + " cannot be created: the folder " +
                               inQuotes(folder) + " does not exist.",
                           path);

    // The new file is made under a hidden name in the same folder (so the
    // final rename stays on one file system) with the usual permissions.
    std::random_device random;
    std::string base = std::filesystem::path(path).filename().string();
    // For "orders.db" this gives a name such as ".orders.db.new-4711-1804289383" in the same
    // folder. The process id and the random number keep creators working at the same time apart.
    std::string temporaryPath =
        (std::filesystem::path(folder) /
         ("." + base + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(random())))
            .string();
    // O_EXCL makes the open fail if the name is in use, so the file is surely this call's own.
    // Mode 0666 is narrowed by the process's umask, as for an ordinary new file.
    int fd = ::open(temporaryPath.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0)
        throw DaoException(ErrorCode::CannotOpen,
                           "The database " + inQuotes(path) +
                               " cannot be created: " + systemReason(errno) + ".",
                           path);
    ::close(fd);
    // Set up only after the file was created: had the open failed because the name was taken, the
    // guard would delete somebody else's file.
    TemporaryFile temporary(temporaryPath);
    {
        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2(temporaryPath.c_str(), &raw,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE, nullptr);
        // The guard was declared outside this block, so on an exception the handle closes before
        // the files are unlinked.
        DatabaseHandle db(raw);
        if (rc != SQLITE_OK)
            raiseFor(raw, rc, path);
        // Has to precede BEGIN, since the journal mode cannot change to WAL inside a transaction.
        // WAL mode is recorded in the file itself, so later connections find it set.
        if (options.journal == JournalMode::Wal)
            execOn(db.get(), "PRAGMA journal_mode=WAL", path);
        execOn(db.get(), "BEGIN", path);
        execOn(db.get(), "CREATE TABLE _jet_properties (name TEXT PRIMARY KEY, value)", path);
        sqlite3_stmt* raw_statement = nullptr;
        rc = sqlite3_prepare_v2(db.get(),
                                "INSERT INTO _jet_properties (name, value) VALUES ('Locale', ?1), "
                                "('Version', ?2)",
                                -1, &raw_statement, nullptr);
        // Declared after the handle and therefore destroyed before it, which finalizes the
        // statement ahead of the close when something throws.
        Statement insert(raw_statement);
        if (rc != SQLITE_OK)
            raiseFor(db.get(), rc, path);
        // The length is passed because a string_view need not end in a zero byte. SQLITE_TRANSIENT
        // makes the engine copy the text.
        sqlite3_bind_text(insert.get(), 1, locale.data(), static_cast<int>(locale.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert.get(), 2, version);
        rc = sqlite3_step(insert.get());
        if (rc != SQLITE_DONE)
            raiseFor(db.get(), rc, path);
        // This finalizes the statement, not just rewinds it. sqlite3_close below refuses with
        // SQLITE_BUSY while a statement exists.
        insert.reset();
        execOn(db.get(), "COMMIT", path);
        // Closed by hand rather than by the deleter so that a failure is noticed. In WAL mode this
        // last close also moves the log's content into the main file, and the main file is the
        // only one that gets renamed.
        rc = sqlite3_close(db.release());
        if (rc != SQLITE_OK)
            raiseFor(nullptr, rc, path);
    }
    publish(temporaryPath, path);
    // Only after publish succeeded: if it throws, the guard still holds the path and removes the
    // temporary file.
    temporary.release();
}

// Takes over the handle, which the destructor closes. Nothing is set on it yet; configure must run
// before the connection is used.
Connection::Connection(sqlite3* db, std::string path, Access access, const DatabaseOptions& options)
    : m_db(db), m_path(std::move(path)), m_access(access), m_options(options) {}

Connection::~Connection() {
    // Cached statements are finalized first, since close_v2 would otherwise keep the engine's
    // handle alive until the last of them is gone.
    m_cache.clear();
    // close_v2 also rolls back a transaction a caller left open.
    sqlite3_close_v2(m_db);
}

void Connection::configure() {
    sqlite3_extended_result_codes(m_db, 1);
    // The wait is in milliseconds. raise quotes the same value when it reports a lock that was not
    // freed in time.
    sqlite3_busy_timeout(m_db, static_cast<int>(m_options.busyTimeout.count()));
    // "text" is an identifier, never a string literal, so a value pasted in
    // double quotes fails loudly instead of being compared as text.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    // Files come from users: their schema may not run functions with side
    // effects, nor can a statement write the schema table directly.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    // Both callbacks receive this object's address, so the Connection must stay at one place in
    // memory for as long as the handle is open.
    sqlite3_set_authorizer(m_db, &Connection::authorize, this);
    // This hook exists only in an SQLite built with SQLITE_ENABLE_PREUPDATE_HOOK.
    sqlite3_preupdate_hook(m_db, &Connection::preupdate, this);
}

// Called by the engine while it compiles a statement, not while it runs one. A denial makes the
// compilation fail with SQLITE_AUTH, which raise turns into the "not allowed here" message.
int Connection::authorize(void* self, int action, const char*, const char*, const char*,
                          const char*) {
    auto* connection = static_cast<Connection*>(self);
    switch (action) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        // A statement may only reach the file it was given.
        return SQLITE_DENY;
    // Allowed even for callers and merely noted. prepareCallerStatement and runScript look at the
    // note after compiling and refuse with a message of their own, while the layer's BEGIN and
    // SAVEPOINT pass because they are compiled with the flag off.
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        if (connection->m_compilingCallerStatement)
            connection->m_callerControlsTransaction = true;
        return SQLITE_OK;
    default:
        return SQLITE_OK;
    }
}

// Counts idle statements only; one in use has left the cache.
constexpr std::size_t kCacheSize = 32;

// Holds a statement on loan from its connection. The owner is a bare pointer that reset calls
// into, so the object must be gone or reset before the connection is.
CachedStatement::CachedStatement(Connection* owner, std::string key, Statement statement)
    : m_owner(owner), m_key(std::move(key)), m_statement(std::move(statement)) {}

CachedStatement::~CachedStatement() {
    reset();
}

// The source keeps its owner but loses its statement, and reset does nothing without a statement,
// so only the new object gives it back.
CachedStatement::CachedStatement(CachedStatement&& other) noexcept
    : m_owner(other.m_owner), m_key(std::move(other.m_key)),
      m_statement(std::move(other.m_statement)) {}

CachedStatement& CachedStatement::operator=(CachedStatement&& other) noexcept {
    if (this != &other) {
        // The statement held so far goes back to its own connection first; the assignments below
        // would otherwise finalize it instead of caching it.
        reset();
        m_owner = other.m_owner;
        m_key = std::move(other.m_key);
        m_statement = std::move(other.m_statement);
    }
    return *this;
}

// Safe to call twice: the first call moves the statement away and the second finds none. An object
// without an owner has no cache to return to, so its statement is finalized.
void CachedStatement::reset() {
    if (m_statement && m_owner)
        m_owner->giveBack(std::move(m_key), std::move(m_statement));
    m_statement.reset();
}

// Takes the statement out of the cache instead of sharing it. If the same SQL is needed again
// while the first is still being stepped, the second request finds nothing and compiles its own.
Statement Connection::takeCached(const std::string& key) {
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
        if (it->first == key) {
            Statement statement = std::move(it->second);
            m_cache.erase(it);
            return statement;
        }
    }
    return nullptr;
}

// Puts the statement at the front, so the one unused longest sits at the back and is dropped when
// there would be 33. Two entries may carry the same key when the same SQL was in use twice at
// once; takeCached then finds the newer one.
void Connection::giveBack(std::string key, Statement statement) {
    sqlite3_reset(statement.get());
    // A reset alone keeps the bound values; clearing them stops one use's parameters from reaching
    // the next and frees their copies.
    sqlite3_clear_bindings(statement.get());
    m_cache.insert(m_cache.begin(), {std::move(key), std::move(statement)});
    if (m_cache.size() > kCacheSize)
        m_cache.pop_back();
}

// Cache keys keep the layer's own statements apart from callers' ones, which
// passed the checks of prepareCallerStatement: a caller's "BEGIN" must never
// find the layer's compiled BEGIN.
static std::string cacheKey(char kind, std::string_view sql) {
    std::string key;
    key.reserve(sql.size() + 1);
    // "BEGIN" becomes "IBEGIN" for the layer and "CBEGIN" for a caller, so neither lookup can
    // match the other's entry.
    key += kind;
    key += sql;
    return key;
}

CachedStatement Connection::prepare(std::string_view sql) {
    std::string key = cacheKey('I', sql);
    if (Statement cached = takeCached(key))
        return CachedStatement(this, std::move(key), std::move(cached));
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(m_db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
    Statement statement(raw);
    if (rc != SQLITE_OK)
        raise(rc);
    return CachedStatement(this, std::move(key), std::move(statement));
}

// Like prepare, but text that does not compile, for whatever reason, or that holds no statement
// gives an empty CachedStatement instead of an exception.
CachedStatement Connection::tryPrepare(std::string_view sql) {
    std::string key = cacheKey('I', sql);
    if (Statement cached = takeCached(key))
        return CachedStatement(this, std::move(key), std::move(cached));
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(m_db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
    Statement statement(raw);
    if (rc != SQLITE_OK || !statement)
        return {};
    return CachedStatement(this, std::move(key), std::move(statement));
}

CachedStatement Connection::prepareCallerStatement(std::string_view sql) {
    // A statement in the cache passed the checks below when it was compiled.
    std::string key = cacheKey('C', sql);
    if (Statement cached = takeCached(key))
        return CachedStatement(this, std::move(key), std::move(cached));
    m_compilingCallerStatement = true;
    // Cleared before compiling because authorize only ever sets it; a refused statement would
    // otherwise make the next one look like a transaction statement too.
    m_callerControlsTransaction = false;
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(m_db, sql.data(), static_cast<int>(sql.size()), &raw, &tail);
    m_compilingCallerStatement = false;
    Statement statement(raw);
    if (rc != SQLITE_OK)
        raise(rc);
    if (!statement)
        throw DaoException(ErrorCode::InvalidArgument,
                           "The statement for " + inQuotes(m_path) + " is empty.", m_path);
    if (m_callerControlsTransaction)
        throw DaoException(ErrorCode::InvalidArgument,
                           "Transaction statements do not run as SQL here; use jet::Transaction.",
                           m_path);

    // Whatever follows must be blanks, semicolons or comments: one call runs
    // one statement, so text pasted into a statement cannot start another.
    std::string_view rest(tail, static_cast<std::size_t>(sql.data() + sql.size() - tail));
    // The rest is compiled but never run. After "SELECT 1; -- note" the remainder compiles to no
    // statement and is accepted; after "SELECT 1; DELETE FROM t" it yields a second statement and
    // the call throws. The first statement is not cached then, because its CachedStatement is made
    // only at the end.
    while (!rest.empty()) {
        sqlite3_stmt* next = nullptr;
        const char* nextTail = nullptr;
        m_compilingCallerStatement = true;
        rc = sqlite3_prepare_v2(m_db, rest.data(), static_cast<int>(rest.size()), &next, &nextTail);
        m_compilingCallerStatement = false;
        Statement following(next);
        if (rc != SQLITE_OK || following)
            throw DaoException(ErrorCode::TrailingText,
                               "Characters found after end of SQL statement.", m_path);
        // No progress means nothing further can be found; without this the loop could go on for
        // ever.
        if (nextTail == nullptr || nextTail == rest.data())
            break;
        rest = std::string_view(nextTail,
                                static_cast<std::size_t>(rest.data() + rest.size() - nextTail));
    }
    return CachedStatement(this, std::move(key), std::move(statement));
}

// Compiles each statement only after the one before it has run, so a script can create a table and
// then fill it. It opens no WriteScope itself: the caller must hold one if a failure halfway is to
// undo the earlier statements.
void Connection::runScript(std::string_view script) {
    while (!script.empty()) {
        sqlite3_stmt* raw = nullptr;
        const char* tail = nullptr;
        m_compilingCallerStatement = true;
        m_callerControlsTransaction = false;
        int rc =
            sqlite3_prepare_v2(m_db, script.data(), static_cast<int>(script.size()), &raw, &tail);
        m_compilingCallerStatement = false;
        Statement statement(raw);
        if (rc != SQLITE_OK)
            raise(rc);
        if (m_callerControlsTransaction)
            throw DaoException(ErrorCode::InvalidArgument,
                               "A script runs as one transaction of its own and may not hold "
                               "transaction statements.",
                               m_path);
        // Blank or comment-only pieces compile to no statement and are passed over.
        if (statement)
            runWrite(statement.get());
        if (tail == nullptr || tail == script.data())
            break;
        script =
            std::string_view(tail, static_cast<std::size_t>(script.data() + script.size() - tail));
    }
}

void Connection::bindAll(sqlite3_stmt* statement, const std::vector<Variant>& values) {
    // The engine reports the highest parameter number, not how many places use one: "a = ?2" alone
    // expects two values, "a = ?1 OR b = ?1" expects one.
    int expected = sqlite3_bind_parameter_count(statement);
    if (expected != static_cast<int>(values.size()))
        throw DaoException(ErrorCode::TooFewParameters,
                           "The statement expects " + std::to_string(expected) +
                               " parameter value(s); " + std::to_string(values.size()) +
                               " were given.",
                           m_path);
    // SQLite numbers parameters from 1, the vector from 0.
    for (int i = 0; i < expected; ++i)
        bindValue(statement, i + 1, values[static_cast<std::size_t>(i)]);
}

void Connection::exec(const char* sql) {
    CachedStatement statement = prepare(sql);
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        raise(rc);
}

// Reads the connection's latest message, so call it before anything else uses the connection.
// Where a reset has to come first, save the text and use the overload below.
void Connection::raise(int resultCode) const {
    raise(resultCode, sqlite3_errmsg(m_db));
}

void Connection::raise(int resultCode, const std::string& message) const {
    // The low byte is the primary code, the rest the detail: 517 (SQLITE_BUSY_SNAPSHOT) is 2 * 256
    // + 5 and is handled as 5, SQLITE_BUSY.
    switch (resultCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw DaoException(ErrorCode::Locked,
                           "The database " + inQuotes(m_path) +
                               " is locked by another user; gave up after waiting " +
                               std::to_string(m_options.busyTimeout.count()) + " ms (" + message +
                               ").",
                           m_path);
    case SQLITE_READONLY:
        throw DaoException(ErrorCode::NotUpdatable,
                           "Cannot update: the database " + inQuotes(m_path) + " is read-only (" +
                               message + ").",
                           m_path);
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        throw DaoException(
            ErrorCode::NotADatabase,
            "Unrecognized database format " + inQuotes(m_path) + ": " + message + ".", m_path);
    case SQLITE_CANTOPEN:
        throw DaoException(ErrorCode::CannotOpen,
                           "Cannot open the database " + inQuotes(m_path) + ": " + message + ".",
                           m_path);
    case SQLITE_AUTH:
        throw DaoException(ErrorCode::InvalidArgument,
                           "The statement is not allowed here: it may only use the database " +
                               inQuotes(m_path) + ".",
                           m_path);
    default:
        break;
    }
    // A missing table or column has no result code of its own, so the engine's wording is matched.
    // "no such table: main.Orders" loses its 15-character prefix and then "main.", which leaves
    // "Orders" for the message. A wording that matches neither prefix ends as a plain Engine
    // error.
    std::string_view text = message;
    if (startsWith(text, "no such table: ")) {
        std::string_view table = text.substr(15);
        if (startsWith(table, "main."))
            table.remove_prefix(5);
        throw DaoException(ErrorCode::TableNotFound,
                           "The table or query " + inQuotes(table) +
                               " does not exist in the database " + inQuotes(m_path) + ".",
                           std::string(table));
    }
    if (startsWith(text, "no such column: ")) {
        std::string_view column = text.substr(16);
        throw DaoException(ErrorCode::FieldNotFound,
                           "The field " + inQuotes(column) + " does not exist in the database " +
                               inQuotes(m_path) + ".",
                           m_path);
    }
    throw DaoException(ErrorCode::Engine, message + " (database " + inQuotes(m_path) + ").",
                       m_path);
}

// The schema version stored in the file changes with every schema change, also one made by another
// connection. Comparing it costs one small read per write, and the tables are walked again only
// when it differs.
void Connection::reloadLimitsIfSchemaChanged() {
    CachedStatement version = prepare("PRAGMA schema_version");
    int rc = sqlite3_step(version.get());
    if (rc != SQLITE_ROW)
        raise(rc);
    long long current = sqlite3_column_int64(version.get(), 0);
    version.reset();
    if (current == m_limitsVersion)
        return;

    m_limits.clear();
    CachedStatement tables = prepare("SELECT name FROM sqlite_schema WHERE type = 'table'");
    CachedStatement columns = prepare("SELECT name, type, pk FROM pragma_table_xinfo(?1)");
    while ((rc = sqlite3_step(tables.get())) == SQLITE_ROW) {
        // Copied because the engine's pointer lasts only until the statement is stepped again.
        std::string table = reinterpret_cast<const char*>(sqlite3_column_text(tables.get(), 0));
        sqlite3_bind_text(columns.get(), 1, table.data(), static_cast<int>(table.size()),
                          SQLITE_TRANSIENT);
        std::vector<ColumnLimit> limits;
        // Tables without a text column stay out of m_limits, so checkRow is done with their rows
        // after one failed lookup.
        bool anyLimit = false;
        while ((rc = sqlite3_step(columns.get())) == SQLITE_ROW) {
            auto text = [&](int i) {
                const unsigned char* value = sqlite3_column_text(columns.get(), i);
                // A null text from the engine becomes an empty string, since std::string cannot be
                // built from a null pointer.
                return value ? std::string(reinterpret_cast<const char*>(value)) : std::string();
            };
            ColumnLimit limit{text(0), 0};
            FieldTypeInfo type = parseDeclaredType(text(1));
            if (type.type == FieldType::Text) {
                limit.size = type.size;
                anyLimit = true;
            }
            // Added for columns without a limit too, with size 0, because checkRow finds a limit
            // by the column's position.
            limits.push_back(std::move(limit));
        }
        if (rc != SQLITE_DONE)
            raise(rc);
        // Needed before the next table's name is bound: the engine refuses to bind to a statement
        // that has not been reset.
        sqlite3_reset(columns.get());
        if (anyLimit)
            m_limits.emplace(foldName(table), std::move(limits));
    }
    if (rc != SQLITE_DONE)
        raise(rc);
    // Recorded only after everything was read. If an error ends the walk early, the old version
    // stays and the next write starts the walk again.
    m_limitsVersion = current;
}

void Connection::preupdate(void* self, sqlite3*, int op, const char* database, const char* table,
                           sqlite3_int64, sqlite3_int64) {
    static_cast<Connection*>(self)->checkRow(op, database, table);
}

// Called by the engine for every row a statement inserts or updates, before
// it is stored. The engine offers no way to refuse the row here, so the first
// over-long value is remembered and runWrite fails the whole statement.
void Connection::checkRow(int op, const char* database, const char* table) {
    // A deletion brings no new values, the first violation is the one reported, and the limits
    // were read from the main database only, so rows of temporary tables pass.
    if (op == SQLITE_DELETE || m_violation || std::strcmp(database, "main") != 0)
        return;
    // The key is a member so that its buffer can be reused from row to row.
    m_lookupKey.assign(table);
    for (char& c : m_lookupKey) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    auto found = m_limits.find(m_lookupKey);
    if (found == m_limits.end())
        return;
    const std::vector<ColumnLimit>& limits = found->second;
    // The smaller of the two counts, so neither the row nor the list of limits is read past its
    // end.
    int count = std::min(sqlite3_preupdate_count(m_db), static_cast<int>(limits.size()));
    for (int i = 0; i < count; ++i) {
        std::size_t size = limits[static_cast<std::size_t>(i)].size;
        if (size == 0)
            continue;
        sqlite3_value* value = nullptr;
        if (sqlite3_preupdate_new(m_db, i, &value) != SQLITE_OK || value == nullptr)
            continue;
        int type = sqlite3_value_type(value);
        // Numbers and nulls are never too long.
        if (type != SQLITE_TEXT && type != SQLITE_BLOB)
            continue;
        // Text is measured in UTF-8 bytes, not characters: six "é" take 12 bytes and do not fit a
        // size of 10.
        auto bytes = static_cast<std::size_t>(sqlite3_value_bytes(value));
        if (bytes <= size)
            continue;
        if (op == SQLITE_UPDATE) {
            // A value the update leaves as it was (stored before the limit, or
            // by another program) is not this statement's doing.
            sqlite3_value* old = nullptr;
            // With a size of 10, a stored 12-byte text survives an update of another column, but
            // replacing it by a different 12-byte text is a violation. The lengths are compared
            // first because memcmp reads that many bytes from both values.
            if (sqlite3_preupdate_old(m_db, i, &old) == SQLITE_OK && old &&
                sqlite3_value_type(old) == type &&
                static_cast<std::size_t>(sqlite3_value_bytes(old)) == bytes &&
                std::memcmp(sqlite3_value_blob(old), sqlite3_value_blob(value), bytes) == 0)
                continue;
        }
        m_violation = Violation{table, limits[static_cast<std::size_t>(i)].name, bytes, size};
        return;
    }
}

// Runs a statement to its end and returns the engine's count of changed rows. A too-long value is
// reported only after the rows are stored, and the exception alone does not take them back; a
// WriteScope around the call does so when it unwinds.
std::int64_t Connection::runWrite(sqlite3_stmt* statement) {
    reloadLimitsIfSchemaChanged();
    // A violation left standing would make checkRow skip every row of this statement.
    m_violation.reset();
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        // Copied before the reset, which may replace the connection's message.
        std::string message = sqlite3_errmsg(m_db);
        sqlite3_reset(statement);
        m_violation.reset();
        raise(rc, message);
    }
    std::int64_t changed = sqlite3_changes64(m_db);
    sqlite3_reset(statement);
    if (m_violation) {
        Violation violation = std::move(*m_violation);
        m_violation.reset();
        throw DaoException(ErrorCode::FieldTooSmall,
                           "The field " + inQuotes(violation.table + "." + violation.column) +
                               " is too small to accept the amount of data you attempted to add: " +
                               std::to_string(violation.bytes) + " bytes for a size of " +
                               std::to_string(violation.size) + ".",
                           violation.table);
    }
    return changed;
}

// Writes that call one another can each hold a scope: the outermost becomes the transaction, the
// inner ones savepoints. A constructor that throws leaves nothing to undo, since its destructor
// does not run.
WriteScope::WriteScope(Connection& connection) : m_connection(connection) {
    if (connection.isReadOnly())
        throw DaoException(ErrorCode::NotUpdatable,
                           "Cannot update: the database " + inQuotes(connection.path()) +
                               " is open read-only.",
                           connection.path());
    // Autocommit is on exactly when no transaction is open, so this also recognises a transaction
    // that was begun without a WriteScope.
    m_outermost = sqlite3_get_autocommit(connection.handle()) != 0;
    // IMMEDIATE takes the write lock now, so waiting for another writer happens here and not
    // halfway through the work. Savepoints may share a name because the engine picks the latest;
    // scopes must therefore end in the reverse order of their start.
    connection.exec(m_outermost ? "BEGIN IMMEDIATE" : "SAVEPOINT _jet_write");
}

WriteScope::~WriteScope() {
    if (m_done)
        return;
    sqlite3* db = m_connection.handle();
    // Some failures (a full disk, an I/O error) end the transaction in the
    // engine already; then there is nothing left to undo.
    if (sqlite3_get_autocommit(db))
        return;
    if (m_outermost) {
        // sqlite3_exec is used and its result ignored because Connection::exec would throw, which
        // a destructor must not do.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    } else {
        // ROLLBACK TO undoes the changes but leaves the savepoint itself open; RELEASE then
        // removes it, so the enclosing scope finds its own on top again.
        sqlite3_exec(db, "ROLLBACK TO _jet_write", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "RELEASE _jet_write", nullptr, nullptr, nullptr);
    }
}

// For an inner scope this only merges the changes into the enclosing one, and a later rollback
// there still undoes them.
void WriteScope::commit() {
    // A COMMIT that cannot get the lock (readers of another process still
    // hold theirs after the busy timeout) leaves the transaction open; the
    // destructor then rolls it back.
    m_connection.exec(m_outermost ? "COMMIT" : "RELEASE _jet_write");
    // Reached only when the statement succeeded; otherwise the destructor still sees unfinished
    // work.
    m_done = true;
}

} // namespace jet::detail
