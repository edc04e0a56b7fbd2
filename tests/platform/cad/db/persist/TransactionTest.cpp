// The transaction manager: objects held until the end, nesting, abort
// rolling back through the undo filing, and the graphics flush record.
#include "tests/platform/cad/db/persist/PersistFixture.h"

#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbOpenObject.h"
#include "platform/cad/db/AcTransactionManager.h"
#include "platform/cad/db/entities/AcDbLine.h"
#include "platform/cad/db/persist/TransactionEngine.h"
#include "platform/cad/db/persist/UndoManager.h"

#include <gtest/gtest.h>

namespace {

// Each test gets its own database with two notes and a line, while the transaction manager is one
// instance shared by all tests. Objects fetched with getObject belong to the transaction: a test
// never closes them itself, and their changes are announced when the outermost transaction ends.
class TransactionTest : public ::testing::Test {
protected:
    void SetUp() override {
        tm = actrTransactionManager;
        ASSERT_NE(tm, nullptr);
        first = addNote(&db, "FIRST", 1);
        second = addNote(&db, "SECOND", 2);
        line = addLine(&db, {0, 0, 0}, {1, 0, 0});
        // Drops the records of the three additions above, so a later eNothingToUndo speaks for the
        // test alone.
        cad::UndoManager::of(&db)->clear();
    }
    void TearDown() override {
        // A failed ASSERT leaves the test body with transactions still open on the shared manager.
        // They are aborted here because TearDown runs before the db member is destroyed.
        while (tm->numActiveTransactions() > 0)
            tm->abortTransaction();
    }

    // The pointer stays owned by the top transaction, so callers must not close it. A failed open
    // is reported but does not stop the test.
    PersistNote* get(AcDbObjectId id, AcDb::OpenMode mode) {
        AcDbObject* obj = nullptr;
        EXPECT_EQ(tm->getObject(obj, id, mode), Acad::eOk);
        return PersistNote::cast(obj);
    }

    AcDbDatabase db;
    AcTransactionManager* tm = nullptr;
    AcDbObjectId first, second, line;
};

TEST_F(TransactionTest, TheManagerIsRegisteredAndRefusesWorkWithoutATransaction) {
    EXPECT_EQ(tm, &cad::TransactionManagerImpl::instance());
    AcDbObject* obj = nullptr;
    EXPECT_EQ(tm->getObject(obj, first, AcDb::kForRead), Acad::eNoActiveTransactions);
    EXPECT_EQ(tm->endTransaction(), Acad::eNoActiveTransactions);
    EXPECT_EQ(tm->abortTransaction(), Acad::eNoActiveTransactions);
    EXPECT_EQ(tm->topTransaction(), nullptr);
}

TEST_F(TransactionTest, ObjectsStayOpenUntilTheEndAndAreGivenOnceUpgradedWhenAsked) {
    EventLog log(&db);
    AcTransaction* tr = tm->startTransaction();
    EXPECT_EQ(tm->topTransaction(), tr);
    PersistNote* a = get(first, AcDb::kForRead);
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->isWriteEnabled());
    // Asking again in a stronger mode upgrades the object already held. The pointer is the same,
    // so the write state shows through a as well.
    PersistNote* again = get(first, AcDb::kForWrite);
    EXPECT_EQ(again, a);
    EXPECT_TRUE(a->isWriteEnabled());
    a->setValue(10);
    AcDbObject* elsewhere = nullptr;
    // The transaction keeps the note open for write, so even a read from outside is refused.
    EXPECT_EQ(acdbOpenAcDbObject(elsewhere, first, AcDb::kForRead), Acad::eWasOpenedForWrite);
    AcArray<AcDbObject*> held;
    tr->getAllObjects(held);
    // Two getObject calls for one id give one entry, not two.
    EXPECT_EQ(held.length(), 1);
    // The value is already 10 here, but "modified" is sent only when the object is closed at the
    // end.
    EXPECT_TRUE(log.events.empty());

    ASSERT_EQ(tm->endTransaction(), Acad::eOk);
    EXPECT_EQ(log.events, std::vector<std::string>{"modified " + handleText(first)});
    EXPECT_EQ(noteValue(first), 10);
    EXPECT_EQ(tm->numActiveTransactions(), 0);
}

TEST_F(TransactionTest, AbortPutsBackWhatChangedAndRemovesWhatWasAdded) {
    EventLog log(&db);
    tm->startTransaction();
    PersistNote* a = get(first, AcDb::kForWrite);
    a->setValue(10);
    AcDbObject* erasedObj = nullptr;
    ASSERT_EQ(tm->getObject(erasedObj, second, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(erasedObj->erase(), Acad::eOk);
    AcDbObject* spaceObj = nullptr;
    ASSERT_EQ(tm->getObject(spaceObj, db.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    auto* added = new AcDbLine(AcGePoint3d(5, 5, 0), AcGePoint3d(6, 6, 0));
    AcDbObjectId addedId;
    ASSERT_EQ(AcDbBlockTableRecord::cast(spaceObj)->appendAcDbEntity(addedId, added), Acad::eOk);
    // Hands the new line to the transaction, which then closes it along with the objects it opened
    // itself.
    ASSERT_EQ(tm->addNewlyCreatedDBRObject(added), Acad::eOk);
    // Changed outside the transaction meanwhile: rolled back too.
    AcDbLine* plain = nullptr;
    ASSERT_EQ(acdbOpenObject(plain, line, AcDb::kForWrite), Acad::eOk);
    plain->setStartPoint(AcGePoint3d(9, 9, 0));
    plain->close();
    // The plain close above has already sent its own notification. Clearing here leaves only what
    // the abort sends.
    log.events.clear();

    ASSERT_EQ(tm->abortTransaction(), Acad::eOk);
    EXPECT_EQ(noteValue(first), 1);
    EXPECT_FALSE(second.isErased());
    // The id outlives the rollback and reads as erased, because taking back an append does not
    // invalidate the id.
    EXPECT_TRUE(addedId.isErased());
    EXPECT_EQ(liveEntities(db.modelSpaceId()), std::vector<AcDbObjectId>{line});
    EXPECT_EQ(lineStart(line), AcGePoint3d(0, 0, 0));
    // Nobody heard of the aborted changes; the added line is announced out.
    EXPECT_EQ(log.events, std::vector<std::string>{"unappended " + handleText(addedId)});
    // Everything is closed, and the undo stack has no trace of it.
    for (AcDbObjectId id : {first, second, db.modelSpaceId(), line}) {
        // A write open fails while anyone else has the object open, so success for each id shows
        // that the abort closed it.
        AcDbObject* obj = nullptr;
        ASSERT_EQ(acdbOpenAcDbObject(obj, id, AcDb::kForWrite), Acad::eOk);
        obj->close();
    }
    cad::UndoManager* undo = cad::UndoManager::of(&db);
    EXPECT_EQ(undo->undo(), Acad::eNothingToUndo);
}

TEST_F(TransactionTest, AbortOfAnInnerTransactionKeepsTheOuterOnesWork) {
    tm->startTransaction();
    PersistNote* a = get(first, AcDb::kForWrite);
    a->setValue(10);

    tm->startTransaction();
    EXPECT_EQ(tm->numActiveTransactions(), 2);
    // The note is already held by the outer transaction. The inner one gets the same pointer and
    // adds a second level of change: 1, then 10 outside, then 20 inside.
    EXPECT_EQ(get(first, AcDb::kForWrite), a);
    a->setValue(20);
    PersistNote* b = get(second, AcDb::kForWrite);
    b->setValue(30);
    ASSERT_EQ(tm->abortTransaction(), Acad::eOk);

    // The outer transaction still holds its object, with its own change.
    EXPECT_TRUE(a->isWriteEnabled());
    // Read through the pointer because the note is still open for write, and noteValue would give
    // -1.
    EXPECT_EQ(a->value(), 10);
    // Only the inner transaction held this note, so the abort both restored the 2 and closed it.
    // Otherwise noteValue could not open it.
    EXPECT_EQ(noteValue(second), 2);

    tm->startTransaction();
    PersistNote* c = get(second, AcDb::kForWrite);
    c->setValue(40);
    ASSERT_EQ(tm->endTransaction(), Acad::eOk);
    // Ending the inner one hands its objects to the outer one.
    EXPECT_TRUE(c->isWriteEnabled());
    ASSERT_EQ(tm->endTransaction(), Acad::eOk);
    EXPECT_EQ(noteValue(first), 10);
    EXPECT_EQ(noteValue(second), 40);

    // An abort of the outer one after a committed inner one takes both back.
    tm->startTransaction();
    get(first, AcDb::kForWrite)->setValue(50);
    // The inner end is provisional. The 60 goes back to 40, the value left by the last outermost
    // end, and not to the 2 of the set-up.
    tm->startTransaction();
    get(second, AcDb::kForWrite)->setValue(60);
    tm->endTransaction();
    ASSERT_EQ(tm->abortTransaction(), Acad::eOk);
    EXPECT_EQ(noteValue(first), 10);
    EXPECT_EQ(noteValue(second), 40);
}

TEST_F(TransactionTest, AbortRestoresEvenWhenTheDrawingRecordsNoUndo) {
    // Rollback must not depend on this switch: the abort still needs the old value 1 while the
    // drawing records nothing for undo.
    db.disableUndoRecording(true);
    tm->startTransaction();
    get(first, AcDb::kForWrite)->setValue(10);
    ASSERT_EQ(tm->abortTransaction(), Acad::eOk);
    EXPECT_EQ(noteValue(first), 1);
    db.disableUndoRecording(false);
}

TEST_F(TransactionTest, GraphicsFlushesAreCounted) {
    auto& manager = cad::TransactionManagerImpl::instance();
    int heard = 0;
    // The handler captures a local by reference and the manager outlives the test, so it has to be
    // removed before returning.
    manager.setFlushHandler([&heard] { ++heard; });
    // The count runs on for the life of the manager, so the checks use differences from this
    // value.
    const int before = manager.graphicsFlushCount();
    tm->queueForGraphicsFlush();
    EXPECT_EQ(manager.pendingFlushRequests(), 1);
    tm->flushGraphics();
    EXPECT_EQ(manager.graphicsFlushCount(), before + 1);
    EXPECT_EQ(manager.pendingFlushRequests(), 0);
    EXPECT_EQ(heard, 1);

    // The return value is the previous setting: true here, and false when it is switched back on
    // below.
    EXPECT_TRUE(tm->enableGraphicsFlush(false));
    tm->queueForGraphicsFlush();
    tm->flushGraphics();
    EXPECT_EQ(manager.graphicsFlushCount(), before + 1);
    // A flush while disabled neither counts nor consumes the request, which stays pending for the
    // first flush after enabling.
    EXPECT_EQ(manager.pendingFlushRequests(), 1);
    EXPECT_FALSE(tm->enableGraphicsFlush(true));
    tm->flushGraphics();
    EXPECT_EQ(manager.graphicsFlushCount(), before + 2);
    manager.setFlushHandler(nullptr);
}

} // namespace
