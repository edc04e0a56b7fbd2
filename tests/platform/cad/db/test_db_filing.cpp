// A custom class declared the way plug-ins declare theirs files its fields,
// and the base object's (owner, reactors, extension dictionary), through
// every DWG filer type and through DXF; proxies write back what they read.
#include "platform/cad/db/DbInternals.h"
#include "platform/cad/db/MemoryDwgFiler.h"
#include "platform/cad/db/MemoryDxfFiler.h"
#include "platform/cad/db/db.h"
#include "tests/platform/cad/db/TestEntity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

namespace {

/// Shaped like a stamp object: integers, texts, a double and an id.
class StampLike : public AcDbObject {
    // Declares the runtime class functions the tests rely on, such as desc, cast and rxInit; the
    // ACRX_DXF_DEFINE_MEMBERS line after the class defines them.
    ACRX_DECLARE_MEMBERS(StampLike);

public:
    Adesk::Int32 kind = 0;
    std::string prefix;
    double offset = 0.0;
    AcDbObjectId textId;

    // The base object's data goes first, then the four fields in an order that dwgInFields must
    // repeat exactly. Single writes are not checked because the filer keeps its first failure and
    // filerStatus reports it at the end.
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override {
        assertReadEnabled();
        Acad::ErrorStatus es = AcDbObject::dwgOutFields(filer);
        if (es != Acad::eOk)
            return es;
        filer->writeInt32(kind);
        filer->writeString(prefix.c_str());
        filer->writeDouble(offset);
        filer->writeSoftPointerId(textId);
        return filer->filerStatus();
    }
    // Reads in the order dwgOutFields writes, base data first. An error from the base stops the
    // read before any field is touched.
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override {
        assertWriteEnabled();
        Acad::ErrorStatus es = AcDbObject::dwgInFields(filer);
        if (es != Acad::eOk)
            return es;
        char* text = nullptr;
        // Checked at once, unlike the reads below, because text is used next: after a failed read
        // it could still be null, and a std::string must not be assigned from null.
        if (filer->readInt32(&kind) != Acad::eOk || filer->readString(&text) != Acad::eOk)
            return filer->filerStatus();
        prefix = text;
        // readString allocated the text for the caller; prefix holds its own copy by now.
        acutDelString(text);
        filer->readDouble(&offset);
        filer->readSoftPointerId(reinterpret_cast<AcDbSoftPointerId*>(&textId));
        return filer->filerStatus();
    }
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override {
        Acad::ErrorStatus es = AcDbObject::dxfOutFields(filer);
        if (es != Acad::eOk)
            return es;
        // The subclass marker separates the base object's groups from this class's own, and
        // dxfInFields looks for the same name.
        filer->writeItem(AcDb::kDxfSubclass, "StampLike");
        filer->writeItem(AcDb::kDxfInt32, kind);
        filer->writeItem(AcDb::kDxfXTextString, prefix.c_str());
        filer->writeItem(AcDb::kDxfReal, offset);
        filer->writeItem(AcDb::kDxfSoftPointerId, textId);
        return filer->filerStatus();
    }
    // DWG fields are found by position, but these are found by group code, so after the marker
    // they may come in any order and a missing one keeps its earlier value.
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override {
        Acad::ErrorStatus es = AcDbObject::dxfInFields(filer);
        if (es != Acad::eOk)
            return es;
        // Without this class's marker the groups that follow belong to something else, so they are
        // refused rather than read by code.
        if (!filer->atSubclassData("StampLike"))
            return Acad::eBadDxfSequence;
        resbuf rb;
        // The loop stops when no item is left for this object. That is the normal end, so the
        // result comes from filerStatus and not from the last readItem.
        while (filer->readItem(&rb) == Acad::eOk) {
            switch (rb.restype) {
            case AcDb::kDxfInt32:
                kind = rb.resval.rlong;
                break;
            case AcDb::kDxfXTextString:
                prefix = rb.resval.rstring;
                break;
            case AcDb::kDxfReal:
                offset = rb.resval.rreal;
                break;
            case AcDb::kDxfSoftPointerId:
                // A DXF id group arrives as an entity name and has to be turned into an object id.
                acdbGetObjectId(textId, rb.resval.rlname);
                break;
            // Groups with other codes are passed over, so additional data does not make the read
            // fail.
            default:
                break;
            }
        }
        return filer->filerStatus();
    }
};
// Sets AcDbObject as the parent class and STAMPLIKE as the DXF name. The class is not registered
// until rxInit runs, which SetUp does.
ACRX_DXF_DEFINE_MEMBERS(StampLike, AcDbObject, 0, "STAMPLIKE", "StampLike")

class FilingTest : public testing::Test {
protected:
    // Registers the class before creating an object of it, with rxInit ahead of
    // acrxBuildClassHierarchy so that the hierarchy includes it. The object then gets a value in
    // each field, an owner, a reactor and an extension dictionary, so both the base part and the
    // class part have something to file.
    void SetUp() override {
        StampLike::rxInit();
        acrxBuildClassHierarchy();
        m_textId = appendTestEntity(&m_db);
        m_reactorId = appendTestEntity(&m_db);
        AcDbDictionary* nod = nullptr;
        ASSERT_EQ(m_db.getNamedObjectsDictionary(nod, AcDb::kForWrite), Acad::eOk);
        auto* obj = new StampLike();
        obj->kind = 4;
        obj->prefix = "PLOT TIME: ";
        obj->offset = 0.25;
        obj->textId = m_textId;
        // The object must be in the database before it can get an extension dictionary. It stays
        // open for write after setAt, so the calls below still work on it.
        ASSERT_EQ(nod->setAt("*", obj, m_id), Acad::eOk);
        nod->close();
        obj->addPersistentReactor(m_reactorId);
        ASSERT_EQ(obj->createExtensionDictionary(), Acad::eOk);
        obj->close();
    }
    // The caller closes the object.
    StampLike* open(AcDb::OpenMode mode) {
        StampLike* obj = nullptr;
        EXPECT_EQ(acdbOpenObject(obj, m_id, mode), Acad::eOk);
        return obj;
    }
    // Covers the base object's data as well as the four fields. Ids can be compared directly
    // because both objects refer to m_db, and the offset of 0.25 is exact in binary, so no
    // tolerance is needed.
    static void expectSame(const StampLike& a, const StampLike& b) {
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_EQ(a.prefix, b.prefix);
        EXPECT_EQ(a.offset, b.offset);
        EXPECT_EQ(a.textId, b.textId);
        EXPECT_EQ(a.ownerId(), b.ownerId());
        EXPECT_EQ(a.extensionDictionary(), b.extensionDictionary());
        EXPECT_EQ(a.persistentReactorIds().asVector(), b.persistentReactorIds().asVector());
    }
    AcDbDatabase m_db;
    AcDbObjectId m_id, m_textId, m_reactorId;
};

// Adds the filer type as a parameter to the same prepared object, so one test body runs once for
// each type.
class DwgFilerTypes : public FilingTest, public testing::WithParamInterface<AcDb::FilerType> {};

TEST_P(DwgFilerTypes, CustomClassRoundTrips) {
    StampLike* obj = open(AcDb::kForRead);
    cad::MemoryDwgFiler filer(&m_db, GetParam());
    ASSERT_EQ(obj->dwgOutFields(&filer), Acad::eOk);
    EXPECT_EQ(filer.filerType(), GetParam());
    auto copy = std::make_unique<StampLike>();
    // Reads from the filer that was just written, without a rewind: writing does not move the read
    // position.
    ASSERT_EQ(copy->dwgInFields(&filer), Acad::eOk);
    expectSame(*obj, *copy);
    // Equal values alone would not show data left unread at the end; the position has to reach the
    // last byte.
    EXPECT_EQ(filer.readPosition(), filer.buffer().size()) << "reading mirrors writing";
    obj->close();
}

INSTANTIATE_TEST_SUITE_P(AllKinds, DwgFilerTypes,
                         testing::Values(AcDb::kFileFiler, AcDb::kCopyFiler, AcDb::kUndoFiler,
                                         AcDb::kIdXlateFiler, AcDb::kDeepCloneFiler,
                                         AcDb::kWblockCloneFiler, AcDb::kPageFiler));

TEST_F(FilingTest, DxfRoundTripFilesBaseGroupsAndSkipsUnknownOnes) {
    StampLike* obj = open(AcDb::kForRead);
    cad::MemoryDxfFiler filer(&m_db);
    ASSERT_EQ(obj->dxfOutFields(&filer), Acad::eOk);
    std::vector<cad::DxfItem> items = filer.items();
    // The checks below index up to item 8 and the insertion goes in at position 10, so fewer items
    // would be out of range.
    ASSERT_GE(items.size(), 10u);
    EXPECT_EQ(items[0].code, 5);
    EXPECT_EQ(items[0].text, m_id.handle().text());
    EXPECT_EQ(items[1].code, 102);
    EXPECT_EQ(items[1].text, "{ACAD_REACTORS");
    // Items 1 to 3 are the reactor list with its opening and closing groups, items 4 to 6 the
    // extension dictionary in the same form, and item 7 the owner.
    EXPECT_EQ(items[2].id, m_reactorId);
    EXPECT_EQ(items[4].text, "{ACAD_XDICTIONARY");
    EXPECT_EQ(items[5].code, 360);
    EXPECT_EQ(items[7].code, 330);
    EXPECT_EQ(items[7].id, m_db.namedObjectsDictionaryId());
    EXPECT_EQ(items[8].text, "StampLike");

    cad::DxfItem unknown;
    unknown.code = 71;
    unknown.integer = 9;
    // Item 8 is the subclass marker and item 9 is kind, so the unknown group lands between kind
    // and prefix, in the middle of the class's own data.
    items.insert(items.begin() + 10, unknown);
    cad::DxfItem next;
    // In DXF a 0 group begins the next object, so reading has to stop in front of it.
    next.code = 0;
    next.text = "NEXTOBJECT";
    items.push_back(next);
    filer.setItems(items);
    auto copy = std::make_unique<StampLike>();
    ASSERT_EQ(copy->dxfInFields(&filer), Acad::eOk);
    expectSame(*obj, *copy);
    EXPECT_TRUE(filer.atEndOfObject());
    EXPECT_FALSE(filer.atEOF()) << "the next object's 0 group is left for the reader";
    obj->close();

    cad::MemoryDxfFiler wrong(&m_db);
    // Items 0 to 7 are exactly the base object's groups, so the base part reads well and the
    // failure comes from the marker that follows.
    wrong.setItems({items.begin(), items.begin() + 8});
    cad::DxfItem marker;
    marker.code = 100;
    marker.text = "SomethingElse";
    wrong.append(marker);
    auto other = std::make_unique<StampLike>();
    EXPECT_EQ(other->dxfInFields(&wrong), Acad::eBadDxfSequence);
}

TEST_F(FilingTest, ReadsOfTheWrongTypeOrPastTheEndFailAndStick) {
    cad::MemoryDwgFiler filer(&m_db);
    filer.writeInt32(1);
    filer.writeString("abc");
    Adesk::Int16 small = 0;
    // The filer records the type of each value, so asking for 16 bits where 32 were written is an
    // error and not a conversion.
    EXPECT_EQ(filer.readInt16(&small), Acad::eFilerError);
    Adesk::Int32 value = 0;
    // This read matches the type of the first value and would succeed by itself; it fails because
    // the earlier error is kept.
    EXPECT_EQ(filer.readInt32(&value), Acad::eFilerError) << "the first failure sticks";
    // Clearing the status lets reads run again, and rewinding makes them start at the first value.
    filer.resetFilerStatus();
    filer.rewind();
    EXPECT_EQ(filer.readInt32(&value), Acad::eOk);
    std::string text;
    EXPECT_EQ(filer.readString(text), Acad::eOk);
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(filer.readInt32(&value), Acad::eEndOfFile);
    EXPECT_EQ(value, 1) << "a failed read leaves the output alone";

    StampLike* obj = open(AcDb::kForRead);
    cad::MemoryDwgFiler full(&m_db);
    obj->dwgOutFields(&full);
    obj->close();
    std::vector<std::uint8_t> bytes = full.buffer();
    // The lost bytes belong to what was filed last, so the early reads succeed and the error only
    // shows in the filerStatus that StampLike::dwgInFields returns at its end.
    bytes.resize(bytes.size() - 5);
    cad::MemoryDwgFiler truncated(&m_db);
    truncated.setBuffer(bytes);
    StampLike copy;
    EXPECT_EQ(copy.dwgInFields(&truncated), Acad::eEndOfFile);
}

TEST_F(FilingTest, CloneCopiesFieldsButNotIdentity) {
    StampLike* obj = open(AcDb::kForRead);
    // The clone is a separate object outside any database, so it can be examined after the source
    // is closed, and the test has to delete it.
    AcRxObject* made = obj->clone();
    obj->close();
    auto* copy = StampLike::cast(made);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->prefix, "PLOT TIME: ");
    // textId is an ordinary field and is copied, unlike the ids below, which tie the source to its
    // place in the database.
    EXPECT_EQ(copy->textId, m_textId);
    EXPECT_TRUE(copy->objectId().isNull());
    EXPECT_TRUE(copy->ownerId().isNull());
    EXPECT_TRUE(copy->extensionDictionary().isNull());
    EXPECT_TRUE(copy->persistentReactorIds().isEmpty());
    delete copy;
}

TEST_F(FilingTest, DwgProxyWritesBackTheSameBytes) {
    StampLike* obj = open(AcDb::kForRead);
    cad::MemoryDwgFiler original(&m_db, AcDb::kFileFiler);
    obj->dwgOutFields(&original);
    obj->close();

    // The plug-in is not loaded: a proxy takes the data.
    AcDbProxyObject proxy;
    // The test names the class itself, since a proxy cannot learn that from the filed fields.
    proxy.proxyData().className = "StampLike";
    proxy.proxyData().dxfName = "STAMPLIKE";
    cad::MemoryDwgFiler in(&m_db, AcDb::kFileFiler);
    in.setBuffer(original.buffer());
    ASSERT_EQ(proxy.dwgInFields(&in), Acad::eOk);
    // One item for each StampLike field: kind, prefix, offset and textId. The base object's data
    // is read into the proxy itself, as the owner check below shows, and is not counted here.
    EXPECT_EQ(proxy.proxyData().dwgItems.size(), 4u);
    EXPECT_EQ(proxy.ownerId(), m_db.namedObjectsDictionaryId());
    cad::MemoryDwgFiler out(&m_db, AcDb::kFileFiler);
    ASSERT_EQ(proxy.dwgOutFields(&out), Acad::eOk);
    // Equal bytes require the proxy to keep the type and order of each value as well as its
    // content.
    EXPECT_EQ(out.buffer(), original.buffer());

    // Loaded again, the plug-in's class reads what the proxy wrote.
    StampLike back;
    out.rewind();
    ASSERT_EQ(back.dwgInFields(&out), Acad::eOk);
    EXPECT_EQ(back.prefix, "PLOT TIME: ");
    EXPECT_EQ(back.textId, m_textId);
}

TEST_F(FilingTest, DxfProxyKeepsItsGroupsThroughDwgFilersToo) {
    StampLike* obj = open(AcDb::kForRead);
    cad::MemoryDxfFiler original(&m_db);
    obj->dxfOutFields(&original);
    obj->close();

    AcDbProxyObject proxy;
    cad::MemoryDxfFiler in(&m_db);
    in.setItems(original.items());
    ASSERT_EQ(proxy.dxfInFields(&in), Acad::eOk);

    // Undo, copy and the native file file the proxy through DWG filers.
    cad::MemoryDwgFiler dwg(&m_db, AcDb::kFileFiler);
    ASSERT_EQ(proxy.dwgOutFields(&dwg), Acad::eOk);
    AcDbProxyObject carried;
    ASSERT_EQ(carried.dwgInFields(&dwg), Acad::eOk);
    // The flag must survive the DWG filer, or the carried proxy would not know that its data is
    // DXF groups that can be written out again.
    EXPECT_TRUE(carried.proxyData().hasDxfData);

    cad::MemoryDxfFiler out(&m_db);
    ASSERT_EQ(carried.dxfOutFields(&out), Acad::eOk);
    std::vector<cad::DxfItem> expected = original.items();
    std::vector<cad::DxfItem> actual = out.items();
    // The handle group is the proxy's own (it is not in a database here).
    expected.erase(expected.begin());
    actual.erase(actual.begin());
    EXPECT_EQ(actual, expected);

    // Data read from DWG has no group codes, so a proxy holding only that cannot be written as DXF
    // and has to refuse.
    AcDbProxyObject dwgOnly;
    dwgOnly.proxyData().hasDwgData = true;
    cad::MemoryDxfFiler refused(&m_db);
    EXPECT_EQ(dwgOnly.dxfOutFields(&refused), Acad::eNotAllowedForThisProxy);
}

// A file reader makes a proxy knowing only the class name it was filed
// under; the DXF name, application and flags must come back with the
// groups, or the DXF writer cannot name the object and erase is refused.
TEST_F(FilingTest, DxfProxyCarriesItsClassThroughDwgFilers) {
    StampLike* obj = open(AcDb::kForRead);
    cad::MemoryDxfFiler original(&m_db);
    obj->dxfOutFields(&original);
    obj->close();

    AcDbProxyObject proxy;
    // The class details are set before reading because the groups do not contain them;
    // dwgOutFields then has to file them along with the groups.
    proxy.proxyData().className = "AcDbStampLike";
    proxy.proxyData().dxfName = "STAMPLIKE";
    proxy.proxyData().appName = "StampApp";
    proxy.proxyData().proxyFlags = AcRxClass::kEraseAllowed;
    cad::MemoryDxfFiler in(&m_db);
    in.setItems(original.items());
    ASSERT_EQ(proxy.dxfInFields(&in), Acad::eOk);
    cad::MemoryDwgFiler dwg(&m_db, AcDb::kFileFiler);
    ASSERT_EQ(proxy.dwgOutFields(&dwg), Acad::eOk);

    // Only the class name is given here, so the DXF name, application and flags checked below can
    // only come from the filed data.
    AcDbProxyObject reread;
    reread.proxyData().className = "AcDbStampLike";
    ASSERT_EQ(reread.dwgInFields(&dwg), Acad::eOk);
    EXPECT_EQ(std::string(reread.originalDxfName()), "STAMPLIKE");
    EXPECT_EQ(std::string(reread.applicationDescription()), "StampApp");
    EXPECT_EQ(reread.proxyFlags(), AcRxClass::kEraseAllowed);
    EXPECT_EQ(reread.proxyData().dxfItems, proxy.proxyData().dxfItems);

    // Cut anywhere inside the carried data (from the first byte of the
    // marker's string item: tag, length, bytes), the record fails instead of
    // reading values that are not there.
    const std::vector<std::uint8_t>& bytes = dwg.buffer();
    // The letter p is not a hex digit, so the escape ends after 01 and the marker starts with that
    // single byte.
    const std::string marker = "\x01proxy-dxf-class-groups";
    auto at = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
    ASSERT_NE(at, bytes.end());
    // The search finds the text itself; one tag byte and four length bytes come before it, hence
    // 5. For a match at byte 40 the item starts at 35.
    const std::size_t dataStart = static_cast<std::size_t>(at - bytes.begin()) - 5;
    // Starts one byte into the marker item, because a cut exactly at dataStart would leave no
    // trace of the carried data. The full length is left out since that record is whole.
    for (std::size_t n = dataStart + 1; n < bytes.size(); ++n) {
        cad::MemoryDwgFiler cut(&m_db, AcDb::kFileFiler);
        cut.setBuffer({bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)});
        AcDbProxyObject damaged;
        EXPECT_NE(damaged.dwgInFields(&cut), Acad::eOk) << "cut at " << n;
    }
}

// Drawings saved before the class was carried hold the groups alone.
TEST_F(FilingTest, DxfProxyGroupsWithoutTheirClassStillRead) {
    AcDbProxyObject bare;
    cad::MemoryDwgFiler dwg(&m_db, AcDb::kFileFiler);
    // A proxy without data files only its base part, so the older form can be built by hand behind
    // it: marker, number of groups, then the groups.
    ASSERT_EQ(bare.dwgOutFields(&dwg), Acad::eOk);
    dwg.writeString("\x01proxy-dxf-groups");
    dwg.writeInt32(1);
    cad::DxfItem group;
    group.code = 1;
    group.text = "kept";
    ASSERT_EQ(cad::writeDxfItemToDwg(dwg, group), Acad::eOk);

    AcDbProxyObject reread;
    reread.proxyData().dxfName = "OLD";
    ASSERT_EQ(reread.dwgInFields(&dwg), Acad::eOk);
    EXPECT_TRUE(reread.proxyData().hasDxfData);
    EXPECT_EQ(reread.proxyData().dxfItems, std::vector<cad::DxfItem>{group});
    // The older form has no DXF name to restore, so the name set before reading must remain.
    EXPECT_EQ(std::string(reread.originalDxfName()), "OLD");
}

TEST_F(FilingTest, ProxyEraseFollowsTheOriginalClassFlags) {
    auto* proxy = new AcDbProxyObject();
    AcDbDictionary* nod = nullptr;
    ASSERT_EQ(m_db.getNamedObjectsDictionary(nod, AcDb::kForWrite), Acad::eOk);
    AcDbObjectId id;
    ASSERT_EQ(nod->setAt("*", proxy, id), Acad::eOk);
    nod->close();
    // A new proxy's flags do not allow erasing; once kEraseAllowed is set, the same call succeeds.
    EXPECT_EQ(proxy->erase(), Acad::eNotAllowedForThisProxy);
    proxy->proxyData().proxyFlags = AcRxClass::kEraseAllowed;
    EXPECT_EQ(proxy->erase(), Acad::eOk);
    proxy->close();
}

} // namespace

namespace {

// What a reader of a damaged file hands the core's classes: their filed data
// cut short at every length. Each must fail with a status, without harm.
TEST_F(FilingTest, CoreClassesRefuseTruncatedData) {
    AcDbObjectIdArray members;
    members.append(m_textId);
    members.append(m_reactorId);
    // Files the object whole, then gives each shorter prefix to a new object made by cls, which
    // must be the class of id. A failed ASSERT returns only from the lambda, so the remaining
    // classes are still checked.
    auto check = [&](AcDbObjectId id, AcRxClass* cls) {
        AcDbObject* obj = nullptr;
        ASSERT_EQ(acdbOpenAcDbObject(obj, id, AcDb::kForRead), Acad::eOk);
        cad::MemoryDwgFiler full(&m_db, AcDb::kFileFiler);
        ASSERT_EQ(obj->dwgOutFields(&full), Acad::eOk);
        obj->close();
        const std::vector<std::uint8_t>& bytes = full.buffer();
        // Begins with an empty buffer and stops one byte short of the full record, which would
        // rightly read well.
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            cad::MemoryDwgFiler cut(&m_db, AcDb::kFileFiler);
            cut.setBuffer({bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)});
            AcDbObject* fresh = AcDbObject::cast(cls->create());
            ASSERT_NE(fresh, nullptr);
            EXPECT_NE(fresh->dwgInFields(&cut), Acad::eOk) << cls->name() << " cut at " << n;
            // The fresh object was never added to a database, so the test owns it.
            delete fresh;
        }
    };
    AcDbGroup* group = new AcDbGroup("g");
    AcDbDictionary* groups = nullptr;
    ASSERT_EQ(m_db.getGroupDictionary(groups, AcDb::kForWrite), Acad::eOk);
    AcDbObjectId groupId;
    ASSERT_EQ(groups->setAt("G", group, groupId), Acad::eOk);
    groups->close();
    // Two members give the group's record a list, so some of the cuts fall inside it.
    EXPECT_EQ(group->append(members), Acad::eOk);
    group->close();

    check(groupId, AcDbGroup::desc());
    check(m_db.namedObjectsDictionaryId(), AcDbDictionary::desc());
    check(m_db.modelSpaceId(), AcDbBlockTableRecord::desc());
    check(m_db.blockTableId(), AcDbBlockTable::desc());
    check(m_db.clayer(), AcDbLayerTableRecord::desc());
    check(m_db.textstyle(), AcDbTextStyleTableRecord::desc());
    check(m_textId, TestEntity::desc());
}

// Each core object class, filed through DWG into a fresh object, shows the
// same DXF groups as the original: a field that DWG filing drops on both
// the write and the read side comes back as its default and differs here.
TEST_F(FilingTest, WhatDwgFilingBringsBackShowsTheSameDxfGroups) {
    AcDbObjectIdArray members;
    members.append(m_textId);
    members.append(m_reactorId);
    AcDbGroup* group = new AcDbGroup("drilled");
    AcDbDictionary* groups = nullptr;
    ASSERT_EQ(m_db.getGroupDictionary(groups, AcDb::kForWrite), Acad::eOk);
    AcDbObjectId groupId;
    ASSERT_EQ(groups->setAt("G", group, groupId), Acad::eOk);
    groups->close();
    EXPECT_EQ(group->append(members), Acad::eOk);
    // This and the settings below replace values a fresh object starts with, so that a field lost
    // in filing cannot pass unnoticed by matching its default.
    EXPECT_EQ(group->setSelectable(false), Acad::eOk);
    group->close();
    {
        // These pointers close their objects at the end of the block, which has to happen before
        // the loop below opens the same ids for read.
        AcDbObjectPointer<AcDbLayerTableRecord> layer(m_db.clayer(), AcDb::kForWrite);
        EXPECT_EQ(layer->setColorIndex(3), Acad::eOk);
        EXPECT_EQ(layer->setIsLocked(true), Acad::eOk);
        EXPECT_EQ(layer->setLinetypeName("DASHED"), Acad::eOk);
        AcDbObjectPointer<AcDbTextStyleTableRecord> style(m_db.textstyle(), AcDb::kForWrite);
        EXPECT_EQ(style->setXScale(0.8), Acad::eOk);
        EXPECT_EQ(style->setObliquingAngle(0.2), Acad::eOk);
        EXPECT_EQ(style->setTextSize(2.5), Acad::eOk);
    }
    AcDbObjectId appId;
    {
        ASSERT_EQ(acdbRegApp(&m_db, "QELT_PRG"), Acad::eOk);
        AcDbRegAppTable* apps = nullptr;
        ASSERT_EQ(m_db.getRegAppTable(apps, AcDb::kForRead), Acad::eOk);
        EXPECT_EQ(apps->getAt("QELT_PRG", appId), Acad::eOk);
        apps->close();
    }
    // One object of each class to compare, all closed by now so they can be opened for read.
    const AcDbObjectId ids[] = {groupId,           m_db.namedObjectsDictionaryId(),
                                m_db.modelSpaceId(), m_db.blockTableId(),
                                m_db.clayer(),      m_db.textstyle(),
                                appId,             m_textId};
    for (AcDbObjectId id : ids) {
        AcDbObjectPointer<AcDbObject> original(id, AcDb::kForRead);
        ASSERT_TRUE(original);
        cad::MemoryDwgFiler out(&m_db, AcDb::kFileFiler);
        ASSERT_EQ(original->dwgOutFields(&out), Acad::eOk);
        // isA gives the actual class of the original, so the copy has the same type although the
        // loop only sees AcDbObject. It is outside the database, so unique_ptr deletes it.
        std::unique_ptr<AcDbObject> copy(AcDbObject::cast(original->isA()->create()));
        ASSERT_TRUE(copy);
        cad::MemoryDwgFiler in(&m_db, AcDb::kFileFiler);
        in.setBuffer(out.buffer());
        ASSERT_EQ(copy->dwgInFields(&in), Acad::eOk) << original->isA()->name();

        cad::MemoryDxfFiler shown(&m_db);
        ASSERT_EQ(original->dxfOutFields(&shown), Acad::eOk);
        cad::MemoryDxfFiler copied(&m_db);
        ASSERT_EQ(copy->dxfOutFields(&copied), Acad::eOk);
        // The handle is the object's identity in the drawing, not a field.
        auto fields = [](const std::vector<cad::DxfItem>& items) {
            std::vector<cad::DxfItem> kept;
            std::copy_if(items.begin(), items.end(), std::back_inserter(kept),
                         [](const cad::DxfItem& item) { return item.code != 5; });
            return kept;
        };
        const std::vector<cad::DxfItem> a = fields(copied.items());
        const std::vector<cad::DxfItem> e = fields(shown.items());
        // The sizes must match before the loop indexes both lists; a missing group would also
        // shift all later comparisons.
        ASSERT_EQ(a.size(), e.size()) << original->isA()->name();
        // Compared member by member instead of as whole lists, so a failure names the class and
        // the group code that differ.
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].code, e[i].code) << original->isA()->name() << " group " << i;
            EXPECT_EQ(a[i].integer, e[i].integer) << original->isA()->name() << " code " << e[i].code;
            EXPECT_EQ(a[i].text, e[i].text) << original->isA()->name() << " code " << e[i].code;
            EXPECT_EQ(a[i].id, e[i].id) << original->isA()->name() << " code " << e[i].code;
            // A group can hold up to three real components, as a point does, so each is compared.
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(a[i].real[k], e[i].real[k]) << original->isA()->name() << " code " << e[i].code;
        }
    }
}

} // namespace
