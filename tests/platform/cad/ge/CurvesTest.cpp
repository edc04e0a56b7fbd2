// Circular arcs and line segments: intersections with 0, 1 and 2 points,
// tangency under the tolerance, arcs that wrap, arcs in other planes, and
// the point queries.
#include "platform/cad/ge/AcGeCircArc2d.h"
#include "platform/cad/ge/AcGeCircArc3d.h"
#include "platform/cad/ge/AcGeLineSeg2d.h"
#include "platform/cad/ge/AcGeLineSeg3d.h"
#include "tests/platform/cad/ge/GeExpect.h"

#include <cmath>
#include <numbers>

namespace {

// Intersects arcs and circles with line segments in space and in the plane, and segments with each
// other, then checks closest points and point-on-arc queries. The large table drives one loop that
// compares the hit count, the return value and the points found. Many rows come in pairs just
// inside and just outside a limit, so that they pin down the tolerance, the arc's angular range
// and the segment's ends. Rows with tiny gaps depend on the tolerance from tightTol, so changing
// it means changing the gaps too.
constexpr double kPi = std::numbers::pi;
const double kHalfRoot2 = std::sqrt(0.5);

// Sets both tolerances explicitly, so that the gaps chosen in the tests do not depend on the
// library defaults.
AcGeTol tightTol() {
    AcGeTol tol;
    tol.setEqualPoint(1e-10);
    tol.setEqualVector(1e-10);
    return tol;
}

AcGeCircArc3d unitCircle() {
    return AcGeCircArc3d(AcGePoint3d::kOrigin, AcGeVector3d::kZAxis, 1.0);
}

// Runs counterclockwise from +X to +Y; the angles are measured from the reference direction, the
// third argument.
AcGeCircArc3d quarterArc() {
    return AcGeCircArc3d(AcGePoint3d::kOrigin, AcGeVector3d::kZAxis, AcGeVector3d::kXAxis, 1.0, 0.0,
                         kPi / 2);
}

// The count says how many of the expected points mean anything; with 0 or 1 the rest are
// placeholders that the loop does not compare.
struct ArcSegCase {
    const char* name;
    AcGeCircArc3d arc;
    AcGePoint3d from;
    AcGePoint3d to;
    int count;
    AcGePoint3d p1;
    AcGePoint3d p2;
};

TEST(GeCurves, ArcMeetsSegment) {
    // At this gap the line still cuts the circle at x = +-4.5e-6, far more than 1e-10 apart. The
    // row therefore expects one point because the distance from the line to the circle is within
    // the tolerance, not because the two points coincide.
    const double nearTangentGap = 1e-11; // under the tolerance of 1e-10
    const double farGap = 1e-6;
    // Half the chord cut at height 1 - farGap, by Pythagoras: about sqrt(2e-6), or 0.0014.
    const double chord = std::sqrt(1.0 - (1.0 - farGap) * (1.0 - farGap));
    // The start angle of 270 degrees is greater than the end of 90, so the arc passes through 0
    // and covers the half with positive X.
    const AcGeCircArc3d rightHalf(AcGePoint3d::kOrigin, AcGeVector3d::kZAxis, AcGeVector3d::kXAxis,
                                  1.0, 3 * kPi / 2, kPi / 2);
    // Normal -Z with the X axis of its own system (world -X): angles run
    // clockwise seen from above, so 0..pi/2 is the upper left quarter.
    const AcGeCircArc3d seenFromBelow(AcGePoint3d::kOrigin, {0, 0, -1}, {-1, 0, 0}, 1.0, 0.0,
                                      kPi / 2);
    // Lies in the plane x = 5 with radius 2, so a segment from the centre along Z meets it at z =
    // 2.
    const AcGeCircArc3d inPlaneX({5, 0, 0}, {1, 0, 0}, 2.0);
    const AcGePoint3d o = AcGePoint3d::kOrigin;
    const AcGePoint3d none;

    // Points are expected in the order met along the segment, so reversing the segment swaps them.
    // Where a line cuts the full circle twice, the arc's range decides what remains: y = 0.5 meets
    // the unit circle at 30 and 150 degrees, and the quarter arc keeps just the first. A segment
    // leaving the plane can meet the circle at no more than the point where it pierces the plane.
    const ArcSegCase cases[] = {
        {"secant through the centre",
         unitCircle(),
         {-2, 0, 0},
         {2, 0, 0},
         2,
         {-1, 0, 0},
         {1, 0, 0}},
        {"points follow the segment",
         unitCircle(),
         {2, 0, 0},
         {-2, 0, 0},
         2,
         {1, 0, 0},
         {-1, 0, 0}},
        {"from the centre outwards", unitCircle(), o, {3, 4, 0}, 1, {0.6, 0.8, 0}, none},
        {"both ends inside", unitCircle(), {-0.5, 0, 0}, {0.5, 0.2, 0}, 0, none, none},
        {"line misses", unitCircle(), {2, 2, 0}, {3, 3, 0}, 0, none, none},
        {"segment stops short of the circle", unitCircle(), {2, 0, 0}, {3, 0, 0}, 0, none, none},
        {"tangent", unitCircle(), {-2, 1, 0}, {2, 1, 0}, 1, {0, 1, 0}, none},
        {"tangent from just inside",
         unitCircle(),
         {-2, 1 - nearTangentGap, 0},
         {2, 1 - nearTangentGap, 0},
         1,
         {0, 1, 0},
         none},
        {"tangent from just outside",
         unitCircle(),
         {-2, 1 + nearTangentGap, 0},
         {2, 1 + nearTangentGap, 0},
         1,
         {0, 1, 0},
         none},
        {"clear of the circle",
         unitCircle(),
         {-2, 1 + farGap, 0},
         {2, 1 + farGap, 0},
         0,
         none,
         none},
        {"close secant is still two points",
         unitCircle(),
         {-2, 1 - farGap, 0},
         {2, 1 - farGap, 0},
         2,
         {-chord, 1 - farGap, 0},
         {chord, 1 - farGap, 0}},
        {"end on the circle", unitCircle(), o, {1, 0, 0}, 1, {1, 0, 0}, none},
        {"end short of the circle by less than the tolerance",
         unitCircle(),
         o,
         {1 - nearTangentGap, 0, 0},
         1,
         {1, 0, 0},
         none},
        {"quarter arc hit inside its range",
         quarterArc(),
         o,
         {2, 2, 0},
         1,
         {kHalfRoot2, kHalfRoot2, 0},
         none},
        {"quarter arc missed outside its range", quarterArc(), o, {-2, -2, 0}, 0, none, none},
        {"line through the arc's circle crosses the arc once",
         quarterArc(),
         {-2, 0.5, 0},
         {2, 0.5, 0},
         1,
         {std::sqrt(0.75), 0.5, 0},
         none},
        {"arc end reached within the tolerance",
         quarterArc(),
         o,
         {2 * std::cos(kPi / 2 + 1e-12), 2 * std::sin(kPi / 2 + 1e-12), 0},
         1,
         {0, 1, 0},
         none},
        {"end angle below the start wraps through zero",
         rightHalf,
         {-2, 0, 0},
         {2, 0, 0},
         1,
         {1, 0, 0},
         none},
        {"arc seen from below: upper left is on it",
         seenFromBelow,
         o,
         {-2, 2, 0},
         1,
         {-kHalfRoot2, kHalfRoot2, 0},
         none},
        {"arc seen from below: upper right is not", seenFromBelow, o, {2, 2, 0}, 0, none, none},
        {"circle in a world X plane", inPlaneX, {5, 0, 0}, {5, 0, 3}, 1, {5, 0, 2}, none},
        {"segment crossing the plane on the circle",
         unitCircle(),
         {1, 0, -1},
         {1, 0, 1},
         1,
         {1, 0, 0},
         none},
        {"segment crossing the plane inside the circle",
         unitCircle(),
         {0.5, 0, -1},
         {0.5, 0, 1},
         0,
         none,
         none},
        {"segment that does not reach the plane",
         unitCircle(),
         {1, 0, 1},
         {1, 0, 2},
         0,
         none,
         none},
        {"segment out of the plane from the centre", unitCircle(), o, {3, 0, 1}, 0, none, none},
        {"degenerate segment on the circle",
         unitCircle(),
         {0, 1, 0},
         {0, 1, 0},
         1,
         {0, 1, 0},
         none},
    };
    const AcGeTol tol = tightTol();
    for (const ArcSegCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Start values that match no row, so an output left unwritten shows up as a failure.
        int count = -1;
        AcGePoint3d p1{9, 9, 9}, p2{9, 9, 9};
        const bool hit = c.arc.intersectWith(AcGeLineSeg3d(c.from, c.to), count, p1, p2, tol);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(hit, c.count > 0);
        // Both counts are tested so that a wrong count is reported once, without a second failure
        // from a point that was not set.
        if (count >= 1 && c.count >= 1) {
            // Looser than the intersection tolerance, since a near-tangent hit may lie 1e-11 away
            // from the ideal point.
            EXPECT_TRUE(isNear(p1, c.p1, 1e-9));
        }
        if (count == 2 && c.count == 2) {
            EXPECT_TRUE(isNear(p2, c.p2, 1e-9));
        }
    }
}

TEST(GeCurves, ArcMeetsSegmentInThePlane) {
    // Reference direction Y: 0..pi/2 runs from +Y to -X.
    const AcGeCircArc2d upperLeft({0, 0}, 1.0, 0.0, kPi / 2, AcGeVector2d::kYAxis);
    const AcGeCircArc2d circle({1, 1}, 2.0);
    int count = -1;
    AcGePoint2d p1, p2;

    // The line meets the circle at x = +-0.866. The left point is 60 degrees from the +Y reference
    // and on the arc; the right one is at 300 and off it.
    EXPECT_TRUE(upperLeft.intersectWith(AcGeLineSeg2d({-2, 0.5}, {2, 0.5}), count, p1, p2));
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(isNear(p1, AcGePoint2d{-std::sqrt(0.75), 0.5}));

    EXPECT_TRUE(circle.intersectWith(AcGeLineSeg2d({1, -5}, {1, 5}), count, p1, p2));
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(isNear(p1, AcGePoint2d{1, -1}));
    EXPECT_TRUE(isNear(p2, AcGePoint2d{1, 3}));

    // The top of the circle is at y = 3, so this line runs 1e-11 below it and counts as tangent.
    EXPECT_TRUE(circle.intersectWith(AcGeLineSeg2d({-5, 3 - 1e-11}, {5, 3 - 1e-11}), count, p1, p2,
                                     tightTol()));
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(isNear(p1, AcGePoint2d{1, 3}));

    // The carrier line passes through the centre, but the nearer end is 3*sqrt(2), about 4.24,
    // from it and the radius is 2.
    EXPECT_FALSE(circle.intersectWith(AcGeLineSeg2d({4, 4}, {5, 5}), count, p1, p2));
    EXPECT_EQ(count, 0);
}

TEST(GeCurves, ArcPointQueries) {
    const AcGeCircArc3d arc = quarterArc();
    const AcGeTol tol = tightTol();
    EXPECT_TRUE(arc.isOn({0, 1, 0}, tol));
    // The next lines break one condition at a time: height above the plane, angular range, then
    // distance from the centre.
    EXPECT_TRUE(arc.isOn({0.6, 0.8, 1e-11}, tol));
    EXPECT_FALSE(arc.isOn({0.6, 0.8, 1e-6}, tol));
    EXPECT_FALSE(arc.isOn({0, -1, 0}, tol));
    EXPECT_FALSE(arc.isOn({0.6, 0.8 + 1e-6, 0}, tol));

    // The point is first dropped into the plane and then moved radially onto the circle.
    EXPECT_TRUE(isNear(arc.closestPointTo({2, 2, 5}), AcGePoint3d{kHalfRoot2, kHalfRoot2, 0}));
    // The direction is about 186 degrees, outside the range, so the nearer arc end wins: 96
    // degrees to the end against 174 to the start. The next line is the opposite case.
    EXPECT_TRUE(isNear(arc.closestPointTo({-1, -0.1, 0}), AcGePoint3d{0, 1, 0}));
    EXPECT_TRUE(isNear(arc.closestPointTo({0.1, -1, 0}), AcGePoint3d{1, 0, 0}));
    // On the axis the whole arc is equally far away, and the start point is the agreed answer.
    EXPECT_TRUE(isNear(arc.closestPointTo({0, 0, 3}), arc.startPoint()));

    EXPECT_TRUE(isNear(arc.startPoint(), AcGePoint3d{1, 0, 0}));
    EXPECT_TRUE(isNear(arc.endPoint(), AcGePoint3d{0, 1, 0}));
    EXPECT_FALSE(arc.isClosed());
    EXPECT_TRUE(unitCircle().isClosed());

    // A reference direction off the plane is projected into it.
    const AcGeCircArc3d projected({0, 0, 0}, {0, 0, 1}, {2, 0, 5}, 1.0, 0.0, kPi);
    EXPECT_TRUE(isNear(projected.refVec(), AcGeVector3d{1, 0, 0}));
}

TEST(GeCurves, SegmentsMeetAtOnePointOrNone) {
    AcGePoint3d p;
    EXPECT_TRUE(AcGeLineSeg3d(AcGePoint3d{0, 0, 0}, AcGePoint3d{2, 2, 2})
                    .intersectWith(AcGeLineSeg3d(AcGePoint3d{2, 0, 0}, AcGePoint3d{0, 2, 2}), p));
    EXPECT_TRUE(isNear(p, AcGePoint3d{1, 1, 1}));
    // Sharing an end point counts as meeting.
    EXPECT_TRUE(AcGeLineSeg3d(AcGePoint3d{0, 0, 0}, AcGePoint3d{1, 0, 0})
                    .intersectWith(AcGeLineSeg3d(AcGePoint3d{1, 0, 0}, AcGePoint3d{1, 5, 0}), p));
    EXPECT_TRUE(isNear(p, AcGePoint3d{1, 0, 0}));
    // In plan the segments cross at the origin, but they are one unit apart in Z.
    EXPECT_FALSE(AcGeLineSeg3d(AcGePoint3d{0, 0, 0}, AcGePoint3d{1, 0, 0})
                     .intersectWith(AcGeLineSeg3d(AcGePoint3d{0, 1, 1}, AcGePoint3d{0, -1, 1}), p))
        << "skew";
    EXPECT_FALSE(AcGeLineSeg3d(AcGePoint3d{0, 0, 0}, AcGePoint3d{1, 0, 0})
                     .intersectWith(AcGeLineSeg3d(AcGePoint3d{2, 1, 0}, AcGePoint3d{2, -1, 0}), p))
        << "carrier lines cross beyond the end";
    // They share the stretch from x = 1 to x = 2, so there is no single point to return.
    EXPECT_FALSE(AcGeLineSeg3d(AcGePoint3d{0, 0, 0}, AcGePoint3d{2, 0, 0})
                     .intersectWith(AcGeLineSeg3d(AcGePoint3d{1, 0, 0}, AcGePoint3d{3, 0, 0}), p))
        << "overlapping";

    AcGePoint2d q;
    EXPECT_TRUE(AcGeLineSeg2d({0, 0}, {4, 2}).intersectWith(AcGeLineSeg2d({0, 2}, {4, 0}), q));
    EXPECT_TRUE(isNear(q, AcGePoint2d{2, 1}));
    EXPECT_FALSE(AcGeLineSeg2d({0, 0}, {1, 1}).intersectWith(AcGeLineSeg2d({0, 1}, {1, 2}), q));
    // The second segment starts 1e-6 above the first, which is more than the default tolerance
    // bridges.
    EXPECT_FALSE(
        AcGeLineSeg2d({0, 0}, {1, 0}).intersectWith(AcGeLineSeg2d({0.5, 1e-6}, {0.5, 1}), q));

    // The foot of the perpendicular would be at x = 5, beyond the end, so the result is held at
    // the end point.
    EXPECT_TRUE(
        isNear(AcGeLineSeg3d(AcGePoint3d{0, 0, 0}, AcGePoint3d{2, 0, 0}).closestPointTo({5, 1, 0}),
               AcGePoint3d{2, 0, 0}));
    EXPECT_TRUE(
        isNear(AcGeLineSeg3d(AcGePoint3d{0, 0, 0}, AcGePoint3d{2, 0, 0}).closestPointTo({1, 1, 0}),
               AcGePoint3d{1, 0, 0}));
}

} // namespace
