// Angles: normalisation, directions between points, polar points, and the
// angle and direction queries of vectors.
#include "platform/cad/ge/Angles.h"
#include "platform/cad/ge/AcGeVector2d.h"
#include "platform/cad/ge/AcGeVector3d.h"
#include "tests/platform/cad/ge/GeExpect.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Checks the angle helpers and the vector and point queries against values worked out by hand,
// mostly multiples of pi. Normalisation comes first, because directions and referenced vector
// angles are expected in the same range, from 0 up to but not including 2*pi. The later tests
// cover directions and polar points as inverse operations, then the tolerances that decide whether
// vectors count as parallel, perpendicular or equal.
constexpr double kPi = std::numbers::pi;

TEST(GeAngles, NormalisesIntoZeroToTwoPi) {
    struct Case {
        double in;
        double out;
    };
    // The -1e-18 row guards the upper bound: adding 2*pi to it rounds to exactly 2*pi in a double,
    // so the result has to be folded to 0. For -13*pi/3, adding three turns (18*pi/3) gives
    // 5*pi/3.
    const Case cases[] = {
        {0.0, 0.0},     {-kPi / 2, 3 * kPi / 2}, {2 * kPi, 0.0},
        {7 * kPi, kPi}, {-2 * kPi, 0.0},         {5 * kPi / 2, kPi / 2},
        {-1e-18, 0.0},  {1e-18, 1e-18},          {-13 * kPi / 3, 5 * kPi / 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        const double r = cad::normalizeAngle(c.in);
        EXPECT_GE(r, 0.0);
        EXPECT_LT(r, cad::kTwoPi);
        EXPECT_NEAR(r, c.out, 1e-12);
    }
    // Infinity has no remainder modulo a turn, so the result is NaN rather than an angle in range.
    EXPECT_TRUE(std::isnan(cad::normalizeAngle(std::numeric_limits<double>::infinity())));
}

TEST(GeAngles, DirectionBetweenPointsAndPolarPoint) {
    EXPECT_NEAR(cad::angle(AcGePoint3d{1, 1, 0}, AcGePoint3d{2, 2, 0}), kPi / 4, 1e-15);
    EXPECT_NEAR(cad::angle(AcGePoint3d{0, 0, 0}, AcGePoint3d{-1, -1, 0}), 5 * kPi / 4, 1e-15);
    EXPECT_NEAR(cad::angle(AcGePoint3d{0, 0, 0}, AcGePoint3d{0, -1, 0}), 3 * kPi / 2, 1e-15);
    EXPECT_EQ(cad::angle(AcGePoint3d{0, 0, 5}, AcGePoint3d{1, 0, -3}), 0.0) << "Z is ignored";
    EXPECT_EQ(cad::angle(AcGePoint3d{2, 3, 0}, AcGePoint3d{2, 3, 9}), 0.0) << "coincident in XY";
    EXPECT_NEAR(cad::angle(AcGePoint2d{0, 0}, AcGePoint2d{-1, 0}), kPi, 1e-15);

    EXPECT_TRUE(isNear(cad::polar(AcGePoint3d{1, 2, 3}, kPi / 2, 2.0), AcGePoint3d{1, 4, 3}));
    // The offset is sqrt(2) times the cosine and sine of -135 degrees, that is -1 in X and in Y; Z
    // is carried over.
    EXPECT_TRUE(isNear(cad::polar(AcGePoint3d{1, 2, 3}, -3 * kPi / 4, std::sqrt(2.0)),
                       AcGePoint3d{0, 1, 3}));
    EXPECT_TRUE(isNear(cad::polar(AcGePoint2d{0, 0}, kPi, 2.0), AcGePoint2d{-2, 0}));

    // The polar point of the direction lands back on the aim point.
    const AcGePoint3d c{3, -2, 1}, aim{-4, 5, 1};
    // The two points share their Z, so the 3D distance equals the distance in plan that polar
    // needs: 7*sqrt(2) at 3*pi/4.
    EXPECT_TRUE(isNear(cad::polar(c, cad::angle(c, aim), c.distanceTo(aim)), aim));
}

TEST(GeAngles, VectorAngleWithAndWithoutReference) {
    const AcGeVector3d x = AcGeVector3d::kXAxis, y = AcGeVector3d::kYAxis, z = AcGeVector3d::kZAxis;
    EXPECT_NEAR(x.angleTo(y), kPi / 2, 1e-15);
    EXPECT_NEAR(y.angleTo(x), kPi / 2, 1e-15);
    EXPECT_NEAR(x.angleTo(-x), kPi, 1e-15);
    EXPECT_NEAR(x.angleTo(x * 3.0), 0.0, 1e-15);
    // The reference vector gives the turn a sense: counterclockwise seen from its tip. Reversing
    // it turns pi/2 into 3*pi/2, while the form without a reference stays within 0 to pi.
    EXPECT_NEAR(x.angleTo(y, z), kPi / 2, 1e-15);
    EXPECT_NEAR(x.angleTo(y, -z), 3 * kPi / 2, 1e-15);
    EXPECT_NEAR(y.angleTo(x, z), 3 * kPi / 2, 1e-15);
    EXPECT_NEAR(x.angleTo({-1, -1, 0}, z), 5 * kPi / 4, 1e-15);
    // A tiny clockwise turn must stay below 2*pi.
    EXPECT_LT(x.angleTo({1, -1e-20, 0}, z), cad::kTwoPi);

    EXPECT_NEAR(AcGeVector2d(0, -2).angle(), 3 * kPi / 2, 1e-15);
    EXPECT_NEAR(AcGeVector2d(1, 0).angleTo({-1, 1}), 3 * kPi / 4, 1e-15);
}

TEST(GeAngles, VectorDirectionQueries) {
    const AcGeVector3d x{1, 0, 0};
    EXPECT_TRUE(x.isParallelTo({-3, 0, 0}));
    EXPECT_FALSE(x.isCodirectionalTo({-3, 0, 0}));
    EXPECT_TRUE(x.isCodirectionalTo({3, 0, 0}));
    // The default vector tolerance lies between these two deviations, 1e-13 and 1e-6.
    EXPECT_TRUE(x.isParallelTo({1, 1e-13, 0}));
    EXPECT_FALSE(x.isParallelTo({1, 1e-6, 0}));
    EXPECT_FALSE(x.isParallelTo({0, 0, 0})) << "a zero vector has no direction";
    EXPECT_TRUE(x.isPerpendicularTo({0, 5, 5}));
    EXPECT_FALSE(x.isPerpendicularTo({1e-6, 1, 0}));
    EXPECT_FALSE(x.isPerpendicularTo({0, 0, 0}));

    AcGeTol loose;
    loose.setEqualVector(1e-3);
    EXPECT_TRUE(x.isParallelTo({1, 1e-6, 0}, loose));

    EXPECT_TRUE(isNear(x.crossProduct({0, 1, 0}), AcGeVector3d{0, 0, 1}));
    EXPECT_TRUE(isNear(AcGeVector3d(3, 4, 0).normal(), AcGeVector3d{0.6, 0.8, 0}));
    // A zero vector comes back unchanged instead of being divided by its zero length.
    EXPECT_TRUE(isNear(AcGeVector3d(0, 0, 0).normal(), AcGeVector3d{0, 0, 0}));
    EXPECT_DOUBLE_EQ(AcGeVector3d(2, 3, 6).length(), 7.0);
    EXPECT_TRUE(isNear(AcGeVector3d(1, 0, 0).rotateBy(kPi / 2, {0, 0, 1}), AcGeVector3d{0, 1, 0}));
    // The argument is the normal of the mirror plane and need not have unit length.
    EXPECT_TRUE(isNear(AcGeVector3d(1, 1, 1).mirror({0, 0, 2}), AcGeVector3d{1, 1, -1}));

    EXPECT_TRUE(AcGePoint3d(1, 2, 3).isEqualTo({1, 2, 3 + 1e-11}));
    EXPECT_FALSE(AcGePoint3d(1, 2, 3).isEqualTo({1, 2, 3 + 1e-9}));
    EXPECT_DOUBLE_EQ(AcGePoint3d(1, 2, 3).distanceTo({4, 6, 3}), 5.0);
    EXPECT_TRUE(isNear(AcGePoint3d(1, 2, 3) - AcGePoint3d(0, 1, 1), AcGeVector3d{1, 1, 2}));
}

} // namespace
