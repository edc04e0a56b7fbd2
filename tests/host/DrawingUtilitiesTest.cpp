// The shared drawing utilities in a running editor: picking and opening
// entities, appending to the current space by TILEMODE and CVPORT, measuring
// texts, and finding the block references that show a text.
#include "host/BlockReferences.h"
#include "host/CurrentSpace.h"
#include "host/PickEntity.h"
#include "host/TextExtents.h"

#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbObjectPointer.h"
#include "platform/cad/db/AcDbReactors.h"
#include "platform/cad/db/entities/AcDbBlockReference.h"
#include "platform/cad/db/entities/AcDbLine.h"
#include "platform/cad/db/entities/AcDbText.h"
#include "platform/cad/ed/Editor.h"
#include "platform/cad/ed/HostCommands.h"
#include "platform/cad/ed/InputSource.h"
#include "platform/cad/ed/ads.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs the shared drawing helpers against a live editor held in the fixture, with no user present.
// The tests build entities in the editor's own database, queue answers where a helper will prompt,
// call the helper, and check its return value, the entity handed back or the printed text, which
// the fixture gathers in one string. Answers have to be queued before the call that reads them.
// Entities are closed once appended so that a helper can open them itself, and a test closes what
// a helper hands back open.
class HostUtilities : public ::testing::Test {
protected:
    HostUtilities() {
        // The callback appends, so the string holds all that was printed since the test began or
        // since it was last cleared. A check for an exact text has to clear it first.
        editor.setOutput([this](std::string_view text) { output += text; });
        cad::ed::registerHostCommands();
    }

    AcDbDatabase& db() { return *editor.database(); }

    /// Queues answers for the next prompts, as a script would give them.
    void answer(const std::string& lines) {
        // Each line feed ends one answer, so a lone "\n" is an empty answer.
        editor.input().appendSource(std::make_unique<cad::ed::TextSource>(
            lines, cad::ed::SourceKind::Script, cad::ed::Echo::Answers));
    }

    // Appends the entity to the given block record, or to model space when the id is null, and
    // closes it. The database owns it from then on: the caller keeps only the id and opens the
    // object again to use it.
    AcDbObjectId add(AcDbEntity* entity, AcDbObjectId record = AcDbObjectId()) {
        AcDbObjectPointer<AcDbBlockTableRecord> space(
            record.isNull() ? db().modelSpaceId() : record, AcDb::kForWrite);
        AcDbObjectId id;
        // A fatal ASSERT cannot stand here, since it returns without a value and this function has
        // to return an id.
        EXPECT_EQ(space->appendAcDbEntity(id, entity), Acad::eOk);
        entity->close();
        return id;
    }

    // Makes an empty block definition for add() to fill. The record was created with new and not
    // through an object pointer, so it is closed by hand.
    AcDbObjectId block(const char* name) {
        AcDbObjectPointer<AcDbBlockTable> table(db().blockTableId(), AcDb::kForWrite);
        auto* record = new AcDbBlockTableRecord();
        EXPECT_EQ(record->setName(name), Acad::eOk);
        AcDbObjectId id;
        EXPECT_EQ(table->add(id, record), Acad::eOk);
        record->close();
        return id;
    }

    // The text belongs to no database yet: the caller has to append it or delete it.
    AcDbText* text(const char* s, AcGePoint3d at = AcGePoint3d(0, 0, 0)) {
        return new AcDbText(at, s, db().textstyle(), 1.0, 0.0);
    }

    cad::ed::Editor editor;
    std::string output;
};

// 5,0 is the middle of the line from 0,0 to 10,0, so the pick hits it. The entity comes back open
// in the mode asked for.
TEST_F(HostUtilities, PickOpensThePickedEntity) {
    const AcDbObjectId line = add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)));
    answer("5,0\n");
    AcDbEntity* picked = nullptr;
    EXPECT_EQ(PickEntity("\nSelect: ", AcDb::kForWrite, picked), RTNORM);
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->objectId(), line);
    EXPECT_TRUE(picked->isWriteEnabled());
    picked->close();
}

TEST_F(HostUtilities, AnEmptyPickSaysNothingSelected) {
    answer("\n");
    AcDbEntity* picked = nullptr;
    EXPECT_EQ(PickEntity("\nSelect: ", AcDb::kForRead, picked), RTERROR);
    EXPECT_EQ(picked, nullptr);
    EXPECT_NE(output.find("\nNothing selected.\n"), std::string::npos) << output;
}

// A cancel gives RTCAN where an empty answer gives RTERROR, so a caller can tell the two apart.
TEST_F(HostUtilities, CancelIsSilent) {
    add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)));
    answer("^C\n");
    AcDbEntity* picked = nullptr;
    EXPECT_EQ(PickEntity("\nSelect: ", AcDb::kForRead, picked), RTCAN);
    EXPECT_EQ(picked, nullptr);
    EXPECT_EQ(output.find("Nothing"), std::string::npos);
}

TEST_F(HostUtilities, TheExcludedEntityIsRefusedAndNotOpened) {
    const AcDbObjectId line = add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)));
    answer("5,0\n");
    AcDbEntity* picked = nullptr;
    EXPECT_EQ(PickOtherEntity("\nSelect: ", AcDb::kForWrite, line, picked), RTERROR);
    EXPECT_EQ(picked, nullptr);
    EXPECT_NE(output.find("\nThis entity is not allowed for this selection."), std::string::npos);
    // An object open for write cannot be opened again, so this succeeds only if the refusal left
    // the line closed.
    AcDbObjectPointer<AcDbLine> stillFree(line, AcDb::kForWrite);
    EXPECT_TRUE(stillFree) << "nothing was left open";
}

TEST_F(HostUtilities, OpenPickedReportsBadNamesAndOpenFailures) {
    ads_name bogus = {0x12345678, 0x9abc};
    EXPECT_EQ(OpenPicked(bogus, AcDb::kForRead), nullptr);
    // Both parts of the name are printed in hexadecimal without a prefix, and the check stops
    // before the error number.
    EXPECT_NE(output.find("\nEither acdbGetObjectId or ads_entsel failed: Entity name "
                          "<12345678,9abc>, error "),
              std::string::npos)
        << output;

    output.clear();
    const AcDbObjectId line = add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
    // Holding the line open for write makes the second open fail although the name is valid.
    AcDbObjectPointer<AcDbLine> held(line, AcDb::kForWrite);
    ads_name name;
    ASSERT_EQ(acdbGetAdsName(name, line), Acad::eOk);
    EXPECT_EQ(OpenPicked(name, AcDb::kForWrite), nullptr);
    EXPECT_EQ(output, "\nacdbOpenObject failed with error 80.\n");
}

TEST_F(HostUtilities, AppendGoesToTheSpaceOfTilemodeAndCvport) {
    struct Case {
        bool tilemode;
        int cvport;
        bool paper;
    };
    // With TILEMODE on, the text goes to model space whatever CVPORT is. With it off, CVPORT 1
    // gives paper space and 2 gives model space. The last row shows that TILEMODE decides first.
    for (Case c : {Case{true, 2, false}, Case{false, 2, false}, Case{false, 1, true},
                   Case{true, 1, false}}) {
        db().setTilemode(c.tilemode);
        resbuf rb;
        rb.restype = RTSHORT;
        rb.resval.rint = static_cast<short>(c.cvport);
        ASSERT_EQ(ads_setvar("CVPORT", &rb), RTNORM);
        AcDbEntity* t = AppendToCurrentSpace(std::unique_ptr<AcDbText>(text("x")));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->ownerId(), c.paper ? db().paperSpaceId() : db().modelSpaceId())
            << "TILEMODE " << c.tilemode << " CVPORT " << c.cvport;
        t->close();
    }
}

TEST_F(HostUtilities, TextExtentsMeasureTheStringOnly) {
    AcDbText* narrow = text("ab", AcGePoint3d(100, 100, 0));
    AcDbText* wide = text("abcdef", AcGePoint3d(-5, 3, 0));
    wide->setRotation(1.0);
    ads_point a1, b1, a2, b2;
    ASSERT_TRUE(TextExtents(narrow, a1, b1));
    ASSERT_TRUE(TextExtents(wide, a2, b2));
    EXPECT_GT(b2[0] - a2[0], b1[0] - a1[0]);
    // The text stands at x = 100, so a result below 1 shows that its position is left out.
    EXPECT_LT(a1[0], 1.0) << "relative to the text's own insertion point";
    // This constructor is given no text style, unlike text() above.
    AcDbText* unstyled = new AcDbText(AcGePoint3d(0, 0, 0), "ab");
    EXPECT_FALSE(TextExtents(unstyled, a1, b1)) << "no style record to measure with";
    delete narrow;
    delete wide;
    delete unstyled;
}

TEST_F(HostUtilities, BlocksContainTextsDirectlyOrNested) {
    const AcDbObjectId inner = block("INNER");
    const AcDbObjectId outer = block("OUTER");
    const AcDbObjectId other = block("OTHER");
    const AcDbObjectId t = add(text("deep"), inner);
    add(new AcDbBlockReference(AcGePoint3d(0, 0, 0), inner), outer);
    add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0)), other);
    // Places a new reference to the block in model space and asks whether the text is reached
    // through it. OUTER holds the text only by way of its reference to INNER, and OTHER holds just
    // a line.
    auto contains = [&](AcDbObjectId blockId) {
        auto* ref = new AcDbBlockReference(AcGePoint3d(0, 0, 0), blockId);
        const AcDbObjectId refId = add(ref);
        AcDbObjectPointer<AcDbBlockReference> open(refId, AcDb::kForRead);
        return BlockContains(open.object(), t);
    };
    EXPECT_TRUE(contains(inner));
    EXPECT_TRUE(contains(outer));
    EXPECT_FALSE(contains(other));
}

TEST_F(HostUtilities, RefreshFlagsTopLevelReferencesOfModelSpaceOnly) {
    const AcDbObjectId inner = block("INNER");
    const AcDbObjectId middle = block("MIDDLE");
    const AcDbObjectId outer = block("OUTER");
    const AcDbObjectId t = add(text("deep"), inner);
    add(new AcDbBlockReference(AcGePoint3d(0, 0, 0), inner), middle);
    add(new AcDbBlockReference(AcGePoint3d(0, 0, 0), middle), outer);
    const AcDbObjectId model = add(new AcDbBlockReference(AcGePoint3d(5, 5, 0), outer));
    const AcDbObjectId paper =
        add(new AcDbBlockReference(AcGePoint3d(5, 5, 0), outer), db().paperSpaceId());
    const AcDbObjectId unrelated = add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));

    // Records each graphics notification in order, duplicates included, so comparing with a
    // one-element list also proves that the reference was flagged once.
    struct Graphics : AcDbObjectReactor {
        std::vector<AcDbObjectId> changed;
        void modifiedGraphics(const AcDbObject* obj) override {
            changed.push_back(obj->objectId());
        }
    } watcher;
    for (AcDbObjectId id : {model, paper, unrelated}) {
        AcDbObjectPointer<AcDbEntity> e(id, AcDb::kForRead);
        e->addReactor(&watcher);
    }
    RefreshReferencesTo(t);
    EXPECT_EQ(watcher.changed, std::vector<AcDbObjectId>{model});
    // Several texts in one walk: a reference holding two of them is
    // flagged once.
    watcher.changed.clear();
    const AcDbObjectId second = add(text("also"), middle);
    // Both texts lead to the same model space reference: t through MIDDLE and INNER, second
    // through MIDDLE alone. The line lies in no inserted block, so it adds nothing.
    RefreshReferencesTo(std::vector<AcDbObjectId>{t, second, unrelated});
    EXPECT_EQ(watcher.changed, std::vector<AcDbObjectId>{model});
    watcher.changed.clear();
    RefreshReferencesTo(std::vector<AcDbObjectId>{});
    EXPECT_TRUE(watcher.changed.empty());
    // The watcher is a local that dies before the fixture's database, so the entities must drop
    // their pointers to it first.
    for (AcDbObjectId id : {model, paper, unrelated}) {
        AcDbObjectPointer<AcDbEntity> e(id, AcDb::kForRead);
        e->removeReactor(&watcher);
    }
}

} // namespace
