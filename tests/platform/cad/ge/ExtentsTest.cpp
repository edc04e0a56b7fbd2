// World-aligned boxes: growing by points and boxes, and transforming.
#include "platform/cad/ge/Extents3d.h"
#include "tests/platform/cad/ge/GeExpect.h"

#include <cmath>
#include <numbers>

namespace {

// Grows boxes from points and other boxes, then transforms them, and reads back the two corners.
// The empty state matters throughout: it has to be neutral when added and must survive a
// transform, or a box around nothing would acquire a position.
TEST(GeExtents, GrowsFromEmpty) {
    cad::Extents3d box;
    EXPECT_TRUE(box.isEmpty());
    box.addExt(cad::Extents3d());
    EXPECT_TRUE(box.isEmpty()) << "adding an empty box adds nothing";

    box.addPoint({1, -2, 3});
    ASSERT_FALSE(box.isEmpty());
    EXPECT_TRUE(isNear(box.minPoint(), AcGePoint3d{1, -2, 3}));
    EXPECT_TRUE(isNear(box.maxPoint(), AcGePoint3d{1, -2, 3}));

    box.addPoint({-1, 5, 3});
    // The corners are given with Z reversed, 10 before -4, and the result must still span both.
    box.addExt(cad::Extents3d({0, 0, 10}, {0.5, 0.5, -4}));
    EXPECT_TRUE(isNear(box.minPoint(), AcGePoint3d{-1, -2, -4}));
    EXPECT_TRUE(isNear(box.maxPoint(), AcGePoint3d{1, 5, 10}));

    const cad::Extents3d before = box;
    box.addExt(cad::Extents3d());
    EXPECT_TRUE(isNear(box.minPoint(), before.minPoint()));
}

TEST(GeExtents, TransformEnclosesTheTransformedBox) {
    cad::Extents3d box({0, 0, 0}, {1, 1, 1});
    box.transformBy(AcGeMatrix3d::rotation(std::numbers::pi / 4, AcGeVector3d::kZAxis) *
                    AcGeMatrix3d::scaling(2.0));
    // The square of side 2, turned by 45 degrees, has corners at (r, r), (0, 2r) and (-r, r)
    // besides the origin.
    const double r = std::sqrt(2.0);
    EXPECT_TRUE(isNear(box.minPoint(), AcGePoint3d{-r, 0, 0}));
    EXPECT_TRUE(isNear(box.maxPoint(), AcGePoint3d{r, 2 * r, 2}));

    cad::Extents3d mirrored({1, 2, 3}, {4, 5, 6});
    // A negative scale swaps the roles of the corners, so they must be sorted again.
    mirrored.transformBy(AcGeMatrix3d::scaling(-1.0));
    EXPECT_TRUE(isNear(mirrored.minPoint(), AcGePoint3d{-4, -5, -6}));
    EXPECT_TRUE(isNear(mirrored.maxPoint(), AcGePoint3d{-1, -2, -3}));

    cad::Extents3d empty;
    empty.transformBy(AcGeMatrix3d::translation({1, 1, 1}));
    EXPECT_TRUE(empty.isEmpty());
}

} // namespace
