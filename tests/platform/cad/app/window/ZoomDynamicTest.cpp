// ZOOM Dynamic in the window: the whole drawing shows while a box of the
// view's size follows the pointer; a click puts it, Enter (the right
// button) keeps its size or a second click sizes it; Escape brings the
// old view back.
#include "tests/platform/cad/app/window/WindowTestSupport.h"

#include "platform/cad/db/AcDbDatabase.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace window_test {
namespace {

enum class Finish { KeepSize, Corner, Escape };

struct ZoomCase {
    const char* name;
    Finish finish;
};

class ZoomDynamic : public WindowTest, public testing::WithParamInterface<ZoomCase> {};

TEST_P(ZoomDynamic, TheViewBecomesTheBoxPut) {
    const ZoomCase& c = GetParam();
    AcDbDatabase& db = *editor().database();
    type("LINE");
    type("0,0");
    type("100,50");
    type("");
    double before = 0, beforePixel = 0, aspect = 1;
    AcGePoint3d beforeCentre;
    std::optional<double> boxAsked;
    double wholePixel = 0;
    then([&] {
        before = db.viewsize();
        beforeCentre = db.viewctr();
        beforePixel = pixelSize();
        aspect = static_cast<double>(window().view().width()) / window().view().height();
        QTest::keyClicks(&window().view(), "ZOOM");
        QTest::keyClick(&window().view(), Qt::Key_Return);
    });
    type("D");
    then([&] {
        if (const cad::ed::InputRequest* now = editor().currentRequest())
            boxAsked = now->viewBox;
        wholePixel = pixelSize();
    });
    click({50, 25, 0});
    switch (c.finish) {
    case Finish::KeepSize:
        rightClick({0, 0, 0});
        break;
    case Finish::Corner:
        // 10 across and 3 up: the box is as wide as 20 lets it be.
        click({60, 28, 0});
        break;
    case Finish::Escape:
        escape();
        break;
    }
    run();
    ASSERT_TRUE(boxAsked.has_value()) << transcript();
    EXPECT_NEAR(*boxAsked, before, 1e-9);
    // While the box is put the whole line (100 long) shows.
    EXPECT_GT(wholePixel, 3 * beforePixel);
    double slack = 2 * wholePixel;
    switch (c.finish) {
    case Finish::KeepSize:
        EXPECT_NEAR(db.viewctr().x, 50, slack) << transcript();
        EXPECT_NEAR(db.viewctr().y, 25, slack);
        EXPECT_NEAR(db.viewsize(), before, 1e-9);
        break;
    case Finish::Corner:
        EXPECT_NEAR(db.viewctr().x, 50, slack) << transcript();
        EXPECT_NEAR(db.viewctr().y, 25, slack);
        EXPECT_NEAR(db.viewsize(), std::max(6.0, 20 / aspect), 4 * slack);
        break;
    case Finish::Escape:
        EXPECT_NEAR(db.viewctr().x, beforeCentre.x, 1e-9) << transcript();
        EXPECT_NEAR(db.viewctr().y, beforeCentre.y, 1e-9);
        EXPECT_NEAR(db.viewsize(), before, 1e-9);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Finishes, ZoomDynamic,
                         testing::Values(ZoomCase{"KeepSize", Finish::KeepSize},
                                         ZoomCase{"Corner", Finish::Corner},
                                         ZoomCase{"Escape", Finish::Escape}),
                         [](const testing::TestParamInfo<ZoomCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace window_test
