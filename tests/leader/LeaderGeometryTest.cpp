// Leader-note geometry: the arrow fitted onto circles and arcs, inside blocks
// too; the text's size from the dimension variables and its place beside the
// leader's end; the end moved to the middle of a text block.
#include "leader/LeaderGeometry.h"

#include "tests/leader/NoteHost.h"

#include "platform/cad/db/entities/AcDbArc.h"
#include "platform/cad/db/entities/AcDbCircle.h"
#include "platform/cad/db/entities/AcDbLeader.h"
#include "platform/cad/db/entities/AcDbLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Each test puts a leader, and where needed a curve, into the fixture's drawing, calls a brqldr
// geometry function and compares the result with a point worked out by hand. The fixture sets
// DIMASZ to 0.25 and DIMSCALE to 2, so an arrow is 0.5 long until a test changes the scale.
// Leaders are closed once added and are opened again by id for the fit or the placement. Where no
// fit is expected, the first vertex must still be the point the leader was made with.
constexpr double kPi = 3.14159265358979323846;

class Geometry : public leader_test::NoteHost {
protected:
    Geometry() {
        EXPECT_EQ(db().setDimasz(0.25), Acad::eOk);
        EXPECT_EQ(db().setDimscale(2.0), Acad::eOk);
    }

    /// A new leader through the points, in the drawing and closed.
    AcDbObjectId leader(std::vector<AcGePoint3d> points, bool splined = false) {
        auto* l = new AcDbLeader();
        for (const AcGePoint3d& p : points)
            EXPECT_EQ(l->appendVertex(p), Acad::eOk);
        if (splined) {
            EXPECT_EQ(l->setToSplineLeader(), Acad::eOk);
        }
        return add(l);
    }

    /// The first vertex after fitting the leader to the curve.
    AcGePoint3d fitted(AcDbObjectId leaderId, AcDbObjectId curve, AcDbObjectId block = {}) {
        // The fit rewrites the vertex in place, so the leader is opened for write; the pointer
        // closes it again when this returns.
        AcDbObjectPointer<AcDbLeader> l(leaderId, AcDb::kForWrite);
        brqldr::FitLeaderToCurve(*l.object(), curve, block);
        return l->vertexAt(0);
    }
};

// Compares each coordinate to within 1e-9, because expected points pass through cos and sin;
// `what` tells apart several checks made in one test.
void expectNear(const AcGePoint3d& a, const AcGePoint3d& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-9) << what;
    EXPECT_NEAR(a.y, b.y, 1e-9) << what;
    EXPECT_NEAR(a.z, b.z, 1e-9) << what;
}

// The point at distance r from c, at an angle in radians counted from the x axis; z is taken over
// from c.
AcGePoint3d polar(AcGePoint3d c, double angle, double r) {
    return AcGePoint3d(c.x + r * std::cos(angle), c.y + r * std::sin(angle), c.z);
}

TEST_F(Geometry, ArrowLandsOnACircleAlongTheLeader) {
    const AcDbObjectId circle =
        add(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1.0));
    // Two vertices: the aim is an arrow's length (DIMASZ x DIMSCALE) short
    // of the second vertex, on the first vertex's side.
    AcGePoint3d got = fitted(leader({{0.3, 0.2, 0}, {3, 1, 0}}), circle);
    // The arrow is 0.25 x 2 = 0.5 long, so the aim is (2.5, 1) and the arrow lands at about 21.8
    // degrees on the circle.
    expectNear(got, polar({0, 0, 0}, std::atan2(1.0, 3 - 0.5), 1.0), "right");
    got = fitted(leader({{-0.3, 0.2, 0}, {-3, 1, 0}}), circle);
    // Here the first vertex lies to the right of the second, so the 0.5 is added and the aim is
    // (-2.5, 1).
    expectNear(got, polar({0, 0, 0}, std::atan2(1.0, -3 + 0.5), 1.0), "left");
    // More vertices: aimed at the second vertex itself.
    got = fitted(leader({{0.3, 0.2, 0}, {3, 1, 0}, {5, 1, 0}}), circle);
    expectNear(got, polar({0, 0, 0}, std::atan2(1.0, 3.0), 1.0), "three vertices");
}

TEST_F(Geometry, WithoutScaleTheArrowIsDimasz) {
    // A DIMSCALE of 0 counts as a factor of 1, not as an arrow of no length: the aim becomes
    // (2.75, 1).
    ASSERT_EQ(db().setDimscale(0.0), Acad::eOk);
    const AcDbObjectId circle =
        add(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1.0));
    AcGePoint3d got = fitted(leader({{0.3, 0.2, 0}, {3, 1, 0}}), circle);
    expectNear(got, polar({0, 0, 0}, std::atan2(1.0, 3 - 0.25), 1.0), "DIMSCALE 0");
}

TEST_F(Geometry, WhatIsNotFittedKeepsItsArrow) {
    const AcDbObjectId circle =
        add(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1.0));
    const AcDbObjectId arc = add(new AcDbArc(AcGePoint3d(0, 0, 0), 1.0, 0.0, kPi / 2));
    const AcDbObjectId line = add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(5, 0, 0)));
    const AcGePoint3d pick(0.3, 0.2, 0);
    struct Case {
        const char* name;
        AcDbObjectId leaderId;
        AcDbObjectId curve;
    };
    // Each row has a leader of its own, so one fit cannot affect the next. In the arc's row the
    // second vertex points into the third quadrant, while the arc covers only 0 to 90 degrees.
    for (const Case& c : {
             Case{"SecondVertexInside", leader({pick, {0.5, 0.5, 0}}), circle},
             Case{"SecondVertexOnTheCircle", leader({pick, {0, 1, 0}, {2, 2, 0}}), circle},
             Case{"Spline", leader({pick, {3, 1, 0}, {5, 1, 0}}, true), circle},
             Case{"BeyondTheArcsEnds", leader({pick, {-3, -1, 0}}), arc},
             Case{"OneVertex", leader({pick}), circle},
             Case{"NotACircle", leader({pick, {3, 1, 0}}), line},
             Case{"NoCurve", leader({pick, {3, 1, 0}}), AcDbObjectId::kNull},
         })
        expectNear(fitted(c.leaderId, c.curve), pick, c.name);
}

TEST_F(Geometry, ArcsFitWithinTheirAngles) {
    // A quarter arc from 0 to 90 degrees about its normal; one with the
    // normal down runs clockwise in the world.
    const AcDbObjectId up = add(new AcDbArc(AcGePoint3d(0, 0, 0), 1.0, 0.0, kPi / 2));
    const AcDbObjectId down =
        add(new AcDbArc(AcGePoint3d(0, 0, 0), -AcGeVector3d::kZAxis, 1.0, 0.0, kPi / 2));
    const AcGePoint3d pick(0.3, 0.2, 0);
    AcGePoint3d got = fitted(leader({pick, {2, 2, 0}, {4, 2, 0}}), up);
    expectNear(got, polar({0, 0, 0}, kPi / 4, 1.0), "inside the sweep");
    // With the normal along -Z the arc's own x axis points to world -X, so its 0 to 90 degrees run
    // from 180 down to 90 in the world. The aim at 45 degrees misses it; the one at 135 below
    // hits.
    got = fitted(leader({pick, {2, 2, 0}, {4, 2, 0}}), down);
    expectNear(got, pick, "the mirrored arc does not reach there");
    got = fitted(leader({pick, {-2, 2, 0}, {4, 2, 0}}), down);
    expectNear(got, polar({0, 0, 0}, 3 * kPi / 4, 1.0), "inside the mirrored sweep");
}

TEST_F(Geometry, InsideABlockTheInsertionPointMovesTheCentre) {
    const AcDbObjectId def = block("HOLE");
    const AcDbObjectId inner =
        add(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1.0), def);
    const AcDbObjectId ref = add(new AcDbBlockReference(AcGePoint3d(10, 10, 0), def));
    // The circle is drawn about the block's origin, so the reference puts its centre at (10, 10).
    // Seen from there the second vertex is at (3, 1), the same direction as in the plain circle
    // test.
    AcGePoint3d got = fitted(leader({{10.3, 10.2, 0}, {13, 11, 0}, {15, 11, 0}}), inner, ref);
    expectNear(got, polar({10, 10, 0}, std::atan2(1.0, 3.0), 1.0), "moved by the insertion");

    const AcDbObjectId stretched = add(new AcDbBlockReference(AcGePoint3d(10, 10, 0), def));
    {
        // The braces close the reference before the fit has to open it. Scaled 2 to 1 the circle
        // would appear as an ellipse, and the arrow stays where it was.
        AcDbObjectPointer<AcDbBlockReference> r(stretched, AcDb::kForWrite);
        ASSERT_EQ(r->setScaleFactors(AcGeScale3d(2, 1, 1)), Acad::eOk);
    }
    got = fitted(leader({{10.3, 10.2, 0}, {13, 11, 0}, {15, 11, 0}}), inner, stretched);
    expectNear(got, AcGePoint3d(10.3, 10.2, 0), "unevenly scaled");
}

TEST_F(Geometry, TextSizeAndPlaceFollowTheDimensionVariables) {
    ASSERT_EQ(db().setDimtxt(0.2), Acad::eOk);
    ASSERT_EQ(db().setDimgap(0.1), Acad::eOk);
    brqldr::NoteSize size = brqldr::NoteSizeOf(db());
    EXPECT_DOUBLE_EQ(size.height, 0.4);
    EXPECT_DOUBLE_EQ(size.gap, 0.2);
    ASSERT_EQ(db().setDimscale(0.0), Acad::eOk);
    size = brqldr::NoteSizeOf(db());
    EXPECT_DOUBLE_EQ(size.height, 0.2);
    EXPECT_DOUBLE_EQ(size.gap, 0.1);

    struct Case {
        std::vector<AcGePoint3d> points;
        int attachment;
        AcGePoint3d location;
    };
    // The text goes to the side the last segment heads for: attachment 1 (top left) to the right,
    // 3 (top right) to the left. It sits 0.1 sideways and 0.2 up from the end, so (2, 1) gives
    // (2.1, 1.2). A segment with no x direction counts as rightward, and z is kept.
    for (const Case& c : {
             Case{{{0, 0, 0}, {2, 1, 0}}, 1, {2.1, 1.2, 0}},
             Case{{{0, 0, 0}, {-2, 1, 0}}, 3, {-2.1, 1.2, 0}},
             // The vertex before the last decides, not the first.
             Case{{{0, 0, 0}, {3, 1, 0}, {2, 1, 0}}, 3, {1.9, 1.2, 0}},
             Case{{{0, 0, 0}, {0, 1, 1}}, 1, {0.1, 1.2, 1}},
         }) {
        AcDbObjectPointer<AcDbLeader> l(leader(c.points), AcDb::kForRead);
        brqldr::NotePlacement at = brqldr::PlaceBesideLeader(*l.object(), 0.1, 0.2);
        EXPECT_EQ(at.attachment, c.attachment);
        expectNear(at.location, c.location, "placement");
    }
}

TEST_F(Geometry, TheEndMovesToTheMiddleOfTheBlockAndNotesBecomeParagraphs) {
    AcDbObjectPointer<AcDbLeader> l(leader({{0, 0, 0}, {2, 1, 0}, {3, 1, 0}}), AcDb::kForWrite);
    // With 0.2 and 1.0 the end rises by (1.0 - 0.2) / 2 = 0.4, from y = 1 to 1.4.
    brqldr::CenterLeaderOnText(*l.object(), 0.2, 1.0);
    expectNear(l->lastVertex(), AcGePoint3d(3, 1.4, 0), "three lines");
    expectNear(l->vertexAt(1), AcGePoint3d(2, 1, 0), "only the end moves");
    // CR LF gives one paragraph break, not two, and a CR at the very end gives none.
    EXPECT_EQ(brqldr::ToMTextParagraphs("A\r\nB\nC\r"), "A\\PB\\PC");
    EXPECT_EQ(brqldr::ToMTextParagraphs(""), "");
}

} // namespace
