// The drawing view widget on Qt's offscreen platform: what its frames show
// after zooms, pans and changes of the drawing, and the mouse navigating.
#include "ViewTestSupport.h"

#include "platform/cad/view/DrawingScene.h"
#include "platform/cad/view/DrawingView.h"
#include "platform/cad/view/ViewHistory.h"
#include "platform/cad/view/ViewHooks.h"

#include "platform/cad/db/entities/AcDbMText.h"
#include "platform/cad/db/entities/AcDbText.h"
#include "platform/cad/plot/DrawingWalk.h"
#include "platform/cad/plot/ExtentsSink.h"
#include "platform/cad/plot/FontRegistry.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

using cad::view::DrawingView;
using namespace view_test;

// The widget is 200 by 100 pixels, so the view's centre lands on pixel (100, 50) and a view h
// units high draws 100 / h pixels a unit. The pixel numbers in these tests rest on that size.
class DrawingViewTest : public testing::Test {
protected:
    // The application has to exist before any QWidget is constructed, so the view is made here and
    // not in a member initialiser.
    void SetUp() override {
        ensureApplication();
        view = std::make_unique<DrawingView>();
        view->resize(200, 100);
    }
    /// Shows the drawing with the view centred on c, h units high.
    void show(plot_test::DrawingFixture& d, AcGePoint3d c, double h) {
        // The view is stored in the drawing before the widget gets it, so the widget opens with a
        // view the drawing kept and does not go to the extents. A failed ASSERT here leaves only
        // this helper; the calling test goes on.
        ASSERT_EQ(d.db().setViewctr(c), Acad::eOk);
        ASSERT_EQ(d.db().setViewsize(h), Acad::eOk);
        view->setDatabase(&d.db());
    }
    // Held by pointer so that it can be built after the application and dropped early by a test.
    // It outlives the locals of a test body, so a drawing declared there is destroyed while the
    // widget may still show it.
    std::unique_ptr<DrawingView> view;
};

// Compares two results of the same view: the ink in the frame and the pixel that toPixel gives for
// the line's ends. An error in either the drawing or the mapping sets them apart.
TEST_F(DrawingViewTest, ZoomAndPanMoveTheDrawnLineWhereToPixelSaysItIs) {
    plot_test::DrawingFixture d;
    addLine(d, {0, 0, 0}, {10, 0, 0});
    show(d, {5, 0, 0}, 20); // 5 pixels a unit: the line from x 75 to 125 on row 50
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    // The steps build on each other. The line runs from x 75 to 125, then 50 to 150 after the
    // zoom, 80 to 180 after the pan, and 95 to 120 at 2.5 pixels a unit. The last window, 5 by 2
    // units fitted whole, gives 40 pixels a unit, so the line's right end falls outside the frame.
    const Step steps[] = {
        {"as shown", [] {}},
        {"zoom 2x", [&] { view->zoomScale(2.0); }},
        {"pan right 3 units",
         [&] {
             view->panBy({3, 0, 0});
         }},
        {"zoom 0.25x", [&] { view->zoomScale(0.25); }},
        {"window round the line's left half",
         [&] {
             view->zoomWindow({0, -1, 0}, {5, 1, 0});
         }},
    };
    for (const Step& step : steps) {
        step.change();
        const QImage& frame = view->frame();
        const QPointF a = view->toPixel({0, 0, 0}), b = view->toPixel({10, 0, 0});
        // A pixel covers the coordinates from its own number up to the next one, so floor gives
        // the row and column a point falls in.
        const int row = static_cast<int>(std::floor(a.y()));
        auto [first, last] = inkSpanOfRow(frame, row);
        // The ends are clamped to columns 0 to 199, because ink can only be found inside the frame
        // even when an end of the line lies beyond it.
        EXPECT_EQ(first, std::max(0, static_cast<int>(std::floor(a.x())))) << step.name;
        EXPECT_EQ(last, std::min(199, static_cast<int>(std::floor(b.x())))) << step.name;
        // The right and bottom bounds are exclusive: this covers rows 0 to row - 1 and the next
        // check starts at row + 1, so the line has to be exactly one pixel thick.
        EXPECT_EQ(inkIn(frame, 0, 0, 200, row), 0) << step.name << ": ink above the line";
        EXPECT_EQ(inkIn(frame, 0, row + 1, 200, 100), 0) << step.name << ": ink below the line";
    }
}

TEST_F(DrawingViewTest, TheViewIsTheDrawingsAndNavigationWritesItBack) {
    plot_test::DrawingFixture d;
    addLine(d, {0, 0, 0}, {10, 0, 0});
    show(d, {5, 0, 0}, 20);
    // 20 units over 100 pixel rows make 0.2 units a pixel.
    EXPECT_DOUBLE_EQ(view->unitsPerPixel(), 0.2);
    view->zoomScale(2.0);
    view->panBy({1, 2, 0});
    // Zooming by 2 halves the height from 20 to 10 and leaves the centre alone.
    EXPECT_DOUBLE_EQ(d.db().viewsize(), 10.0);
    // panBy shifts the drawing, so the view's centre goes the opposite way: x from 5 to 5 - 1 = 4,
    // y from 0 to 0 - 2 = -2.
    EXPECT_DOUBLE_EQ(d.db().viewctr().x, 4.0);
    EXPECT_DOUBLE_EQ(d.db().viewctr().y, -2.0);
    // A command changing the drawing's view moves the widget at refresh.
    ASSERT_EQ(d.db().setViewctr({100, 100, 0}), Acad::eOk);
    ASSERT_EQ(d.db().setViewsize(50), Acad::eOk);
    // The widget is told nothing by the setters above; refresh is where the test expects it to
    // take over the drawing's view. 50 units over 100 rows then make 0.5 units a pixel, with (100,
    // 100) at the middle pixel.
    view->refresh();
    EXPECT_DOUBLE_EQ(view->unitsPerPixel(), 0.5);
    EXPECT_NEAR(view->toWorld({100, 50}).x, 100.0, 1e-9);
    EXPECT_NEAR(view->toWorld({100, 50}).y, 100.0, 1e-9);
}

TEST_F(DrawingViewTest, AWheelNotchZoomsAboutTheCursor) {
    plot_test::DrawingFixture d;
    addCircle(d, {0, 0, 0}, 5);
    show(d, {0, 0, 0}, 20);
    // One notch in, then two out from where the first left the view, so both directions and a
    // delta of more than one notch are covered.
    for (int notches : {1, -2}) {
        const QPointF cursor(37, 81);
        // Taken before the event and away from the middle of the widget. A zoom about the centre
        // would keep the middle still but would move this point.
        const AcGePoint3d under = view->toWorld(cursor);
        const double before = view->unitsPerPixel();
        // Qt reports a wheel turn in eighths of a degree, and a usual notch of 15 degrees is
        // therefore 120.
        QWheelEvent wheel(cursor, view->mapToGlobal(cursor), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.get(), &wheel);
        // Each notch in divides the units a pixel by 1.25: 0.2 becomes 0.16, and two notches out
        // make that 0.16 * 1.5625 = 0.25.
        EXPECT_NEAR(view->unitsPerPixel(), before / std::pow(1.25, notches), 1e-12) << notches;
        const AcGePoint3d still = view->toWorld(cursor);
        EXPECT_NEAR(still.x, under.x, 1e-9) << notches;
        EXPECT_NEAR(still.y, under.y, 1e-9) << notches;
    }
}

TEST_F(DrawingViewTest, AMiddleButtonDragPansTheDrawingWithThePointer) {
    plot_test::DrawingFixture d;
    addCircle(d, {0, 0, 0}, 5);
    show(d, {0, 0, 0}, 20);
    const QPointF from(50, 50), to(80, 35);
    // At 0.2 units a pixel, pixel (50, 50) is the world point (-10, 0). That point has to stay
    // under the pointer for the whole drag.
    const AcGePoint3d grabbed = view->toWorld(from);
    // Qt tells the button that caused an event apart from the buttons held after it. A move is
    // caused by no button, and a release no longer lists its button as held, so each call passes
    // both.
    auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, at, view->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::MiddleButton, Qt::MiddleButton);
    // A move on the way to the end point: the shifts of the two moves must add up to the one from
    // press to release, with no part counted twice.
    send(QEvent::MouseMove, QPointF(60, 45), Qt::NoButton, Qt::MiddleButton);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::MiddleButton);
    send(QEvent::MouseButtonRelease, to, Qt::MiddleButton, Qt::NoButton);
    const AcGePoint3d now = view->toWorld(to);
    EXPECT_NEAR(now.x, grabbed.x, 1e-9);
    EXPECT_NEAR(now.y, grabbed.y, 1e-9);
    // After the release the pointer moves without panning.
    send(QEvent::MouseMove, QPointF(10, 10), Qt::NoButton, Qt::NoButton);
    // The pointer went to (10, 10) with no button held, so the point at the release pixel must
    // still be the grabbed one.
    EXPECT_NEAR(view->toWorld(to).x, grabbed.x, 1e-9);
}

TEST_F(DrawingViewTest, AWheelNotchAndAWholeDragEachLeaveOneEarlierView) {
    plot_test::DrawingFixture d;
    addCircle(d, {0, 0, 0}, 5);
    show(d, {0, 0, 0}, 20);
    const QPointF cursor(37, 81);
    QWheelEvent wheel(cursor, view->mapToGlobal(cursor), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.get(), &wheel);
    // The view between the wheel and the drag, kept to compare with what the history gives back.
    const cad::view::SavedView zoomed = cad::view::viewOf(d.db());
    auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, at, view->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &event);
    };
    send(QEvent::MouseButtonPress, QPointF(50, 50), Qt::MiddleButton, Qt::MiddleButton);
    // Eight moves, at x 55, 60 and so on to 90. If each were recorded, the count below would be 9
    // and not 2.
    for (int x = 55; x <= 90; x += 5)
        send(QEvent::MouseMove, QPointF(x, 40), Qt::NoButton, Qt::MiddleButton);
    send(QEvent::MouseButtonRelease, QPointF(90, 40), Qt::MiddleButton, Qt::NoButton);
    ASSERT_EQ(cad::view::previousViewCount(d.db()), 2u);
    // The latest entry comes out first and is removed, so this call gives the view before the drag
    // and the next one the view before the wheel.
    EXPECT_EQ(cad::view::takePreviousView(d.db()), std::optional(zoomed)) << "before the drag";
    const auto first = cad::view::takePreviousView(d.db());
    // The optional is checked with ASSERT because the lines below dereference it.
    ASSERT_TRUE(first);
    EXPECT_DOUBLE_EQ(first->height, 20.0) << "before the wheel";
    EXPECT_DOUBLE_EQ(first->center.x, 0.0);
}

TEST_F(DrawingViewTest, AppendedMovedAndErasedEntitiesShowAfterRefreshWithoutAWholeWalk) {
    plot_test::DrawingFixture d;
    addCircle(d, {-8, 0, 0}, 1);
    show(d, {0, 0, 0}, 20); // 5 pixels a unit, origin at (100, 50)
    // The reference is held over every refresh below, and the counters are compared on this one
    // object. A scene replaced by a refresh would break both.
    const cad::view::DrawingScene& scene = *view->scene();
    // The counters are read after the drawing is first shown, so the checks at the end see only
    // the work of the refreshes.
    const std::size_t walks = scene.fullWalks();
    const std::size_t walked = scene.entitiesWalked();
    // Counts ink in a square of 7 by 7 pixels about a world point. (2, 2) maps to pixel (110, 40),
    // so columns 107 to 113 and rows 37 to 43 are looked at.
    auto inkNear = [&](double x, double y) {
        QPointF p = view->toPixel({x, y, 0});
        return inkIn(view->frame(), int(p.x()) - 3, int(p.y()) - 3, int(p.x()) + 4, int(p.y()) + 4);
    };
    EXPECT_EQ(inkNear(2, 2), 0);
    // The line's midpoint is (2, 2), the point looked at above and below.
    AcDbObjectId line = addLine(d, {1, 2, 0}, {3, 2, 0});
    EXPECT_EQ(inkNear(2, 2), 0) << "shown before refresh";
    view->refresh();
    EXPECT_GT(inkNear(2, 2), 0);
    {
        // The braces matter: the pointer closes the entity at the end of the block, so the change
        // is finished before refresh looks at the drawing.
        AcDbObjectPointer<AcDbLine> open(line, AcDb::kForWrite);
        ASSERT_TRUE(open);
        open->setStartPoint({1, -5, 0});
        open->setEndPoint({3, -5, 0});
    }
    view->refresh();
    EXPECT_EQ(inkNear(2, 2), 0) << "left behind where it was";
    // The line's midpoint is now (2, -5), at pixel (110, 75), well clear of the square round its
    // old place.
    EXPECT_GT(inkNear(2, -5), 0);
    {
        AcDbObjectPointer<AcDbLine> open(line, AcDb::kForWrite);
        ASSERT_TRUE(open);
        ASSERT_EQ(open->erase(), Acad::eOk);
    }
    view->refresh();
    EXPECT_EQ(inkNear(2, -5), 0);
    // The circle has centre (-8, 0) and radius 1, so (-7, 0) is its rightmost point. It was never
    // changed, so the repainting must leave it intact.
    EXPECT_GT(inkNear(-7, 0), 0) << "the circle stays";
    EXPECT_EQ(scene.fullWalks(), walks);
    EXPECT_EQ(scene.entitiesWalked() - walked, 2u)
        << "appended and moved; the erased one is not walked";
    // At least one of the frames above was painted in part, so the right ink was not reached by
    // drawing every frame whole.
    EXPECT_GT(view->partialFrames(), 0u);
}

TEST_F(DrawingViewTest, APanOfWholePixelsDrawsTheStripItUncoversAndMatchesAWholeFrame) {
    plot_test::DrawingFixture d;
    // The view is 40 by 20 units and the lines run from x -20 to 20, its full width. With the
    // circles they cross the borders of the uncovered strips, where a bad seam would show.
    for (int i = 0; i < 12; ++i) {
        addCircle(d, {i * 3.0 - 15, (i % 4) * 2.0 - 3, 0}, 1.0 + 0.3 * i);
        addLine(d, {-20, i - 6.0, 0}, {20, i * 0.5, 0}, 1 + i);
    }
    show(d, {0, 0, 0}, 20);
    // Draws the first frame before anything is counted, so that the first pan has pixels to shift.
    view->frame();
    for (QPoint shift : {QPoint(7, 0), QPoint(-3, 11), QPoint(0, -9), QPoint(-40, -5)}) {
        const std::size_t whole = view->fullFrames();
        // World y goes up and pixel y goes down, hence the minus sign. At 0.2 units a pixel the
        // shift (-3, 11) is a pan by (-0.6, -2.2).
        view->panBy({shift.x() * view->unitsPerPixel(), -shift.y() * view->unitsPerPixel(), 0});
        // A deep copy, so that these pixels stay as they are while the view draws its next frame.
        const QImage scrolled = view->frame().copy();
        EXPECT_EQ(view->fullFrames(), whole) << "drawn whole for a pan of whole pixels";
        // Makes the view draw the same picture afresh. The images are then compared pixel by pixel
        // with no tolerance, so one differing pixel in the strip fails the test.
        view->redraw();
        EXPECT_TRUE(scrolled == view->frame()) << shift.x() << "," << shift.y();
    }
}

TEST_F(DrawingViewTest, EachDrawingKeepsItsView) {
    plot_test::DrawingFixture first, second;
    addLine(first, {0, 0, 0}, {10, 0, 0});
    addCircle(second, {100, 100, 0}, 20);
    show(first, {5, 0, 0}, 20);
    view->zoomScale(4.0);
    // The scale and centre are noted while the first drawing is shown. The view lives in the
    // drawing, so zooming the second one must not change them.
    const double firstScale = view->unitsPerPixel();
    const AcGePoint3d firstCentre = view->toWorld({100, 50});
    view->setDatabase(&second.db());
    view->zoomExtents();
    EXPECT_NEAR(view->toWorld({100, 50}).x, 100.0, 1e-9);
    EXPECT_GT(inkIn(view->frame(), 0, 0, 200, 100), 0);
    view->setDatabase(&first.db());
    EXPECT_DOUBLE_EQ(view->unitsPerPixel(), firstScale);
    EXPECT_NEAR(view->toWorld({100, 50}).x, firstCentre.x, 1e-9);
    // With no drawing set the widget still gives a frame, one without ink.
    view->setDatabase(nullptr);
    EXPECT_EQ(inkIn(view->frame(), 0, 0, 200, 100), 0);
}

// Many writers keep no view in the file; such a drawing opens at its
// extents when the new drawing's view would show none of it. A view the
// drawing kept, and a new drawing's view that shows some of it, stay.
TEST_F(DrawingViewTest, ADrawingThatKeptNoViewOpensAtItsExtentsOnlyWhenNothingWouldShow) {
    struct Case {
        const char* name;
        AcGePoint3d from, to;
        // Empty when the drawing is to look as if its file held no view.
        std::optional<AcGePoint3d> keptCentre;
        bool zoomsToExtents;
    };
    const Case cases[] = {
        {"no view, far away", {1000, 1000, 0}, {1010, 1010, 0}, std::nullopt, true},
        {"no view, in sight", {0, 0, 0}, {10, 0, 0}, std::nullopt, false},
        {"a kept view on empty paper",
         {1000, 1000, 0},
         {1010, 1010, 0},
         AcGePoint3d(-50, 0, 0),
         false},
    };
    for (const Case& c : cases) {
        plot_test::DrawingFixture d;
        addLine(d, c.from, c.to);
        if (c.keptCentre) {
            // Setting the centre alone is enough for the drawing to count as having kept a view.
            ASSERT_EQ(d.db().setViewctr(*c.keptCentre), Acad::eOk);
        }
        // Read before setDatabase, because that call is the one that may write a new view into the
        // drawing.
        const AcGePoint3d before = d.db().viewctr();
        view->setDatabase(&d.db());
        if (c.zoomsToExtents) {
            // The extents of the line are centred on its midpoint, (1005, 1005) for the first
            // case.
            EXPECT_NEAR(d.db().viewctr().x, (c.from.x + c.to.x) / 2, 1e-6) << c.name;
            EXPECT_GT(inkIn(view->frame(), 0, 0, 200, 100), 0) << c.name;
        } else {
            EXPECT_EQ(d.db().viewctr(), before) << c.name;
        }
        // The drawing is destroyed at the end of each pass, so the widget lets go of it first.
        view->setDatabase(nullptr);
    }
}

TEST_F(DrawingViewTest, ADrawingDestroyedWhileShownLeavesAnEmptyView) {
    // On the heap, so that the drawing can be destroyed in the middle of the test while the widget
    // lives on.
    auto d = std::make_unique<plot_test::DrawingFixture>();
    addCircle(*d, {0, 0, 0}, 5);
    show(*d, {0, 0, 0}, 20);
    EXPECT_GT(inkIn(view->frame(), 0, 0, 200, 100), 0);
    d.reset();
    view->refresh();
    // The widget must have dropped its pointer by now; a stale one would be followed by the next
    // frame.
    EXPECT_EQ(view->database(), nullptr);
    EXPECT_EQ(inkIn(view->frame(), 0, 0, 200, 100), 0);
}

TEST_F(DrawingViewTest, TheBackgroundSettingSwapsWhatTheForegroundColourShows) {
    plot_test::DrawingFixture d;
    // Colour 7 is the foreground colour of a drawing: it has no fixed shade but shows black on
    // light paper and white on dark.
    addLine(d, {0, 0, 0}, {10, 0, 0}, 7);
    show(d, {5, 0, 0}, 20);
    struct Case {
        cad::view::Background background;
        QRgb paper, ink;
    };
    for (Case c :
         {Case{cad::view::Background::Light, qRgb(255, 255, 255), qRgb(0, 0, 0)},
          Case{cad::view::Background::Dark, qRgb(0x21, 0x28, 0x30), qRgb(255, 255, 255)}}) {
        view->setBackground(c.background);
        const QImage& frame = view->frame();
        // Pixel (5, 5) is far from the line, which runs along row 50 from x 75 to 125. Pixel (100,
        // 50) is the line's middle.
        EXPECT_EQ(frame.pixel(5, 5), c.paper);
        EXPECT_EQ(frame.pixel(100, 50), c.ink);
    }
}

// What you see is what plots: the ink of texts, a hatch-like fill and
// curves lies inside the box the plot measures for the same drawing, and
// reaches its edges.
TEST_F(DrawingViewTest, TextsAndCurvesPutInkWhereThePlotMeasuresThem) {
    plot_test::DrawingFixture d;
    d.add(new AcDbText(AcGePoint3d(-8, -2, 0), "Stamp 42", AcDbObjectId::kNull, 2.5, 0.0));
    auto* note = new AcDbMText;
    note->setLocation(AcGePoint3d(-8, 4, 0));
    note->setTextHeight(1.5);
    // \P is the paragraph break of MText, so the note has two lines.
    note->setContents("First line\\PSecond");
    d.add(note);
    addCircle(d, {6, 0, 0}, 3);
    // The same walk that plotting uses is run into a sink that only gathers the bounds, which
    // gives the box to hold the frame against.
    cad::plot::DrawingWalk walk(d.db(), cad::plot::PlotSpace::Model,
                                cad::plot::FontRegistry::shared());
    cad::plot::ExtentsSink extents;
    walk(extents);
    const cad::plot::Box2 box = extents.box();
    ASSERT_FALSE(box.isEmpty());
    view->resize(400, 200);
    // The frame is twice as wide as it is high, so the view must be as high as the box or half its
    // width, whichever is more. A box of 10 by 4 needs max(4, 5) * 1.1 = 5.5 units, and the factor
    // leaves a margin where stray ink would show.
    show(d, {box.center().x, box.center().y, 0}, std::max(box.height(), box.width() / 2) * 1.1);
    const QImage& frame = view->frame();
    // Saved for looking at by eye; no check depends on it.
    frame.save(QString::fromStdString((testing_support::binaryDir() / "view_texts.png").string()));
    const QPointF ll = view->toPixel({box.lowerLeft().x, box.lowerLeft().y, 0});
    const QPointF ur = view->toPixel({box.upperRight().x, box.upperRight().y, 0});
    const int x0 = int(std::floor(ll.x())), x1 = int(std::floor(ur.x()));
    // Rows grow downwards, so the top row comes from the upper right corner and the bottom row
    // from the lower left one.
    const int y0 = int(std::floor(ur.y())), y1 = int(std::floor(ll.y()));
    const int all = inkIn(frame, 0, 0, 400, 200);
    // Without a fair amount of ink the next check could pass by comparing zero with zero.
    EXPECT_GT(all, 200);
    // If the count inside the box equals the count of the whole frame, no ink lies outside it. The
    // + 1 is there because the right and bottom bounds are exclusive.
    EXPECT_EQ(inkIn(frame, x0, y0, x1 + 1, y1 + 1), all) << "ink outside the plot's extents";
    // Each edge of the box has ink on it or next to it.
    EXPECT_GT(inkIn(frame, x0, y0, x0 + 2, y1 + 1), 0) << "left";
    // A band two pixels wide, columns x1 - 1 and x1, allows for rounding at the edge.
    EXPECT_GT(inkIn(frame, x1 - 1, y0, x1 + 1, y1 + 1), 0) << "right";
    EXPECT_GT(inkIn(frame, x0, y0, x1 + 1, y0 + 2), 0) << "top";
    EXPECT_GT(inkIn(frame, x0, y1 - 1, x1 + 1, y1 + 1), 0) << "bottom";
}

// REGEN reaches the view shown last that still lives, whatever order views
// go in, and nothing once none is left.
TEST_F(DrawingViewTest, RegenReachesTheLastLivingViewWhicheverGoesFirst) {
    plot_test::DrawingFixture d;
    addCircle(d, {0, 0, 0}, 5);
    // The fixture's own view goes first, so that only the views made below can hold the hooks.
    view.reset();
    auto first = std::make_unique<DrawingView>();
    auto second = std::make_unique<DrawingView>();
    first->setDatabase(&d.db());
    second->setDatabase(&d.db());
    // Read after both views have the drawing. The second was shown last, so regen must add exactly
    // one walk to its scene.
    const std::size_t walks = second->scene()->fullWalks();
    cad::view::viewHooks().regen();
    EXPECT_EQ(second->scene()->fullWalks(), walks + 1);
    second.reset();
    const std::size_t firstWalks = first->scene()->fullWalks();
    // The view shown last is gone, so the hook must now reach the first view and not the destroyed
    // one.
    cad::view::viewHooks().regen();
    EXPECT_EQ(first->scene()->fullWalks(), firstWalks + 1);
    // A third view that is never given a drawing: it too must leave nothing behind in the hooks
    // when it goes.
    auto third = std::make_unique<DrawingView>();
    first.reset();
    third.reset();
    // Both hooks are empty again, so a caller can test them before calling and nothing points at a
    // destroyed view.
    EXPECT_FALSE(cad::view::viewHooks().regen);
    EXPECT_FALSE(cad::view::viewHooks().redraw);
}

} // namespace
