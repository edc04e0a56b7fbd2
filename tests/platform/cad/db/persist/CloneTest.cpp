// Deep clone within a drawing, wblock clone across drawings, insert and
// wblock: what comes along, how references are translated, what the
// observers see, and rollbacks that leave the drawing as it was.
#include "tests/platform/cad/db/persist/PersistFixture.h"

#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbDictionary.h"
#include "platform/cad/db/AcDbIdMapping.h"
#include "platform/cad/db/AcDbLayerTable.h"
#include "platform/cad/db/AcDbOpenObject.h"
#include "platform/cad/db/CloneEngine.h"
#include "platform/cad/db/entities/AcDbAttribute.h"
#include "platform/cad/db/entities/AcDbBlockReference.h"
#include "platform/cad/db/entities/AcDbLine.h"
#include "platform/cad/db/entities/AcDbObjectIterator.h"
#include "platform/cad/db/persist/UndoManager.h"
#include "platform/cad/ge/AcGeMatrix3d.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

/// Records the clone stages with what the map holds at translation time.
class StageLog : public cad::CloneObserver {
public:
    // Registration lasts exactly as long as the log, so a log made just before an operation sees
    // only what follows. Copying is deleted because a copy would run the destructor's removal
    // without ever having been added.
    StageLog() { cad::addCloneObserver(this); }
    ~StageLog() override { cad::removeCloneObserver(this); }
    StageLog(const StageLog&) = delete;
    StageLog& operator=(const StageLog&) = delete;

    void beginDeepClone(AcDbDatabase*, AcDbIdMapping&) override { stages.push_back("begin"); }
    // Copies the map's contents out as plain values, so a test can check them after the operation
    // has ended. In the translation stage the pairs gathered so far already carry their clones'
    // ids.
    void beginDeepCloneXlation(AcDbIdMapping& map, Acad::ErrorStatus* status) override {
        stages.push_back("xlation");
        context = map.deepCloneContext();
        map.origDb(from);
        map.destDb(to);
        // The pairs are replaced at each translation stage, while the stage names keep piling up
        // until a test clears them.
        pairs.clear();
        AcDbIdMappingIter it(map);
        for (it.start(); !it.done(); it.next()) {
            AcDbIdPair pair;
            it.getMap(pair);
            pairs.push_back(pair);
        }
        // Runs after the snapshot, so whatever the hook clones goes into the map but not into the
        // recorded pairs.
        if (onXlation)
            onXlation(map);
        // The status is written only to force a failure; otherwise it keeps the value the caller
        // put there.
        if (failWith != Acad::eOk)
            *status = failWith;
    }
    void abortDeepClone(AcDbIdMapping&) override { stages.push_back("abort"); }
    void endDeepClone(AcDbIdMapping&) override { stages.push_back("end"); }
    void beginWblock(AcDbDatabase*, AcDbDatabase*) override { stages.push_back("beginWblock"); }
    void endWblock(AcDbDatabase*) override { stages.push_back("endWblock"); }
    void beginInsert(AcDbDatabase*, const char* name, AcDbDatabase*) override {
        stages.push_back(std::string("beginInsert ") + name);
    }
    void beginInsert(AcDbDatabase*, const AcGeMatrix3d&, AcDbDatabase*) override {
        stages.push_back("beginInsert xform");
    }
    void endInsert(AcDbDatabase*) override { stages.push_back("endInsert"); }
    void abortInsert(AcDbDatabase*) override { stages.push_back("abortInsert"); }

    // The result points into the pairs vector, so it goes stale at the next translation stage,
    // which clears that vector. A null result means the key had no pair when translation began.
    const AcDbIdPair* pairOf(AcDbObjectId key) const {
        for (const AcDbIdPair& p : pairs) {
            if (p.key() == key)
                return &p;
        }
        return nullptr;
    }

    std::vector<std::string> stages;
    std::vector<AcDbIdPair> pairs;
    // The tests expect kDcCopy, kDcWblock or kDcInsert here, so a translation stage that never ran
    // shows up as a wrong context instead of passing by chance.
    AcDb::DeepCloneType context = AcDb::kDcObjects;
    AcDbDatabase* from = nullptr;
    AcDbDatabase* to = nullptr;
    Acad::ErrorStatus failWith = Acad::eOk;
    std::function<void(AcDbIdMapping&)> onXlation;
};

// Keeps source and clone ids in the order the notifications arrive. It is attached as a plain
// pointer, so it has to be taken off again before it goes out of scope.
class CopyWatcher : public AcDbObjectReactor {
public:
    void copied(const AcDbObject* obj, const AcDbObject* clone) override {
        copies.emplace_back(obj->objectId(), clone->objectId());
    }
    std::vector<std::pair<AcDbObjectId, AcDbObjectId>> copies;
};

/// Gives an object an extension dictionary holding a note under "NOTE"
/// whose hard pointer names the object and whose soft pointer names other.
AcDbObjectId attachNote(AcDbObjectId ownerId, int value, AcDbObjectId other) {
    AcDbObject* owner = nullptr;
    if (acdbOpenAcDbObject(owner, ownerId, AcDb::kForWrite) != Acad::eOk)
        return AcDbObjectId();
    EXPECT_EQ(owner->createExtensionDictionary(), Acad::eOk);
    // Only the id is carried over, so the owner can be closed before its dictionary is opened for
    // writing.
    const AcDbObjectId dictId = owner->extensionDictionary();
    owner->close();
    AcDbDictionary* dict = nullptr;
    if (acdbOpenObject(dict, dictId, AcDb::kForWrite) != Acad::eOk)
        return AcDbObjectId();
    auto* note = new PersistNote(value, "attached");
    // The two pointers exercise both outcomes of translation: the owner is cloned together with
    // the note, while the other object normally is not.
    note->setTarget(ownerId);
    note->setOther(other);
    AcDbObjectId id;
    EXPECT_EQ(dict->setAt("NOTE", note, id), Acad::eOk);
    // The note is still open after being filed in the dictionary, so it needs its own close,
    // separate from the dictionary's.
    note->close();
    dict->close();
    return id;
}

/// The note under "NOTE" of an object's extension dictionary.
AcDbObjectId attachedNote(AcDbObjectId ownerId) {
    AcDbObject* owner = nullptr;
    if (acdbOpenAcDbObject(owner, ownerId, AcDb::kForRead) != Acad::eOk)
        return AcDbObjectId();
    const AcDbObjectId dictId = owner->extensionDictionary();
    owner->close();
    AcDbDictionary* dict = nullptr;
    if (acdbOpenObject(dict, dictId, AcDb::kForRead) != Acad::eOk)
        return AcDbObjectId();
    AcDbObjectId id;
    EXPECT_EQ(dict->getAt("NOTE", id), Acad::eOk);
    dict->close();
    return id;
}

// Ids taken out of a note by value, so they can be compared once the note is closed.
struct NoteLinks {
    AcDbObjectId owner, target, other;
};

// A note that cannot be opened gives three null ids. A test that expects a null link should
// therefore also check one that is not null, as the wblock clone test does with the target.
NoteLinks linksOf(AcDbObjectId noteId) {
    PersistNote* note = nullptr;
    if (acdbOpenObject(note, noteId, AcDb::kForRead) != Acad::eOk)
        return {};
    NoteLinks links{note->ownerId(), note->target(), note->other()};
    note->close();
    return links;
}

AcDbObjectId ownerOf(AcDbObjectId id) {
    AcDbObject* obj = nullptr;
    // The last argument lets erased objects be opened too, so an owner can be asked for even after
    // an undo or a rollback.
    if (acdbOpenAcDbObject(obj, id, AcDb::kForRead, true) != Acad::eOk)
        return AcDbObjectId();
    const AcDbObjectId owner = obj->ownerId();
    obj->close();
    return owner;
}

AcDbObjectId addLayer(AcDbDatabase* db, const char* name, Adesk::Int16 color) {
    AcDbLayerTable* table = nullptr;
    if (db->getLayerTable(table, AcDb::kForWrite) != Acad::eOk)
        return AcDbObjectId();
    auto* layer = new AcDbLayerTableRecord();
    EXPECT_EQ(layer->setName(name), Acad::eOk);
    layer->setColorIndex(color);
    AcDbObjectId id;
    // Once the table has accepted the record, the drawing owns it and it is only closed. If the
    // table refuses it, it still belongs to this function and must be deleted.
    if (table->add(id, layer) == Acad::eOk)
        layer->close();
    else
        delete layer;
    table->close();
    return id;
}

AcDbObjectId layerOf(AcDbObjectId entityId) {
    AcDbEntity* entity = nullptr;
    if (acdbOpenObject(entity, entityId, AcDb::kForRead) != Acad::eOk)
        return AcDbObjectId();
    const AcDbObjectId layer = entity->layerId();
    entity->close();
    return layer;
}

AcDbObjectId findLayer(AcDbDatabase* db, const char* name) {
    AcDbLayerTable* table = nullptr;
    if (db->getLayerTable(table, AcDb::kForRead) != Acad::eOk)
        return AcDbObjectId();
    AcDbObjectId id;
    if (table->getAt(name, id) != Acad::eOk)
        id = AcDbObjectId(); // missing: the null id
    table->close();
    return id;
}

Adesk::Int16 layerColor(AcDbObjectId id) {
    AcDbLayerTableRecord* layer = nullptr;
    // No layer in these tests is given the colour -1, so a failed open cannot pass for an expected
    // colour.
    if (acdbOpenObject(layer, id, AcDb::kForRead) != Acad::eOk)
        return -1;
    const Adesk::Int16 color = layer->colorIndex();
    layer->close();
    return color;
}

void setLayer(AcDbObjectId entityId, AcDbObjectId layerId) {
    AcDbEntity* entity = nullptr;
    // A failed open is silent here; the tests notice it later, when they compare the copy's layer.
    if (acdbOpenObject(entity, entityId, AcDb::kForWrite) != Acad::eOk)
        return;
    entity->setLayer(layerId);
    entity->close();
}

AcDbObjectId findBlock(AcDbDatabase* db, const char* name) {
    AcDbBlockTable* table = nullptr;
    if (db->getBlockTable(table, AcDb::kForRead) != Acad::eOk)
        return AcDbObjectId();
    AcDbObjectId id;
    if (table->getAt(name, id) != Acad::eOk)
        id = AcDbObjectId(); // missing: the null id
    table->close();
    return id;
}

// The starting drawing has one line that owns an extension dictionary with a note, plus a second
// note that the line does not own. Cloning the line must bring the first note along and leave the
// second where it is.
class CloneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Made first because the attached note needs its id as the soft pointer.
        outside = addNote(&db, "OUTSIDE", 5);
        line = addLine(&db, {1, 2, 0}, {3, 4, 0});
        note = attachNote(line, 11, outside);
        ASSERT_FALSE(note.isNull());
    }

    AcDbDatabase db;
    AcDbObjectId outside, line, note;
};

TEST_F(CloneTest, DeepCloneCopiesOwnedObjectsAndTranslatesReferencesWithinTheDrawing) {
    CopyWatcher watcher;
    {
        AcDbObject* obj = nullptr;
        ASSERT_EQ(acdbOpenAcDbObject(obj, line, AcDb::kForRead), Acad::eOk);
        // The watcher is a local while the drawing belongs to the fixture and lives longer, which
        // is why the test ends by removing it from the line.
        obj->addReactor(&watcher);
        obj->close();
    }
    // Created before the call so that it catches the begin stage as well.
    StageLog stages;
    AcDbIdMapping map;
    AcDbObjectIdArray ids;
    ids.append(line);
    AcDbObjectId owner = db.modelSpaceId();
    ASSERT_EQ(db.deepCloneObjects(ids, owner, map), Acad::eOk);

    EXPECT_EQ(stages.stages, (std::vector<std::string>{"begin", "xlation", "end"}));
    EXPECT_EQ(stages.context, AcDb::kDcCopy);
    EXPECT_EQ(stages.from, &db);
    EXPECT_EQ(stages.to, &db);
    ASSERT_EQ(stages.pairs.size(), 3u); // the line, its dictionary, the note
    const AcDbIdPair* linePair = stages.pairOf(line);
    ASSERT_NE(linePair, nullptr);
    // Primary marks an object that was named in the id list. The note was reached only through
    // ownership, from line to dictionary to note, so its pair is cloned but not primary.
    EXPECT_TRUE(linePair->isPrimary());
    EXPECT_TRUE(linePair->isCloned());
    const AcDbIdPair* notePair = stages.pairOf(note);
    ASSERT_NE(notePair, nullptr);
    EXPECT_FALSE(notePair->isPrimary());

    const AcDbObjectId copy = linePair->value();
    // The order matters too: the copy is appended behind its source.
    EXPECT_EQ(liveEntities(db.modelSpaceId()), (std::vector<AcDbObjectId>{line, copy}));
    EXPECT_EQ(lineStart(copy), AcGePoint3d(1, 2, 0));
    // The copied note is found by two routes, through the copy's own extension dictionary and
    // through the map, and both must give the same id.
    const AcDbObjectId copiedNote = attachedNote(copy);
    EXPECT_EQ(copiedNote, notePair->value());
    EXPECT_NE(copiedNote, note);
    const NoteLinks links = linksOf(copiedNote);
    EXPECT_EQ(links.target, copy) << "a reference to a cloned object names the clone";
    EXPECT_EQ(links.other, outside) << "a reference to an object not cloned stays";
    // The note's owner is the copied dictionary, so the copied line is found one step further up.
    // This proves the dictionary was copied with its ownership, not shared with the source.
    EXPECT_EQ(ownerOf(links.owner), copy);
    EXPECT_EQ(noteValue(copiedNote), 11);
    // The source is untouched.
    EXPECT_EQ(linksOf(note).target, line);
    EXPECT_EQ(attachedNote(line), note);
    ASSERT_FALSE(watcher.copies.empty());
    // The line's own copy must be reported first; later notifications are allowed and not checked.
    EXPECT_EQ(watcher.copies[0], std::make_pair(line, copy));

    AcDbObject* obj = nullptr;
    ASSERT_EQ(acdbOpenAcDbObject(obj, line, AcDb::kForRead), Acad::eOk);
    obj->removeReactor(&watcher);
    obj->close();
}

TEST_F(CloneTest, ABlockReferenceBringsItsAttributes) {
    AcDbBlockTable* table = nullptr;
    ASSERT_EQ(db.getBlockTable(table, AcDb::kForWrite), Acad::eOk);
    auto* block = new AcDbBlockTableRecord();
    EXPECT_EQ(block->setName("TAG"), Acad::eOk);
    AcDbObjectId blockId;
    ASSERT_EQ(table->add(blockId, block), Acad::eOk);
    block->close();
    table->close();

    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(acdbOpenObject(space, db.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    auto* ref = new AcDbBlockReference(AcGePoint3d(0, 0, 0), blockId);
    AcDbObjectId refId;
    ASSERT_EQ(space->appendAcDbEntity(refId, ref), Acad::eOk);
    // The attribute is owned by the reference, not by model space, so only following the
    // reference's ownership can bring it into the copy.
    auto* attr = new AcDbAttribute(AcGePoint3d(1, 1, 0), "VALUE", "KEY");
    AcDbObjectId attrId;
    ASSERT_EQ(ref->appendAttribute(attrId, attr), Acad::eOk);
    attr->close();
    ref->close();
    space->close();

    AcDbIdMapping map;
    AcDbObjectIdArray ids;
    ids.append(refId);
    AcDbObjectId owner = db.modelSpaceId();
    ASSERT_EQ(db.deepCloneObjects(ids, owner, map), Acad::eOk);
    // Only the key is filled in; compute looks it up and completes the pair with the clone's id
    // and flags.
    AcDbIdPair pair(refId, AcDbObjectId(), false);
    ASSERT_TRUE(map.compute(pair));

    AcDbBlockReference* copy = nullptr;
    ASSERT_EQ(acdbOpenObject(copy, pair.value(), AcDb::kForRead), Acad::eOk);
    // Within one drawing the block definition is shared: the copy still names the same record, and
    // only the reference and its attributes are new.
    EXPECT_EQ(copy->blockTableRecord(), blockId);
    std::unique_ptr<AcDbObjectIterator> it(copy->attributeIterator());
    std::vector<AcDbObjectId> attrs;
    for (it->start(); !it->done(); it->step())
        attrs.push_back(it->objectId());
    copy->close();
    // Checked before the first element is used, since an empty list would make the lines below
    // read past its end.
    ASSERT_EQ(attrs.size(), 1u);
    EXPECT_NE(attrs[0], attrId);
    EXPECT_EQ(ownerOf(attrs[0]), pair.value());
    AcDbAttribute* copiedAttr = nullptr;
    ASSERT_EQ(acdbOpenObject(copiedAttr, attrs[0], AcDb::kForRead), Acad::eOk);
    EXPECT_STREQ(copiedAttr->textStringConst(), "VALUE");
    copiedAttr->close();
}

TEST_F(CloneTest, WblockCloneBringsWhatHardPointersNameAndDropsOtherReferences) {
    const AcDbObjectId walls = addLayer(&db, "WALLS", 3);
    // The layer is not in the id list; the line's pointer to it is the only way it can reach the
    // other drawing.
    setLayer(line, walls);
    AcDbDatabase dest;
    AcDbIdMapping map;
    map.setDeepCloneContext(AcDb::kDcWblock);
    AcDbObjectIdArray ids;
    ids.append(line);
    AcDbObjectId owner = dest.modelSpaceId();
    StageLog stages;
    ASSERT_EQ(dest.wblockCloneObjects(ids, owner, map, AcDb::kDrcIgnore), Acad::eOk);
    EXPECT_EQ(stages.context, AcDb::kDcWblock);
    EXPECT_EQ(stages.from, &db);
    EXPECT_EQ(stages.to, &dest);

    const std::vector<AcDbObjectId> lines = liveEntities(dest.modelSpaceId());
    ASSERT_EQ(lines.size(), 1u);
    // An id knows its drawing, so this tells a real clone in the destination from a source id that
    // slipped through untranslated.
    EXPECT_EQ(lines[0].database(), &dest);
    const AcDbObjectId destWalls = findLayer(&dest, "WALLS");
    // Without this check two null ids would compare equal on the next line, and a layer that never
    // arrived would go unnoticed.
    ASSERT_FALSE(destWalls.isNull());
    EXPECT_EQ(layerOf(lines[0]), destWalls);
    EXPECT_EQ(layerColor(destWalls), 3);
    // The same note gives a different result than within one drawing. There the pointer to the
    // object left behind was kept; across drawings it would name an object of another database, so
    // it becomes null.
    const NoteLinks links = linksOf(attachedNote(lines[0]));
    EXPECT_EQ(links.target, lines[0]);
    EXPECT_TRUE(links.other.isNull()) << "another drawing's object is not referenced";
    // The layer record's pair is not primary; the line's is.
    AcDbIdPair layerPair(walls, AcDbObjectId(), false);
    ASSERT_TRUE(map.compute(layerPair));
    EXPECT_FALSE(layerPair.isPrimary());
    EXPECT_TRUE(layerPair.isCloned());
}

TEST_F(CloneTest, DuplicateRecordNamesFollowTheMapsRule) {
    const AcDbObjectId walls = addLayer(&db, "WALLS", 3);
    setLayer(line, walls);
    // Each case gives the layer the copy must land on and the colour the destination's own layer
    // must have afterwards. With colour 3 in the source and 1 in the destination, the colour shows
    // whose definition won: ignoring keeps 1, replacing gives 3, and mangling keeps 1 while the
    // copy uses a renamed layer.
    struct Case {
        AcDb::DuplicateRecordCloning drc;
        const char* layerName; // the layer the copy lands on
        Adesk::Int16 existingColor;
    };
    for (const Case& c : {Case{AcDb::kDrcIgnore, "WALLS", 1}, Case{AcDb::kDrcReplace, "WALLS", 3},
                          Case{AcDb::kDrcMangleName, "$0$WALLS", 1}}) {
        SCOPED_TRACE(c.layerName);
        AcDbDatabase dest;
        // Remembered by id so the same record can be read again after the clone. With kDrcReplace
        // that very id must read colour 3, which means the record is overwritten in place and
        // pointers to it stay valid.
        const AcDbObjectId existing = addLayer(&dest, "WALLS", 1);
        AcDbIdMapping map;
        AcDbObjectIdArray ids;
        ids.append(line);
        AcDbObjectId owner = dest.modelSpaceId();
        ASSERT_EQ(dest.wblockCloneObjects(ids, owner, map, c.drc), Acad::eOk);
        const std::vector<AcDbObjectId> lines = liveEntities(dest.modelSpaceId());
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(layerOf(lines[0]), findLayer(&dest, c.layerName));
        EXPECT_EQ(layerColor(existing), c.existingColor);
    }
}

TEST_F(CloneTest, AFailureWhileCloningPutsEverythingBack) {
    cad::UndoManager* undo = cad::UndoManager::of(&db);
    ASSERT_NE(undo, nullptr);
    // Drops what the fixture's setup may have recorded, so the later count of exactly one group
    // means only BEFORE is left.
    undo->clear();
    undo->beginGroup("BEFORE");
    // Changes the value from 5 to 6, which gives the final undo something visible to take back.
    setNoteValue(outside, 6);
    undo->endGroup();

    // The arming step runs just before the clone and gets the log, so a case can fail either
    // through a note's filer or through the observer's status.
    struct Case {
        const char* what;
        std::function<void(StageLog&)> arm;
        Acad::ErrorStatus expected;
    };
    // The cases stop the operation at different points: while the source is read, while references
    // are translated, and when an observer refuses at the start of translation.
    const Case cases[] = {
        {"filing the source", [](StageLog&) { PersistNote::failNextRead(AcDb::kDeepCloneFiler); },
         Acad::eFilerError},
        {"translating", [](StageLog&) { PersistNote::failNextRead(AcDb::kIdXlateFiler); },
         Acad::eFilerError},
        {"an observer's status", [](StageLog& s) { s.failWith = Acad::eInvalidInput; },
         Acad::eInvalidInput},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Afterwards the count must be higher even though no clone is live. That shows clones were
        // really made and then taken out, because their ids remain counted.
        const Adesk::Int32 objectsBefore = db.approxNumObjects();
        StageLog stages;
        c.arm(stages);
        EventLog log(&db);
        // The group is opened around an operation that fails. Since the rollback leaves nothing in
        // it, closing it must not add a step to the undo stack.
        undo->beginGroup("COPY");
        AcDbIdMapping map;
        AcDbObjectIdArray ids;
        ids.append(line);
        AcDbObjectId owner = db.modelSpaceId();
        EXPECT_EQ(db.deepCloneObjects(ids, owner, map), c.expected);
        undo->endGroup();
        // Disarms the fault so it cannot strike a later read in the checks below or in the next
        // case.
        PersistNote::clearFault();

        EXPECT_EQ(stages.stages.back(), "abort");
        // A failed clone empties the map, so a caller cannot pick up ids of clones that have been
        // taken out.
        EXPECT_EQ(map.numPairs(), 0);
        EXPECT_EQ(liveEntities(db.modelSpaceId()), std::vector<AcDbObjectId>{line});
        // Every clone made is out again.
        EXPECT_GT(db.approxNumObjects(), objectsBefore);
        int appended = 0, unappended = 0;
        for (const std::string& e : log.events) {
            // Matching at position 0 makes this a prefix test, so an "unappended" event is not
            // also counted as "appended". Each comparison adds 0 or 1.
            appended += e.rfind("appended ", 0) == 0;
            unappended += e.rfind("unappended ", 0) == 0;
        }
        EXPECT_EQ(appended, unappended);
        EXPECT_EQ(undo->numUndoGroups(), 1);
        EXPECT_EQ(undo->nextUndoName(), "BEFORE");
        // Opening model space for writing succeeds only if the failed clone did not leave it open.
        AcDbObject* ms = nullptr;
        ASSERT_EQ(acdbOpenAcDbObject(ms, db.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
        ms->close();
    }
    // The undo stack still undoes what came before.
    ASSERT_EQ(undo->undo(), Acad::eOk);
    // The one remaining step is BEFORE, so the undo takes the value from 6 back to 5.
    EXPECT_EQ(noteValue(outside), 5);
    EXPECT_EQ(liveEntities(db.modelSpaceId()), std::vector<AcDbObjectId>{line});
}

TEST_F(CloneTest, UndoOfACopyTakesTheCopiesOut) {
    cad::UndoManager* undo = cad::UndoManager::of(&db);
    undo->clear();
    undo->beginGroup("COPY");
    AcDbIdMapping map;
    AcDbObjectIdArray ids;
    ids.append(line);
    AcDbObjectId owner = db.modelSpaceId();
    ASSERT_EQ(db.deepCloneObjects(ids, owner, map), Acad::eOk);
    undo->endGroup();
    ASSERT_EQ(liveEntities(db.modelSpaceId()).size(), 2u);
    ASSERT_EQ(undo->undo(), Acad::eOk);
    EXPECT_EQ(liveEntities(db.modelSpaceId()), std::vector<AcDbObjectId>{line});
    // The map is not part of the undo history, so it still gives the copy's id after the undo.
    AcDbIdPair pair(line, AcDbObjectId(), false);
    ASSERT_TRUE(map.compute(pair));
    // Undo erases the copy but keeps its id. That is what lets redo bring back the same object
    // under the same id, as the checks below require.
    EXPECT_TRUE(pair.value().isErased());
    ASSERT_EQ(undo->redo(), Acad::eOk);
    EXPECT_EQ(liveEntities(db.modelSpaceId()), (std::vector<AcDbObjectId>{line, pair.value()}));
    // Redo must also restore what hangs below the copy: its dictionary, the note, and the note's
    // translated pointer.
    EXPECT_EQ(linksOf(attachedNote(pair.value())).target, pair.value());
}

// The source drawing has one line on its default layer and one on WALLS, a base point away from
// the origin, and a named note. The target starts out as a new drawing.
class InsertTest : public ::testing::Test {
protected:
    void SetUp() override {
        walls = addLayer(&source, "WALLS", 4);
        first = addLine(&source, {0, 0, 0}, {1, 0, 0});
        second = addLine(&source, {0, 1, 0}, {1, 1, 0});
        setLayer(second, walls);
        // Not the origin, so a block that merely kept a default origin would fail the comparison.
        source.setInsbase(AcGePoint3d(1, 2, 0));
        sourceDict = addNote(&source, "PLUGIN_DATA", 21);
    }

    AcDbDatabase source;
    AcDbDatabase target;
    // Despite its name, sourceDict is the id of a note, and the tests open it as a PersistNote.
    AcDbObjectId walls, first, second, sourceDict;
};

TEST_F(InsertTest, InsertAsBlockMakesTheBlockMergesTablesAndLetsObserversCloneMore) {
    StageLog stages;
    // A plug-in copies its own object along during the translation stage
    // (as the stamps do with their dictionary), pointing at the first line.
    {
        PersistNote* n = nullptr;
        ASSERT_EQ(acdbOpenObject(n, sourceDict, AcDb::kForWrite), Acad::eOk);
        // Gives the note a pointer that needs translating. After the insert, the copy must name
        // the clone of the first line inside the new block.
        n->setTarget(first);
        n->close();
    }
    // Called from within the insert, when the lines are already cloned but references are not yet
    // translated. A clone added to the map here is therefore still in time to have its own
    // pointers translated.
    stages.onXlation = [&](AcDbIdMapping& map) {
        AcDbDictionary* nod = nullptr;
        ASSERT_EQ(target.getNamedObjectsDictionary(nod, AcDb::kForWrite), Acad::eOk);
        PersistNote* src = nullptr;
        ASSERT_EQ(acdbOpenObject(src, sourceDict, AcDb::kForRead), Acad::eOk);
        AcDbObject* clone = nullptr;
        EXPECT_EQ(src->deepClone(nod, clone, map, true), Acad::eOk);
        src->close();
        // In a lambda a failed ASSERT leaves only the lambda; the insert around it carries on.
        ASSERT_NE(clone, nullptr);
        AcDbObjectId id;
        // The clone call takes the dictionary as owner, but this call is what files the clone
        // under its key.
        EXPECT_EQ(nod->setAt("PLUGIN_DATA", clone, id), Acad::eOk);
        clone->close();
        nod->close();
    };
    AcDbObjectId blockId;
    ASSERT_EQ(target.insert(blockId, "PART", &source), Acad::eOk);
    EXPECT_EQ(stages.stages, (std::vector<std::string>{"beginInsert PART", "begin", "xlation",
                                                       "end", "endInsert"}));
    EXPECT_EQ(stages.context, AcDb::kDcInsert);
    EXPECT_EQ(stages.from, &source);
    EXPECT_EQ(stages.to, &target);

    EXPECT_EQ(findBlock(&target, "PART"), blockId);
    AcDbBlockTableRecord* block = nullptr;
    ASSERT_EQ(acdbOpenObject(block, blockId, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(block->origin(), AcGePoint3d(1, 2, 0));
    block->close();
    const std::vector<AcDbObjectId> inBlock = liveEntities(blockId);
    ASSERT_EQ(inBlock.size(), 2u);
    // The coordinates are copied unchanged, from (0, 1, 0) to (0, 1, 0). The source's base point
    // (1, 2, 0) goes into the block's origin instead of being subtracted from the geometry.
    EXPECT_EQ(lineStart(inBlock[1]), AcGePoint3d(0, 1, 0));
    EXPECT_EQ(layerOf(inBlock[1]), findLayer(&target, "WALLS"));
    // Inserting as a block makes only the definition; no reference to it is placed.
    EXPECT_TRUE(liveEntities(target.modelSpaceId()).empty());

    AcDbDictionary* nod = nullptr;
    ASSERT_EQ(target.getNamedObjectsDictionary(nod, AcDb::kForRead), Acad::eOk);
    AcDbObjectId copied;
    EXPECT_EQ(nod->getAt("PLUGIN_DATA", copied), Acad::eOk);
    nod->close();
    EXPECT_EQ(noteValue(copied), 21);
    // Proves that an object cloned by an observer during the translation stage gets its pointers
    // translated as well.
    EXPECT_EQ(linksOf(copied).target, inBlock[0]);

    // The same name again is refused and leaves nothing behind.
    stages.stages.clear();
    // Removes the hook so the refused insert below cannot run it.
    stages.onXlation = nullptr;
    AcDbObjectId again;
    EXPECT_EQ(target.insert(again, "PART", &source), Acad::eDuplicateRecordName);
    EXPECT_TRUE(again.isNull());
    // There is no "begin" between the two, so the duplicate name is refused before any cloning
    // starts.
    EXPECT_EQ(stages.stages, (std::vector<std::string>{"beginInsert PART", "abortInsert"}));
}

TEST_F(InsertTest, InsertWithATransformMergesIntoModelSpace) {
    StageLog stages;
    AcGeMatrix3d move = AcGeMatrix3d::translation(AcGeVector3d(10, 0, 0));
    ASSERT_EQ(target.insert(move, &source), Acad::eOk);
    EXPECT_EQ(stages.stages.front(), "beginInsert xform");
    const std::vector<AcDbObjectId> lines = liveEntities(target.modelSpaceId());
    ASSERT_EQ(lines.size(), 2u);
    // The transform moves the clones: (0, 0, 0) becomes (10, 0, 0), and the second line goes from
    // (0, 1, 0) to (10, 1, 0).
    EXPECT_EQ(lineStart(lines[0]), AcGePoint3d(10, 0, 0));
    EXPECT_EQ(lineStart(lines[1]), AcGePoint3d(10, 1, 0));
    EXPECT_FALSE(findLayer(&target, "WALLS").isNull());
    // The source drawing is as it was.
    EXPECT_EQ(lineStart(first), AcGePoint3d(0, 0, 0));
    EXPECT_EQ(liveEntities(source.modelSpaceId()).size(), 2u);
}

TEST_F(InsertTest, WblockMakesNewDrawings) {
    {
        SCOPED_TRACE("selected objects");
        StageLog stages;
        AcDbObjectIdArray ids;
        ids.append(second);
        AcDbDatabase* out = nullptr;
        ASSERT_EQ(source.wblock(out, ids, AcGePoint3d(5, 5, 0), AcDb::kDrcIgnore), Acad::eOk);
        // The caller owns the new drawing. Wrapping it at once frees it even if a later ASSERT
        // leaves the test early.
        std::unique_ptr<AcDbDatabase> owned(out);
        EXPECT_EQ(stages.stages, (std::vector<std::string>{"beginWblock", "begin", "xlation", "end",
                                                           "endWblock"}));
        EXPECT_EQ(stages.context, AcDb::kDcWblock);
        // The point passed in becomes the new drawing's base point, while the source's own (1, 2,
        // 0) is not used.
        EXPECT_EQ(out->insbase(), AcGePoint3d(5, 5, 0));
        const std::vector<AcDbObjectId> lines = liveEntities(out->modelSpaceId());
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(layerOf(lines[0]), findLayer(out, "WALLS"));
    }
    {
        SCOPED_TRACE("a block");
        AcDbBlockTable* table = nullptr;
        ASSERT_EQ(source.getBlockTable(table, AcDb::kForWrite), Acad::eOk);
        auto* block = new AcDbBlockTableRecord();
        EXPECT_EQ(block->setName("B"), Acad::eOk);
        block->setOrigin(AcGePoint3d(2, 2, 0));
        AcDbObjectId blockId;
        ASSERT_EQ(table->add(blockId, block), Acad::eOk);
        block->close();
        table->close();
        // Block B and this line stay in the source, and the whole-drawing part below relies on
        // finding them there.
        addLine(&source, {7, 7, 0}, {8, 8, 0}, blockId);
        AcDbDatabase* out = nullptr;
        ASSERT_EQ(source.wblock(out, blockId), Acad::eOk);
        std::unique_ptr<AcDbDatabase> owned(out);
        // For a block, the block's origin becomes the base point and its contents land in model
        // space with their coordinates unchanged.
        EXPECT_EQ(out->insbase(), AcGePoint3d(2, 2, 0));
        const std::vector<AcDbObjectId> lines = liveEntities(out->modelSpaceId());
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lineStart(lines[0]), AcGePoint3d(7, 7, 0));
    }
    {
        SCOPED_TRACE("the whole drawing");
        AcDbLayerTableRecord* zero = nullptr;
        // A new drawing has a layer "0" of its own, so this colour shows whether the source's
        // settings replace the ones already there.
        ASSERT_EQ(acdbOpenObject(zero, findLayer(&source, "0"), AcDb::kForWrite), Acad::eOk);
        zero->setColorIndex(6);
        zero->close();
        source.setDimscale(2.5);
        AcDbDatabase* out = nullptr;
        ASSERT_EQ(source.wblock(out), Acad::eOk);
        std::unique_ptr<AcDbDatabase> owned(out);
        // Still two, because the third line belongs to block B and is counted there.
        EXPECT_EQ(liveEntities(out->modelSpaceId()).size(), 2u);
        EXPECT_FALSE(findBlock(out, "B").isNull());
        EXPECT_EQ(liveEntities(findBlock(out, "B")).size(), 1u);
        EXPECT_EQ(layerColor(findLayer(out, "WALLS")), 4);
        EXPECT_EQ(layerColor(findLayer(out, "0")), 6);
        EXPECT_DOUBLE_EQ(out->dimscale(), 2.5);
        AcDbDictionary* nod = nullptr;
        ASSERT_EQ(out->getNamedObjectsDictionary(nod, AcDb::kForRead), Acad::eOk);
        AcDbObjectId copied;
        EXPECT_EQ(nod->getAt("PLUGIN_DATA", copied), Acad::eOk);
        EXPECT_TRUE(nod->has("ACAD_GROUP"));
        nod->close();
        EXPECT_EQ(noteValue(copied), 21);
        EXPECT_EQ(copied.database(), out);
    }
}

/// A plug-in's dictionary in the named-objects dictionary with one entry
/// per line, each pointing at its line.
AcDbObjectId addRegistry(AcDbDatabase* db, const std::vector<AcDbObjectId>& lines,
                         std::vector<AcDbObjectId>& entries) {
    AcDbDictionary* nod = nullptr;
    if (db->getNamedObjectsDictionary(nod, AcDb::kForWrite) != Acad::eOk)
        return AcDbObjectId();
    auto* registry = new AcDbDictionary();
    AcDbObjectId registryId;
    EXPECT_EQ(nod->setAt("REGISTRY", registry, registryId), Acad::eOk);
    nod->close();
    for (AcDbObjectId line : lines) {
        // The value is 100 plus the entry's position, so with an empty list to begin with the two
        // lines get 100 and 101, and a test can tell which entry it found.
        auto* entry = new PersistNote(static_cast<int>(entries.size()) + 100);
        entry->setTarget(line);
        AcDbObjectId id;
        // Each "*" is filed as a separate entry under a generated name, so the second does not
        // replace the first.
        EXPECT_EQ(registry->setAt("*", entry, id), Acad::eOk);
        entry->close();
        entries.push_back(id);
    }
    registry->close();
    return registryId;
}

AcDbObjectId registryOf(AcDbDatabase* db) {
    AcDbDictionary* nod = nullptr;
    if (db->getNamedObjectsDictionary(nod, AcDb::kForRead) != Acad::eOk)
        return AcDbObjectId();
    AcDbObjectId id;
    EXPECT_EQ(nod->getAt("REGISTRY", id), Acad::eOk);
    nod->close();
    return id;
}

std::vector<AcDbObjectId> entriesOf(AcDbObjectId dictId) {
    std::vector<AcDbObjectId> ids;
    AcDbDictionary* dict = nullptr;
    if (acdbOpenObject(dict, dictId, AcDb::kForRead) != Acad::eOk)
        return ids;
    std::unique_ptr<AcDbDictionaryIterator> it(dict->newIterator());
    // The iterator already stands on the first entry when it is created, so an empty dictionary
    // skips the loop and gives an empty list.
    for (; !it->done(); it->next())
        ids.push_back(it->objectId());
    dict->close();
    return ids;
}

TEST_F(InsertTest, AWblockTakesOfANamedDictionaryOnlyTheEntriesAPluginClones) {
    std::vector<AcDbObjectId> entries;
    const AcDbObjectId registry = addRegistry(&source, {first, second}, entries);
    StageLog stages;
    // As the stamps do for a wblock: the dictionary once, then the entry of
    // each text being written.
    stages.onXlation = [&](AcDbIdMapping& map) {
        // The new drawing reaches the test only when the wblock returns, so during translation the
        // map is the one place to get it from.
        AcDbDatabase* to = nullptr;
        map.destDb(to);
        AcDbObject* dict = nullptr;
        ASSERT_EQ(acdbOpenAcDbObject(dict, registry, AcDb::kForRead), Acad::eOk);
        AcDbObject* dictClone = nullptr;
        // The dictionary is cloned with the drawing itself as owner, and it arrives without its
        // entries. Because its own key is kept, it can be found as REGISTRY afterwards.
        EXPECT_EQ(dict->wblockClone(to, dictClone, map, false), Acad::eOk);
        dict->close();
        ASSERT_NE(dictClone, nullptr);
        AcDbObject* entry = nullptr;
        ASSERT_EQ(acdbOpenAcDbObject(entry, entries[1], AcDb::kForRead), Acad::eOk);
        AcDbObject* entryClone = nullptr;
        // The cloned dictionary is the owner here, so it has to stay open until this call is done.
        // No setAt is needed: the clone is filed in its owner.
        EXPECT_EQ(entry->wblockClone(dictClone, entryClone, map, false), Acad::eOk);
        entry->close();
        ASSERT_NE(entryClone, nullptr);
        entryClone->close();
        dictClone->close();
    };
    AcDbObjectIdArray ids;
    ids.append(second);
    AcDbDatabase* out = nullptr;
    ASSERT_EQ(source.wblock(out, ids, AcGePoint3d(0, 0, 0), AcDb::kDrcIgnore), Acad::eOk);
    std::unique_ptr<AcDbDatabase> owned(out);
    const std::vector<AcDbObjectId> lines = liveEntities(out->modelSpaceId());
    ASSERT_EQ(lines.size(), 1u) << "the other entry's line is not dragged along";
    const std::vector<AcDbObjectId> outEntries = entriesOf(registryOf(out));
    ASSERT_EQ(outEntries.size(), 1u);
    // 101 is the second line's entry, so the entry for the line that was not written stayed
    // behind.
    EXPECT_EQ(noteValue(outEntries[0]), 101);
    EXPECT_EQ(linksOf(outEntries[0]).target, lines[0]);
    EXPECT_EQ(ownerOf(outEntries[0]), registryOf(out));

    // The whole drawing takes every entry, each pointing at its own line.
    stages.onXlation = nullptr;
    AcDbDatabase* whole = nullptr;
    ASSERT_EQ(source.wblock(whole), Acad::eOk);
    std::unique_ptr<AcDbDatabase> ownedWhole(whole);
    const std::vector<AcDbObjectId> wholeEntries = entriesOf(registryOf(whole));
    const std::vector<AcDbObjectId> wholeLines = liveEntities(whole->modelSpaceId());
    ASSERT_EQ(wholeEntries.size(), 2u);
    ASSERT_EQ(wholeLines.size(), 2u);
    // Both lists are compared position by position, so the entries and the lines must each keep
    // their order through the wblock.
    EXPECT_EQ(linksOf(wholeEntries[0]).target, wholeLines[0]);
    EXPECT_EQ(linksOf(wholeEntries[1]).target, wholeLines[1]);
}

} // namespace

namespace {

TEST_F(InsertTest, AFailedInsertLeavesNoBlockAndTheNameFree) {
    // The fault strikes only when a note is read. Attaching one to the first line gives the insert
    // such a read.
    attachNote(first, 5, AcDbObjectId());
    // The ids are taken before the insert, so the comparison at the end would also catch a
    // leftover record whose name could no longer be found.
    const std::vector<AcDbObjectId> recordsBefore = [&] {
        AcDbBlockTable* table = nullptr;
        EXPECT_EQ(target.getBlockTable(table, AcDb::kForRead), Acad::eOk);
        std::vector<AcDbObjectId> ids = table->recordIds();
        table->close();
        return ids;
    }();
    StageLog stages;
    PersistNote::failNextRead(AcDb::kWblockCloneFiler);
    AcDbObjectId blockId;
    EXPECT_EQ(target.insert(blockId, "PART", &source), Acad::eFilerError);
    PersistNote::clearFault();
    EXPECT_TRUE(blockId.isNull());
    // There is no "xlation" stage: the fault hits while the objects are being copied, before
    // translation begins. Both the clone and the insert around it report an abort, the inner one
    // first.
    EXPECT_EQ(stages.stages,
              (std::vector<std::string>{"beginInsert PART", "begin", "abort", "abortInsert"}));
    EXPECT_TRUE(findBlock(&target, "PART").isNull());
    EXPECT_TRUE(findLayer(&target, "WALLS").isNull());
    AcDbBlockTable* table = nullptr;
    ASSERT_EQ(target.getBlockTable(table, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(table->recordIds(), recordsBefore);
    table->close();

    // The same call with the same name now succeeds, so the failed attempt neither kept the name
    // nor damaged the source.
    ASSERT_EQ(target.insert(blockId, "PART", &source), Acad::eOk);
    EXPECT_EQ(liveEntities(blockId).size(), 2u);
}

} // namespace
