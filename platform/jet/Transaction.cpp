// Caller transactions.
#include "platform/jet/Transaction.h"

#include "platform/jet/Connection.h"
#include "platform/jet/DaoException.h"
#include "platform/jet/Database.h"

namespace jet {

// Refuses a read-only database before any SQL runs. The two members that undo() relies on are set
// last, so a failing exec leaves nothing to undo.
Transaction::Transaction(Database& database) {
    auto connection = database.connection();
    if (connection->isReadOnly())
        throw DaoException(ErrorCode::NotUpdatable,
                           "Cannot update: the database '" + connection->path() +
                               "' is open read-only.",
                           connection->path());
    // SQLite turns autocommit off while a transaction is open, so non-zero means this object
    // starts the real one and zero means it nests in one already begun.
    m_outermost = sqlite3_get_autocommit(connection->handle()) != 0;
    connection->exec(m_outermost ? "BEGIN IMMEDIATE" : "SAVEPOINT _jet_transaction");
    m_connection = connection;
    m_active = true;
}

Transaction::~Transaction() {
    if (m_active)
        undo();
}

// Ignores the results of its statements because the destructor calls it, where a thrown exception
// would end the program.
void Transaction::undo() {
    m_active = false;
    auto connection = m_connection.lock();
    if (!connection || sqlite3_get_autocommit(connection->handle()))
        return;
    if (m_outermost) {
        sqlite3_exec(connection->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    } else {
        // ROLLBACK TO undoes the changes but keeps the savepoint on the stack. RELEASE then
        // removes it, or an enclosing savepoint of the same name would stay hidden behind it.
        sqlite3_exec(connection->handle(), "ROLLBACK TO _jet_transaction", nullptr, nullptr,
                     nullptr);
        sqlite3_exec(connection->handle(), "RELEASE _jet_transaction", nullptr, nullptr, nullptr);
    }
}

void Transaction::finish(const char* outermost, const char* nested) {
    if (!m_active)
        throw DaoException(ErrorCode::InvalidArgument, "The transaction has already ended.");
    auto connection = m_connection.lock();
    if (!connection) {
        m_active = false;
        throw DaoException(ErrorCode::NotOpen,
                           "The database of the transaction was closed; its changes were undone.");
    }
    // Autocommit being on again while m_active is still set means SQLite has already rolled back,
    // so there is nothing left to end.
    if (sqlite3_get_autocommit(connection->handle())) {
        m_active = false;
        throw DaoException(ErrorCode::Engine,
                           "The engine ended the transaction on '" + connection->path() +
                               "' after an error; its changes were undone.",
                           connection->path());
    }
    connection->exec(m_outermost ? outermost : nested);
    // Reached only if exec did not throw. After a failed COMMIT the flag is still set, which is
    // how commit() knows to call undo().
    m_active = false;
}

void Transaction::commit() {
    try {
        finish("COMMIT", "RELEASE _jet_transaction");
    } catch (const DaoException&) {
        // A commit that could not get the lock leaves the engine's transaction
        // open; undo it so the handle is usable again.
        if (m_active)
            undo();
        throw;
    }
}

void Transaction::rollback() {
    finish("ROLLBACK", "ROLLBACK TO _jet_transaction");
    if (!m_outermost) {
        if (auto connection = m_connection.lock())
            connection->exec("RELEASE _jet_transaction");
    }
}

} // namespace jet
