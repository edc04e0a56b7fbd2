// Matrices: composition order, inversion round trips, rotation and
// mirroring of points, and the shape queries.
#include "platform/cad/ge/AcGeLine3d.h"
#include "platform/cad/ge/AcGeMatrix3d.h"
#include "platform/cad/ge/AcGePlane.h"
#include "tests/platform/cad/ge/GeExpect.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Checks matrix arithmetic by comparing computed matrices and points with values worked out by
// hand, or with a second route to the same result. Several tests walk a table of named cases, and
// SCOPED_TRACE puts the name of the current case into a failure message. Comparisons go through
// isNear and isEqualTo because rotations leave rounding errors. The tests share no changing state,
// so they can run in any order.
constexpr double kPi = std::numbers::pi;

AcGeMatrix3d projective() {
    AcGeMatrix3d m = AcGeMatrix3d::rotation(0.3, {0, 1, 1});
    m(3, 0) = 0.1;
    m(3, 2) = -0.05;
    return m;
}

struct Named {
    std::string name;
    AcGeMatrix3d m;
};

// The tiny-scale entry has a determinant of 1e-24, so an inverse that compared the bare
// determinant with the tolerance 1e-12 would refuse it, although the matrix is invertible.
std::vector<Named> invertibleMatrices() {
    // These axes are neither perpendicular nor equally long, yet independent: as columns they form
    // a triangular block with determinant 2 * 1 * 3 = 6.
    const AcGeVector3d sx{2, 0, 0}, sy{0.5, 1, 0}, sz{0, 0.25, 3};
    return {
        {"translation", AcGeMatrix3d::translation({1, -2, 3})},
        {"rotation about an offset axis", AcGeMatrix3d::rotation(0.7, {1, 2, 3}, {4, 5, 6})},
        {"scaling about a point", AcGeMatrix3d::scaling(2.5, {1, 1, 1})},
        {"mirroring in a plane", AcGeMatrix3d::mirroring(AcGePlane({1, 2, 3}, {1, 1, 0}))},
        {"mirroring in a line",
         AcGeMatrix3d::mirroring(AcGeLine3d(AcGePoint3d{1, 0, 0}, AcGePoint3d{0, 1, 1}))},
        {"skewed coordinate system", AcGeMatrix3d().setCoordSystem({7, 8, 9}, sx, sy, sz)},
        {"tiny scale far away",
         AcGeMatrix3d::translation({1e6, 0, 0}) * AcGeMatrix3d::scaling(1e-8)},
        {"product", AcGeMatrix3d::translation({3, 0, 0}) * AcGeMatrix3d::rotation(1.1, {0, 0, 1}) *
                        AcGeMatrix3d::scaling(0.5, {2, 2, 2})},
        {"projective", projective()},
    };
}

TEST(GeMatrix, InverseUndoesEveryKindOfTransform) {
    const AcGePoint3d p{3, -1, 7};
    for (const auto& [name, m] : invertibleMatrices()) {
        SCOPED_TRACE(name);
        AcGeMatrix3d inv;
        // Stops the test on failure, because the checks after it would read an inv that holds no
        // inverse.
        ASSERT_TRUE(m.inverse(inv, 1e-12));
        EXPECT_TRUE((m * inv).isEqualTo(AcGeMatrix3d::kIdentity));
        EXPECT_TRUE((inv * m).isEqualTo(AcGeMatrix3d::kIdentity));
        EXPECT_TRUE(isNear(inv * (m * p), p, 1e-8));
        EXPECT_FALSE(m.isSingular());
        // invert() changes its own matrix, so it runs on a copy of the const table entry and must
        // agree with inverse().
        EXPECT_TRUE(AcGeMatrix3d(m).invert().isEqualTo(inv));
    }
}

TEST(GeMatrix, SingularMatrixIsRefusedAndResultLeftAlone) {
    // The third axis of "dependent axes" becomes (2, 3, 0), which lies in the plane of x and y.
    // The axes then span no volume, although none of them is zero.
    const AcGeVector3d x{1, 0, 0}, y{0, 1, 0};
    const std::vector<Named> singular = {
        {"zero scale", AcGeMatrix3d::scaling(0.0, {1, 2, 3})},
        {"flattened", AcGeMatrix3d().setCoordSystem({1, 1, 1}, x, y, {0, 0, 0})},
        {"dependent axes", AcGeMatrix3d().setCoordSystem({0, 0, 0}, x, y, x * 2.0 + y * 3.0)},
    };
    for (const auto& [name, m] : singular) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(m.isSingular());
        // Starts from a recognisable translation rather than the identity, so a refused inversion
        // that reset the result would show up.
        AcGeMatrix3d result = AcGeMatrix3d::translation({5, 5, 5});
        EXPECT_FALSE(m.inverse(result, 1e-12));
        EXPECT_TRUE(result.isEqualTo(AcGeMatrix3d::translation({5, 5, 5})));
    }
}

TEST(GeMatrix, ProductAppliesTheRightFactorFirst) {
    const AcGeMatrix3d t = AcGeMatrix3d::translation({10, 0, 0});
    const AcGeMatrix3d r = AcGeMatrix3d::rotation(kPi / 2, AcGeVector3d::kZAxis);
    const AcGePoint3d p{1, 0, 0};

    // The rotation takes (1, 0, 0) to (0, 1, 0) and the translation then gives (10, 1, 0). In the
    // other order the point first moves to (11, 0, 0) and turns to (0, 11, 0).
    EXPECT_TRUE(isNear((t * r) * p, AcGePoint3d{10, 1, 0}));
    EXPECT_TRUE(isNear((r * t) * p, AcGePoint3d{0, 11, 0}));

    AcGeMatrix3d pre = r;
    // preMultBy puts its argument on the left, so t is applied after r; postMultBy puts it on the
    // right, so t is applied before r.
    pre.preMultBy(t);
    EXPECT_TRUE(pre.isEqualTo(t * r));
    AcGeMatrix3d post = r;
    post.postMultBy(t);
    EXPECT_TRUE(post.isEqualTo(r * t));
    EXPECT_TRUE(AcGeMatrix3d().setToProduct(r, t).isEqualTo(r * t));

    AcGePoint3d q = p;
    // Chained calls apply in reading order, r and then t, which corresponds to the product t * r.
    q.transformBy(r).transformBy(t);
    EXPECT_TRUE(isNear(q, (t * r) * p));
}

TEST(GeMatrix, VectorsIgnoreTheTranslation) {
    const AcGeMatrix3d m =
        AcGeMatrix3d::translation({5, 6, 7}) * AcGeMatrix3d::rotation(kPi / 2, {0, 0, 1});
    // A point would pick up the offset and end at (5, 7, 7); a direction is just turned.
    EXPECT_TRUE(isNear(m * AcGeVector3d{1, 0, 0}, AcGeVector3d{0, 1, 0}));
    EXPECT_TRUE(isNear(m.translation(), AcGeVector3d{5, 6, 7}));
}

TEST(GeMatrix, RotatesPointsAboutAnAxisThroughAPoint) {
    struct Case {
        const char* name;
        double angle;
        AcGeVector3d axis;
        AcGePoint3d center;
        AcGePoint3d from;
        AcGePoint3d to;
    };
    // In the first case the offset from the centre, (1, 0, 0), turns to (0, 1, 0), and adding (1,
    // 1, 0) back gives (1, 2, 0). In the last, (2, 3, 4) is the centre plus the axis vector, so no
    // angle may move it.
    const Case cases[] = {
        {"quarter turn about Z through (1,1)", kPi / 2, {0, 0, 1}, {1, 1, 0}, {2, 1, 0}, {1, 2, 0}},
        {"axis length does not matter", kPi / 2, {0, 0, 7}, {1, 1, 0}, {2, 1, 0}, {1, 2, 0}},
        {"third turn about the diagonal cycles the axes",
         2 * kPi / 3,
         {1, 1, 1},
         {0, 0, 0},
         {1, 0, 0},
         {0, 1, 0}},
        {"half turn about X", kPi, {1, 0, 0}, {0, 0, 0}, {0, 1, 1}, {0, -1, -1}},
        {"negative angle about Y through (0,0,5)",
         -kPi / 2,
         {0, 1, 0},
         {0, 0, 5},
         {0, 0, 6},
         {-1, 0, 5}},
        {"point on the axis stays", 1.234, {1, 2, 3}, {1, 1, 1}, {2, 3, 4}, {2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(isNear(AcGeMatrix3d::rotation(c.angle, c.axis, c.center) * c.from, c.to));
        // rotateBy moves the point itself, hence the copy; both routes must reach the same place.
        AcGePoint3d p = c.from;
        EXPECT_TRUE(isNear(p.rotateBy(c.angle, c.axis, c.center), c.to));
    }
}

TEST(GeMatrix, MirrorsPointsInPlanesLinesAndPoints) {
    struct Case {
        const char* name;
        AcGeMatrix3d m;
        AcGePoint3d from;
        AcGePoint3d to;
    };
    // For the plane x = 2, the point at x = 5 lies 3 in front and lands 3 behind, at -1. For the
    // diagonal plane, a normal used without scaling it to unit length would throw (1, 0, 0) much
    // too far.
    const Case cases[] = {
        {"plane x = 2",
         AcGeMatrix3d::mirroring(AcGePlane({2, 0, 0}, {1, 0, 0})),
         {5, 1, 1},
         {-1, 1, 1}},
        {"diagonal plane, normal not unit",
         AcGeMatrix3d::mirroring(AcGePlane({0, 0, 0}, {3, 3, 0})),
         {1, 0, 0},
         {0, -1, 0}},
        {"point on the plane stays",
         AcGeMatrix3d::mirroring(AcGePlane({1, 2, 3}, {1, 1, 1})),
         {3, 2, 1},
         {3, 2, 1}},
        {"line along X: half turn",
         AcGeMatrix3d::mirroring(AcGeLine3d(AcGePoint3d{0, 0, 0}, AcGePoint3d{1, 0, 0})),
         {1, 2, 3},
         {1, -2, -3}},
        {"offset line along Z",
         AcGeMatrix3d::mirroring(AcGeLine3d(AcGePoint3d{1, 1, 0}, AcGePoint3d{1, 1, 5})),
         {2, 1, 7},
         {0, 1, 7}},
        {"through a point", AcGeMatrix3d::mirroring(AcGePoint3d{1, 1, 1}), {2, 3, 4}, {0, -1, -2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(isNear(c.m * c.from, c.to));
        // Mirroring twice must restore the start, which also tests the parts of the matrix that
        // the single sample point does not reach.
        EXPECT_TRUE((c.m * c.m).isEqualTo(AcGeMatrix3d::kIdentity));
    }
    // A plane mirror turns the handedness over; a half turn does not.
    EXPECT_NEAR(AcGeMatrix3d::mirroring(AcGePlane({2, 0, 0}, {1, 1, 0})).det(), -1.0, 1e-12);
    // Along the line lengths keep the factor 1, and across it two directions get -1, so the
    // determinant is 1 * -1 * -1 = 1.
    EXPECT_NEAR(
        AcGeMatrix3d::mirroring(AcGeLine3d(AcGePoint3d{0, 0, 0}, AcGePoint3d{1, 1, 0})).det(), 1.0,
        1e-12);
    AcGePoint3d p{5, 1, 1};
    EXPECT_TRUE(isNear(p.mirror(AcGePlane({2, 0, 0}, {1, 0, 0})), AcGePoint3d{-1, 1, 1}));
}

TEST(GeMatrix, AlignCoordSysCarriesCoordinatesAcross) {
    const AcGePoint3d fromOrigin{1, 2, 3}, toOrigin{-4, 0, 2};
    const AcGeVector3d fx{0, 1, 0}, fy{-1, 0, 0}, fz{0, 0, 1};
    const AcGeVector3d tx{0, 0, 2}, ty{0, 2, 0}, tz{-2, 0, 0};
    const AcGeMatrix3d m =
        AcGeMatrix3d::alignCoordSys(fromOrigin, fx, fy, fz, toOrigin, tx, ty, tz);
    const double a = 0.5, b = -1.5, c = 2.0;
    // With these coordinates the source point is (2.5, 2.5, 5) and its image (-8, -3, 3). The
    // target axes have length 2, so the matrix has to scale as well as turn and shift.
    EXPECT_TRUE(
        isNear(m * (fromOrigin + fx * a + fy * b + fz * c), toOrigin + tx * a + ty * b + tz * c));
    EXPECT_TRUE(isNear(m * fromOrigin, toOrigin));
}

TEST(GeMatrix, ShapeQueriesAndScale) {
    const AcGeMatrix3d rotScaled =
        AcGeMatrix3d::rotation(0.4, {1, 2, 2}, {3, 3, 3}) * AcGeMatrix3d::scaling(3.0);
    EXPECT_TRUE(rotScaled.isUniScaledOrtho());
    EXPECT_NEAR(rotScaled.scale(), 3.0, 1e-12);

    // A mirroring counts as uniformly scaled and orthogonal although it reverses handedness.
    EXPECT_TRUE(AcGeMatrix3d::mirroring(AcGePlane({0, 0, 0}, {1, 2, 3})).isUniScaledOrtho());

    const AcGeMatrix3d stretched =
        AcGeMatrix3d().setCoordSystem({0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 0, 1});
    EXPECT_TRUE(stretched.isScaledOrtho());
    EXPECT_FALSE(stretched.isUniScaledOrtho());
    // With axis lengths 2, 1 and 1, scale() gives the largest, not an average.
    EXPECT_NEAR(stretched.scale(), 2.0, 1e-15);

    const AcGeMatrix3d sheared =
        AcGeMatrix3d().setCoordSystem({0, 0, 0}, {1, 0, 0}, {0.1, 1, 0}, {0, 0, 1});
    // The first two axes have the dot product 0.1, so they are not perpendicular.
    EXPECT_FALSE(sheared.isScaledOrtho());
    EXPECT_FALSE(sheared.isUniScaledOrtho());
    // Zero axes have zero dot products, so a test for right angles alone would accept this matrix.
    EXPECT_FALSE(AcGeMatrix3d::scaling(0.0).isScaledOrtho());
}

} // namespace
