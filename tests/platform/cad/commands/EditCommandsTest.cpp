// MOVE, ROTATE, SCALE, MIRROR, STRETCH, ERASE, OOPS, GROUP, LIST, ID and UCS
// through scripts, and what the editor's reactors see of MOVE: the object
// notifications inside the command, the moved objects as the previous
// selection set when commandEnded arrives.
#include "CommandHarness.h"

#include "platform/cad/db/AcDbDictionary.h"
#include "platform/cad/db/AcDbGroup.h"
#include "platform/cad/db/AcDbLayerTable.h"
#include "platform/cad/db/AcDbOpenObject.h"
#include "platform/cad/db/AcDbReactors.h"
#include "platform/cad/db/entities/AcDbCircle.h"
#include "platform/cad/db/entities/AcDbLine.h"
#include "platform/cad/db/entities/AcDbPolyline.h"
#include "platform/cad/db/entities/AcDbText.h"
#include "platform/cad/ed/Selection.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

using commands_test::CommandHarness;

// The smart pointer closes the object when it is destroyed. A temporary such as
// open<AcDbGroup>(id)->numEntities() is therefore closed at the end of its statement, and the next
// script can open the same object for write.
template <class T>
AcDbObjectPointer<T> open(AcDbObjectId id) {
    return AcDbObjectPointer<T>(id, AcDb::kForRead);
}

// Compared with a tolerance because ROTATE by 90 degrees goes through sine and cosine, which need
// not give an exact 0 in floating point.
void expectNear(const AcGePoint3d& a, const AcGePoint3d& b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_NEAR(a.z, b.z, 1e-9);
}

struct TransformCase {
    const char* name;
    const char* script; // applied to a line 1,0 - 2,0 selected with "L"
    AcGePoint3d start;
    AcGePoint3d end;
};

class Transforms : public ::testing::TestWithParam<TransformCase> {};

TEST_P(Transforms, MoveTheLine) {
    CommandHarness h;
    h.run("LINE 1,0 2,0\n\n");
    h.run(GetParam().script);
    auto ids = h.modelSpace();
    // The count also checks mirror_delete: had MIRROR kept the source line, there would be two
    // entities and ids[0] could be the wrong one.
    ASSERT_EQ(ids.size(), 1u) << h.output;
    auto line = open<AcDbLine>(ids[0]);
    ASSERT_TRUE(line);
    expectNear(line->startPoint(), GetParam().start);
    expectNear(line->endPoint(), GetParam().end);
}

// The line runs from 1,0 to 2,0. An empty answer at the second point of MOVE makes 3,4 itself the
// displacement, so both moves end at 4,4 and 5,4. SCALE keeps its base 1,0 and takes the other end
// to 1 + 3 * 1 = 4. The first STRETCH window starts at x = 1.5 and holds just the end 2,0, which
// moves by 0,2 to 2,2; the second window holds both ends, so the whole line moves by 1,1.
INSTANTIATE_TEST_SUITE_P(
    EditCommands, Transforms,
    ::testing::Values(
        TransformCase{"move_two_points", "MOVE L\n\n0,0 3,4\n", {4, 4, 0}, {5, 4, 0}},
        TransformCase{"move_displacement", "MOVE L\n\n3,4\n\n", {4, 4, 0}, {5, 4, 0}},
        TransformCase{"rotate", "ROTATE L\n\n0,0 90\n", {0, 1, 0}, {0, 2, 0}},
        TransformCase{"scale", "SCALE L\n\n1,0 3\n", {1, 0, 0}, {4, 0, 0}},
        TransformCase{"mirror_delete", "MIRROR L\n\n0,0 0,1 Y\n", {-1, 0, 0}, {-2, 0, 0}},
        TransformCase{"stretch_one_end", "STRETCH 1.5,-1 3,1 0,0 0,2\n", {1, 0, 0}, {2, 2, 0}},
        TransformCase{"stretch_whole", "STRETCH 0,-1 3,1 0,0 1,1\n", {2, 1, 0}, {3, 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EditCommands, MoveNotifiesInsideTheCommandAndLeavesThePreviousSet) {
    CommandHarness h;
    h.run("LINE 0,0 1,0\n\nCIRCLE 5,5 1\n");
    // Reads the previous set at the moment commandEnded arrives. Asking after run() returns would
    // not show that the set was already in place for a reactor.
    h.recorder.atCommandEnded = [&h] {
        return "previous:" + std::to_string(h.editor.selection().previous().size());
    };
    h.run("MOVE W -1,-1 10,10\n\n0,0 1,1\n");
    // The filter words match by the start of the event, so "command" covers both commandWillStart
    // and commandEnded. The list holds nothing of the LINE and CIRCLE run before it, so each run
    // is checked by itself.
    EXPECT_EQ(
        h.recorder.only({"command", "objectModified", "previous"}),
        (std::vector<std::string>{"commandWillStart:MOVE", "objectModified:AcDbLine",
                                  "objectModified:AcDbCircle", "commandEnded:MOVE", "previous:2"}));
}

TEST(EditCommands, EntitiesOnLockedLayersAreLeftAlone) {
    CommandHarness h;
    h.run("LINE 0,0 1,0\n\nLAYER LO 0\n\n");
    // The script stops after the selection and gives no base point: the one object picked is on
    // the locked layer 0, which leaves nothing to move.
    std::string out = h.run("MOVE L\n\n");
    EXPECT_NE(out.find("1 were on a locked layer."), std::string::npos) << out;
    auto line = open<AcDbLine>(h.modelSpace().at(0));
    expectNear(line->startPoint(), AcGePoint3d(0, 0, 0));
}

TEST(EditCommands, EraseThenOopsBringsTheObjectsBack) {
    CommandHarness h;
    h.run("LINE 0,0 1,0\n\nCIRCLE 0,0 3\n");
    h.run("ERASE W -5,-5 5,5\n\n");
    EXPECT_TRUE(h.modelSpace().empty());
    EXPECT_EQ(h.recorder.only({"objectErased"}).size(), 2u);
    h.run("OOPS\n");
    EXPECT_EQ(h.modelSpace().size(), 2u);
    EXPECT_EQ(h.recorder.only({"objectUnerased"}).size(), 2u);
    // The first OOPS used up the remembered erase, so a second one must not unerase anything
    // again.
    std::string out = h.run("OOPS\n");
    EXPECT_NE(out.find("Nothing to restore."), std::string::npos);
}

TEST(EditCommands, OopsForgetsAcrossDrawings) {
    CommandHarness h;
    // The erased line belongs to the drawing that NEW replaces, so its id must not be used against
    // the new one.
    h.run("LINE 0,0 1,0\n\nERASE L\n\nNEW\n");
    std::string out = h.run("OOPS\n");
    EXPECT_NE(out.find("Nothing to restore."), std::string::npos) << out;
}

TEST(EditCommands, GroupCreateListAddRemoveRenameExplode) {
    CommandHarness h;
    h.run("LINE 0,0 1,0\n\nCIRCLE 5,5 1\n");
    h.run("GROUP C parts\nTwo parts\nW -1,-1 10,10\n\n");
    AcDbObjectId groupId;
    {
        // Typed as "parts", stored as "PARTS". The inner scope closes the dictionary before later
        // GROUP commands have to write to it.
        AcDbObjectPointer<AcDbDictionary> groups(h.db().groupDictionaryId(), AcDb::kForRead);
        ASSERT_EQ(groups->getAt("PARTS", groupId), Acad::eOk);
    }
    EXPECT_EQ(open<AcDbGroup>(groupId)->numEntities(), 2u);
    // L picks the circle, drawn last, so the group goes from 2 members to 1. The same groupId is
    // used up to the end because it stays with the group through the rename.
    h.run("GROUP R parts L\n\n");
    EXPECT_EQ(open<AcDbGroup>(groupId)->numEntities(), 1u);
    std::string out = h.run("GROUP ?\n\n");
    EXPECT_NE(out.find("PARTS"), std::string::npos) << out;
    EXPECT_NE(out.find("1 entities"), std::string::npos) << out;
    h.run("GROUP REN parts pieces\n");
    {
        AcDbObjectPointer<AcDbDictionary> groups(h.db().groupDictionaryId(), AcDb::kForRead);
        EXPECT_TRUE(groups->has("PIECES"));
        EXPECT_FALSE(groups->has("PARTS"));
    }
    out = h.run("GROUP C pieces\n");
    EXPECT_NE(out.find("Group PIECES already exists."), std::string::npos) << out;
    h.run("GROUP E pieces\n");
    // Exploding erases the group object, and the id can still be asked about it afterwards.
    EXPECT_TRUE(groupId.isErased());
    EXPECT_EQ(h.modelSpace().size(), 2u); // the members stay
}

TEST(InquiryCommands, ListIdAndUcs) {
    CommandHarness h;
    h.run("LINE 1,2 4,6\n\n");
    std::string out = h.run("LIST L\n\n");
    EXPECT_NE(out.find("LINE    Layer: 0"), std::string::npos) << out;
    EXPECT_NE(out.find("from point, X=1.0000  Y=2.0000  Z=0.0000"), std::string::npos) << out;
    EXPECT_NE(out.find("Length = 5.0000"), std::string::npos) << out;
    // A UCS moved to 1,2: the same line starts at the UCS origin; ID reads
    // the typed point back in the UCS.
    h.run("UCS O 1,2\n");
    out = h.run("LIST L\n\nID 0,0\n");
    EXPECT_NE(out.find("from point, X=0.0000  Y=0.0000"), std::string::npos) << out;
    EXPECT_NE(out.find("X = 0.0000     Y = 0.0000     Z = 0.0000"), std::string::npos) << out;
    // Points typed in a rotated UCS land rotated in the drawing.
    h.run("UCS W\nUCS Z 90\nLINE 0,0 1,0\n\n");
    auto line = open<AcDbLine>(h.modelSpace().back());
    expectNear(line->endPoint(), AcGePoint3d(0, 1, 0));
    h.run("UCS\n\n");
    // An empty answer to UCS goes back to the world system. The fallback 0 makes a missing
    // variable fail the check.
    EXPECT_EQ(h.editor.sysvars().getInt("WORLDUCS", 0), 1);
}

TEST(InquiryCommands, IdIsTransparent) {
    CommandHarness h;
    // The apostrophe runs ID inside LINE's prompt for the next point: 7,8 answers ID, then 5,5
    // goes to LINE as its second point.
    std::string out = h.run("LINE 0,0 'ID 7,8\n5,5\n\n");
    EXPECT_NE(out.find("X = 7.0000     Y = 8.0000"), std::string::npos) << out;
    auto line = open<AcDbLine>(h.modelSpace().at(0));
    expectNear(line->endPoint(), AcGePoint3d(5, 5, 0));
}

} // namespace

namespace {

// What an attached stamp's reactor meets: when its master's graphics change
// during MOVE, the other moved objects are still open for write.
class SlaveOpener : public AcDbObjectReactor {
public:
    explicit SlaveOpener(AcDbObjectId slave) : m_slave(slave) {}
    // Results are collected here and compared after the command. The slave is closed just when the
    // open succeeded, since a refused open leaves entity null and there is nothing to close.
    void modifiedGraphics(const AcDbObject*) override {
        AcDbEntity* entity = nullptr;
        Acad::ErrorStatus es = acdbOpenAcDbEntity(entity, m_slave, AcDb::kForWrite);
        statuses.push_back(es);
        if (es == Acad::eOk)
            entity->close();
        commandNames.push_back(cad::ed::Editor::current().commandNames());
    }
    std::vector<Acad::ErrorStatus> statuses;
    std::vector<std::string> commandNames;

private:
    AcDbObjectId m_slave;
};

TEST(EditCommands, DuringMoveTheOtherSelectedObjectsAreOpenForWrite) {
    CommandHarness h;
    h.run("TEXT 0,0 1 0 master\nTEXT 20,0 1 0 slave\n");
    auto ids = h.modelSpace();
    ASSERT_EQ(ids.size(), 2u);
    SlaveOpener opener(ids[1]);
    {
        // The scope closes the master again, so that MOVE can open it for write.
        AcDbObjectPointer<AcDbEntity> master(ids[0], AcDb::kForRead);
        master->addReactor(&opener);
    }
    h.run("MOVE W -1,-1 40,5\n\n0,0 1,1\n");
    // One entry means one modifiedGraphics call for the whole move.
    EXPECT_EQ(opener.statuses, std::vector<Acad::ErrorStatus>{Acad::eWasOpenedForWrite});
    EXPECT_EQ(opener.commandNames, std::vector<std::string>{"MOVE"});
    // Moved alone, the slave opens.
    h.run("MOVE W 0,0 12,5\n\n0,0 1,1\n");
    EXPECT_EQ(opener.statuses.back(), Acad::eOk);
    AcDbObjectPointer<AcDbEntity> master(ids[0], AcDb::kForRead);
    // The opener is a local declared after the harness and is destroyed before it, so the master
    // must let go of it here or keep a dangling pointer while its drawing is torn down.
    master->removeReactor(&opener);
}

} // namespace
