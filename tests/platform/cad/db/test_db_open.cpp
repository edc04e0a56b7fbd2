// The open protocol: which opens coexist, the statuses of the ones that do
// not (by their numbers), class checks, guards, ids, handles and ads names.
#include "platform/cad/db/DbInternals.h"
#include "platform/cad/db/db.h"
#include "tests/platform/cad/db/TestEntity.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

// Each test starts with its own database holding one closed entity of value 1.0.
class OpenTest : public testing::Test {
protected:
    void SetUp() override { m_id = appendTestEntity(m_db.get(), 1.0); }
    std::unique_ptr<AcDbDatabase> m_db = std::make_unique<AcDbDatabase>();
    AcDbObjectId m_id;
};

// Pins the statuses as plain numbers: inserting or reordering an enumerator would compile
// everywhere but fail here.
TEST_F(OpenTest, StatusNumbersThePlugInsTest) {
    EXPECT_EQ(Acad::eOk, 0);
    EXPECT_EQ(Acad::eNullObjectId, 16);
    EXPECT_EQ(Acad::eWasOpenedForWrite, 80);
    EXPECT_EQ(Acad::eWasOpenedForRead, 81);
    EXPECT_EQ(Acad::eWasOpenedForNotify, 82);
    EXPECT_STREQ(acadErrorStatusText(Acad::eWasOpenedForNotify), "eWasOpenedForNotify");
}

// The opens already in force on the entity when the second one is tried.
enum class Held { kNothing, kRead, kTwoReads, kWrite, kNotify };

struct OpenCase {
    Held held;
    AcDb::OpenMode mode;
    Acad::ErrorStatus expected;
};

// OpenTest already derives from testing::Test, so the parameter comes through WithParamInterface;
// TestWithParam would add a second Test base.
class OpenModes : public OpenTest, public testing::WithParamInterface<OpenCase> {};

// Sets up the held opens, tries the second one, then closes everything and opens for write. That
// last step fails if any close left a reader, a writer or a notify state behind.
TEST_P(OpenModes, SecondOpenGetsTheStatusOfTheTable) {
    const OpenCase& c = GetParam();
    std::vector<AcDbObject*> held;
    // The ASSERT leaves the lambda before push_back, so a failed open never puts a null pointer
    // into the list that is closed later.
    auto hold = [&](AcDb::OpenMode mode) {
        AcDbObject* obj = nullptr;
        ASSERT_EQ(acdbOpenAcDbObject(obj, m_id, mode), Acad::eOk);
        held.push_back(obj);
    };
    switch (c.held) {
    case Held::kNothing:
        break;
    case Held::kRead:
        hold(AcDb::kForRead);
        break;
    case Held::kTwoReads:
        hold(AcDb::kForRead);
        hold(AcDb::kForRead);
        break;
    case Held::kWrite:
        hold(AcDb::kForWrite);
        break;
    case Held::kNotify:
        hold(AcDb::kForNotify);
        break;
    }
    AcDbObject* second = nullptr;
    EXPECT_EQ(acdbOpenAcDbObject(second, m_id, c.mode), c.expected);
    if (c.expected == Acad::eOk) {
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->close(), Acad::eOk);
    } else {
        EXPECT_EQ(second, nullptr);
    }
    for (AcDbObject* obj : held)
        EXPECT_EQ(obj->close(), Acad::eOk);
    // Every open was closed: a writer gets in again.
    AcDbObject* writer = nullptr;
    ASSERT_EQ(acdbOpenAcDbObject(writer, m_id, AcDb::kForWrite), Acad::eOk);
    writer->close();
}

// A refused open gets the status of whoever holds the object, not of the mode asked for. Opening
// for notify succeeds in each state listed, and a notify holder turns away only writers.
INSTANTIATE_TEST_SUITE_P(
    Table, OpenModes,
    testing::Values(OpenCase{Held::kNothing, AcDb::kForRead, Acad::eOk},
                    OpenCase{Held::kNothing, AcDb::kForWrite, Acad::eOk},
                    OpenCase{Held::kNothing, AcDb::kForNotify, Acad::eOk},
                    OpenCase{Held::kRead, AcDb::kForRead, Acad::eOk},
                    OpenCase{Held::kTwoReads, AcDb::kForRead, Acad::eOk},
                    OpenCase{Held::kRead, AcDb::kForWrite, Acad::eWasOpenedForRead},
                    OpenCase{Held::kRead, AcDb::kForNotify, Acad::eOk},
                    OpenCase{Held::kWrite, AcDb::kForRead, Acad::eWasOpenedForWrite},
                    OpenCase{Held::kWrite, AcDb::kForWrite, Acad::eWasOpenedForWrite},
                    OpenCase{Held::kWrite, AcDb::kForNotify, Acad::eOk},
                    OpenCase{Held::kNotify, AcDb::kForRead, Acad::eOk},
                    OpenCase{Held::kNotify, AcDb::kForWrite, Acad::eWasOpenedForNotify},
                    OpenCase{Held::kNotify, AcDb::kForNotify, Acad::eOk}));

TEST_F(OpenTest, NullUnboundAndErasedIds) {
    AcDbObject* obj = nullptr;
    EXPECT_EQ(acdbOpenAcDbObject(obj, AcDbObjectId(), AcDb::kForRead), Acad::eNullObjectId);

    AcDbObjectId forward;
    // With true as second argument an unknown handle yields an id that has no object yet. Such an
    // id is not null, so opening it gives eUnknownHandle and not eNullObjectId.
    ASSERT_EQ(m_db->getAcDbObjectId(forward, true, AcDbHandle(0xABCDEF)), Acad::eOk);
    EXPECT_FALSE(forward.isValid());
    EXPECT_EQ(acdbOpenAcDbObject(obj, forward, AcDb::kForRead), Acad::eUnknownHandle);

    ASSERT_EQ(acdbOpenAcDbObject(obj, m_id, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(obj->erase(), Acad::eOk);
    EXPECT_TRUE(obj->isErased());
    obj->close();
    EXPECT_TRUE(m_id.isErased());
    EXPECT_EQ(acdbOpenAcDbObject(obj, m_id, AcDb::kForRead), Acad::eWasErased);
    // The same open succeeds once the last argument admits erased objects.
    ASSERT_EQ(acdbOpenAcDbObject(obj, m_id, AcDb::kForRead, true), Acad::eOk);
    obj->close();
}

TEST_F(OpenTest, WrongClassIsClosedAgainAndFails) {
    AcDbDictionary* dict = nullptr;
    // The id is good and the object could be opened, so only the class check fails. The pointer
    // must come back null, as the caller has nothing to close.
    EXPECT_EQ(acdbOpenObject(dict, m_id, AcDb::kForWrite), Acad::eNotThatKindOfClass);
    EXPECT_EQ(dict, nullptr);
    AcDbEntity* ent = nullptr;
    EXPECT_EQ(acdbOpenAcDbEntity(ent, m_db->namedObjectsDictionaryId(), AcDb::kForWrite),
              Acad::eNotThatKindOfClass);
    // Neither failed open left its object open.
    AcDbObject* obj = nullptr;
    // A write open is the strictest probe: any open left over from the failures above would refuse
    // it.
    ASSERT_EQ(acdbOpenAcDbObject(obj, m_id, AcDb::kForWrite), Acad::eOk);
    obj->close();
    ASSERT_EQ(acdbOpenAcDbObject(obj, m_db->namedObjectsDictionaryId(), AcDb::kForWrite),
              Acad::eOk);
    obj->close();
    ASSERT_EQ(acdbOpenAcDbEntity(ent, m_id, AcDb::kForRead), Acad::eOk);
    EXPECT_TRUE(ent->isKindOf(TestEntity::desc()));
    ent->close();
}

TEST_F(OpenTest, EnabledStatesFollowTheMode) {
    AcDbObject* obj = nullptr;
    ASSERT_EQ(acdbOpenAcDbObject(obj, m_id, AcDb::kForRead), Acad::eOk);
    EXPECT_TRUE(obj->isReadEnabled());
    EXPECT_FALSE(obj->isWriteEnabled());
    EXPECT_FALSE(obj->isNotifyEnabled());
    // Upgrade and downgrade change the mode of the same open, so one close at the end is enough.
    EXPECT_EQ(obj->upgradeOpen(), Acad::eOk);
    EXPECT_TRUE(obj->isWriteEnabled());
    EXPECT_TRUE(obj->isReadEnabled());
    EXPECT_EQ(obj->downgradeOpen(), Acad::eOk);
    EXPECT_FALSE(obj->isWriteEnabled());
    EXPECT_TRUE(obj->isReadEnabled());
    obj->close();
    // The object stays in the database after the close, so it can still be asked for its state.
    EXPECT_FALSE(obj->isReadEnabled());

    ASSERT_EQ(acdbOpenAcDbObject(obj, m_id, AcDb::kForNotify), Acad::eOk);
    EXPECT_TRUE(obj->isNotifyEnabled());
    EXPECT_TRUE(obj->isReadEnabled()) << "reactors read the object they are told about";
    EXPECT_FALSE(obj->isWriteEnabled());
    obj->close();

    // Never added to a database, so the test still owns it and deletes it.
    auto* fresh = new TestEntity();
    EXPECT_TRUE(fresh->isWriteEnabled()) << "a new object is filled before it is added";
    EXPECT_TRUE(fresh->objectId().isNull());
    delete fresh;
}

TEST_F(OpenTest, UpgradeNeedsTheOnlyReader) {
    AcDbObject* a = nullptr;
    AcDbObject* b = nullptr;
    ASSERT_EQ(acdbOpenAcDbObject(a, m_id, AcDb::kForRead), Acad::eOk);
    ASSERT_EQ(acdbOpenAcDbObject(b, m_id, AcDb::kForRead), Acad::eOk);
    // The caller counts as one of the two readers. Once the other has closed, the same call
    // succeeds.
    EXPECT_EQ(a->upgradeOpen(), Acad::eHadMultipleReaders);
    b->close();
    EXPECT_EQ(a->upgradeOpen(), Acad::eOk);
    a->close();
}

TEST_F(OpenTest, ProtocolMisuseIsCaught) {
    AcDbObject* obj = nullptr;
    ASSERT_EQ(acdbOpenAcDbObject(obj, m_id, AcDb::kForRead), Acad::eOk);
    // m_id names the fixture's TestEntity, so the cast needs no class check.
    auto* ent = static_cast<TestEntity*>(obj);
#ifdef NDEBUG
    // Builds with NDEBUG report misuse through the status and leave the value as it was; the
    // others stop the process with a message.
    EXPECT_EQ(ent->setValue(5.0), Acad::eNotOpenForWrite);
    EXPECT_EQ(ent->value(), 1.0);
    ent->close();
    EXPECT_EQ(ent->close(), Acad::eNotOpenForRead);
#else
    EXPECT_DEATH(ent->setValue(5.0), "not open for write");
    // EXPECT_DEATH runs its statement in a child process, so here the entity is still open and has
    // to be closed before the second misuse is tried.
    ent->close();
    EXPECT_DEATH(ent->close(), "not open");
#endif
}

TEST_F(OpenTest, GuardClosesOnEveryPathAndDeletesNewObjects) {
    {
        // The end of this block is what closes the write open; the guard further down could not
        // open for write otherwise. The second guard fails meanwhile and holds nothing.
        AcDbObjectPointer<TestEntity> ent(m_id, AcDb::kForWrite);
        ASSERT_EQ(ent.openStatus(), Acad::eOk);
        ent->setValue(2.0);
        AcDbObjectPointer<TestEntity> again(m_id, AcDb::kForRead);
        EXPECT_EQ(again.openStatus(), Acad::eWasOpenedForWrite);
        EXPECT_FALSE(again);
    }
    {
        AcDbObjectPointer<AcDbDictionary> wrong(m_id, AcDb::kForRead);
        EXPECT_EQ(wrong.openStatus(), Acad::eNotThatKindOfClass);
    }
    AcDbObjectPointer<TestEntity> ent(m_id, AcDb::kForWrite);
    ASSERT_EQ(ent.openStatus(), Acad::eOk);
    // The value written under the first guard was kept when its destructor closed the entity.
    EXPECT_EQ(ent->value(), 2.0);
    EXPECT_EQ(ent.close(), Acad::eOk);
    // Leak checking of the sanitizer build proves the new object is deleted.
    AcDbObjectPointer<TestEntity> fresh(new TestEntity(3.0));
    EXPECT_EQ(fresh->value(), 3.0);
}

TEST_F(OpenTest, AssigningAGuardClosesWhatItHeldAndTakesTheOther) {
    AcDbObjectPointer<TestEntity> held(m_id, AcDb::kForWrite);
    ASSERT_TRUE(held);
    AcDbObjectPointer<TestEntity> empty;
    // Assigning an empty guard is a way to release: held gives up its write open and takes over
    // nothing.
    held = std::move(empty);
    EXPECT_FALSE(held);
    // The write open was closed by the assignment, so the id opens again.
    AcDbObjectPointer<TestEntity> reader(m_id, AcDb::kForRead);
    ASSERT_TRUE(reader);
    held = std::move(reader);
    // The open moves and is not doubled, so the source must be empty or the entity would be closed
    // twice.
    EXPECT_FALSE(reader);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->objectId(), m_id);
    // The temporary guard's refusal proves that the read open survived the move.
    EXPECT_EQ(AcDbObjectPointer<TestEntity>(m_id, AcDb::kForWrite).openStatus(),
              Acad::eWasOpenedForRead);
}

TEST_F(OpenTest, IdsHandlesAndAdsNames) {
    const AcDbObjectId second = appendTestEntity(m_db.get());
    EXPECT_NE(m_id.asOldId(), 0);
    EXPECT_NE(m_id.asOldId(), second.asOldId());
    EXPECT_EQ(AcDbObjectId().asOldId(), 0);
    EXPECT_EQ(m_id.database(), m_db.get());
    // Handles are given out in rising order, so the entity appended later has the larger one.
    EXPECT_LT(m_id.handle(), second.handle());

    const std::string hex = second.handle().text();
    EXPECT_EQ(AcDbHandle(hex.c_str()), second.handle());
    EXPECT_EQ(AcDbHandle("1f").value(), 0x1Fu);
    // Text that is no hexadecimal number gives a null handle. So do the 17 digits below, since 64
    // bits hold at most 16.
    EXPECT_TRUE(AcDbHandle("xyz").isNull());
    EXPECT_TRUE(AcDbHandle("12345678901234567").isNull());
    AcDbObjectId byHandle;
    ASSERT_EQ(m_db->getAcDbObjectId(byHandle, false, second.handle()), Acad::eOk);
    EXPECT_EQ(byHandle, second);
    // With false as second argument an unknown handle is an error and no id is made for it.
    EXPECT_EQ(m_db->getAcDbObjectId(byHandle, false, AcDbHandle(0xFFFFFF)), Acad::eUnknownHandle);

    ads_name name;
    ASSERT_EQ(acdbGetAdsName(name, second), Acad::eOk);
    AcDbObjectId back;
    ASSERT_EQ(acdbGetObjectId(back, name), Acad::eOk);
    EXPECT_EQ(back, second);

    // Each entry spoils the first half, the second half or both, so the lookup has to check the
    // two numbers independently.
    const ads_name bogus[] = {{0, name[1]}, {999999, name[1]}, {name[0], 987654}, {-1, -1}};
    for (const auto& bad : bogus) {
        EXPECT_EQ(acdbGetObjectId(back, bad), Acad::eInvalidAdsName);
        // back held a valid id before the first round; a failed lookup must clear it and not leave
        // the old answer standing.
        EXPECT_TRUE(back.isNull());
    }
    // The name is only a pair of numbers and outlives the database, so the lookup has to notice
    // that its drawing is gone.
    m_db.reset();
    EXPECT_EQ(acdbGetObjectId(back, name), Acad::eInvalidAdsName)
        << "a name of a closed drawing denotes nothing";
}

TEST_F(OpenTest, HandlesStayUniqueWhenReadersBringTheirOwn) {
    // false leaves out the default drawing contents, as a reader does that brings its own objects.
    auto db = std::make_unique<AcDbDatabase>(false);
    auto* ent = new TestEntity();
    AcDbObjectId id;
    ASSERT_EQ(cad::DbInternals::addObjectWithHandle(*db, ent, AcDbHandle(0x500), id), Acad::eOk);
    cad::DbInternals::closeQuietly(*ent);
    auto* clash = new TestEntity();
    AcDbObjectId clashId;
    EXPECT_EQ(cad::DbInternals::addObjectWithHandle(*db, clash, AcDbHandle(0x500), clashId),
              Acad::eHandleInUse);
    // The refused object was not taken over by the database, so it is still the caller's to
    // delete.
    delete clash;
    // Adding an object at 0x500 pushed the seed beyond it. Lowering the seed to 0x100 is refused,
    // as later objects could then be given handles already in use.
    EXPECT_GT(db->handseed().value(), 0x500u);
    EXPECT_EQ(db->setHandseed(AcDbHandle(0x100)), Acad::eInvalidInput);
    auto* next = new AcDbDictionary();
    AcDbObjectId nextId;
    ASSERT_EQ(db->addAcDbObject(nextId, next), Acad::eOk);
    // An object added without a handle of its own is numbered from the raised seed, above the one
    // brought in.
    EXPECT_GT(nextId.handle().value(), 0x500u);
    cad::DbInternals::closeQuietly(*next);
}

} // namespace
