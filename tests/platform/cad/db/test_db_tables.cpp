// The default drawing, symbol tables and records, block contents and
// iteration, header variables typed and by name, the working database.
#include "platform/cad/db/HeaderVariables.h"
#include "platform/cad/db/db.h"
#include "tests/platform/cad/db/TestEntity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

TEST(Tables, NewDrawingHasTheStandardObjects) {
    AcDbDatabase db;
    AcDbBlockTable* blocks = nullptr;
    ASSERT_EQ(db.getBlockTable(blocks, AcDb::kForRead), Acad::eOk);
    EXPECT_TRUE(blocks->has(ACDB_MODEL_SPACE));
    // Lookup ignores case, so the lower-case spelling finds the block.
    EXPECT_TRUE(blocks->has("*paper_space"));
    AcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(blocks->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(ms->objectId(), db.modelSpaceId());
    // A new drawing has tilemode on, which makes model space the current space. With tilemode off
    // it would be paper space, as TypedAccessValidatesAndNotifies checks.
    EXPECT_EQ(ms->objectId(), db.currentSpaceId());
    EXPECT_TRUE(ms->isLayout());
    // The table and the record were opened separately, so each needs its own close().
    ms->close();
    blocks->close();

    AcDbLayerTable* layers = nullptr;
    ASSERT_EQ(db.getLayerTable(layers, AcDb::kForRead), Acad::eOk);
    AcDbLayerTableRecord* layer0 = nullptr;
    ASSERT_EQ(layers->getAt("0", layer0, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(layer0->colorIndex(), 7);
    EXPECT_EQ(layer0->objectId(), db.clayer());
    layer0->close();
    layers->close();

    AcDbTextStyleTable* styles = nullptr;
    ASSERT_EQ(db.getTextStyleTable(styles, AcDb::kForRead), Acad::eOk);
    AcDbTextStyleTableRecord* standard = nullptr;
    ASSERT_EQ(styles->getAt("Standard", standard, AcDb::kForRead), Acad::eOk);
    const char* font = nullptr;
    standard->fileName(font);
    EXPECT_STREQ(font, "txt");
    // A text size of 0 means that the style fixes no height, and each text brings its own.
    EXPECT_EQ(standard->textSize(), 0.0);
    EXPECT_EQ(standard->xScale(), 1.0);
    EXPECT_EQ(standard->objectId(), db.textstyle());
    standard->close();
    styles->close();

    AcDbRegAppTable* apps = nullptr;
    ASSERT_EQ(db.getRegAppTable(apps, AcDb::kForRead), Acad::eOk);
    EXPECT_TRUE(apps->has("ACAD"));
    apps->close();
    EXPECT_FALSE(db.groupDictionaryId().isNull());
}

TEST(Tables, RecordNamesAreUniqueWithoutRegardToCase) {
    AcDbDatabase db;
    AcDbLayerTable* layers = nullptr;
    ASSERT_EQ(db.getLayerTable(layers, AcDb::kForWrite), Acad::eOk);
    // Ownership follows the result of add(). After eOk the record belongs to the database and is
    // closed, not deleted; after a refusal it still belongs to the caller, who deletes it or tries
    // again with it.
    auto* notes = new AcDbLayerTableRecord();
    EXPECT_EQ(notes->setName("Notes"), Acad::eOk);
    // Color indexes end at 256, so 300 is refused. The valid color is set afterwards.
    EXPECT_EQ(notes->setColorIndex(300), Acad::eInvalidInput);
    notes->setColorIndex(3);
    AcDbObjectId notesId;
    ASSERT_EQ(layers->add(notesId, notes), Acad::eOk);
    notes->close();

    auto* dup = new AcDbLayerTableRecord();
    // A record outside a table can take a name that is already in use. The clash shows when add()
    // compares it with the table's records, where "NOTES" meets "Notes".
    EXPECT_EQ(dup->setName("NOTES"), Acad::eOk);
    EXPECT_EQ(layers->add(dup), Acad::eDuplicateRecordName);
    auto* unnamed = new AcDbLayerTableRecord();
    // A record that was given no name is refused before it can enter the table.
    EXPECT_EQ(layers->add(unnamed), Acad::eInvalidSymbolTableName);
    delete unnamed;
    auto* style = new AcDbTextStyleTableRecord();
    EXPECT_EQ(style->setName("Wrong"), Acad::eOk);
    // The table also checks the class of the record: a text style is refused although its name is
    // free.
    EXPECT_EQ(layers->add(style), Acad::eWrongObjectType);
    delete style;

    AcDbLayerTableRecord* rec = nullptr;
    ASSERT_EQ(acdbOpenObject(rec, notesId, AcDb::kForWrite), Acad::eOk);
    // Once the record is in a table, setName() itself looks for a clash, unlike the call on the
    // loose record above. The refusal leaves "Notes" in place until the next rename.
    EXPECT_EQ(rec->setName("0"), Acad::eDuplicateRecordName);
    EXPECT_EQ(rec->setName("Leaders"), Acad::eOk);
    rec->close();
    // The table's lookup follows a rename made through the record: the new name is found and the
    // old one is gone.
    EXPECT_TRUE(layers->has("leaders"));
    EXPECT_FALSE(layers->has("Notes"));
    // The refused add() left dup with the test, so the same object can be renamed and offered
    // again.
    EXPECT_EQ(dup->setName("Notes"), Acad::eOk);
    EXPECT_EQ(layers->add(dup), Acad::eOk) << "the old name is free again";
    dup->close();

    std::vector<std::string> names;
    AcDbLayerTableIterator* it = nullptr;
    // newIterator() allocates the iterator and hands it to the caller, who deletes it after the
    // loop.
    ASSERT_EQ(layers->newIterator(it), Acad::eOk);
    for (; !it->done(); it->step()) {
        AcDbLayerTableRecord* r = nullptr;
        ASSERT_EQ(it->getRecord(r, AcDb::kForRead), Acad::eOk);
        const char* name = nullptr;
        EXPECT_EQ(r->getName(name), Acad::eOk);
        // Copied into a std::string, so the list does not depend on the record staying open.
        names.emplace_back(name);
        r->close();
    }
    delete it;
    // The rename did not move the record: "Leaders" was added as "Notes" before dup was, so it
    // still comes ahead of the new "Notes".
    EXPECT_EQ(names, (std::vector<std::string>{"0", "Leaders", "Notes"})) << "order of adding";
    layers->close();
}

TEST(Tables, BlockKeepsEntitiesInOrderAndIteratorsSkipErased) {
    AcDbDatabase db;
    std::vector<AcDbObjectId> ids;
    for (int i = 0; i < 5; ++i)
        ids.push_back(appendTestEntity(&db, i));
    TestEntity* ent = nullptr;
    // Opened for write because erase() changes the entity.
    ASSERT_EQ(acdbOpenObject(ent, ids[2], AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(ent->ownerId(), db.modelSpaceId());
    EXPECT_EQ(ent->layerId(), db.clayer()) << "append gives the drawing's defaults";
    // Erasing marks the entity but keeps its place in the block, so a later iteration can still
    // reach ids[2] if told not to skip erased ones.
    EXPECT_EQ(ent->erase(), Acad::eOk);
    ent->close();

    AcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForRead), Acad::eOk);
    AcDbBlockTableRecordIterator* it = nullptr;
    ASSERT_EQ(ms->newIterator(it), Acad::eOk);
    std::vector<double> values;
    for (; !it->done(); it->step()) {
        AcDbEntity* e = nullptr;
        ASSERT_EQ(it->getEntity(e, AcDb::kForRead), Acad::eOk);
        values.push_back(TestEntity::cast(e)->value());
        e->close();
    }
    // The entities hold the values 0 to 4 in order of appending; 2 is missing because the iterator
    // skips erased entities by default.
    EXPECT_EQ(values, (std::vector<double>{0, 1, 3, 4}));
    // The first argument is the direction: false starts at the end of the block, so the iterator
    // stands on ids[4].
    it->start(false);
    AcDbObjectId last;
    EXPECT_EQ(it->getEntityId(last), Acad::eOk);
    EXPECT_EQ(last, ids[4]);
    // The second argument turns off the skipping of erased entities. From ids[0], two steps pass
    // ids[1] and reach the erased ids[2]; with skipping they would reach ids[3]. The flag is given
    // to step() as well as to start().
    it->start(true, false);
    it->step(true, false);
    it->step(true, false);
    EXPECT_EQ(it->getEntityId(last), Acad::eOk);
    EXPECT_EQ(last, ids[2]) << "without skipping, erased entities are visited";
    delete it;
    EXPECT_FALSE(ms->hasAttributeDefinitions());

    // The block is open for read, so it cannot take the entity. A release build returns an error
    // and a debug build stops in an assertion. EXPECT_DEATH runs the call in a child process, so
    // in both builds stray still belongs to this test and is deleted here.
    auto* stray = new TestEntity();
#ifdef NDEBUG
    EXPECT_EQ(ms->appendAcDbEntity(stray), Acad::eNotOpenForWrite);
#else
    EXPECT_DEATH((void)ms->appendAcDbEntity(stray), "not open for write");
#endif
    delete stray;
    ms->close();
}

TEST(Tables, AttributeDefinitionsAreFoundByClass) {
    // The class is looked up by name at run time, so this test does not need its header. A class
    // that is missing or has no constructor cannot be created, and the test is skipped.
    AcRxClass* attdef = cad::rx::findClass("AcDbAttributeDefinition");
    if (attdef == nullptr || attdef->constructor() == nullptr)
        GTEST_SKIP() << "no attribute definition class in this build";
    AcDbDatabase db;
    AcDbBlockTable* blocks = nullptr;
    ASSERT_EQ(db.getBlockTable(blocks, AcDb::kForWrite), Acad::eOk);
    auto* block = new AcDbBlockTableRecord();
    EXPECT_EQ(block->setName("TITLE"), Acad::eOk);
    // add() leaves the record open, so the table can be closed first while entities are still
    // appended to the block.
    ASSERT_EQ(blocks->add(block), Acad::eOk);
    blocks->close();
    EXPECT_FALSE(block->hasAttributeDefinitions());
    AcRxObject* made = attdef->create();
    // The append succeeds because the new block is still open from its creation. The entity is
    // left open too and needs its own close() afterwards.
    ASSERT_EQ(block->appendAcDbEntity(AcDbEntity::cast(made)), Acad::eOk);
    static_cast<AcDbEntity*>(made)->close();
    EXPECT_TRUE(block->hasAttributeDefinitions());
    block->close();
}

// Writes each notification down as text in order of arrival, so that one comparison checks the
// variable, the order and the ok flag, and also that nothing else was sent.
class HeaderReactor : public AcDbDatabaseReactor {
public:
    void headerSysVarWillChange(const AcDbDatabase*, const char* name) override {
        log.push_back(std::string("will:") + name);
    }
    void headerSysVarChanged(const AcDbDatabase*, const char* name, Adesk::Boolean ok) override {
        log.push_back(std::string(ok ? "changed:" : "failed:") + name);
    }
    std::vector<std::string> log;
};

TEST(HeaderVariables, TypedAccessValidatesAndNotifies) {
    AcDbDatabase db;
    EXPECT_EQ(db.dimscale(), 1.0);
    EXPECT_EQ(db.textsize(), 0.2);
    EXPECT_EQ(db.luprec(), 4);
    EXPECT_TRUE(db.tilemode());
    EXPECT_EQ(db.dimclrt(), 0);
    HeaderReactor reactor;
    db.addReactor(&reactor);
    // The one accepted value gives the one pair of notifications in the log. The three refused
    // calls add nothing to it, so a value is validated before headerSysVarWillChange is sent.
    EXPECT_EQ(db.setDimscale(48.0), Acad::eOk);
    EXPECT_EQ(db.setDimscale(-1.0), Acad::eInvalidInput);
    EXPECT_EQ(db.setLuprec(9), Acad::eInvalidInput);
    EXPECT_EQ(db.setTextstyle(db.clayer()), Acad::eInvalidInput) << "a layer is not a style";
    EXPECT_EQ(db.dimscale(), 48.0);
    EXPECT_EQ(reactor.log, (std::vector<std::string>{"will:DIMSCALE", "changed:DIMSCALE"}));
    // The reactor is declared after db and is destroyed before it, so it has to be removed while
    // both exist. It also keeps the tilemode change below out of the log.
    db.removeReactor(&reactor);

    EXPECT_EQ(db.setTilemode(false), Acad::eOk);
    EXPECT_EQ(db.currentSpaceId(), db.paperSpaceId());
}

// One call of setHeaderVariable: the name as a caller would spell it, the value as a result
// buffer, and the status it must return.
struct ByName {
    const char* name;
    resbuf value;
    Acad::ErrorStatus expected;
};

resbuf rbReal(double v) {
    // The empty braces zero the whole buffer, including rbnext, so the value is a chain of one.
    // The other two helpers rely on the same.
    resbuf rb{};
    rb.restype = RTREAL;
    rb.resval.rreal = v;
    return rb;
}
resbuf rbShort(short v) {
    resbuf rb{};
    rb.restype = RTSHORT;
    rb.resval.rint = v;
    return rb;
}
resbuf rbString(const char* s) {
    resbuf rb{};
    rb.restype = RTSTR;
    // The buffer borrows the literal; the cast is there because rstring is not const. Such a value
    // must not go to acutRelRb, which frees strings.
    rb.resval.rstring = const_cast<char*>(s);
    return rb;
}

TEST(HeaderVariables, ByNameTableSetsAndRefuses) {
    AcDbDatabase db;
    // The rows run in order on one database, so their effects add up: LUPREC becomes 2, and the
    // refused 20 leaves it there. A leading "$" and lower case are accepted in names. DIMGAP
    // refuses a short where it needs a real. HANDSEED is known but cannot be set, which gives a
    // different status from an unknown name.
    const ByName cases[] = {
        {"DIMSCALE", rbReal(2.0), Acad::eOk},
        {"$dimtxt", rbReal(0.25), Acad::eOk},
        {"DIMGAP", rbShort(1), Acad::eInvalidInput},
        {"LUPREC", rbShort(2), Acad::eOk},
        {"LUPREC", rbShort(20), Acad::eInvalidInput},
        {"TILEMODE", rbShort(0), Acad::eOk},
        {"CLAYER", rbString("0"), Acad::eOk},
        {"CLAYER", rbString("NoSuchLayer"), Acad::eKeyNotFound},
        {"TEXTSTYLE", rbString("standard"), Acad::eOk},
        {"HANDSEED", rbString("FFFF"), Acad::eNotApplicable},
        {"NOSUCHVAR", rbShort(1), Acad::eKeyNotFound},
    };
    for (const ByName& c : cases)
        EXPECT_EQ(cad::setHeaderVariable(db, c.name, c.value), c.expected) << c.name;
    EXPECT_EQ(db.dimscale(), 2.0);
    EXPECT_EQ(db.dimtxt(), 0.25);
    EXPECT_EQ(db.luprec(), 2);
    EXPECT_FALSE(db.tilemode());

    // The result is a new chain that the caller releases with acutRelRb. An unknown name gives
    // null instead.
    resbuf* rb = cad::getHeaderVariable(db, "TEXTSTYLE");
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->restype, RTSTR);
    // The variable refers to the style record, not to the text it was set with, so "standard" does
    // not come back in that spelling.
    EXPECT_STREQ(rb->resval.rstring, "STANDARD");
    acutRelRb(rb);
    rb = cad::getHeaderVariable(db, "INSBASE");
    EXPECT_EQ(rb->restype, RT3DPOINT);
    acutRelRb(rb);
    EXPECT_EQ(cad::getHeaderVariable(db, "NOSUCHVAR"), nullptr);

    // Every listed variable can be read, with the type it declares.
    for (const cad::HeaderVariableInfo& info : cad::headerVariables()) {
        resbuf* value = cad::getHeaderVariable(db, info.name);
        ASSERT_NE(value, nullptr) << info.name;
        EXPECT_EQ(value->restype, info.resultType) << info.name;
        acutRelRb(value);
    }
    EXPECT_NE(cad::findHeaderVariable("DIMASZ"), nullptr);
    EXPECT_EQ(cad::findHeaderVariable("DIMASZ")->groupCode, 40);
}

TEST(WorkingDatabase, IsTheCurrentDrawingUntilItGoes) {
    // The working database is shared by the whole process, so this holds as long as no earlier
    // test leaves one set.
    EXPECT_EQ(acdbCurDwg(), nullptr);
    auto db = std::make_unique<AcDbDatabase>();
    acdbHostApplicationServices()->setWorkingDatabase(db.get());
    EXPECT_EQ(acdbCurDwg(), db.get());
    // Destroying the working database also clears the shared pointer, so acdbCurDwg() does not
    // return a dead drawing.
    db.reset();
    EXPECT_EQ(acdbCurDwg(), nullptr);
}

} // namespace
