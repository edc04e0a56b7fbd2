// One file shared between connections and processes: writers take turns,
// a writer waits for another's lock up to its busy timeout instead of
// failing at once, and files keep a rollback journal unless asked otherwise.
#include "platform/jet/Database.h"

#include "platform/jet/Recordset.h"
#include "platform/jet/Transaction.h"
#include "tests/platform/jet/JetTestSupport.h"
#include "tests/platform/jet/ProbeProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using jet::ErrorCode;
using jet::RecordsetType;
using jet::Variant;
using jet_test::expectDaoError;
using namespace std::chrono_literals;

// Sets connections, and then a separate process, against each other on one file with a single
// table `t`. In most tests a Transaction on scratch.db holds the write lock while the other side
// tries to insert, and the outcome depends on that side's busy timeout. values() then shows which
// inserts were really stored. The jet_probe process reports over its output: "ready" just before
// its insert, then the result.
class SharedFile : public testing::Test {
protected:
    void SetUp() override { scratch.db.execute("CREATE TABLE t (v TEXT(20))"); }

    std::vector<std::string> values(jet::Database& db) {
        jet::Recordset rs;
        rs.open(db, RecordsetType::Snapshot, "SELECT v FROM t ORDER BY rowid");
        std::vector<std::string> all;
        for (; !rs.isEOF(); rs.moveNext())
            all.push_back(rs.getFieldValue("v").asText());
        return all;
    }

    // Opens a further connection to the fixture's file; the caller's timeout limits how long it
    // waits for a lock.
    jet::Database openAgain(std::chrono::milliseconds busyTimeout = 5000ms) {
        jet::DatabaseOptions options;
        options.busyTimeout = busyTimeout;
        jet::Database db;
        db.open(scratch.path, jet::OpenMode::Shared, jet::Access::ReadWrite, options);
        return db;
    }

    jet_test::ScratchDatabase scratch;
};

TEST_F(SharedFile, TwoConnectionsWriteInTurnAndSeeEachOther) {
    jet::Database other = openAgain();
    scratch.db.execute("INSERT INTO t VALUES (?)", {"leader"});
    other.execute("INSERT INTO t VALUES (?)", {"rodtab"});
    // Changes a row that the other connection wrote, so each side depends on seeing the other's
    // work. Outside a Transaction a statement releases its lock when it ends, which lets the two
    // alternate without waiting.
    scratch.db.execute("UPDATE t SET v = v || '!' WHERE v = ?", {"rodtab"});
    other.execute("INSERT INTO t VALUES (?)", {"again"});
    const std::vector<std::string> expected{"leader", "rodtab!", "again"};
    EXPECT_EQ(values(scratch.db), expected);
    EXPECT_EQ(values(other), expected);
}

TEST_F(SharedFile, AWriterThatCannotWaitLongEnoughFailsWithLockedAndStoresNothing) {
    // The short timeout keeps the test quick, and its value must appear in the error text as "100
    // ms".
    jet::Database other = openAgain(100ms);
    {
        jet::Transaction holding(scratch.db);
        scratch.db.execute("INSERT INTO t VALUES ('first')");
        expectDaoError([&] { other.execute("INSERT INTO t VALUES ('second')"); }, ErrorCode::Locked,
                       {scratch.path, "locked", "100 ms"});
        // Fails before any statement is run in it, so a Transaction asks for the write lock when
        // it is constructed, not at its first write.
        expectDaoError([&] { jet::Transaction second(other); }, ErrorCode::Locked);
        holding.commit();
    }
    // The connection still works after both failures. The final list holds "first" and "third" but
    // not "second", so the refused insert was not stored later either.
    other.execute("INSERT INTO t VALUES ('third')");
    EXPECT_EQ(values(other), (std::vector<std::string>{"first", "third"}));
}

TEST_F(SharedFile, ASecondProcessWaitsForTheWriteLockInsteadOfFailing) {
    jet::Transaction holding(scratch.db);
    scratch.db.execute("INSERT INTO t VALUES ('first')");

    // Twenty seconds is far more than the lock is held, so a slow machine does not turn the wait
    // into a timeout.
    jet_test::ProbeProcess probe("jet_probe", {"insert", scratch.path, "second", "20000"});
    // The probe flushes this line before its insert; without waiting for it, the sleep below might
    // pass while the probe was still starting.
    ASSERT_EQ(probe.readLine(), "ready");
    // The probe is now at its insert and must wait for this process's lock.
    std::this_thread::sleep_for(300ms);
    // The text after << is evaluated only when the check fails, so readLine() does not block or
    // take the result line in a good run.
    EXPECT_TRUE(probe.running()) << "the probe gave up instead of waiting: " << probe.readLine();
    holding.commit();

    std::string result = probe.readLine();
    EXPECT_EQ(probe.wait(), 0) << result;
    ASSERT_EQ(result.rfind("ok ", 0), 0u) << result;
    // From "ok 305" this takes 305. The bound is below the 300 ms sleep because the probe starts
    // its clock a little after printing "ready".
    EXPECT_GE(std::stol(result.substr(3)), 200) << "the insert did not wait for the lock";
    EXPECT_EQ(values(scratch.db), (std::vector<std::string>{"first", "second"}));
}

TEST_F(SharedFile, ASecondProcessGivesUpAfterItsBusyTimeout) {
    jet::Transaction holding(scratch.db);
    scratch.db.execute("INSERT INTO t VALUES ('first')");
    jet_test::ProbeProcess probe("jet_probe", {"insert", scratch.path, "second", "200"});
    ASSERT_EQ(probe.readLine(), "ready");
    // Blocks until the probe gives up after 200 ms. The transaction stays open until then, so the
    // insert cannot succeed by chance.
    std::string result = probe.readLine();
    EXPECT_EQ(probe.wait(), 1);
    EXPECT_EQ(result.rfind("error 3260 ", 0), 0u) << result;
    EXPECT_NE(result.find("locked"), std::string::npos) << result;
    holding.commit();
    EXPECT_EQ(values(scratch.db), (std::vector<std::string>{"first"}));
}

TEST_F(SharedFile, AnExclusiveHandleKeepsOthersOut) {
    // The fixture's own connection has to go first, since exclusive use allows no other handle on
    // the file.
    scratch.db.close();
    jet::Database exclusive;
    exclusive.open(scratch.path, jet::OpenMode::Exclusive);
    exclusive.execute("INSERT INTO t VALUES ('mine')");
    jet::DatabaseOptions impatient;
    impatient.busyTimeout = 50ms;
    jet::Database other;
    expectDaoError(
        [&] { other.open(scratch.path, jet::OpenMode::Shared, jet::Access::ReadWrite, impatient); },
        ErrorCode::Locked, {scratch.path});
    exclusive.close();
    other.open(scratch.path);
    EXPECT_EQ(values(other), (std::vector<std::string>{"mine"}));
}

// Byte 18 of the file header is the journal's format: 1 rollback, 2 WAL.
int journalFormat(const std::string& path) {
    std::string header = testing_support::readFile(path);
    // A header shorter than 19 bytes has no byte 18 and gives -1, which matches neither format.
    return header.size() > 18 ? header[18] : -1;
}

TEST(JournalModes, NewFilesKeepARollbackJournalUnlessWalIsAsked) {
    testing_support::TempDir folder("jet");
    std::string rollback = (folder / "A.MDB").string();
    std::string wal = (folder / "B.MDB").string();
    jet::Database a;
    a.create(rollback);
    a.execute("CREATE TABLE t (v)");
    a.close();
    jet::DatabaseOptions options;
    options.journal = jet::JournalMode::Wal;
    jet::Database b;
    b.create(wal, jet::kLangGeneral, jet::kVersion30, options);
    b.execute("CREATE TABLE t (v)");
    // Closing the last connection brings the write-ahead log into the main file, so the header can
    // be read straight from disk.
    b.close();
    EXPECT_EQ(journalFormat(rollback), 1);
    EXPECT_EQ(journalFormat(wal), 2);
}

} // namespace
