// The order of notifications to transient, persistent and database reactors,
// and the notify state the notified object is in meanwhile. The plot-stamp
// update engine and attachments depend on exactly this order.
#include "platform/cad/db/CloneEngine.h"
#include "platform/cad/db/DbInternals.h"
#include "platform/cad/db/UndoRecorder.h"
#include "platform/cad/db/db.h"
#include "tests/platform/cad/db/TestEntity.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every reactor and the undo recorder append to this one vector, so it shows their order relative
// to each other. The prefix tells the sender: T transient, P persistent, D database, U undo.
std::vector<std::string> g_log;
// Most log entries are filtered by this id, which keeps notifications about the dictionary, the
// model space and other entities out of the expected lists.
AcDbObjectId g_watched;

bool watched(const AcDbObject* obj) {
    return obj != nullptr && obj->objectId() == g_watched;
}

// Logs with the prefix "T:". The onModified hook runs after the entry is written and, unlike the
// one in DbWatcher, for whatever object is reported, watched or not.
class Transient : public AcDbObjectReactor {
public:
    void openedForModify(const AcDbObject* o) override { log(o, "openedForModify"); }
    void modified(const AcDbObject* o) override {
        log(o, "modified");
        if (onModified)
            onModified(o);
    }
    void modifiedGraphics(const AcDbObject* o) override { log(o, "modifiedGraphics"); }
    void modifiedXData(const AcDbObject* o) override { log(o, "modifiedXData"); }
    void erased(const AcDbObject* o, Adesk::Boolean e) override {
        log(o, e ? "erased(1)" : "erased(0)");
    }
    void unappended(const AcDbObject* o) override { log(o, "unappended"); }
    void reappended(const AcDbObject* o) override { log(o, "reappended"); }
    void goodbye(const AcDbObject* o) override { log(o, "goodbye"); }
    // This notification carries an id and no object, so it cannot go through log() and compares
    // the id itself.
    void objectClosed(const AcDbObjectId id) override {
        if (id == g_watched)
            g_log.push_back("T:objectClosed");
    }
    std::function<void(const AcDbObject*)> onModified;

private:
    static void log(const AcDbObject* o, const char* what) {
        if (watched(o))
            g_log.push_back(std::string("T:") + what);
    }
};

/// A persistent reactor: a database object whose notification methods are
/// called; declared with the two macro lines a plug-in uses.
class Watcher : public AcDbObject {
    ACRX_DECLARE_MEMBERS(Watcher);

public:
    void openedForModify(const AcDbObject* o) override { log(o, "openedForModify"); }
    // The flag becomes true only if both the watcher itself and the object it is told about are
    // open for notify during the call. The test reads it after the close.
    void modified(const AcDbObject* o) override {
        log(o, "modified");
        if (watched(o))
            sawItselfOpenForNotify = isNotifyEnabled() && o->isNotifyEnabled();
    }
    void modifiedGraphics(const AcDbObject* o) override { log(o, "modifiedGraphics"); }
    void modifiedXData(const AcDbObject* o) override { log(o, "modifiedXData"); }
    void erased(const AcDbObject* o, Adesk::Boolean e) override {
        log(o, e ? "erased(1)" : "erased(0)");
    }
    void unappended(const AcDbObject* o) override { log(o, "unappended"); }
    void reappended(const AcDbObject* o) override { log(o, "reappended"); }
    void goodbye(const AcDbObject* o) override { log(o, "goodbye"); }
    bool sawItselfOpenForNotify = false;

private:
    static void log(const AcDbObject* o, const char* what) {
        if (watched(o))
            g_log.push_back(std::string("P:") + what);
    }
};
ACRX_DXF_DEFINE_MEMBERS(Watcher, AcDbObject, 0, WATCHER, "NotifyTest")

class DbWatcher : public AcDbDatabaseReactor {
public:
    // The extra block entry ignores the watched id: any block table record that is appended while
    // this reactor is attached shows up in the log.
    void objectAppended(const AcDbDatabase*, const AcDbObject* o) override {
        log(o, "objectAppended");
        if (o->isKindOf(AcDbBlockTableRecord::desc()))
            g_log.push_back("D:objectAppended(block)");
    }
    void objectUnAppended(const AcDbDatabase*, const AcDbObject* o) override {
        log(o, "objectUnAppended");
    }
    void objectReAppended(const AcDbDatabase*, const AcDbObject* o) override {
        log(o, "objectReAppended");
    }
    void objectOpenedForModify(const AcDbDatabase*, const AcDbObject* o) override {
        log(o, "objectOpenedForModify");
    }
    void objectModified(const AcDbDatabase*, const AcDbObject* o) override {
        log(o, "objectModified");
        if (watched(o) && onModified)
            onModified(o);
    }
    void objectErased(const AcDbDatabase*, const AcDbObject* o, Adesk::Boolean e) override {
        log(o, e ? "objectErased(1)" : "objectErased(0)");
    }
    // Not filtered, because the call names a database and no object.
    void goodbye(const AcDbDatabase*) override { g_log.push_back("D:goodbye"); }
    std::function<void(const AcDbObject*)> onModified;

private:
    static void log(const AcDbObject* o, const char* what) {
        if (watched(o))
            g_log.push_back(std::string("D:") + what);
    }
};

// Gives each test a database with one entity of value 1.0 that has a transient reactor, a
// persistent reactor and a database reactor listening. The log starts empty, so a test sees only
// what it causes itself.
class NotifyTest : public testing::Test {
protected:
    void SetUp() override {
        Watcher::rxInit();
        g_log.clear();
        m_id = appendTestEntity(m_db.get(), 1.0);
        // Must be set before the reactors are attached and used, since they compare against it
        // when they log.
        g_watched = m_id;

        AcDbDictionary* nod = nullptr;
        ASSERT_EQ(m_db->getNamedObjectsDictionary(nod, AcDb::kForWrite), Acad::eOk);
        // The dictionary entry puts the watcher into the database, which owns it from then on. The
        // raw pointer is kept to read its flag and is not deleted here.
        m_watcher = new Watcher();
        ASSERT_EQ(nod->setAt("*", m_watcher, m_watcherId), Acad::eOk);
        m_watcher->close();
        nod->close();

        TestEntity* ent = open(AcDb::kForWrite);
        ent->addReactor(&m_transient);
        ent->addPersistentReactor(m_watcherId);
        ent->close();
        m_db->addReactor(&m_dbReactor);
        // Attaching the reactors opened and closed the entity for write; whatever that logged is
        // dropped.
        g_log.clear();
    }
    // Members are destroyed in reverse order, so both reactors go before m_db does. They have to
    // be detached here, or the goodbye calls of the dying database would reach destroyed objects.
    void TearDown() override {
        m_db->removeReactor(&m_dbReactor);
        if (AcDbObject* ent = cad::DbInternals::peek(m_id))
            ent->removeReactor(&m_transient);
    }
    // Uses EXPECT because ASSERT needs a function returning void; a failed open is recorded but
    // does not end the test.
    TestEntity* open(AcDb::OpenMode mode, bool openErased = false) {
        TestEntity* ent = nullptr;
        EXPECT_EQ(acdbOpenObject(ent, m_id, mode, openErased), Acad::eOk);
        return ent;
    }

    // Declared first and so destroyed last, after the reactors below; TearDown depends on knowing
    // this.
    std::unique_ptr<AcDbDatabase> m_db = std::make_unique<AcDbDatabase>();
    AcDbObjectId m_id;
    AcDbObjectId m_watcherId;
    Watcher* m_watcher = nullptr;
    Transient m_transient;
    DbWatcher m_dbReactor;
};

using Log = std::vector<std::string>;
// Variadic because the preprocessor splits a braced list such as Log{"a", "b"} at its comma;
// __VA_ARGS__ puts it together again. It ends in a plain EXPECT_EQ, so a message can be streamed
// to it.
#define EXPECT_LOG(...) EXPECT_EQ(g_log, (__VA_ARGS__))
// The three entries the first change in a write open produces. Nearly all expected logs below
// begin with them.
const Log kOpenedForModify = {"T:openedForModify", "P:openedForModify", "D:objectOpenedForModify"};

// Takes the left side by value, so constants such as kOpenedForModify stay unchanged when a longer
// log is built from them.
Log operator+(Log a, const Log& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(NotifyTest, AppendNotifiesOnTheFirstCloseOnly) {
    // The fixture's reactor is swapped for a local one, so exactly one database reactor writes
    // "D:" entries. The local one is removed again at the end, before it goes out of scope.
    m_db->removeReactor(&m_dbReactor);
    DbWatcher appendWatcher;
    m_db->addReactor(&appendWatcher);
    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(acdbOpenObject(space, m_db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    auto* ent = new TestEntity(7.0);
    // The new id is written straight into g_watched, so the notification sent at the close already
    // passes the filter.
    ASSERT_EQ(space->appendAcDbEntity(g_watched, ent), Acad::eOk);
    ent->setValue(8.0);
    EXPECT_TRUE(g_log.empty()) << "nothing goes out before the close";
    ent->close();
    // No "T:" or "P:" entries, as the new entity has no reactors of its own. The setValue before
    // the first close counts as part of the append and brings no objectModified.
    EXPECT_LOG((Log{"D:objectAppended"}));
    space->close();
    m_db->removeReactor(&appendWatcher);
}

TEST_F(NotifyTest, ModifyNotifiesOpenedForModifyThenModifiedGraphicsAndDatabase) {
    TestEntity* ent = open(AcDb::kForWrite);
    ent->setValue(2.0);
    EXPECT_LOG(kOpenedForModify);
    ent->setValue(3.0);
    EXPECT_LOG(kOpenedForModify) << "openedForModify goes out once per open";
    ent->close();
    EXPECT_LOG(kOpenedForModify + Log{"T:modified", "P:modified", "T:modifiedGraphics",
                                      "P:modifiedGraphics", "D:objectModified", "T:objectClosed"});
    // modified() ran during the close above, so the flag is settled by now.
    EXPECT_TRUE(m_watcher->sawItselfOpenForNotify);
}

// Opening for write is not yet a change. Without one even objectClosed stays out of the log.
TEST_F(NotifyTest, WriteWithoutChangeSendsNothing) {
    TestEntity* ent = open(AcDb::kForWrite);
    EXPECT_EQ(ent->value(), 1.0);
    ent->close();
    EXPECT_TRUE(g_log.empty());
}

TEST_F(NotifyTest, GraphicsCanBeKeptQuietAndXDataComesFirst) {
    // Extended data is stored under an application name, which has to be registered in the
    // database first.
    ASSERT_EQ(acdbRegApp(m_db.get(), "QELT_TST"), Acad::eOk);
    g_log.clear();
    TestEntity* ent = open(AcDb::kForWrite);
    // The trailing 0 ends the argument list of acutBuildList. The chain it builds belongs to the
    // caller, hence acutRelRb after the data is set.
    resbuf* xd = acutBuildList(AcDb::kDxfRegAppName, "QELT_TST", AcDb::kDxfXdInteger16, 5, 0);
    ASSERT_EQ(ent->setXData(xd), Acad::eOk);
    acutRelRb(xd);
    ent->close();
    // Extended data alone counts as a modification but not as a graphics change, so no
    // modifiedGraphics entries appear.
    EXPECT_LOG(kOpenedForModify + Log{"T:modifiedXData", "P:modifiedXData", "T:modified",
                                      "P:modified", "D:objectModified", "T:objectClosed"});

    g_log.clear();
    ent = open(AcDb::kForWrite);
    ent->setValue(4.0);
    // Withdraws the graphics change that setValue recorded; the plain modified notifications still
    // go out.
    ent->recordGraphicsModified(false);
    ent->close();
    EXPECT_LOG(kOpenedForModify +
               Log{"T:modified", "P:modified", "D:objectModified", "T:objectClosed"});
}

TEST_F(NotifyTest, EraseAndUneraseSendErasedWithTheFlag) {
    TestEntity* ent = open(AcDb::kForWrite);
    ASSERT_EQ(ent->erase(), Acad::eOk);
    ent->close();
    // An erase without any other change sends erased in place of modified, not in addition to it.
    EXPECT_LOG(kOpenedForModify +
               Log{"T:erased(1)", "P:erased(1)", "D:objectErased(1)", "T:objectClosed"});
    g_log.clear();
    // The last argument admits an erased object; without it the open would fail with eWasErased.
    ent = open(AcDb::kForWrite, true);
    ASSERT_EQ(ent->erase(false), Acad::eOk);
    ent->close();
    EXPECT_LOG(kOpenedForModify +
               Log{"T:erased(0)", "P:erased(0)", "D:objectErased(0)", "T:objectClosed"});
    g_log.clear();
    // The two calls cancel out before the close, which compares the outcome and not the steps. The
    // openedForModify entries stand because they went out at the first call.
    ent = open(AcDb::kForWrite);
    EXPECT_EQ(ent->erase(), Acad::eOk);
    EXPECT_EQ(ent->erase(false), Acad::eOk);
    ent->close();
    EXPECT_LOG(kOpenedForModify) << "erased and unerased in one open: no erase news";
}

TEST_F(NotifyTest, NotifiedObjectIsOpenForNotifyAndRefusesWritersWith82) {
    // Each field starts with a value the checks below reject, so the test also fails if the
    // callback never runs.
    struct Seen {
        Acad::ErrorStatus writeOpen = Acad::eOk;
        Acad::ErrorStatus readOpen = Acad::eNotImplementedYet;
        bool notify = false, read = false, write = true;
    } seen;
    // The callback runs inside ent->close(), while the entity is in its notify state. It tries a
    // second open of each kind from there, as a reactor might.
    m_dbReactor.onModified = [&](const AcDbObject* o) {
        seen.notify = o->isNotifyEnabled();
        seen.read = o->isReadEnabled();
        seen.write = o->isWriteEnabled();
        AcDbObject* other = nullptr;
        seen.writeOpen = acdbOpenAcDbObject(other, m_id, AcDb::kForWrite);
        seen.readOpen = acdbOpenAcDbObject(other, m_id, AcDb::kForRead);
        // The read open succeeds beside the notify state and must be closed, or the write open at
        // the end of the test would be refused.
        if (seen.readOpen == Acad::eOk)
            other->close();
    };
    TestEntity* ent = open(AcDb::kForWrite);
    ent->setValue(9.0);
    ent->close();
    EXPECT_EQ(seen.writeOpen, Acad::eWasOpenedForNotify);
    EXPECT_EQ(seen.writeOpen, 82);
    EXPECT_EQ(seen.readOpen, Acad::eOk);
    EXPECT_TRUE(seen.notify);
    EXPECT_TRUE(seen.read);
    EXPECT_FALSE(seen.write);
    // The pointer outlives the close because the database still owns the entity; only its open
    // state has ended.
    EXPECT_FALSE(ent->isNotifyEnabled());
    m_dbReactor.onModified = nullptr;
    AcDbObject* again = nullptr;
    ASSERT_EQ(acdbOpenAcDbObject(again, m_id, AcDb::kForWrite), Acad::eOk);
    again->close();
}

TEST_F(NotifyTest, UpgradeFromNotifyChangesGoOutInASecondRound) {
    int calls = 0;
    m_dbReactor.onModified = [&](const AcDbObject* o) {
        // The change made below triggers another round that calls this hook again. Without the
        // counter each round would cause the next one.
        if (calls++ > 0)
            return;
        auto* ent = const_cast<TestEntity*>(TestEntity::cast(o));
        // Set to the opposite of the expected answer, so the check shows that the call really
        // wrote it.
        Adesk::Boolean wasWritable = true;
        ASSERT_EQ(ent->upgradeFromNotify(wasWritable), Acad::eOk);
        EXPECT_FALSE(wasWritable);
        EXPECT_TRUE(ent->isWriteEnabled());
        AcDbObject* other = nullptr;
        // Even while upgraded for its reactor, the entity reports itself to other writers as open
        // for notify, not for write.
        EXPECT_EQ(acdbOpenAcDbObject(other, m_id, AcDb::kForWrite), Acad::eWasOpenedForNotify);
        EXPECT_EQ(ent->setValue(ent->value() + 1.0), Acad::eOk);
        ent->recordGraphicsModified();
        EXPECT_EQ(ent->downgradeToNotify(wasWritable), Acad::eOk);
        EXPECT_FALSE(ent->isWriteEnabled());
    };
    TestEntity* ent = open(AcDb::kForWrite);
    ent->setValue(10.0);
    ent->close();
    const Log round = {"T:modified", "P:modified", "T:modifiedGraphics", "P:modifiedGraphics",
                       "D:objectModified"};
    // The upgrade happens within the last entry of the first round, objectModified, so its
    // openedForModify entries follow directly. objectClosed comes once, after both rounds.
    EXPECT_LOG(kOpenedForModify + round + kOpenedForModify + round + Log{"T:objectClosed"});
    EXPECT_EQ(calls, 2);
    m_dbReactor.onModified = nullptr;
    ent = open(AcDb::kForRead);
    // 10.0 from the first write plus 1.0 from the reactor; the second call of the hook returned
    // early.
    EXPECT_EQ(ent->value(), 11.0);
    ent->close();
}

TEST_F(NotifyTest, AReactorMayRemoveItselfWhileNotified) {
    m_transient.onModified = [&](const AcDbObject* o) { o->removeReactor(&m_transient); };
    TestEntity* ent = open(AcDb::kForWrite);
    ent->setValue(2.0);
    ent->close();
    // The reactor hears modified and then nothing more: its modifiedGraphics and objectClosed are
    // missing, while the persistent and database reactors are still served.
    EXPECT_LOG(kOpenedForModify +
               Log{"T:modified", "P:modified", "P:modifiedGraphics", "D:objectModified"});
    m_transient.onModified = nullptr;
}

TEST_F(NotifyTest, UndoOfAnAppendUnappendsAndRedoReappends) {
    // Called directly on the resident object, with no open around it, so the log holds neither
    // openedForModify nor objectClosed.
    ASSERT_EQ(cad::DbInternals::unappend(*cad::DbInternals::peek(m_id)), Acad::eOk);
    EXPECT_LOG((Log{"T:unappended", "P:unappended", "D:objectUnAppended"}));
    EXPECT_TRUE(m_id.isErased());
    AcDbObject* obj = nullptr;
    EXPECT_EQ(acdbOpenAcDbObject(obj, m_id, AcDb::kForRead), Acad::eWasErased);
    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(acdbOpenObject(space, m_db->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    AcDbBlockTableRecordIterator* it = nullptr;
    EXPECT_EQ(space->newIterator(it), Acad::eOk);
    EXPECT_TRUE(it->done()) << "an unappended entity is skipped like an erased one";
    delete it;

    g_log.clear();
    // peek still finds the entity although it counts as erased, which is what lets the append be
    // redone.
    ASSERT_EQ(cad::DbInternals::reappend(*cad::DbInternals::peek(m_id)), Acad::eOk);
    EXPECT_LOG((Log{"T:reappended", "P:reappended", "D:objectReAppended"}));
    // The first iterator was deleted above; a new one is made because the entity has to be met
    // again from the start.
    EXPECT_EQ(space->newIterator(it), Acad::eOk);
    EXPECT_FALSE(it->done());
    delete it;
    space->close();
}

TEST_F(NotifyTest, DeletingTheDatabaseSaysGoodbye) {
    AcDbObject* ent = cad::DbInternals::peek(m_id);
    m_db.reset();
    // The database reactor is told first, then the reactors attached to the entity.
    EXPECT_LOG((Log{"D:goodbye", "T:goodbye", "P:goodbye"}));
    (void)ent;
    // TearDown dereferences m_db, so it needs a database again. The id is cleared because it named
    // an entity of the deleted one.
    m_db = std::make_unique<AcDbDatabase>();
    m_id = AcDbObjectId();
}

} // namespace

namespace {

/// Records what the core tells the undo engine, interleaved with the
/// reactors' log.
class RecordingUndo : public cad::UndoRecorder {
public:
    void objectWillBeModified(AcDbObject& obj) override {
        if (obj.objectId() == g_watched) {
            // The state is still the old one: the engine files it now.
            auto* ent = TestEntity::cast(&obj);
            // The logged number proves the timing: a call that came after the change would show
            // the new value.
            g_log.push_back("U:willBeModified value=" +
                            std::to_string(static_cast<int>(ent->value())));
        }
    }
    // Filters by class and not by id, since a newly appended entity is not the watched one.
    void objectAppended(AcDbObject& obj) override {
        if (TestEntity::cast(&obj) != nullptr)
            g_log.push_back("U:appended");
    }
    void objectWillBeErased(AcDbObject& obj, bool erasing) override {
        if (obj.objectId() == g_watched)
            g_log.push_back(erasing ? "U:willBeErased(1)" : "U:willBeErased(0)");
    }
    bool isUndoing() const override { return undoing; }
    bool undoing = false;
};

TEST_F(NotifyTest, UndoRecorderHearsFirstWritesBeforeReactorsAndNothingWhileUndoing) {
    auto owned = std::make_unique<RecordingUndo>();
    // The database takes over the recorder, so this raw pointer is the only way left to switch
    // undoing. It is valid until the recorder is replaced at the end.
    RecordingUndo* undo = owned.get();
    m_db->setUndoRecorder(std::move(owned));
    ASSERT_EQ(m_db->undoRecorder(), undo);

    TestEntity* ent = open(AcDb::kForWrite);
    ent->setValue(5.0);
    ent->setValue(6.0);
    EXPECT_EQ(ent->erase(), Acad::eOk);
    ent->close();
    // Value 1 shows that the recorder is asked before the first write; the write of 6.0 adds no
    // second entry. willBeErased is logged at the erase call itself, ahead of everything the close
    // sends.
    EXPECT_LOG(Log{"U:willBeModified value=1"} + kOpenedForModify +
               Log{"U:willBeErased(1)", "T:modified", "P:modified", "T:modifiedGraphics",
                   "P:modifiedGraphics", "T:erased(1)", "P:erased(1)", "D:objectModified",
                   "D:objectErased(1)", "T:objectClosed"});

    g_log.clear();
    appendTestEntity(m_db.get());
    // The database reactor is still attached, but it filters by the watched id, and the new entity
    // has another one.
    EXPECT_LOG(Log{"U:appended"});

    g_log.clear();
    undo->undoing = true;
    ent = open(AcDb::kForWrite, true);
    // The object's answer follows the flag of the recorder installed in its database.
    EXPECT_TRUE(ent->isUndoing());
    EXPECT_EQ(ent->erase(false), Acad::eOk);
    ent->close();
    EXPECT_LOG(kOpenedForModify +
               Log{"T:erased(0)", "P:erased(0)", "D:objectErased(0)", "T:objectClosed"})
        << "an unerase by undo is notified like any other, and not recorded";

    g_log.clear();
    undo->undoing = false;
    m_db->disableUndoRecording(true);
    ent = open(AcDb::kForWrite);
    ent->setValue(7.0);
    ent->close();
    // With recording disabled no "U:" entry comes before the reactors, although undoing is off
    // again.
    EXPECT_EQ(g_log.front(), "T:openedForModify");
    m_db->setUndoRecorder(nullptr);
}

TEST_F(NotifyTest, ChangesOfAnOwnedEntityReachTheOwnersReactors) {
    // Collects pairs of owner and changed part, so the test can check both who was told and about
    // what.
    struct SubWatcher : AcDbObjectReactor {
        void subObjModified(const AcDbObject* owner, const AcDbObject* sub) override {
            seen.push_back({owner->objectId(), sub->objectId()});
        }
        std::vector<std::pair<AcDbObjectId, AcDbObjectId>> seen;
    } watcher;
    TestEntity* owner = open(AcDb::kForWrite);
    owner->addReactor(&watcher);
    owner->close();

    auto* sub = new TestEntity();
    AcDbObjectId subId;
    ASSERT_EQ(m_db->addAcDbObject(subId, sub), Acad::eOk);
    // The owner is set within the first open, so the close that follows still counts as an append
    // and not as a change of the part.
    sub->setOwnerId(m_id);
    sub->close();
    EXPECT_TRUE(watcher.seen.empty()) << "an append is not a change of the owner's part";

    TestEntity* part = nullptr;
    ASSERT_EQ(acdbOpenObject(part, subId, AcDb::kForWrite), Acad::eOk);
    part->setValue(3.0);
    part->close();
    ASSERT_EQ(watcher.seen.size(), 1u);
    EXPECT_EQ(watcher.seen[0].first, m_id);
    EXPECT_EQ(watcher.seen[0].second, subId);
    owner = open(AcDb::kForRead);
    // The watcher is a local, while the entity lives on until the fixture goes; it must be off the
    // entity's list by then. A read open is enough for that.
    owner->removeReactor(&watcher);
    owner->close();
}

// Makes no copies. deepClone maps the source to itself and succeeds, wblockClone fails with
// eNotApplicable, so the caller can tell which of the two was reached.
class FakeCloneEngine : public cad::CloneEngine {
public:
    Acad::ErrorStatus deepClone(const AcDbObject& source, AcDbObject*, AcDbObject*& pClone,
                                AcDbIdMapping& idMap, bool isPrimary) override {
        pClone = nullptr;
        idMap.assign(AcDbIdPair(source.objectId(), source.objectId(), false, isPrimary));
        return Acad::eOk;
    }
    Acad::ErrorStatus wblockClone(const AcDbObject&, AcRxObject*, AcDbObject*& pClone,
                                  AcDbIdMapping&, bool) override {
        pClone = nullptr;
        return Acad::eNotApplicable;
    }
};

TEST_F(NotifyTest, DefaultCloningGoesToTheInstalledCloneEngine) {
    // The engine is a process-wide setting and the fake is a local, so the former one is put back
    // before the test returns.
    cad::CloneEngine* previous = cad::cloneEngine();
    FakeCloneEngine engine;
    cad::setCloneEngine(&engine);
    TestEntity* ent = open(AcDb::kForRead);
    AcDbIdMapping map;
    AcDbObject* clone = nullptr;
    EXPECT_EQ(ent->deepClone(nullptr, clone, map), Acad::eOk);
    // Only the key of this pair matters; compute() looks it up and fills in the rest. The call
    // above passed no isPrimary, so the check below also pins its default as true.
    AcDbIdPair pair(m_id, AcDbObjectId(), false);
    ASSERT_TRUE(map.compute(pair));
    EXPECT_TRUE(pair.isPrimary());
    EXPECT_EQ(ent->wblockClone(nullptr, clone, map), Acad::eNotApplicable);
    ent->close();
    cad::setCloneEngine(previous);
}

} // namespace
