// Undo and redo of modify, append and erase: restored states, the order of
// the notifications, groups and marks, and refusals that change nothing.
#include "tests/platform/cad/db/persist/PersistFixture.h"

#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbObjectPointer.h"
#include "platform/cad/db/AcDbOpenObject.h"
#include "platform/cad/db/AcTransactionManager.h"
#include "platform/cad/db/entities/AcDbLine.h"
#include "platform/cad/db/entities/AcDbText.h"
#include "platform/cad/db/persist/UndoManager.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using cad::UndoManager;

/// Records what a transient reactor hears of one object.
class NoteWatcher : public AcDbObjectReactor {
public:
    void modifyUndone(const AcDbObject*) override { heard.push_back("modifyUndone"); }
    void modified(const AcDbObject*) override { heard.push_back("modified"); }
    void erased(const AcDbObject*, Adesk::Boolean erasing) override {
        // The digit has the same meaning as in EventLog: 1 for an erase, 0 for an unerase.
        heard.push_back(erasing ? "erased 1" : "erased 0");
    }
    std::vector<std::string> heard;
};

// Provides a database with two notes (values 1 and 7) and one line, all outside the undo history.
// The later groups of tests in other namespace blocks use it too.
class UndoTest : public ::testing::Test {
protected:
    void SetUp() override {
        undo = UndoManager::of(&db);
        ASSERT_NE(undo, nullptr);
        note = addNote(&db, "NOTE", 1, "first");
        other = addNote(&db, "OTHER", 7);
        kept = addLine(&db, {0, 0, 0}, {1, 0, 0});
        // Without this the set-up additions would count as undoable changes, and the group counts
        // and eNothingToUndo checks below would be off.
        undo->clear();
    }

    // Opens erased notes too. The "?" marks a failed open and cannot be confused with an empty
    // label, which is what the second note has.
    std::string label(AcDbObjectId id) {
        PersistNote* n = nullptr;
        if (acdbOpenObject(n, id, AcDb::kForRead, true) != Acad::eOk)
            return "?";
        std::string s = n->label();
        n->close();
        return s;
    }

    AcDbDatabase db;
    UndoManager* undo = nullptr;
    AcDbObjectId note, other, kept;
};

TEST_F(UndoTest, UndoRestoresModifiedRemovesAppendedUnerasesErasedAndRedoReverses) {
    {
        PersistNote* n = nullptr;
        ASSERT_EQ(acdbOpenObject(n, note, AcDb::kForWrite), Acad::eOk);
        // Set before the history is cleared, so the pointer to other belongs to the starting state
        // that undo has to bring back.
        n->setTarget(other);
        n->close();
    }
    undo->clear();

    undo->beginGroup("EDIT");
    // The note is opened for write twice in this group, going 1, 2, 3. Undo must return to 1, the
    // state before the group, and redo to 3, without stopping at 2.
    setNoteValue(note, 2);
    {
        PersistNote* n = nullptr;
        ASSERT_EQ(acdbOpenObject(n, note, AcDb::kForWrite), Acad::eOk);
        n->setTarget(AcDbObjectId());
        n->setValue(3);
        n->close();
    }
    // An append touches two objects, the new line and the model space that lists it, and both show
    // up in the notifications below.
    const AcDbObjectId added = addLine(&db, {5, 5, 0}, {6, 6, 0});
    ASSERT_EQ(setErased(kept, true), Acad::eOk);
    ASSERT_EQ(undo->endGroup(), Acad::eOk);
    ASSERT_EQ(undo->numUndoGroups(), 1);
    EXPECT_EQ(undo->nextUndoName(), "EDIT");

    // Attached through a read open after the group has ended, so the watcher hears the undo but
    // none of the edits.
    NoteWatcher watcher;
    {
        PersistNote* n = nullptr;
        ASSERT_EQ(acdbOpenObject(n, note, AcDb::kForRead), Acad::eOk);
        n->addReactor(&watcher);
        n->close();
    }
    EventLog log(&db);
    ASSERT_EQ(undo->undo(), Acad::eOk);

    EXPECT_EQ(noteValue(note), 1);
    {
        PersistNote* n = nullptr;
        ASSERT_EQ(acdbOpenObject(n, note, AcDb::kForRead), Acad::eOk);
        EXPECT_EQ(n->target(), other);
        EXPECT_EQ(n->label(), "first");
        n->close();
    }
    EXPECT_TRUE(added.isErased());
    EXPECT_FALSE(kept.isErased());
    EXPECT_EQ(liveEntities(db.modelSpaceId()), std::vector<AcDbObjectId>{kept});
    // Last touched first: the unerased line, the added line, the model space
    // that got it, the note.
    const std::string ms = handleText(db.modelSpaceId());
    // The whole list is compared, so extra events fail too. The note appears once although the
    // group opened it twice, and an object's "modified" comes before its "erased".
    EXPECT_EQ(log.events, (std::vector<std::string>{
                              "modified " + handleText(kept), "erased " + handleText(kept) + " 0",
                              "unappended " + handleText(added), "modified " + ms,
                              "modified " + handleText(note)}));
    // The object's own reactors hear modifyUndone first, then the ordinary modified.
    EXPECT_EQ(watcher.heard, (std::vector<std::string>{"modifyUndone", "modified"}));
    EXPECT_EQ(undo->numUndoGroups(), 0);
    // Undo moves the group from one stack to the other: one group and no redo step become no group
    // and one redo step.
    EXPECT_EQ(undo->numRedoSteps(), 1);

    log.events.clear();
    watcher.heard.clear();
    ASSERT_EQ(undo->redo(), Acad::eOk);
    EXPECT_EQ(noteValue(note), 3);
    EXPECT_FALSE(added.isErased());
    EXPECT_TRUE(kept.isErased());
    EXPECT_EQ(liveEntities(db.modelSpaceId()), std::vector<AcDbObjectId>{added});
    // Redo runs in the order of the edits, the reverse of the undo list. Within one object
    // "modified" still precedes "erased".
    EXPECT_EQ(log.events, (std::vector<std::string>{
                              "modified " + handleText(note), "modified " + ms,
                              "reappended " + handleText(added), "modified " + handleText(kept),
                              "erased " + handleText(kept) + " 1"}));
    EXPECT_EQ(undo->numUndoGroups(), 1);

    // And back again: the redone group undoes like the first time.
    ASSERT_EQ(undo->undo(), Acad::eOk);
    EXPECT_EQ(noteValue(note), 1);
    EXPECT_TRUE(added.isErased());
    EXPECT_FALSE(kept.isErased());

    PersistNote* n = nullptr;
    ASSERT_EQ(acdbOpenObject(n, note, AcDb::kForRead), Acad::eOk);
    // The watcher is a local while the note lives on in the fixture's database, so it must be
    // detached before the test returns.
    n->removeReactor(&watcher);
    n->close();
}

TEST_F(UndoTest, GroupsNestEmptyGroupsVanishAndNewChangesDropRedo) {
    undo->beginGroup("OUTER");
    setNoteValue(note, 2);
    // An inner group does not become a step of its own. Its change to other joins OUTER, so the
    // count below is 1 and a single undo restores both notes.
    undo->beginGroup("INNER");
    setNoteValue(other, 8);
    undo->endGroup();
    setNoteValue(note, 3);
    undo->endGroup();
    EXPECT_EQ(undo->numUndoGroups(), 1);

    undo->beginGroup("NOTHING");
    undo->endGroup();
    EXPECT_EQ(undo->numUndoGroups(), 1);
    // Every begin has been matched by now, so a further end is an error rather than a silent
    // no-op.
    EXPECT_EQ(undo->endGroup(), Acad::eUndoNoGroupBegin);

    ASSERT_EQ(undo->undo(), Acad::eOk);
    EXPECT_EQ(noteValue(note), 1);
    EXPECT_EQ(noteValue(other), 7);

    // A command that changes nothing (U, REDO) keeps the redo step.
    undo->beginGroup("REDO");
    // Allowed inside an open group because that group holds no change. Compare the test where the
    // open group has one and undo is refused.
    EXPECT_EQ(undo->redo(), Acad::eOk);
    undo->endGroup();
    EXPECT_EQ(noteValue(note), 3);
    ASSERT_EQ(undo->undo(), Acad::eOk);
    EXPECT_EQ(undo->numRedoSteps(), 1);

    // A write outside any group drops the redo step as soon as it is made, before anything closes
    // a group around it.
    setNoteValue(other, 9);
    EXPECT_EQ(undo->numRedoSteps(), 0);
    // An empty redo stack gives the same status as an empty undo stack.
    EXPECT_EQ(undo->redo(), Acad::eNothingToUndo);
    // The loose change became a group of its own.
    ASSERT_EQ(undo->undo(), Acad::eOk);
    EXPECT_EQ(noteValue(other), 7);
    EXPECT_EQ(undo->undo(), Acad::eNothingToUndo);
}

TEST_F(UndoTest, UndoBackStopsAtTheLastMarkAndGoesToTheStartWithoutOne) {
    undo->beginGroup("A");
    setNoteValue(note, 2);
    undo->endGroup();
    // The mark lies between A and B, so going back to it undoes C and B but not A.
    undo->mark();
    undo->beginGroup("B");
    setNoteValue(note, 3);
    undo->endGroup();
    undo->beginGroup("C");
    setNoteValue(other, 8);
    undo->endGroup();

    int undone = 0;
    ASSERT_EQ(undo->undoBack(undone), Acad::eOk);
    // The note goes from 3 to 2, the value A gave it, and other from 8 to 7. The mark itself is
    // used up by the call.
    EXPECT_EQ(undone, 2);
    EXPECT_EQ(noteValue(note), 2);
    EXPECT_EQ(noteValue(other), 7);
    EXPECT_EQ(undo->numMarks(), 0);

    // One redo brings back what Back undid.
    ASSERT_EQ(undo->redo(), Acad::eOk);
    EXPECT_EQ(noteValue(note), 3);
    EXPECT_EQ(noteValue(other), 8);

    ASSERT_EQ(undo->undoBack(undone), Acad::eOk);
    // With no mark left, Back runs to the start. The count of 3 shows that the redone B and C are
    // separate groups again, next to A.
    EXPECT_EQ(undone, 3);
    EXPECT_EQ(noteValue(note), 1);

    // U passes a mark and drops it.
    undo->beginGroup("D");
    setNoteValue(note, 4);
    undo->endGroup();
    undo->mark();
    ASSERT_EQ(undo->undo(), Acad::eOk);
    EXPECT_EQ(undo->numMarks(), 0);
    EXPECT_EQ(noteValue(note), 1);
}

TEST_F(UndoTest, UndoOfAnObjectOpenElsewhereIsRefusedAndChangesNothing) {
    undo->beginGroup("EDIT");
    setNoteValue(note, 2);
    setNoteValue(other, 8);
    undo->endGroup();

    struct Case {
        AcDb::OpenMode mode;
        Acad::ErrorStatus expected;
    };
    // Each open mode that can block the undo has its own status, and each pass starts from the
    // same state because a refused undo keeps its group.
    for (const Case& c : {Case{AcDb::kForRead, Acad::eWasOpenedForRead},
                          Case{AcDb::kForWrite, Acad::eWasOpenedForWrite},
                          Case{AcDb::kForNotify, Acad::eWasOpenedForNotify}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        AcDbObject* held = nullptr;
        ASSERT_EQ(acdbOpenAcDbObject(held, note, c.mode), Acad::eOk);
        EventLog log(&db);
        EXPECT_EQ(undo->undo(), c.expected);
        // Closed before the values are read, since noteValue could not open a note held for write.
        // The log is still listening, so this also shows that closing an unchanged object
        // announces nothing.
        held->close();
        EXPECT_TRUE(log.events.empty());
        // The note that is free stays at 8 as well: an undo is refused as a whole, never carried
        // out for the objects that happen to be available.
        EXPECT_EQ(noteValue(other), 8);
        EXPECT_EQ(noteValue(note), 2);
        EXPECT_EQ(undo->numUndoGroups(), 1);
    }
    // With nothing held open, the same group now undoes normally, so the three refusals did not
    // damage its records.
    ASSERT_EQ(undo->undo(), Acad::eOk);
    EXPECT_EQ(noteValue(note), 1);
    EXPECT_EQ(noteValue(other), 7);
}

TEST_F(UndoTest, AFailingRestoreLeavesDrawingAndStacksAsTheyWere) {
    undo->beginGroup("EDIT");
    setNoteValue(note, 2);
    setNoteValue(other, 8);
    // Gives the group an append besides the two value changes, so the failed undo also has a block
    // list and an added entity to leave intact.
    const AcDbObjectId added = addLine(&db, {5, 5, 0}, {6, 6, 0});
    undo->endGroup();

    EventLog log(&db);
    // The next read of a note through the undo filer stops halfway, leaving that note partly read.
    // The fault fires once, so later reads are not affected.
    PersistNote::failNextRead(AcDb::kUndoFiler);
    EXPECT_EQ(undo->undo(), Acad::eFilerError);
    // The fault is static, so one that was never used up would otherwise hit a later read.
    PersistNote::clearFault();
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(noteValue(note), 2);
    EXPECT_EQ(noteValue(other), 8);
    // The labels are compared too because the interrupted read covers only half of the fields. A
    // note left half restored could have the right number and the wrong text.
    EXPECT_EQ(label(note), "first");
    EXPECT_EQ(label(other), "");
    EXPECT_FALSE(added.isErased());
    // Two entities are the line from the set-up and the added one.
    EXPECT_EQ(liveEntities(db.modelSpaceId()).size(), 2u);
    EXPECT_EQ(undo->numUndoGroups(), 1);
    // Nothing is left open by the failed attempt.
    AcDbObject* obj = nullptr;
    ASSERT_EQ(acdbOpenAcDbObject(obj, db.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    obj->close();

    // The group is still complete after the failure, and a second attempt without the fault
    // restores everything.
    ASSERT_EQ(undo->undo(), Acad::eOk);
    EXPECT_EQ(noteValue(note), 1);
    EXPECT_EQ(noteValue(other), 7);
    EXPECT_TRUE(added.isErased());
}

TEST_F(UndoTest, UndoWaitsForAnOpenGroupWithChanges) {
    undo->beginGroup("A");
    setNoteValue(note, 2);
    undo->endGroup();
    // This group already holds a change when undo is called, so undo is refused until it ends. It
    // does not skip the open group and undo A instead.
    undo->beginGroup("U");
    setNoteValue(other, 8);
    EXPECT_EQ(undo->undo(), Acad::eUndoOperationNotAllowed);
    undo->endGroup();
    EXPECT_EQ(noteValue(note), 2);
    // The argument is a number of groups: 2 takes back both the change of other and that of the
    // note.
    ASSERT_EQ(undo->undo(2), Acad::eOk);
    EXPECT_EQ(noteValue(note), 1);
    EXPECT_EQ(noteValue(other), 7);
}

TEST_F(UndoTest, WritesWhileRecordingIsOffAreNotUndone) {
    db.disableUndoRecording(true);
    setNoteValue(note, 5);
    // Only writes made while the switch is set go unrecorded. The note keeps its 5, and there is
    // no group to undo.
    db.disableUndoRecording(false);
    EXPECT_EQ(undo->undo(), Acad::eNothingToUndo);
    EXPECT_EQ(noteValue(note), 5);
}

TEST_F(UndoTest, AnErasedAndUndoneEraseSendsErasedFalseToTheObjectItself) {
    NoteWatcher watcher;
    {
        PersistNote* n = nullptr;
        ASSERT_EQ(acdbOpenObject(n, note, AcDb::kForRead), Acad::eOk);
        n->addReactor(&watcher);
        n->close();
    }
    undo->beginGroup("ERASE");
    ASSERT_EQ(setErased(note, true), Acad::eOk);
    undo->endGroup();
    // The erase has already notified the watcher, so it is emptied to leave only what the undo
    // sends.
    watcher.heard.clear();
    EventLog log(&db);
    ASSERT_EQ(undo->undo(), Acad::eOk);
    EXPECT_FALSE(note.isErased());
    // Limited to the events of the note, so notifications about other objects would not matter
    // here.
    EXPECT_EQ(log.of(note), (std::vector<std::string>{"modified " + handleText(note),
                                                      "erased " + handleText(note) + " 0"}));
    EXPECT_EQ(watcher.heard, (std::vector<std::string>{"modifyUndone", "modified", "erased 0"}));
    PersistNote* n = nullptr;
    // Opened without asking for erased objects, which succeeds because the note is live again.
    ASSERT_EQ(acdbOpenObject(n, note, AcDb::kForRead), Acad::eOk);
    n->removeReactor(&watcher);
    n->close();
}

} // namespace

namespace {

TEST(UndoAfterReadTest, ADrawingReadFromAFileHasNothingToUndo) {
    testing_support::TempDir dir("persist-undo");
    const std::string path = (dir / "drawing.dwg").string();
    {
        // The writing database lives only in this block, so what is checked below comes from the
        // file alone.
        AcDbDatabase db;
        addNote(&db, "NOTE", 4);
        addLine(&db, {0, 0, 0}, {1, 1, 0});
        ASSERT_EQ(db.saveAs(path.c_str()), Acad::eOk) << db.lastFileError();
    }
    // Passing false skips building a default drawing, because readDwgFile supplies the contents.
    AcDbDatabase db(false);
    ASSERT_EQ(db.readDwgFile(path.c_str()), Acad::eOk) << db.lastFileError();
    UndoManager* undo = UndoManager::of(&db);
    ASSERT_NE(undo, nullptr);
    // Reading creates a note and a line, but neither may count as a change the user could undo.
    // Otherwise the first undo would empty the drawing.
    EXPECT_EQ(undo->undo(), Acad::eNothingToUndo);
    EXPECT_EQ(liveEntities(db.modelSpaceId()).size(), 1u);

    // Changes after the read are recorded as usual.
    AcDbObjectId line = liveEntities(db.modelSpaceId())[0];
    undo->beginGroup("ERASE");
    ASSERT_EQ(setErased(line, true), Acad::eOk);
    undo->endGroup();
    ASSERT_EQ(undo->undo(), Acad::eOk);
    EXPECT_FALSE(line.isErased());
}

} // namespace

namespace {

/// A reactor that tries to undo from inside the notifications of an undo.
class ReentrantUndo : public AcDbDatabaseReactor {
public:
    // Keeps a plain pointer to the undo manager, which must outlive the reactor.
    explicit ReentrantUndo(UndoManager* undo) : m_undo(undo) {}
    void objectModified(const AcDbDatabase*, const AcDbObject*) override {
        // Ordinary modifications are ignored. During an undo, each modified object adds two
        // statuses, one for undo and one for redo.
        if (m_undo->isUndoing()) {
            statuses.push_back(m_undo->undo());
            statuses.push_back(m_undo->redo());
        }
    }
    std::vector<Acad::ErrorStatus> statuses;

private:
    UndoManager* m_undo;
};

TEST_F(UndoTest, AReactorCannotUndoOrRedoFromInsideAnUndo) {
    undo->beginGroup("A");
    setNoteValue(note, 2);
    undo->endGroup();
    undo->beginGroup("B");
    setNoteValue(other, 8);
    undo->endGroup();
    ReentrantUndo reactor(undo);
    // Registered after both groups are recorded, and removed before the local reactor goes out of
    // scope.
    db.addReactor(&reactor);
    ASSERT_EQ(undo->undo(), Acad::eOk);
    db.removeReactor(&reactor);
    // Undoing B modifies one object, so there is exactly one pair of statuses. Both calls are
    // refused, and the outer undo still succeeds.
    EXPECT_EQ(reactor.statuses, (std::vector<Acad::ErrorStatus>{Acad::eUndoOperationNotAllowed,
                                                                Acad::eUndoOperationNotAllowed}));
    EXPECT_EQ(noteValue(other), 7);
    EXPECT_EQ(noteValue(note), 2);
    // A is untouched and B is the one redo step, so the refused calls moved nothing between the
    // stacks.
    EXPECT_EQ(undo->numUndoGroups(), 1);
    EXPECT_EQ(undo->numRedoSteps(), 1);
}

} // namespace

namespace {

TEST_F(UndoTest, HeaderVariablesComeBackWithTheirGroup) {
    AcDbObjectId zero = db.clayer();
    undo->beginGroup("SETUP");
    // The scale is set twice in the group, from 1.0 to 4.0 and then 5.0. Undo has to return to 1.0
    // and redo to 5.0, so the 4.0 is never seen again.
    ASSERT_EQ(db.setDimscale(4.0), Acad::eOk);
    ASSERT_EQ(db.setDimscale(5.0), Acad::eOk);
    ASSERT_EQ(db.setTextsize(1.5), Acad::eOk);
    undo->endGroup();
    ASSERT_EQ(undo->undo(), Acad::eOk);
    EXPECT_DOUBLE_EQ(db.dimscale(), 1.0);
    EXPECT_DOUBLE_EQ(db.textsize(), 0.2);
    ASSERT_EQ(undo->redo(), Acad::eOk);
    EXPECT_DOUBLE_EQ(db.dimscale(), 5.0);
    EXPECT_DOUBLE_EQ(db.textsize(), 1.5);
    // The current layer was not changed by the group, so it must come through the undo and the
    // redo as it was.
    EXPECT_EQ(db.clayer(), zero);

    // A group that only changed a variable is a group of its own.
    undo->beginGroup("SETVAR");
    ASSERT_EQ(db.setLuprec(2), Acad::eOk);
    undo->endGroup();
    // The redone SETUP and the new SETVAR. No object was touched in the second, so a header
    // variable alone is enough to keep a group from vanishing.
    EXPECT_EQ(undo->numUndoGroups(), 2);
    ASSERT_EQ(undo->undo(), Acad::eOk);
    EXPECT_EQ(db.luprec(), 4);
}

} // namespace

namespace {

TEST(UndoAfterReadTest, HeaderVariablesReadFromAFileStay) {
    testing_support::TempDir dir("persist-undo-header");
    const std::string path = (dir / "drawing.dwg").string();
    {
        AcDbDatabase db;
        // Differs from the 1.0 of a new drawing, so a result of 3.0 below can only come from the
        // file.
        ASSERT_EQ(db.setDimscale(3.0), Acad::eOk);
        ASSERT_EQ(db.saveAs(path.c_str()), Acad::eOk) << db.lastFileError();
    }
    AcDbDatabase db(false);
    ASSERT_EQ(db.readDwgFile(path.c_str()), Acad::eOk) << db.lastFileError();
    UndoManager* undo = UndoManager::of(&db);
    // Values set by reading are the baseline, not a change. An undo that treated them as one would
    // put the scale back to its default.
    EXPECT_EQ(undo->undo(), Acad::eNothingToUndo);
    EXPECT_DOUBLE_EQ(db.dimscale(), 3.0);
}

// An append records only the block's list length; a change of the block
// made later, in the same open as an append or in another one, still gets
// the block as it was before the appends back.
TEST_F(UndoTest, AppendsAndOtherChangesOfTheBlockComeBackTogether) {
    // The smart pointer closes the block when the lambda returns. If the block stayed open, the
    // undo calls below would be refused.
    auto entityIds = [&] {
        AcDbObjectPointer<AcDbBlockTableRecord> space(db.modelSpaceId(), AcDb::kForRead);
        return space->entityIds();
    };
    auto origin = [&] {
        AcDbObjectPointer<AcDbBlockTableRecord> space(db.modelSpaceId(), AcDb::kForRead);
        return space->origin();
    };
    const std::vector<AcDbObjectId> before = entityIds();
    struct Case {
        const char* what;
        bool sameOpen;
    };
    for (const Case c :
         {Case{"in the open of the append", true}, Case{"in an open of its own", false}}) {
        SCOPED_TRACE(c.what);
        undo->beginGroup("DRAW");
        // Comes before the change of origin in both cases, so the group starts with a record that
        // covers only the length of the block's list.
        const AcDbObjectId a = addLine(&db, {0, 1, 0}, {1, 1, 0});
        AcDbObjectId b;
        {
            AcDbBlockTableRecord* space = nullptr;
            ASSERT_EQ(acdbOpenObject(space, db.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
            if (c.sameOpen) {
                // The unique_ptr owns the line until the append has succeeded. From then on the
                // database owns it, so it is released and merely closed.
                auto line = std::make_unique<AcDbLine>(AcGePoint3d(0, 2, 0), AcGePoint3d(1, 2, 0));
                ASSERT_EQ(space->appendAcDbEntity(b, line.get()), Acad::eOk);
                line.release()->close();
            }
            // This change needs more than the list length to be undone. By now the list already
            // holds the appended entries, so the restored block must also lose those.
            ASSERT_EQ(space->setOrigin(AcGePoint3d(3, 4, 0)), Acad::eOk);
            space->close();
        }
        // Here b is added after the origin change in an open of its own, so the order a, b, d is
        // the same in both cases.
        if (!c.sameOpen)
            b = addLine(&db, {0, 2, 0}, {1, 2, 0});
        const AcDbObjectId d = addLine(&db, {0, 3, 0}, {1, 3, 0});
        ASSERT_EQ(undo->endGroup(), Acad::eOk);
        const std::vector<AcDbObjectId> after = entityIds();

        ASSERT_EQ(undo->undo(), Acad::eOk);
        // Compares the complete id list with its state before the group, so leftover, missing or
        // reordered entries would be noticed.
        EXPECT_EQ(entityIds(), before);
        EXPECT_EQ(origin(), AcGePoint3d(0, 0, 0));
        ASSERT_EQ(undo->redo(), Acad::eOk);
        EXPECT_EQ(entityIds(), after);
        EXPECT_EQ(origin(), AcGePoint3d(3, 4, 0));
        EXPECT_EQ(liveEntities(db.modelSpaceId()),
                  (std::vector<AcDbObjectId>{before.front(), a, b, d}));
        // The second undo works from what the redo left behind, so it shows that redo recorded the
        // group again in full.
        ASSERT_EQ(undo->undo(), Acad::eOk);
        EXPECT_EQ(entityIds(), before);
        // Removes the remaining redo step. The second case then starts with the same list, the
        // origin at zero and no history.
        undo->clear();
    }
}

} // namespace

namespace {

// The last value stands for a whole open made through a transaction, not for one step among others
// in a plain open.
enum class Step { String, Move, Erase, StringInAbortedTransaction };

// Splitting the steps into opens matters because a second change may come in the same write open
// as the first or in a later one.
struct TextCase {
    const char* name;
    /// Each inner list is one write open of the text.
    std::vector<std::vector<Step>> opens;
};

} // namespace

// A text whose first change in a group is its string keeps only the old
// string; whatever else the group does to it still comes back on undo, and
// redo brings the group's end state back.
TEST_F(UndoTest, ATextStringChangeUndoesAloneOrWithWhateverElseChanged) {
    // The string-first cases start with the small record, while "move then string" needs the wider
    // one from the start. In the aborted case the rollback must leave the group able to record "A"
    // as the old string for the next change.
    const TextCase cases[] = {
        {"string", {{Step::String}}},
        {"string in two opens", {{Step::String}, {Step::String}}},
        {"string then move, one open", {{Step::String, Step::Move}}},
        {"string then move, two opens", {{Step::String}, {Step::Move}}},
        {"move then string", {{Step::Move, Step::String}}},
        {"string then erase", {{Step::String}, {Step::Erase}}},
        {"string in an aborted transaction, then string",
         {{Step::StringInAbortedTransaction}, {Step::String}}},
    };
    for (const TextCase& c : cases) {
        AcDbObjectId id;
        {
            AcDbBlockTableRecord* space = nullptr;
            ASSERT_EQ(acdbOpenObject(space, db.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
            auto* text = new AcDbText(AcGePoint3d(1, 2, 0), "A", db.textstyle(), 1.0, 0.0);
            ASSERT_EQ(space->appendAcDbEntity(id, text), Acad::eOk);
            text->close();
            space->close();
        }
        // Keeps the append of the text out of the history, so undo of EDIT returns to "A" at x = 1
        // instead of removing the text.
        undo->clear();
        undo->beginGroup("EDIT");
        // Numbers the strings B1, B2 and so on, so two string changes in one group leave different
        // texts and a redo that stopped at the first would be caught.
        int strings = 0;
        for (const std::vector<Step>& open : c.opens) {
            // Only the first step is looked at, because such an open holds nothing else.
            if (open.front() == Step::StringInAbortedTransaction) {
                AcTransactionManager* tm = actrTransactionManager;
                tm->startTransaction();
                AcDbObject* obj = nullptr;
                ASSERT_EQ(tm->getObject(obj, id, AcDb::kForWrite), Acad::eOk);
                AcDbText::cast(obj)->setTextString("aborted");
                // The abort restores the string and closes the text, so the next open in the list
                // can take it for write. The surrounding group stays open.
                ASSERT_EQ(tm->abortTransaction(), Acad::eOk);
                continue;
            }
            AcDbText* text = nullptr;
            ASSERT_EQ(acdbOpenObject(text, id, AcDb::kForWrite), Acad::eOk);
            for (Step step : open) {
                if (step == Step::String) {
                    text->setTextString(("B" + std::to_string(++strings)).c_str());
                } else if (step == Step::Move) {
                    text->setPosition(AcGePoint3d(5, 6, 0));
                } else if (step == Step::Erase) {
                    ASSERT_EQ(text->erase(), Acad::eOk);
                }
            }
            text->close();
        }
        ASSERT_EQ(undo->endGroup(), Acad::eOk);
        // Sums up string, x and erased state in one value for comparison. "string then move" ends
        // as "B1 at 5", and "string then erase" as "B1 at 1 erased". Erased texts are opened too,
        // or the erase case would read "?".
        auto state = [&] {
            AcDbText* text = nullptr;
            if (acdbOpenObject(text, id, AcDb::kForRead, true) != Acad::eOk)
                return std::string("?");
            std::string s = std::string(text->textStringConst()) + " at " +
                            std::to_string(static_cast<int>(text->position().x)) +
                            (text->isErased() ? " erased" : "");
            text->close();
            return s;
        };
        const std::string after = state();
        // Makes sure the steps had an effect. If the state were still the starting one, the undo
        // check below would pass without undoing anything.
        ASSERT_NE(after, "A at 1") << c.name;
        NoteWatcher watcher;
        {
            AcDbText* text = nullptr;
            ASSERT_EQ(acdbOpenObject(text, id, AcDb::kForRead, true), Acad::eOk);
            text->addReactor(&watcher);
            text->close();
        }
        ASSERT_EQ(undo->undo(), Acad::eOk) << c.name;
        EXPECT_EQ(state(), "A at 1") << c.name;
        // The reactor must hear of the undo whichever kind of record the group kept, also when
        // only the string was stored. Its place among the other calls is left open.
        EXPECT_NE(std::find(watcher.heard.begin(), watcher.heard.end(), "modifyUndone"),
                  watcher.heard.end())
            << c.name;
        ASSERT_EQ(undo->redo(), Acad::eOk) << c.name;
        // Redo has to reach the end state of all opens together, not just the string that was
        // recorded first.
        EXPECT_EQ(state(), after) << c.name;
        {
            AcDbText* text = nullptr;
            // After redo the text may be erased again, so it is opened with erased objects
            // allowed. The watcher ends with this pass of the loop and must be detached first.
            ASSERT_EQ(acdbOpenObject(text, id, AcDb::kForRead, true), Acad::eOk);
            text->removeReactor(&watcher);
            text->close();
        }
    }
}
