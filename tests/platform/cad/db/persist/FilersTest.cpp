// The in-process filers of undo and cloning: a plug-in's class round-trips
// through each, the clone filer notes what a clone must bring, the
// translation filer's rules for ids the map does not know, and proxies of
// classes nobody registered keep what they stand for when cloned.
#include "tests/platform/cad/db/persist/PersistFixture.h"

#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbDictionary.h"
#include "platform/cad/db/AcDbIdMapping.h"
#include "platform/cad/db/AcDbOpenObject.h"
#include "platform/cad/db/AcDbProxyObject.h"
#include "platform/cad/db/AcDbRegAppTable.h"
#include "platform/cad/db/MemoryDwgFiler.h"
#include "platform/cad/db/entities/AcDbAttribute.h"
#include "platform/cad/db/entities/AcDbBlockReference.h"
#include "platform/cad/db/persist/CloneFilers.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Sends objects and single ids through memory filers and checks what is read back or what the
// filer gathered on the way. A round trip has a fixed order: file out, rewind, read in. The clone
// filers are also examined after writing alone, since they collect ids while an object files
// itself. The translation filer is the one that uses the map, replacing ids by rules that depend
// on their kind. The proxy test covers the same ground from outside, through a whole wblock.
std::unique_ptr<cad::MemoryDwgFiler> makeFiler(AcDb::FilerType type, AcDbDatabase* db,
                                               const AcDbIdMapping& map) {
    switch (type) {
    case AcDb::kDeepCloneFiler:
    case AcDb::kWblockCloneFiler:
        return std::make_unique<cad::CloneFiler>(db, type);
    case AcDb::kIdXlateFiler:
        // No clone is named, so there is no object whose own possessions could be recognized. The
        // round trip does not need that: its pointers lead into the database given as destination
        // and pass unchanged even with an empty map.
        return std::make_unique<cad::IdTranslationFiler>(db, map, AcDbObjectId());
    default:
        return std::make_unique<cad::MemoryDwgFiler>(db, type);
    }
}

// Holds no state; the parameter is the filer type, and each run builds its own database and filer.
class FilerRoundTrip : public ::testing::TestWithParam<AcDb::FilerType> {};

TEST_P(FilerRoundTrip, APluginObjectComesBackWithEveryField) {
    AcDbDatabase db;
    {
        AcDbRegAppTable* apps = nullptr;
        ASSERT_EQ(db.getRegAppTable(apps, AcDb::kForWrite), Acad::eOk);
        auto* app = new AcDbRegAppTableRecord();
        EXPECT_EQ(app->setName("PERSIST"), Acad::eOk);
        EXPECT_EQ(apps->add(app), Acad::eOk);
        app->close();
        apps->close();
    }
    const AcDbObjectId target = addLine(&db, {0, 0, 0}, {1, 0, 0});
    const AcDbObjectId other = addNote(&db, "OTHER", 3);
    const AcDbObjectId noteId = addNote(&db, "NOTE", 42, "label text");
    PersistNote* note = nullptr;
    ASSERT_EQ(acdbOpenObject(note, noteId, AcDb::kForWrite), Acad::eOk);
    note->setTarget(target);
    note->setOther(other);
    // The reactor belongs to the base class's data, so the round trip covers more than the fields
    // PersistNote adds.
    note->addPersistentReactor(other);
    resbuf* xdata = acutBuildList(AcDb::kDxfRegAppName, "PERSIST", AcDb::kDxfXdAsciiString, "extra",
                                  AcDb::kDxfXdInteger32, 7, 0);
    ASSERT_EQ(note->setXData(xdata), Acad::eOk);
    // setXData leaves the list with the caller, who still has to release it.
    acutRelRb(xdata);
    note->close();

    // Declared before the filer, so that it is destroyed after it; the translation filer is built
    // on this map.
    AcDbIdMapping map;
    std::unique_ptr<cad::MemoryDwgFiler> filer = makeFiler(GetParam(), &db, map);
    // The factory passes no type to the translation filer, so this also checks the type that class
    // reports by itself.
    ASSERT_EQ(filer->filerType(), GetParam());
    ASSERT_EQ(acdbOpenObject(note, noteId, AcDb::kForRead), Acad::eOk);
    ASSERT_EQ(note->dwgOutFields(filer.get()), Acad::eOk);
    note->close();
    // Writing leaves the filer at the end of its data; without this the read would not start at
    // the first item.
    filer->rewind();
    // Never added to a database, so what it holds afterwards can come from the filer alone. The
    // ids can be compared directly because both notes refer to objects of the same database.
    PersistNote copy;
    ASSERT_EQ(copy.dwgInFields(filer.get()), Acad::eOk);
    EXPECT_EQ(copy.value(), 42);
    EXPECT_EQ(copy.label(), "label text");
    EXPECT_EQ(copy.target(), target);
    EXPECT_EQ(copy.other(), other);
    EXPECT_TRUE(copy.hasPersistentReactor(other));
    resbuf* back = copy.xData("PERSIST");
    ASSERT_NE(back, nullptr);
    // The list starts with the application name, so the string is the second node. Both pointers
    // are checked before they are followed.
    ASSERT_NE(back->rbnext, nullptr);
    EXPECT_STREQ(back->rbnext->resval.rstring, "extra");
    acutRelRb(back);
}

INSTANTIATE_TEST_SUITE_P(InProcessFilers, FilerRoundTrip,
                         ::testing::Values(AcDb::kCopyFiler, AcDb::kUndoFiler,
                                           AcDb::kDeepCloneFiler, AcDb::kWblockCloneFiler,
                                           AcDb::kIdXlateFiler));

TEST(CloneFilerTest, NotesOwnedObjectsAndForWblockWhatHardPointersName) {
    AcDbDatabase db;
    AcDbBlockTable* table = nullptr;
    ASSERT_EQ(db.getBlockTable(table, AcDb::kForWrite), Acad::eOk);
    auto* block = new AcDbBlockTableRecord();
    EXPECT_EQ(block->setName("B"), Acad::eOk);
    AcDbObjectId blockId;
    ASSERT_EQ(table->add(blockId, block), Acad::eOk);
    block->close();
    table->close();
    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(acdbOpenObject(space, db.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    auto* ref = new AcDbBlockReference(AcGePoint3d(0, 0, 0), blockId);
    AcDbObjectId refId;
    ASSERT_EQ(space->appendAcDbEntity(refId, ref), Acad::eOk);
    space->close();
    auto* attr = new AcDbAttribute(AcGePoint3d(0, 0, 0), "V", "T");
    AcDbObjectId attrId;
    // The block reference is already in model space here and still open for write, which lets the
    // attribute be added with an id of its own.
    ASSERT_EQ(ref->appendAttribute(attrId, attr), Acad::eOk);
    attr->close();
    // Taken while the reference is open; the expected list below needs it after the close.
    const AcDbObjectId layer = ref->layerId();

    cad::CloneFiler deep(&db, AcDb::kDeepCloneFiler);
    ASSERT_EQ(ref->dwgOutFields(&deep), Acad::eOk);
    cad::CloneFiler wblock(&db, AcDb::kWblockCloneFiler);
    // The same unchanged object is filed a second time, so the two filers can differ only by their
    // type.
    ASSERT_EQ(ref->dwgOutFields(&wblock), Acad::eOk);
    ref->close();
    EXPECT_EQ(deep.ownedIds(), std::vector<AcDbObjectId>{attrId});
    EXPECT_TRUE(deep.hardPointerIds().empty());
    EXPECT_EQ(wblock.ownedIds(), std::vector<AcDbObjectId>{attrId});
    // The vectors compare in order: the layer is filed before the block. The attribute is absent
    // here because it is owned, and the deep clone filer above notes neither of these two.
    EXPECT_EQ(wblock.hardPointerIds(), (std::vector<AcDbObjectId>{layer, blockId}));
}

TEST(IdTranslationFilerTest, IdsTheMapDoesNotKnowFollowTheirKind) {
    AcDbDatabase source;
    AcDbDatabase dest;
    const AcDbObjectId mappedKey = addNote(&source, "A", 1);
    const AcDbObjectId mappedValue = addNote(&dest, "A", 1);
    const AcDbObjectId sourceOnly = addNote(&source, "B", 2);
    const AcDbObjectId destOnly = addNote(&dest, "C", 3);
    const AcDbObjectId clone = addNote(&dest, "CLONE", 4);
    // An object the clone owns already (a translated clone's dictionary).
    AcDbObjectId ownedByClone;
    {
        AcDbObject* obj = nullptr;
        ASSERT_EQ(acdbOpenAcDbObject(obj, clone, AcDb::kForWrite), Acad::eOk);
        EXPECT_EQ(obj->createExtensionDictionary(), Acad::eOk);
        ownedByClone = obj->extensionDictionary();
        obj->close();
    }
    AcDbIdMapping map;
    // The map's single entry. The other ids below are deliberately left out of it, to reach the
    // rules for unknown ids.
    map.assign(AcDbIdPair(mappedKey, mappedValue, true));

    struct Case {
        const char* what;
        cad::DwgItemType kind;
        AcDbObjectId in;
        AcDbObjectId out;
    };
    using T = cad::DwgItemType;
    // The map is decisive for pointers and ownership alike. Without an entry, a pointer stays if
    // it leads into the destination and otherwise becomes null, while ownership stays just for
    // what the clone owns already. So destOnly passes as a hard pointer but turns null as a hard
    // ownership, which would otherwise give one object two owners.
    const Case cases[] = {
        {"mapped pointer", T::kSoftPointerId, mappedKey, mappedValue},
        {"mapped ownership", T::kHardOwnershipId, mappedKey, mappedValue},
        {"pointer into the destination", T::kHardPointerId, destOnly, destOnly},
        {"pointer into another drawing", T::kHardPointerId, sourceOnly, AcDbObjectId()},
        {"ownership of an object not cloned", T::kHardOwnershipId, destOnly, AcDbObjectId()},
        {"ownership of an object of the clone", T::kSoftOwnershipId, ownedByClone, ownedByClone},
        {"null", T::kSoftPointerId, AcDbObjectId(), AcDbObjectId()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new filer for each row, so no item of an earlier row can be read by mistake. Naming
        // the clone here is what lets ownedByClone be recognized.
        cad::IdTranslationFiler filer(&dest, map, clone);
        cad::DwgItem item;
        item.type = c.kind;
        item.id = c.in;
        ASSERT_EQ(cad::writeDwgItem(filer, item), Acad::eOk);
        filer.rewind();
        cad::DwgItem read;
        ASSERT_EQ(filer.readNextItem(&read), Acad::eOk);
        // Checked after the read, so the test does not depend on whether the id is replaced on the
        // way in or on the way out.
        EXPECT_EQ(read.id, c.out);
    }
}

/// An object of a class nobody registered, as a file reader makes it: the
/// base fields, then a number, a text and a hard pointer.
AcDbObjectId addProxy(AcDbDatabase* db, AcDbObjectId pointsAt) {
    cad::MemoryDwgFiler data(db);
    // These four values must match, in type and order, what the base class reads, because the
    // filer is sequential. The three after them are left over for the proxy to keep as items; a
    // base field too many or too few would shift them.
    data.writeSoftPointerId(AcDbObjectId());
    data.writeInt32(0);
    data.writeHardOwnershipId(AcDbObjectId());
    data.writeInt32(0);
    data.writeInt32(77);
    data.writeString("kept");
    data.writeHardPointerId(pointsAt);
    data.rewind();
    auto* proxy = new AcDbProxyObject();
    // The proxy has no owner yet, so it is deleted here; the null id makes the calling test stop.
    if (proxy->dwgInFields(&data) != Acad::eOk) {
        delete proxy;
        return AcDbObjectId();
    }
    // The names are not part of the filed data, so they are set separately once the read has
    // succeeded.
    proxy->proxyData().className = "AlienThing";
    proxy->proxyData().dxfName = "ALIENTHING";
    proxy->proxyData().appName = "Alien plug-in";
    AcDbDictionary* nod = nullptr;
    EXPECT_EQ(db->getNamedObjectsDictionary(nod, AcDb::kForWrite), Acad::eOk);
    AcDbObjectId id;
    // From here the database owns the proxy, which is why it is closed and not deleted.
    EXPECT_EQ(nod->setAt("ALIEN", proxy, id), Acad::eOk);
    proxy->close();
    nod->close();
    return id;
}

TEST(ProxyCloneTest, ClonesOfProxiesKeepTheirClassAndDataWithTranslatedIds) {
    AcDbDatabase db;
    const AcDbObjectId line = addLine(&db, {0, 0, 0}, {1, 0, 0});
    const AcDbObjectId proxyId = addProxy(&db, line);
    ASSERT_FALSE(proxyId.isNull());

    AcDbDatabase* out = nullptr;
    ASSERT_EQ(db.wblock(out), Acad::eOk);
    // Takes charge of the new database as soon as wblock has succeeded, so a later failed ASSERT
    // does not leak it.
    std::unique_ptr<AcDbDatabase> owned(out);
    AcDbDictionary* nod = nullptr;
    ASSERT_EQ(out->getNamedObjectsDictionary(nod, AcDb::kForRead), Acad::eOk);
    AcDbObjectId copyId;
    // Found by its dictionary key, since the copy's id in the new database is not the original's.
    ASSERT_EQ(nod->getAt("ALIEN", copyId), Acad::eOk);
    nod->close();
    AcDbProxyObject* copy = nullptr;
    ASSERT_EQ(acdbOpenObject(copy, copyId, AcDb::kForRead), Acad::eOk);
    EXPECT_STREQ(copy->originalClassName(), "AlienThing");
    EXPECT_STREQ(copy->originalDxfName(), "ALIENTHING");
    // A reference into the open copy, so the items are checked before the copy is closed.
    const std::vector<cad::DwgItem>& items = copy->proxyData().dwgItems;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].integer, 77);
    EXPECT_EQ(items[1].bytes, "kept");
    const std::vector<AcDbObjectId> lines = liveEntities(out->modelSpaceId());
    ASSERT_EQ(lines.size(), 1u);
    // The pointer must name the line's clone in the new drawing, not the source line it was built
    // with.
    EXPECT_EQ(items[2].id, lines[0]);
    copy->close();
}

} // namespace
