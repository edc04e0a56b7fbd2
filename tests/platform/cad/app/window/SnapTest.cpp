// Object snap on every curve the host has and inside block references:
// a snap typed at LINE's first point, a click a few pixels off, and the
// line starts exactly at the snap point.
#include "tests/platform/cad/app/window/WindowTestSupport.h"

#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbObjectPointer.h"
#include "platform/cad/db/entities/entities.h"
#include "platform/cad/ed/Selection.h"

#include <QTest>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace window_test {
namespace {

// Checks snapped points against coordinates worked out by hand, for plain entities and for
// geometry seen through block references. A case draws straight into the database, then a scripted
// LINE asks for a point with a typed snap and gets a click a few pixels off. After run() has
// played the queued steps, the test finds the new line by its known end and compares the other
// one. Perpendicular and tangent cases snap the second point instead, since they need a first
// point to measure from. The last test checks the echoed prompt text.
AcDbObjectId append(AcDbObjectId blockId, AcDbEntity* entity) {
    AcDbObjectPointer<AcDbBlockTableRecord> block(blockId, AcDb::kForWrite);
    AcDbObjectId id;
    if (!block || block->appendAcDbEntity(id, entity) != Acad::eOk) {
        delete entity;
        return {};
    }
    entity->close();
    return id;
}

// Returns the new block's id, or a null id if the table cannot be opened or refuses the record.
// The unique_ptr frees the record in that case; after a successful add the database owns it, so it
// is released and closed.
AcDbObjectId defineBlock(AcDbDatabase& db, const char* name) {
    AcDbObjectPointer<AcDbBlockTable> table(db.blockTableId(), AcDb::kForWrite);
    auto record = std::make_unique<AcDbBlockTableRecord>();
    AcDbObjectId id;
    if (!table || record->setName(name) != Acad::eOk || table->add(id, record.get()) != Acad::eOk)
        return {};
    record.release()->close();
    return id;
}

// Builds a reference that is not yet in a database; pass it on to append, which takes it over or
// deletes it. The scale is the same on all axes and the rotation is in radians about the insertion
// point.
AcDbBlockReference* reference(AcDbObjectId block, AcGePoint3d at, double scale, double rotation) {
    auto* ref = new AcDbBlockReference(at, block);
    (void)ref->setScaleFactors(AcGeScale3d(scale));
    (void)ref->setRotation(rotation);
    return ref;
}

// A drawing, a snap and a click, with the point that must come out. The click is given apart from
// the result because some snaps are asked on a curve away from their point.
struct SnapCase {
    const char* name;
    /// Draws what the case snaps to into the model space.
    std::function<void(AcDbDatabase&)> draw;
    const char* typed;
    /// Where the click is (a few pixels off it), and where the line starts.
    AcGePoint3d near;
    // Compared in all three coordinates, so a curve that leaves the xy plane has to give its true
    // z.
    AcGePoint3d expected;
};

class SnapOn : public WindowTest, public testing::WithParamInterface<SnapCase> {};

TEST_P(SnapOn, TheLineStartsAtTheSnapPoint) {
    const SnapCase& c = GetParam();
    // Draws at once, before the queued LINE is played, so the geometry is there when the snap is
    // asked.
    c.draw(*editor().database());
    type("LINE");
    type(c.typed);
    // The offset is computed when the click is due, from the view's scale at that time. It goes
    // right and down by three pixels each, so a click without a snap misses the expected point.
    then([&] {
        double d = 3 * pixelSize();
        QTest::mouseClick(&window().view(), Qt::LeftButton, {},
                          pixel({c.near.x + d, c.near.y - d, 0}));
    });
    type("20,20");
    type("");
    run();
    std::optional<AcGePoint3d> from;
    for (AcDbObjectId id : editor().selection().all(nullptr)) {
        AcDbObjectPointer<AcDbLine> line(id, AcDb::kForRead);
        // The search relies on no case drawing a line that ends at (20,20); the last match would
        // win.
        if (line && line->endPoint().distanceTo({20, 20, 0}) < 1e-9)
            from = line->startPoint();
    }
    ASSERT_TRUE(from.has_value()) << transcript();
    EXPECT_LT(from->distanceTo(c.expected), 1e-9)
        << from->x << "," << from->y << "," << from->z << "\n"
        << transcript();
}

// Defined above the instantiation because its case values use them.
const double kRoot2 = std::sqrt(2.0);
// A quarter turn in radians, so 2 * kHalfPi is a half turn and 4 * kHalfPi a full one.
const double kHalfPi = std::acos(0.0);

// Where the snap point lies on the curve, the click and the result are the same pair of numbers;
// they differ for centres, the tilted arc and the block's insertion point.
INSTANTIATE_TEST_SUITE_P(
    Curves, SnapOn,
    testing::Values(
        // A line in a block turned a quarter and doubled: (0,0)-(2,0) runs
        // from (10,5) up to (10,9).
        SnapCase{"EndInARotatedScaledBlock",
                 [](AcDbDatabase& db) {
                     AcDbObjectId b = defineBlock(db, "B");
                     append(b, new AcDbLine({0, 0, 0}, {2, 0, 0}));
                     append(db.modelSpaceId(), reference(b, {10, 5, 0}, 2, kHalfPi));
                 },
                 "end",
                 {10, 9, 0},
                 {10, 9, 0}},
        // INNER's line (0,0)-(4,0) at (1,1) in OUTER, OUTER at (5,5) halved:
        // (5.5,5.5)-(7.5,5.5).
        SnapCase{"MidInANestedBlock",
                 [](AcDbDatabase& db) {
                     // The inner block comes first because the outer one needs its id for the
                     // reference.
                     AcDbObjectId inner = defineBlock(db, "INNER");
                     append(inner, new AcDbLine({0, 0, 0}, {4, 0, 0}));
                     AcDbObjectId outer = defineBlock(db, "OUTER");
                     append(outer, new AcDbBlockReference({1, 1, 0}, inner));
                     // The transforms apply from the inside out: the middle (2,0) moves by (1,1)
                     // to (3,1), is halved to (1.5,0.5) and moves by (5,5) to (6.5,5.5).
                     append(db.modelSpaceId(), reference(outer, {5, 5, 0}, 0.5, 0));
                 },
                 "mid",
                 {6.5, 5.5, 0},
                 {6.5, 5.5, 0}},
        // Asked on the curve of a circle of a block: its centre.
        SnapCase{"CentreInABlockFromItsCurve",
                 [](AcDbDatabase& db) {
                     AcDbObjectId b = defineBlock(db, "HOLE");
                     append(b, new AcDbCircle({0, 0, 0}, AcGeVector3d::kZAxis, 1));
                     // Doubling makes the radius 2, so the curve passes through (5,3), where the
                     // click goes, while the centre stays at (3,3).
                     append(db.modelSpaceId(), reference(b, {3, 3, 0}, 2, 0));
                 },
                 "cen",
                 {5, 3, 0},
                 {3, 3, 0}},
        // An arc tilted 45 degrees about the x axis: its middle (90 degrees
        // in its own plane) is up the tilted y axis (0, 1, 1)/sqrt 2.
        SnapCase{"MidOfATiltedArc",
                 [](AcDbDatabase& db) {
                     // With radius 2 the middle is 2 * (0,1,1)/sqrt 2 = (0, sqrt 2, sqrt 2) from
                     // the centre. The click is at its place in plan, (10, sqrt 2), and the snap
                     // has to supply the height.
                     append(db.modelSpaceId(),
                            new AcDbArc({10, 0, 0}, AcGeVector3d(0, -1, 1) / kRoot2, 2, 0,
                                        2 * kHalfPi));
                 },
                 "mid",
                 {10, kRoot2, 0},
                 {10, kRoot2, kRoot2}},
        // A half circle bulging below its chord (0,0)-(4,0).
        SnapCase{"MidOfABulgedSegment",
                 [](AcDbDatabase& db) {
                     // A bulge is the tangent of a quarter of the arc's angle, so 1.0 is a half
                     // circle. Being positive it runs counterclockwise from (0,0) to (4,0), which
                     // takes it through (2,-2).
                     auto* pline = new AcDbPolyline;
                     (void)pline->addVertexAt(0, AcGePoint2d(0, 0), 1.0);
                     (void)pline->addVertexAt(1, AcGePoint2d(4, 0));
                     append(db.modelSpaceId(), pline);
                 },
                 "mid",
                 {2, -2, 0},
                 {2, -2, 0}},
        SnapCase{"CentreOfABulgedSegment",
                 [](AcDbDatabase& db) {
                     // The straight piece from (4,0) to (8,0) makes the snap choose the segment
                     // under the click. The half circle has its centre in the middle of its chord,
                     // at (2,0).
                     auto* pline = new AcDbPolyline;
                     (void)pline->addVertexAt(0, AcGePoint2d(0, 0), 1.0);
                     (void)pline->addVertexAt(1, AcGePoint2d(4, 0));
                     (void)pline->addVertexAt(2, AcGePoint2d(8, 0));
                     append(db.modelSpaceId(), pline);
                 },
                 "cen",
                 {2, -2, 0},
                 {2, 0, 0}},
        // The upper half of an ellipse about (5,5), 3 by 1.5.
        SnapCase{"EndOfAnEllipticalArc",
                 [](AcDbDatabase& db) {
                     // Parameters 0 to pi give ends at (8,5) and (2,5); the click asks for the
                     // second, 3 to the left of the centre.
                     append(db.modelSpaceId(), new AcDbEllipse({5, 5, 0}, AcGeVector3d::kZAxis,
                                                               {3, 0, 0}, 0.5, 0, 2 * kHalfPi));
                 },
                 "end",
                 {2, 5, 0},
                 {2, 5, 0}},
        SnapCase{"QuadrantOfAnEllipticalArc",
                 [](AcDbDatabase& db) {
                     // The minor axis is 0.5 of 3, so the quadrant at a quarter turn is 1.5 above
                     // the centre, at (5,6.5). The one below is outside the arc.
                     append(db.modelSpaceId(), new AcDbEllipse({5, 5, 0}, AcGeVector3d::kZAxis,
                                                               {3, 0, 0}, 0.5, 0, 2 * kHalfPi));
                 },
                 "qua",
                 {5, 6.5, 0},
                 {5, 6.5, 0}},
        SnapCase{"QuadrantOfACircle",
                 [](AcDbDatabase& db) {
                     // The four quadrants are 2 from the centre; the click picks the left one, 5 -
                     // 2 = 3.
                     append(db.modelSpaceId(), new AcDbCircle({5, 5, 0}, AcGeVector3d::kZAxis, 2));
                 },
                 "qua",
                 {3, 5, 0},
                 {3, 5, 0}},
        SnapCase{"EndOfASpline",
                 [](AcDbDatabase& db) {
                     // Degree 3 with four control points needs 4 + 3 + 1 = 8 knots. Repeating the
                     // end knots four times makes the curve reach its last control point, (16,7).
                     auto* spline = new AcDbSpline;
                     (void)spline->setNurbsData(3, {{10, 5, 0}, {12, 8, 0}, {14, 4, 0}, {16, 7, 0}},
                                                {0, 0, 0, 0, 1, 1, 1, 1});
                     append(db.modelSpaceId(), spline);
                 },
                 "end",
                 {16, 7, 0},
                 {16, 7, 0}},
        SnapCase{"InsertionOfAText",
                 [](AcDbDatabase& db) {
                     append(db.modelSpaceId(), new AcDbText({3, 4, 0}, "NOTE", {}, 1.0));
                 },
                 "ins",
                 {3, 4, 0},
                 {3, 4, 0}},
        SnapCase{"InsertionOfABlockReference",
                 [](AcDbDatabase& db) {
                     AcDbObjectId b = defineBlock(db, "B");
                     // Off the block's origin on purpose for the click: placed at (8,2) the centre
                     // is at (9,3) and the rightmost point at (9.5,3), while the insertion point
                     // remains (8,2).
                     append(b, new AcDbCircle({1, 1, 0}, AcGeVector3d::kZAxis, 0.5));
                     append(db.modelSpaceId(), reference(b, {8, 2, 0}, 1, 0));
                 },
                 // Asked on the block's circle, away from the point itself.
                 "ins",
                 {9.5, 3, 0},
                 {8, 2, 0}},
        // Two crossing lines of a block doubled at (6,6): (1,1) goes to (8,8).
        SnapCase{"IntersectionInABlock",
                 [](AcDbDatabase& db) {
                     AcDbObjectId b = defineBlock(db, "X");
                     append(b, new AcDbLine({0, 0, 0}, {2, 2, 0}));
                     append(b, new AcDbLine({0, 2, 0}, {2, 0, 0}));
                     // Both lines go through the same transform, so their crossing moves with
                     // them: (1,1) doubled is (2,2), plus (6,6) is (8,8).
                     append(db.modelSpaceId(), reference(b, {6, 6, 0}, 2, 0));
                 },
                 "int",
                 {8, 8, 0},
                 {8, 8, 0}},
        SnapCase{"IntersectionOfALineAndACircle",
                 [](AcDbDatabase& db) {
                     append(db.modelSpaceId(), new AcDbCircle({5, 5, 0}, AcGeVector3d::kZAxis, 2));
                     // The line passes through the centre and crosses the circle at (3,5) and
                     // (7,5); the click decides for the right one.
                     append(db.modelSpaceId(), new AcDbLine({0, 5, 0}, {10, 5, 0}));
                 },
                 "int",
                 {7, 5, 0},
                 {7, 5, 0}},
        // The half circle about (2,0) below its chord, crossed at x = 1.
        SnapCase{"IntersectionOfABulgedSegmentAndALine",
                 [](AcDbDatabase& db) {
                     auto* pline = new AcDbPolyline;
                     (void)pline->addVertexAt(0, AcGePoint2d(0, 0), 1.0);
                     (void)pline->addVertexAt(1, AcGePoint2d(4, 0));
                     append(db.modelSpaceId(), pline);
                     // On the circle of radius 2 about (2,0), x = 1 gives y = -sqrt(4 - 1). The
                     // line also crosses the chord at (1,0), which would be the answer if the
                     // bulge were ignored.
                     append(db.modelSpaceId(), new AcDbLine({1, -5, 0}, {1, 5, 0}));
                 },
                 "int",
                 {1, -std::sqrt(3.0), 0},
                 {1, -std::sqrt(3.0), 0}},
        SnapCase{"NodeOfAPoint",
                 [](AcDbDatabase& db) {
                     append(db.modelSpaceId(), new AcDbPoint({7, 7, 0}));
                 },
                 "nod",
                 {7, 7, 0},
                 {7, 7, 0}}),
    [](const testing::TestParamInfo<SnapCase>& info) { return std::string(info.param.name); });

// A case for snaps that depend on the point before them. The typed snap comes last with a default,
// so the perpendicular cases can leave it out.
struct PerpendicularCase {
    const char* name;
    std::function<void(AcDbDatabase&)> draw;
    AcGePoint3d near;
    AcGePoint3d expected;
    /// The snap typed before the click: the foot, or a tangent point.
    const char* typed = "per";
};

class Perpendicular : public WindowTest, public testing::WithParamInterface<PerpendicularCase> {};

// Here the line's first point is typed as (0,3) and the snap answers the second, because a foot or
// a tangent point is defined only from a base point.
TEST_P(Perpendicular, TheSecondPointIsTheFootFromTheFirst) {
    const PerpendicularCase& c = GetParam();
    c.draw(*editor().database());
    type("LINE");
    type("0,3");
    type(c.typed);
    then([&] {
        double d = 3 * pixelSize();
        QTest::mouseClick(&window().view(), Qt::LeftButton, {},
                          pixel({c.near.x + d, c.near.y + d, 0}));
    });
    // Ends LINE after its single segment.
    type("");
    run();
    std::optional<AcGePoint3d> to;
    for (AcDbObjectId id : editor().selection().all(nullptr)) {
        AcDbObjectPointer<AcDbLine> line(id, AcDb::kForRead);
        // The end is what is being tested, so the line is recognised by its start; no case draws
        // another line from (0,3).
        if (line && line->startPoint().distanceTo({0, 3, 0}) < 1e-9)
            to = line->endPoint();
    }
    ASSERT_TRUE(to.has_value()) << transcript();
    EXPECT_LT(to->distanceTo(c.expected), 1e-9) << to->x << "," << to->y << "\n" << transcript();
}

INSTANTIATE_TEST_SUITE_P(
    Feet, Perpendicular,
    testing::Values(
        PerpendicularCase{"OnALine",
                          [](AcDbDatabase& db) {
                              // The foot from (0,3) on the vertical x = 10 is (10,3) wherever the
                              // line is clicked. The click aims at y = 3.1, so a snap to the
                              // nearest point would give another answer.
                              append(db.modelSpaceId(), new AcDbLine({10, -5, 0}, {10, 15, 0}));
                          },
                          {10, 3.1, 0},
                          {10, 3, 0}},
        // On a circle about (15,3): the near side faces the base.
        PerpendicularCase{
            "OnACircle",
            [](AcDbDatabase& db) {
                // The line through the centre meets the circle at x = 13 and x = 17; clicking
                // close to (13,3) selects the near foot.
                append(db.modelSpaceId(), new AcDbCircle({15, 3, 0}, AcGeVector3d::kZAxis, 2));
            },
            {13, 3.2, 0},
            {13, 3, 0}},
        // From (0,3) to a circle of radius 5 about (15,3): the line touches
        // it where the radius makes a right angle with it, acos(1/3) off
        // the way back to the base.
        PerpendicularCase{
            "TangentToACircle",
            [](AcDbDatabase& db) {
                // The cosine is radius over distance, 5/15 = 1/3, and the sine sqrt(8)/3. From the
                // centre that is 5/3 back and 4.714 up, about (13.333, 7.714); the click selects
                // it over its mirror image below.
                append(db.modelSpaceId(), new AcDbCircle({15, 3, 0}, AcGeVector3d::kZAxis, 5));
            },
            {13.3, 7.7, 0},
            {15 - 5.0 / 3, 3 + 5 * std::sqrt(8.0) / 3, 0},
            "tan"},
        // The lower half of that circle: only its own tangent point.
        PerpendicularCase{
            "TangentToAnArc",
            [](AcDbDatabase& db) {
                // Running from pi to 2 pi, the arc holds the lower tangent point, about (13.333,
                // -1.714), but not the upper. The snap is typed with an underscore and mixed case,
                // which must be understood like "tan".
                append(db.modelSpaceId(), new AcDbArc({15, 3, 0}, 5, 2 * kHalfPi, 4 * kHalfPi));
            },
            {13.3, -1.7, 0},
            {15 - 5.0 / 3, 3 - 5 * std::sqrt(8.0) / 3, 0},
            "_TANgent"}),
    [](const testing::TestParamInfo<PerpendicularCase>& info) {
        return std::string(info.param.name);
    });

// The click lands two pixels left of and above the end at (10,0), so the echoed coordinates show
// the snapped point and not the click.
TEST_F(WindowTest, ATypedSnapShowsOnStandardOutputAsInTheHistory) {
    type("LINE");
    type("0,0");
    type("10,0");
    type("");
    type("LINE");
    type("end");
    then([&] {
        double d = 2 * pixelSize();
        QTest::mouseClick(&window().view(), Qt::LeftButton, {}, pixel({10 - d, d, 0}));
    });
    type("20,20");
    type("");
    // The steps above are only queued, so starting the capture just before run() is early enough
    // to catch the prompts.
    testing::internal::CaptureStdout();
    run();
    // Ends the capture before the checks, so that their own messages reach the real output.
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("From point: end of 10,0,0\n"), std::string::npos) << out;
    EXPECT_NE(transcript().find("From point: end of 10,0,0\n"), std::string::npos) << transcript();
}

} // namespace
} // namespace window_test
