// The arbitrary-axis rule for a table of normals, including both sides of
// the 1/64 limit, and world/object coordinate round trips.
#include "platform/cad/ge/Ocs.h"
#include "platform/cad/ge/AcGeMatrix3d.h"
#include "platform/cad/ge/AcGePlane.h"
#include "platform/cad/ge/Angles.h"
#include "tests/platform/cad/ge/GeExpect.h"

#include <numbers>

namespace {

struct AxisCase {
    const char* name;
    AcGeVector3d normal;
    AcGeVector3d xAxis;
    AcGeVector3d yAxis;
};

// Expected axes worked out by hand from the rule, not from the code.
const AxisCase kAxisCases[] = {
    {"world Z", {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
    {"minus Z turns X over", {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    {"world X", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    {"world Y", {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
    {"X just under 1/64 uses world Y",
     {0.015, 0, 1},
     {0.999887518981, 0, -0.014998312785},
     {0, 1, 0}},
    {"X just over 1/64 uses world Z",
     {0.016, 0, 1},
     {0, 1, 0},
     {-0.999872024571, 0, 0.015997952393}},
    {"Y just under 1/64 uses world Y",
     {0, 0.015, 1},
     {1, 0, 0},
     {0, 0.999887518981, -0.014998312785}},
    {"Y just over 1/64 uses world Z",
     {0, 0.016, 1},
     {-1, 0, 0},
     {0, -0.999872024571, 0.015997952393}},
    {"limit applies to the unit normal",
     {0.03, 0, 2},
     {0.999887518981, 0, -0.014998312785},
     {0, 1, 0}},
    {"one component over is enough",
     {0.01, 0.02, 1},
     {-0.894427191000, 0.447213595500, 0},
     {-0.447101834010, -0.894203668020, 0.022355091700}},
    {"horizontal normal", {0.6, -0.8, 0}, {0.8, 0.6, 0}, {0, 0, 1}},
    {"general normal",
     {0.2, 0.3, -0.9},
     {-0.832050294338, 0.554700196225, 0},
     {0.514916610922, 0.772374916382, 0.371884218999}},
};

TEST(GeOcs, ArbitraryAxisRuleForATableOfNormals) {
    for (const AxisCase& c : kAxisCases) {
        SCOPED_TRACE(c.name);
        const auto axes = cad::ocsAxes(c.normal);
        ASSERT_TRUE(axes);
        EXPECT_TRUE(isNear(axes->xAxis, c.xAxis, 1e-11));
        EXPECT_TRUE(isNear(axes->yAxis, c.yAxis, 1e-11));
        EXPECT_TRUE(isNear(axes->zAxis, c.normal.normal(), 1e-15));
        EXPECT_TRUE(isNear(axes->xAxis.crossProduct(axes->yAxis), axes->zAxis, 1e-15));
        EXPECT_TRUE(isNear(c.normal.perpVector(), c.xAxis, 1e-11));

        // The matrix and the plane of the normal agree with the axes.
        const AcGeMatrix3d toWorld = AcGeMatrix3d::planeToWorld(c.normal);
        EXPECT_TRUE(isNear(toWorld * AcGeVector3d::kXAxis, axes->xAxis));
        EXPECT_TRUE(isNear(toWorld * AcGeVector3d::kYAxis, axes->yAxis));
        EXPECT_TRUE(
            (AcGeMatrix3d::worldToPlane(c.normal) * toWorld).isEqualTo(AcGeMatrix3d::kIdentity));
        const AcGePlane plane(AcGePoint3d::kOrigin, c.normal);
        EXPECT_TRUE(isNear(plane.uAxis(), axes->xAxis));
        EXPECT_TRUE(isNear(plane.vAxis(), axes->yAxis));
    }
}

TEST(GeOcs, ZeroNormalHasNoSystemAndConversionsFail) {
    EXPECT_FALSE(cad::ocsAxes({0, 0, 0}));
    EXPECT_FALSE(cad::ocsAxes({1e-13, 0, 0}));
    EXPECT_FALSE(cad::ocsMatrix({0, 0, 0}));
    EXPECT_FALSE(cad::wcsToEcs(AcGePoint3d{1, 2, 3}, {0, 0, 0}));
    EXPECT_FALSE(cad::ecsToWcs(AcGeVector3d{1, 2, 3}, {0, 0, 0}));
    EXPECT_TRUE(cad::ocsAxes({1e-6, 0, 0})); // short but usable
}

TEST(GeOcs, WorldToObjectAndBack) {
    // Normal +X: object X is world Y, object Y is world Z, object Z is world X.
    const auto e = cad::wcsToEcs(AcGePoint3d{1, 2, 3}, {5, 0, 0});
    ASSERT_TRUE(e);
    EXPECT_TRUE(isNear(*e, AcGePoint3d{2, 3, 1}));

    const AcGePoint3d points[] = {{0, 0, 0}, {1, 2, 3}, {-40.5, 1e3, 7.25}};
    for (const AxisCase& c : kAxisCases) {
        SCOPED_TRACE(c.name);
        for (const AcGePoint3d& p : points) {
            const auto ecs = cad::wcsToEcs(p, c.normal);
            ASSERT_TRUE(ecs);
            const auto back = cad::ecsToWcs(*ecs, c.normal);
            ASSERT_TRUE(back);
            EXPECT_TRUE(isNear(*back, p, 1e-9));
            // The object Z of a point is its elevation along the normal.
            EXPECT_NEAR(ecs->z, p.asVector().dotProduct(c.normal.normal()), 1e-9);
        }
        const auto v = cad::wcsToEcs(AcGeVector3d{0.5, -1, 2}, c.normal);
        ASSERT_TRUE(v);
        EXPECT_TRUE(isNear(*cad::ecsToWcs(*v, c.normal), AcGeVector3d{0.5, -1, 2}));
    }
}

TEST(GeOcs, PolarStepInTheObjectSystemOfAnUpsideDownEntity) {
    // An entity seen from below (normal -Z) has its X axis along world -X:
    // stepping "forward" by 3 at angle 0 in its system moves it to world -X.
    const AcGeVector3d normal{0, 0, -1};
    const auto r = cad::wcsToEcs(AcGePoint3d{5, 2, 0}, normal);
    ASSERT_TRUE(r);
    EXPECT_TRUE(isNear(*r, AcGePoint3d{-5, 2, 0}));
    const auto p = cad::ecsToWcs(cad::polar(*r, 0.0, 3.0), normal);
    ASSERT_TRUE(p);
    EXPECT_TRUE(isNear(*p, AcGePoint3d{2, 2, 0}));

    // Tilted entity: the step stays in its plane and keeps its elevation.
    const AcGeVector3d tilted{0.2, 0.3, -0.9};
    const AcGePoint3d start{1, 1, 1};
    const auto s = cad::wcsToEcs(start, tilted);
    ASSERT_TRUE(s);
    const auto moved = cad::ecsToWcs(cad::polar(*s, std::numbers::pi / 3, 2.0), tilted);
    ASSERT_TRUE(moved);
    EXPECT_NEAR(moved->distanceTo(start), 2.0, 1e-12);
    EXPECT_NEAR((*moved - start).dotProduct(tilted.normal()), 0.0, 1e-12);
}

} // namespace
