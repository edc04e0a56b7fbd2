// Dictionaries: case-insensitive keys in order, anonymous keys, ownership,
// erased entries, iteration while erasing; groups in the group dictionary.
#include "platform/cad/db/MemoryDwgFiler.h"
#include "platform/cad/db/MemoryDxfFiler.h"
#include "platform/cad/db/db.h"
#include "tests/platform/cad/db/TestEntity.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Exercises a dictionary stored under the named objects dictionary of a database built for each
// test, and finally a group held in the group dictionary. SetUp leaves the dictionary closed and
// keeps only its id, so tests reopen it through openDict in the mode they need. The helpers add
// and keys open and close the dictionary themselves, so a test calls them only while it holds no
// open pointer to it. The entries are empty dictionaries, used simply as objects to store.
class DictionaryTest : public testing::Test {
protected:
    // After setAt the new dictionary belongs to the database but is still open for write, so it is
    // closed rather than deleted; left open, it would block the later opens by id. A failed ASSERT
    // here keeps gtest from running the test body.
    void SetUp() override {
        AcDbDictionary* nod = nullptr;
        ASSERT_EQ(m_db->getNamedObjectsDictionary(nod, AcDb::kForWrite), Acad::eOk);
        auto* dict = new AcDbDictionary();
        ASSERT_EQ(nod->setAt("QELT_TEST_DICT", dict, m_dictId), Acad::eOk);
        dict->close();
        nod->close();
    }
    // The caller must close the result. EXPECT is used because ASSERT macros only compile in
    // functions returning void.
    AcDbDictionary* openDict(AcDb::OpenMode mode) {
        AcDbDictionary* dict = nullptr;
        EXPECT_EQ(acdbOpenObject(dict, m_dictId, mode), Acad::eOk);
        return dict;
    }
    // Stores a new empty dictionary under key and returns its id, which stays usable after both
    // objects are closed.
    AcDbObjectId add(const char* key) {
        AcDbDictionary* dict = openDict(AcDb::kForWrite);
        auto* entry = new AcDbDictionary();
        AcDbObjectId id;
        EXPECT_EQ(dict->setAt(key, entry, id), Acad::eOk);
        entry->close();
        dict->close();
        return id;
    }
    // Collects the names in iterator order, so a comparison checks order and spelling together.
    // The iterator is a heap object owned by the caller and is deleted before the dictionary is
    // closed.
    std::vector<std::string> keys() {
        std::vector<std::string> out;
        AcDbDictionary* dict = openDict(AcDb::kForRead);
        AcDbDictionaryIterator* it = dict->newIterator();
        for (; !it->done(); it->next())
            out.emplace_back(it->name());
        delete it;
        dict->close();
        return out;
    }
    std::unique_ptr<AcDbDatabase> m_db = std::make_unique<AcDbDatabase>();
    AcDbObjectId m_dictId;
};

TEST_F(DictionaryTest, KeysIgnoreCaseKeepTheirSpellingAndIterateInOrder) {
    const AcDbObjectId b = add("beta");
    add("Alpha");
    add("GAMMA");
    // A plain byte comparison would give Alpha, GAMMA, beta, because capitals sort before small
    // letters; this list only comes out when ordering ignores case.
    EXPECT_EQ(keys(), (std::vector<std::string>{"Alpha", "beta", "GAMMA"}));

    AcDbDictionary* dict = openDict(AcDb::kForRead);
    AcDbObjectId found;
    EXPECT_EQ(dict->getAt("BETA", found), Acad::eOk);
    EXPECT_EQ(found, b);
    EXPECT_TRUE(dict->has("alpha"));
    EXPECT_TRUE(dict->has(b));
    EXPECT_EQ(dict->getAt("delta", found), Acad::eKeyNotFound);
    // The id still held b from the earlier lookup, so this shows that a failed getAt clears its
    // output.
    EXPECT_TRUE(found.isNull());
    char* name = nullptr;
    // nameAt allocates the string, and the caller frees it with acutDelString.
    ASSERT_EQ(dict->nameAt(b, name), Acad::eOk);
    EXPECT_STREQ(name, "beta");
    acutDelString(name);
    AcDbObject* entry = nullptr;
    ASSERT_EQ(dict->getAt("beta", entry, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(entry->ownerId(), m_dictId) << "the dictionary owns its entries";
    EXPECT_EQ(entry->database(), m_db.get());
    entry->close();
    EXPECT_EQ(dict->numEntries(), 3u);
    dict->close();
}

TEST_F(DictionaryTest, StarMakesUniqueAnonymousKeys) {
    add("*A2");
    // With "*A2" taken, the three generated keys are "*A1", then "*A3" since 2 is in use, then
    // "*A4".
    const AcDbObjectId first = add("*");
    const AcDbObjectId second = add("*");
    const AcDbObjectId third = add("*");
    EXPECT_NE(first, second);
    AcDbDictionary* dict = openDict(AcDb::kForRead);
    char* name = nullptr;
    EXPECT_EQ(dict->nameAt(first, name), Acad::eOk);
    EXPECT_STREQ(name, "*A1");
    acutDelString(name);
    EXPECT_EQ(dict->nameAt(second, name), Acad::eOk);
    EXPECT_STREQ(name, "*A3") << "a key already taken is skipped";
    acutDelString(name);
    EXPECT_EQ(dict->nameAt(third, name), Acad::eOk);
    EXPECT_STREQ(name, "*A4");
    acutDelString(name);
    EXPECT_EQ(dict->numEntries(), 4u);
    dict->close();
}

TEST_F(DictionaryTest, ErasedEntriesAreInvisibleUntilUnerased) {
    const AcDbObjectId a = add("a");
    add("b");
    AcDbObject* entry = nullptr;
    ASSERT_EQ(acdbOpenAcDbObject(entry, a, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(entry->erase(), Acad::eOk);
    entry->close();
    // The entry was erased through its own pointer and the dictionary was never told, so it must
    // check the erased state of entries when it iterates, looks up or counts.
    EXPECT_EQ(keys(), (std::vector<std::string>{"b"}));
    AcDbDictionary* dict = openDict(AcDb::kForRead);
    AcDbObjectId id;
    EXPECT_EQ(dict->getAt("a", id), Acad::eKeyNotFound);
    EXPECT_FALSE(dict->has("a"));
    EXPECT_EQ(dict->numEntries(), 1u);
    dict->close();

    // The last argument allows opening an erased object; without it the open would fail.
    ASSERT_EQ(acdbOpenAcDbObject(entry, a, AcDb::kForWrite, true), Acad::eOk);
    EXPECT_EQ(entry->erase(false), Acad::eOk);
    entry->close();
    // The key returns at its old place in the order, so erasing hides an entry without dropping
    // its key.
    EXPECT_EQ(keys(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(DictionaryTest, ReplacingAKeyErasesTheOldEntryAndRemoveDisowns) {
    const AcDbObjectId old = add("k");
    // "K" matches "k" without regard to case, so this replaces the entry, and the key takes the
    // newer spelling.
    const AcDbObjectId replacement = add("K");
    EXPECT_TRUE(old.isErased());
    EXPECT_FALSE(replacement.isErased());
    EXPECT_EQ(keys(), (std::vector<std::string>{"K"}));

    AcDbDictionary* dict = openDict(AcDb::kForWrite);
    AcDbObjectId removed;
    ASSERT_EQ(dict->remove("k", removed), Acad::eOk);
    EXPECT_EQ(removed, replacement);
    EXPECT_EQ(dict->remove("k"), Acad::eKeyNotFound);
    dict->close();
    AcDbObject* entry = nullptr;
    // This open does not ask for erased objects, so its success proves the removed entry is still
    // alive, only without an owner.
    ASSERT_EQ(acdbOpenAcDbObject(entry, replacement, AcDb::kForRead), Acad::eOk)
        << "removing does not erase";
    EXPECT_TRUE(entry->ownerId().isNull());
    entry->close();
}

TEST_F(DictionaryTest, SetAtRefusesWhatItCannotOwn) {
    AcDbDictionary* dict = openDict(AcDb::kForWrite);
    AcDbObjectId id;
    auto* entry = new AcDbDictionary();
    EXPECT_EQ(dict->setAt("", entry, id), Acad::eInvalidKey);
    EXPECT_EQ(dict->setAt(nullptr, entry, id), Acad::eInvalidKey);
    EXPECT_EQ(dict->setAt("x", nullptr, id), Acad::eNullObjectPointer);
    // Each setAt above was refused, so the object never passed to the database and the test still
    // has to delete it.
    delete entry;

    AcDbDatabase other;
    AcDbObjectId foreignId = appendTestEntity(&other);
    AcDbObject* foreign = nullptr;
    ASSERT_EQ(acdbOpenAcDbObject(foreign, foreignId, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(dict->setAt("x", foreign, id), Acad::eWrongDatabase);
    foreign->close();

    // This entity is in the right database but already has an owner there, which is a different
    // refusal from the foreign one above.
    const AcDbObjectId owned = appendTestEntity(m_db.get());
    AcDbObject* ownedByBlock = nullptr;
    ASSERT_EQ(acdbOpenAcDbObject(ownedByBlock, owned, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(dict->setAt("x", ownedByBlock, id), Acad::eAlreadyInDb);
    ownedByBlock->close();
    dict->close();

    // Reopened for read so that the next setAt meets a dictionary that may not be changed.
    dict = openDict(AcDb::kForRead);
#ifdef NDEBUG
    // With NDEBUG the refusal comes back as a status; otherwise an assertion ends the process,
    // which the other branch checks with a death test run in a child process.
    entry = new AcDbDictionary();
    EXPECT_EQ(dict->setAt("x", entry, id), Acad::eNotOpenForWrite);
    delete entry;
#else
    EXPECT_DEATH(
        {
            auto* e = new AcDbDictionary();
            EXPECT_EQ(dict->setAt("x", e, id), Acad::eOk);
        },
        "not open for write");
#endif
    dict->close();
}

TEST_F(DictionaryTest, IteratingWhileErasingEveryEntry) {
    for (const char* key : {"DwgName", "ModBy", "*", "*"})
        add(key);
    AcDbDictionary* dict = openDict(AcDb::kForRead);
    AcDbDictionaryIterator* it = dict->newIterator();
    int erased = 0;
    // Erasing the current entry must not upset the iterator: next() still reaches the remaining
    // ones, so all four are visited. The dictionary is only open for read while its entries are
    // opened for write.
    for (; !it->done(); it->next()) {
        AcDbObject* entry = nullptr;
        ASSERT_EQ(it->getObject(entry, AcDb::kForWrite), Acad::eOk);
        EXPECT_EQ(entry->objectId(), it->objectId());
        EXPECT_EQ(entry->erase(), Acad::eOk);
        entry->close();
        ++erased;
    }
    delete it;
    EXPECT_EQ(erased, 4);
    EXPECT_EQ(dict->numEntries(), 0u);
    // The dictionary was opened for read, and erasing it needs write access.
    ASSERT_EQ(dict->upgradeOpen(), Acad::eOk);
    EXPECT_EQ(dict->erase(), Acad::eOk);
    dict->close();
    AcDbDictionary* nod = nullptr;
    EXPECT_EQ(m_db->getNamedObjectsDictionary(nod, AcDb::kForRead), Acad::eOk);
    EXPECT_FALSE(nod->has("QELT_TEST_DICT"));
    nod->close();
}

TEST_F(DictionaryTest, EntriesSurviveBothFilers) {
    const AcDbObjectId x = add("x");
    const AcDbObjectId y = add("*");
    AcDbDictionary* dict = openDict(AcDb::kForRead);

    cad::MemoryDwgFiler dwg(m_db.get(), AcDb::kUndoFiler);
    ASSERT_EQ(dict->dwgOutFields(&dwg), Acad::eOk);
    cad::MemoryDxfFiler dxf(m_db.get());
    ASSERT_EQ(dict->dxfOutFields(&dxf), Acad::eOk);
    dict->close();

    for (int kind = 0; kind < 2; ++kind) {
        // The copy is in no database; its ids resolve because the filers were built with m_db.
        AcDbDictionary copy;
        if (kind == 0)
            ASSERT_EQ(copy.dwgInFields(&dwg), Acad::eOk);
        else
            ASSERT_EQ(copy.dxfInFields(&dxf), Acad::eOk);
        AcDbObjectId id;
        // Asking for "X" where "x" was filed shows that lookup in the copy ignores case too.
        EXPECT_EQ(copy.getAt("X", id), Acad::eOk);
        EXPECT_EQ(id, x);
        EXPECT_EQ(copy.getAt("*A1", id), Acad::eOk);
        EXPECT_EQ(id, y);
        EXPECT_EQ(copy.ownerId(), m_db->namedObjectsDictionaryId());
    }
}

TEST_F(DictionaryTest, LargeDictionariesLookUpTheSameWay) {
    // Past a few dozen entries lookups go through a hashed index; it must
    // follow every change the ordered entries see.
    std::vector<AcDbObjectId> ids;
    for (int i = 0; i < 100; ++i)
        ids.push_back(add(("Key" + std::to_string(i)).c_str()));
    AcDbDictionary* dict = openDict(AcDb::kForWrite);
    AcDbObjectId id;
    EXPECT_EQ(dict->getAt("KEY42", id), Acad::eOk);
    EXPECT_EQ(id, ids[42]);
    // A rename has to drop the old key from the index and add the new one, while the id stays the
    // same.
    EXPECT_TRUE(dict->setName("key42", "Renamed"));
    EXPECT_EQ(dict->getAt("Key42", id), Acad::eKeyNotFound);
    EXPECT_EQ(dict->getAt("RENAMED", id), Acad::eOk);
    EXPECT_EQ(id, ids[42]);
    EXPECT_EQ(dict->remove("key7"), Acad::eOk);
    EXPECT_FALSE(dict->has("Key7"));
    auto* replacement = new AcDbDictionary();
    AcDbObjectId newId;
    ASSERT_EQ(dict->setAt("KEY8", replacement, newId), Acad::eOk);
    replacement->close();
    EXPECT_EQ(dict->getAt("key8", id), Acad::eOk);
    EXPECT_EQ(id, newId);
    EXPECT_TRUE(ids[8].isErased());
    // 100 entries less the removed Key7; renaming Key42 and replacing Key8 leave the count
    // unchanged.
    EXPECT_EQ(dict->numEntries(), 99u);

    cad::MemoryDwgFiler filer(m_db.get(), AcDb::kUndoFiler);
    dict->dwgOutFields(&filer);
    dict->close();
    AcDbDictionary copy;
    ASSERT_EQ(copy.dwgInFields(&filer), Acad::eOk);
    // The copy builds its entries from the filed data alone, so the rename and the removal must
    // both show there.
    EXPECT_EQ(copy.getAt("renamed", id), Acad::eOk);
    EXPECT_EQ(id, ids[42]);
    EXPECT_FALSE(copy.has("key7"));
}

TEST(GroupTest, GroupsKeepTheirEntitiesInOrderUnderTheirName) {
    AcDbDatabase db;
    const AcDbObjectId a = appendTestEntity(&db, 1);
    const AcDbObjectId b = appendTestEntity(&db, 2);
    const AcDbObjectId c = appendTestEntity(&db, 3);

    AcDbDictionary* groups = nullptr;
    ASSERT_EQ(db.getGroupDictionary(groups, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(groups->objectId(), db.groupDictionaryId());
    auto* group = new AcDbGroup("holes");
    AcDbObjectId groupId;
    ASSERT_EQ(groups->setAt("QELT_HOLES", group, groupId), Acad::eOk);
    groups->close();
    // The group is still open for write after setAt, though its dictionary is closed. Appending c
    // twice succeeds but keeps one membership: c, a, c, b gives c, a, b, and erasing a below
    // leaves c, b.
    EXPECT_EQ(group->append(c), Acad::eOk);
    EXPECT_EQ(group->append(a), Acad::eOk);
    EXPECT_EQ(group->append(c), Acad::eOk);
    EXPECT_EQ(group->append(b), Acad::eOk);
    group->close();

    AcDbObject* obj = nullptr;
    ASSERT_EQ(acdbOpenAcDbObject(obj, a, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(obj->erase(), Acad::eOk);
    obj->close();

    AcDbGroup* g = nullptr;
    ASSERT_EQ(acdbOpenObject(g, groupId, AcDb::kForRead), Acad::eOk);
    AcDbObjectIdArray ids;
    EXPECT_EQ(g->allEntityIds(ids), 2u);
    ASSERT_EQ(ids.length(), 2);
    EXPECT_EQ(ids[0], c);
    EXPECT_EQ(ids[1], b);
    EXPECT_TRUE(g->has(b));
    EXPECT_FALSE(g->has(a)) << "an erased member does not count";
    char* name = nullptr;
    ASSERT_EQ(g->getName(name), Acad::eOk);
    // The name is the key in the group dictionary, while the constructor's text is the
    // description.
    EXPECT_STREQ(name, "QELT_HOLES");
    acutDelString(name);
    EXPECT_STREQ(g->description(), "holes");
    g->close();
}

} // namespace
