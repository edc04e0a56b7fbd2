// A caller's transaction on a database: many statements and recordset
// updates that are stored together or not at all.
#pragma once

#include "platform/jet/Export.h"

#include <memory>

namespace jet {

class Database;
namespace detail {
class Connection;
}

class JET_EXPORT Transaction {
public:
    /// Begins the transaction: takes the file's write lock at once (waiting
    /// up to the busy timeout, then raising Locked), so that the statements
    /// inside cannot fail half-way for want of it. Inside another transaction
    /// of the same handle it nests as a savepoint.
    explicit Transaction(Database& database);
    /// Rolls back unless committed.
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    /// Stores everything done since the start. Raises Locked when readers
    /// of another process hold the file past the busy timeout; the
    /// transaction is then rolled back.
    void commit();
    /// Undoes everything done since the start.
    void rollback();
    bool isActive() const { return m_active; }

private:
    void finish(const char* outermost, const char* nested);
    void undo();

    std::weak_ptr<detail::Connection> m_connection;
    bool m_outermost = false;
    bool m_active = false;
};

} // namespace jet
