// How a database file is opened or created: sharing, access, the time a
// writer waits for another's lock, and the journal of new files.
#pragma once

#include <chrono>

namespace jet {

/// Shared lets other connections and processes use the file at the same time
/// (what both the leader plug-in and the stock editor ask for); Exclusive
/// takes the file's lock at open and keeps it until close.
enum class OpenMode { Shared, Exclusive };

/// ReadWrite refuses a file (or folder) that cannot be written, with the
/// reason, rather than opening it read-only behind the caller's back.
enum class Access { ReadWrite, ReadOnly };

/// Rollback keeps a journal file beside the database only while a write is
/// in progress, which is safe on shared network folders; Wal suits local
/// files with many readers. Applies to files that `create` makes; an existing
/// file keeps the journal it has.
enum class JournalMode { Rollback, Wal };

struct DatabaseOptions {
    /// How long a statement waits for another connection's lock before it
    /// fails with ErrorCode::Locked.
    std::chrono::milliseconds busyTimeout{5000};
    JournalMode journal = JournalMode::Rollback;
};

} // namespace jet
