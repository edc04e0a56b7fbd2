// Object snap, picks and crossing windows look into references to blocks
// through an index of each block's entities: what they find follows every
// change of the block (an entity moved, erased, brought back or appended),
// through turned, scaled, mirrored and tilted references alike.
#include "DrawingFixture.h"
#include "EditorHarness.h"

#include "platform/cad/ed/BlockContents.h"
#include "platform/cad/ed/ObjectSnap.h"
#include "platform/cad/ed/Selection.h"
#include "platform/cad/ge/AcGeMatrix3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

using namespace testing_support;

// Only the x scale varies, as y and z are always 2. A negative one mirrors the block.
struct Placement {
    const char* name;
    double scaleX;
    double rotation;
    AcGeVector3d normal;
};

class BlockSnap : public testing::TestWithParam<Placement> {
protected:
    void SetUp() override {
        AcDbDatabase& db = *host.editor.database();
        block = addBlock(db, "GRID");
        // Many lines away from the one the test works on, so the block's
        // index has cells to tell apart.
        for (int i = 0; i < 400; ++i)
            addLine(db, AcGePoint3d(20 + i % 20, 20 + i / 20, 0),
                    AcGePoint3d(20.5 + i % 20, 20 + i / 20, 0), block);
        // The line under test runs from x 0 to 2 at y 0, while the others fill x 20 to 39.5 and y
        // 20 to 39. The space between them serves as the gap in the tests below.
        line = addLine(db, AcGePoint3d(0, 0, 0), AcGePoint3d(2, 0, 0), block);
        auto* ref = new AcDbBlockReference(AcGePoint3d(10, 5, 0), block);
        EXPECT_EQ(ref->setNormal(GetParam().normal), Acad::eOk);
        EXPECT_EQ(ref->setScaleFactors(AcGeScale3d(GetParam().scaleX, 2, 2)), Acad::eOk);
        EXPECT_EQ(ref->setRotation(GetParam().rotation), Acad::eOk);
        // Taken once normal, scale and rotation are all set. The tests change the block's entities
        // but not the reference, so the matrix holds for the whole test.
        toWorld = ref->blockTransform();
        appendTo(db.modelSpaceId(), ref);
    }

    /// The end snap near the world place of a point of the block.
    std::optional<AcGePoint3d> endNear(const AcGePoint3d& inBlock) {
        AcGePoint3d world = toWorld * inBlock;
        // Aims 0.01 off in x and y, about 0.014 away and so within the 0.05 aperture. A hit on the
        // exact end then shows that the point was snapped and not handed back.
        auto hit = cad::ed::snapPoint(host.editor.selection(),
                                      AcGePoint3d(world.x + 0.01, world.y - 0.01, world.z),
                                      cad::ed::kSnapEnd, 0.05);
        if (!hit)
            return std::nullopt;
        return hit->point;
    }

    void expectEndAt(const AcGePoint3d& inBlock, const char* when) {
        std::optional<AcGePoint3d> hit = endNear(inBlock);
        ASSERT_TRUE(hit.has_value()) << when;
        // The tolerance is far below the 0.014 offset of the aim, so only the end itself passes.
        EXPECT_LT(hit->distanceTo(toWorld * inBlock), 1e-9) << when;
    }

    EditorHarness host;
    AcDbObjectId block, line;
    AcGeMatrix3d toWorld;
};

TEST_P(BlockSnap, FindsWhatTheBlockHoldsAfterEachChange) {
    expectEndAt(AcGePoint3d(2, 0, 0), "at first");
    {
        // The inner scope closes the line before the next search, so the change is complete when
        // the block is looked into again.
        AcDbObjectPointer<AcDbLine> edit(line, AcDb::kForWrite);
        ASSERT_EQ(edit->setEndPoint(AcGePoint3d(3, 0, 0)), Acad::eOk);
    }
    expectEndAt(AcGePoint3d(3, 0, 0), "after the line was lengthened");
    // The old end now lies in the middle of the longer line, so only an index that still holds the
    // former geometry would offer it as an end.
    EXPECT_FALSE(endNear(AcGePoint3d(2, 0, 0)).has_value()) << "the old end is still found";
    {
        AcDbObjectPointer<AcDbLine> edit(line, AcDb::kForWrite);
        ASSERT_EQ(edit->erase(), Acad::eOk);
    }
    EXPECT_FALSE(endNear(AcGePoint3d(3, 0, 0)).has_value()) << "an erased line is found";
    {
        // The third argument allows an erased object to be opened; without it the line could not
        // be reached to bring it back.
        AcDbObjectPointer<AcDbLine> edit(line, AcDb::kForWrite, true);
        ASSERT_EQ(edit->erase(false), Acad::eOk);
    }
    expectEndAt(AcGePoint3d(3, 0, 0), "after the line came back");
    addLine(*host.editor.database(), AcGePoint3d(1, 4, 0), AcGePoint3d(1, 5, 0), block);
    expectEndAt(AcGePoint3d(1, 5, 0), "on a line appended to the block");
}

TEST_P(BlockSnap, ACrossingWindowTakesTheReferenceOnlyWhereAnEntityCrossesIt) {
    cad::ed::Selection& selection = host.editor.selection();
    // Counts what a window of 0.1 by 0.1 around the world place of a block point selects. The
    // reference is the one entity the fixture puts in model space, so the answer is 1 or 0.
    auto crossing = [&](const AcGePoint3d& inBlock) {
        AcGePoint3d c = toWorld * inBlock;
        return selection
            .window(AcGePoint3d(c.x - 0.05, c.y - 0.05, 0), AcGePoint3d(c.x + 0.05, c.y + 0.05, 0),
                    cad::ed::WindowMode::Crossing)
            .size();
    };
    EXPECT_EQ(crossing(AcGePoint3d(1, 0, 0)), 1u) << "over the line";
    // Inside the reference's extents, between its lines.
    EXPECT_EQ(crossing(AcGePoint3d(10, 10, 0)), 0u) << "over a gap";
    {
        // Moves the line from y 0 into the former gap, where it runs through (10, 10). Both
        // earlier answers must now swap.
        AcDbObjectPointer<AcDbLine> edit(line, AcDb::kForWrite);
        ASSERT_EQ(edit->setStartPoint(AcGePoint3d(10, 9, 0)), Acad::eOk);
        ASSERT_EQ(edit->setEndPoint(AcGePoint3d(10, 11, 0)), Acad::eOk);
    }
    EXPECT_EQ(crossing(AcGePoint3d(10, 10, 0)), 1u) << "over the moved line";
    EXPECT_EQ(crossing(AcGePoint3d(1, 0, 0)), 0u) << "where the line was";
}

TEST_P(BlockSnap, APickFindsTheReferenceWhereItsBlockHasAnEntityNow) {
    cad::ed::Selection& selection = host.editor.selection();
    auto pickAt = [&](const AcGePoint3d& inBlock) {
        AcGePoint3d c = toWorld * inBlock;
        // At the point's height: a tilted block's entities measure their
        // distance in the block's own plane.
        return selection.pick(AcGePoint3d(c.x + 0.01, c.y + 0.01, c.z), 0.05);
    };
    EXPECT_FALSE(pickAt(AcGePoint3d(1, 0, 0)).isNull()) << "on the line";
    // The nearest lines are 10 or more block units away, so a hit here could only come from the
    // reference's extents.
    EXPECT_TRUE(pickAt(AcGePoint3d(10, 10, 0)).isNull()) << "in a gap";
    {
        AcDbObjectPointer<AcDbLine> edit(line, AcDb::kForWrite);
        ASSERT_EQ(edit->setStartPoint(AcGePoint3d(10, 9, 0)), Acad::eOk);
        ASSERT_EQ(edit->setEndPoint(AcGePoint3d(10, 11, 0)), Acad::eOk);
    }
    EXPECT_FALSE(pickAt(AcGePoint3d(10, 10, 0)).isNull()) << "on the moved line";
    EXPECT_TRUE(pickAt(AcGePoint3d(1, 0, 0)).isNull()) << "where the line was";
    // The nearest snap lands on the line, not on the block's other lines.
    AcGePoint3d on = toWorld * AcGePoint3d(10, 10, 0);
    auto near = cad::ed::snapPoint(selection, AcGePoint3d(on.x + 0.01, on.y + 0.01, on.z),
                                   cad::ed::kSnapNea, 0.05);
    ASSERT_TRUE(near.has_value());
    // The aim is hypot(0.01, 0.01) = 0.01414 away from a point of the line. The foot of a
    // perpendicular to that line is no farther from the point than the aim is, so 0.015 is enough.
    EXPECT_LT(std::hypot(near->point.x - on.x, near->point.y - on.y), 0.015);
}

// A quarter turn in radians.
const double kQuarter = 1.5707963267948966;

// Every BlockSnap test runs once for each placement. The name becomes part of the test's name, so
// it must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    References, BlockSnap,
    testing::Values(Placement{"Plain", 2, 0, AcGeVector3d::kZAxis},
                    Placement{"TurnedAndScaled", 2, kQuarter, AcGeVector3d::kZAxis},
                    Placement{"Mirrored", -2, 0.3, AcGeVector3d::kZAxis},
                    // Stood up on its side: a point's height in the block
                    // moves it in plan, so the whole block is looked at.
                    Placement{"Tilted", 2, 0.3, AcGeVector3d(0, -1, 1).normal()}),
    [](const testing::TestParamInfo<Placement>& info) { return std::string(info.param.name); });

TEST(PlanBoxInBlock, HoldsEveryPointTheMatrixTakesIntoTheBoxAndRefusesTiltedOnes) {
    const cad::ed::Box2 world{4, 5, 6, 8};
    // The rightmost factor acts first: a point is halved, then turned about z, then moved. The z
    // axis stays upright, so height has no effect on the place in plan.
    const AcGeMatrix3d turned = AcGeMatrix3d::translation(AcGeVector3d(10, -3, 7)) *
                                AcGeMatrix3d::rotation(0.7, AcGeVector3d::kZAxis) *
                                AcGeMatrix3d::scaling(0.5);
    std::optional<cad::ed::Box2> local = cad::ed::planBoxInBlock(turned, world);
    ASSERT_TRUE(local.has_value());
    AcGeMatrix3d back;
    ASSERT_TRUE(turned.inverse(back, 1e-12));
    // Takes corners, edge points and the middle of the box, each at three heights. The turned box
    // needs a larger upright box around it, so the test asks that the points are held, not that
    // the fit is tight.
    for (double x : {4.0, 5.0, 6.0})
        for (double y : {5.0, 6.5, 8.0})
            for (double z : {-100.0, 0.0, 100.0}) {
                AcGePoint3d p = back * AcGePoint3d(x, y, z);
                EXPECT_TRUE(local->minX <= p.x && p.x <= local->maxX && local->minY <= p.y &&
                            p.y <= local->maxY)
                    << x << "," << y << "," << z;
            }
    // Turned about x, a point's place in plan depends on its height, so no bounded box could hold
    // the points of every height.
    EXPECT_FALSE(cad::ed::planBoxInBlock(AcGeMatrix3d::rotation(0.2, AcGeVector3d::kXAxis), world)
                     .has_value());
    // A zero scale has no inverse, so there is no way back into the block.
    EXPECT_FALSE(cad::ed::planBoxInBlock(AcGeMatrix3d::scaling(0.0), world).has_value());
}

} // namespace
