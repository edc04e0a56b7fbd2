// Plots of small drawings, checked by looking at the output: where texts,
// lines, leaders, blocks and multiline texts put ink, and where they must not.
#include "platform/cad/plot/FontRegistry.h"
#include "platform/cad/plot/Plot.h"
#include "platform/cad/plot/TextBox.h"

#include "platform/cad/db/AcDbExtents.h"
#include "platform/cad/db/AcDbProxyObject.h"
#include "platform/cad/db/entities/AcDbArc.h"
#include "platform/cad/db/entities/AcDbAttribute.h"
#include "platform/cad/db/entities/AcDbAttributeDefinition.h"
#include "platform/cad/db/entities/AcDbBlockReference.h"
#include "platform/cad/db/entities/AcDbCircle.h"
#include "platform/cad/db/entities/AcDbDimension.h"
#include "platform/cad/db/entities/AcDbLeader.h"
#include "platform/cad/db/entities/AcDbLine.h"
#include "platform/cad/db/entities/AcDbMText.h"
#include "platform/cad/db/entities/AcDbPolyline.h"
#include "platform/cad/db/entities/AcDbText.h"

#include "tests/platform/cad/plot/DrawingFixture.h"
#include "tests/platform/cad/plot/PlotOutput.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numbers>

using namespace cad::plot;
using plot_test::DrawingFixture;
using plot_test::PngImage;
using testing::HasSubstr;

namespace {

// Enough to tell a stroke from its neighbour at the sizes these drawings use
// (a drawing unit is about 5 pixels); a case that needs finer detail asks for
// more. Every pixel costs render time, and A4 is large.
constexpr double kDpi = 100.0;
// For the cases that count the ink of thin strokes and small arrows.
constexpr double kFineDpi = 200.0;
// The colours that colour indices 1, 3 and 5 are expected to print as in the tests below.
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlue{0, 0, 255};

// Plots the window (0,0)-(200,100) at 1.25 mm per unit on A4 landscape.
PlotSettings windowSettings(double dpi = kDpi) {
    // A fixed window and scale keep every drawing point at the same place on the page whatever a
    // test adds, so probes can use drawing coordinates. 200 by 100 units at 1.25 mm take 250 by
    // 125 mm, which fits on the 297 by 210 mm sheet.
    PlotSettings s;
    s.area = PlotArea::Window;
    s.windowCorner1 = {0, 0};
    s.windowCorner2 = {200, 100};
    s.scale = PlotScale::fixed(1.25);
    s.pngDotsPerInch = dpi;
    return s;
}

// A finished plot together with its decoded image, probed in drawing units. `dpi` has to be the
// resolution the image was rendered at, because px() and inkBox() convert with it; plotPng() fills
// in all three members together.
struct Plotted {
    DrawingPlotResult result;
    std::unique_ptr<PngImage> png;
    double dpi = kDpi;

    // Pixel of a drawing point.
    Point2 px(double x, double y) const {
        // The plot's own transform leads from drawing units to millimetres on paper, and dpi /
        // 25.4 from there to pixels. One unit is 1.25 mm, so about 4.9 pixels at 100 dpi and 9.8
        // at 200.
        Point2 mm = result.toPaperMm.apply({x, y});
        return mm * (dpi / 25.4);
    }
    // The radius counts pixels, not units, so the same probe covers less of the drawing at a finer
    // resolution: 2 pixels are about 0.4 units at 100 dpi and 0.2 at 200. Check this before
    // changing a test's dpi, above all for probes that expect no ink.
    int inkAt(double x, double y, int radius = 2) const {
        Point2 p = px(x, y);
        return png->inkAround(p.x, p.y, radius);
    }
    int colorAt(double x, double y, Rgb color, int radius = 2) const {
        Point2 p = px(x, y);
        return png->colorAround(p.x, p.y, radius, color);
    }
    // Ink inside the drawing rectangle.
    int inkIn(double x0, double y0, double x1, double y1) const {
        // The two corners are handed over just as the transform leaves them, without sorting them
        // here. The tests give the lower left corner first and the upper right one second.
        Point2 a = px(x0, y0), b = px(x1, y1);
        return png->inkIn(a.x, a.y, b.x, b.y);
    }
    // The box of all ink, in drawing units.
    Box2 inkBox() const {
        // A pixel is ink as soon as one channel is below 128, so pure red, green and blue count as
        // well as black, while the pale edge pixels of a smoothed stroke do not. Pixel centres are
        // collected, which makes the box half a pixel short on each side, about 0.1 unit at 100
        // dpi.
        Box2 pixels;
        for (int y = 0; y < png->height(); ++y)
            for (int x = 0; x < png->width(); ++x) {
                Rgb c = png->at(x, y);
                if (c.r < 128 || c.g < 128 || c.b < 128)
                    pixels.add({x + 0.5, y + 0.5});
            }
        // A page without ink gives back an empty box, so callers check isEmpty() before they
        // compare its corners.
        Box2 world;
        if (pixels.isEmpty())
            return world;
        // Undoes toPaperMm by hand from its scales and offsets alone: mm.x = xx * x + x0 becomes x
        // = (mm.x - x0) / xx. This holds only while the plot does not rotate the drawing on the
        // sheet. Adding both corners to a fresh box puts them in order again, whichever sign yy
        // has.
        const Affine2& m = result.toPaperMm;
        for (Point2 p : {pixels.lowerLeft(), pixels.upperRight()}) {
            Point2 mm = p * (25.4 / dpi);
            world.add({(mm.x - m.x0) / m.xx, (mm.y - m.y0) / m.yy});
        }
        return world;
    }
};

// Plots the database to a PNG, puts it up for viewing and decodes it for the probes. It returns a
// value, and ASSERT_ macros work only in functions returning void, so a failed plot or an
// unreadable image is recorded with EXPECT_ and the caller's probes still run. The first message
// of a failing test is therefore the one to read.
Plotted plotPng(AcDbDatabase& db, const std::string& name,
                PlotSettings settings = windowSettings()) {
    // The directory object ends with this function, so both the copy for viewing and the decoding
    // are done before the return.
    testing_support::TempDir dir("plot-drawing");
    std::filesystem::path file = dir / (name + ".png");
    Plotted p;
    // Taken from the same settings the plot uses; a different value here would shift every probe.
    p.dpi = settings.pngDotsPerInch;
    p.result = plot(db, settings, file);
    EXPECT_TRUE(p.result.ok()) << p.result.message;
    plot_test::keepForViewing(file);
    p.png = std::make_unique<PngImage>(file);
    EXPECT_TRUE(p.png->isValid());
    return p;
}

// Builds a text with a null style id. Tests that need its expected size ask textBox() for the font
// "txt". The raw pointer is meant to be passed to the fixture's add() or addTo().
AcDbText* text(const char* s, AcGePoint3d at, double height) {
    auto* t = new AcDbText(at, s, AcDbObjectId::kNull, height);
    return t;
}

// The vertices keep their order, and the first one is the tip of the arrow, so swapping them moves
// the head to the other end.
AcDbLeader* leader(std::initializer_list<AcGePoint3d> vertices) {
    auto* l = new AcDbLeader;
    for (const AcGePoint3d& v : vertices)
        l->appendVertex(v);
    return l;
}

} // namespace

// Plots one entity of each kind with known positions. Each check for ink has a partner just beside
// it that expects none, so a shape that is too large, or in the wrong place, fails as surely as a
// missing one.
TEST(PlotDrawing, PngShowsTheTextTheLineAndTheLeaderWhereTheyBelong) {
    DrawingFixture d;
    // The arrow's length is DIMASZ times DIMSCALE, here 4 * 1 = 4 units; the arrow probes below
    // depend on it.
    d.db().setDimasz(4.0);
    d.db().setDimscale(1.0);
    auto* line = new AcDbLine(AcGePoint3d(10, 10, 0), AcGePoint3d(190, 10, 0));
    line->setColorIndex(1);
    d.add(line);
    d.add(text("PLOT 45%%d", AcGePoint3d(20, 40, 0), 10));
    d.add(leader({AcGePoint3d(120, 60, 0), AcGePoint3d(150, 80, 0), AcGePoint3d(180, 80, 0)}));
    Plotted p = plotPng(d.db(), "text-line-leader", windowSettings(kFineDpi));
    EXPECT_EQ(p.result.counts.drawn, 3u);

    // At 200 dpi a radius of 3 pixels is about 0.3 units, so the second probe looks at y 13.7 to
    // 14.3, well clear of the line at y 10.
    EXPECT_GT(p.colorAt(100, 10, kRed), 0) << "the red line";
    EXPECT_EQ(p.inkAt(100, 14, 3), 0) << "nothing beside the line";

    // The box is relative to the insertion point, hence the 20 added to its x values below. It is
    // measured from the string with its control code, as the entity holds it, so %%d counts as one
    // degree sign in both.
    std::optional<TextBox> box = textBox("txt", "PLOT 45%%d", 10, 1, 0);
    ASSERT_TRUE(box);
    EXPECT_GT(p.inkIn(20 + box->lowerLeft.x, 40, 20 + box->upperRight.x, 50), 300) << "the text";
    EXPECT_EQ(p.inkIn(20, 52, 20 + box->upperRight.x, 58), 0) << "nothing above the text";
    EXPECT_EQ(p.inkIn(20 + box->upperRight.x + 1, 40, 110, 50), 0) << "nor after it";
    // Roman simplex letters are 21 font units high and the P's stem stands 4 units in. At height
    // 10 that is 20 + 1.9 = 21.9, probed halfway up the letter.
    EXPECT_GT(p.inkAt(20 + 10 * 4.0 / 21, 45, 1), 0) << "the P's stem";

    EXPECT_GT(p.inkAt(135, 70, 1), 0) << "the leader's first segment";
    EXPECT_GT(p.inkAt(170, 80, 1), 0) << "its last segment";
    // The arrow head: filled, 4 units long, a third of that wide, at the
    // first vertex pointing away from the second.
    AcGeVector3d along = (AcGePoint3d(150, 80, 0) - AcGePoint3d(120, 60, 0)).normal();
    // Three units behind the tip of a head 4 long and 4/3 wide, half the width is 3/4 * 2/3 = 0.5.
    // A probe 0.35 to the side must therefore find ink, and one at 1.5 must not, as even the
    // head's base reaches only 0.67 from the axis.
    AcGePoint3d inHead = AcGePoint3d(120, 60, 0) + along * 3.0;
    AcGeVector3d side(-along.y, along.x, 0);
    AcGePoint3d besideHead = inHead + side * 0.35;
    EXPECT_GT(p.inkAt(besideHead.x, besideHead.y, 1), 0) << "the arrow head is wider than the line";
    AcGePoint3d outsideHead = inHead + side * 1.5;
    EXPECT_EQ(p.inkAt(outsideHead.x, outsideHead.y, 1), 0) << "but not wider than a third";
}

// Three leaders with the same settings: one without its arrow, one spline and one straight. The
// spline and the straight one have the same shape 40 units apart, so probes at matching places
// show what the spline changes.
TEST(PlotDrawing, LeadersDrawTheirArrowOnlyWhenTheyHaveOneAndSplinesCurve) {
    DrawingFixture d;
    d.db().setDimasz(2.0);
    d.db().setDimscale(2.0); // a 4 unit arrow
    AcDbLeader* plain = leader({AcGePoint3d(10, 20, 0), AcGePoint3d(60, 20, 0)});
    plain->disableArrowHead();
    d.add(plain);
    AcDbLeader* spline =
        leader({AcGePoint3d(100, 20, 0), AcGePoint3d(120, 40, 0), AcGePoint3d(140, 20, 0)});
    spline->setToSplineLeader();
    d.add(spline);
    AcDbLeader* straight =
        leader({AcGePoint3d(100, 60, 0), AcGePoint3d(120, 80, 0), AcGePoint3d(140, 60, 0)});
    d.add(straight);
    Plotted p = plotPng(d.db(), "leaders", windowSettings(kFineDpi));

    // A probe 3 units along the first span and 0.4 to its side lies inside
    // a 4 unit arrow head (half width 0.5 there) and clear of the line.
    auto probe = [&](AcGePoint3d tip, AcGePoint3d next) {
        // The side vector is the direction turned a quarter counter-clockwise. The radius of one
        // pixel is about 0.1 unit at 200 dpi, so the probe reaches no nearer to the axis than
        // about 0.3, outside a thin line's ink.
        AcGeVector3d along = (next - tip).normal();
        AcGePoint3d at = tip + along * 3.0 + AcGeVector3d(-along.y, along.x, 0) * 0.4;
        return p.inkAt(at.x, at.y, 1);
    };
    EXPECT_GT(p.inkAt(13, 20, 1), 0);
    EXPECT_EQ(probe(AcGePoint3d(10, 20, 0), AcGePoint3d(60, 20, 0)), 0)
        << "no arrow head when disabled";
    EXPECT_GT(probe(AcGePoint3d(100, 60, 0), AcGePoint3d(120, 80, 0)), 0) << "the straight one's";
    EXPECT_GT(probe(AcGePoint3d(100, 20, 0), AcGePoint3d(120, 40, 0)), 0) << "the spline's";
    // Both pass through their middle vertex; the spline bends away from the
    // straight leader's chords.
    EXPECT_GT(p.inkAt(120, 40, 1), 0);
    // The middle vertex is on both curves, so these two probes alone could not tell a spline from
    // straight segments; the chord probes that follow do.
    EXPECT_GT(p.inkAt(120, 80, 1), 0);
    EXPECT_GT(p.inkAt(110, 70, 1), 0) << "the straight leader's chord";
    EXPECT_EQ(p.inkAt(110, 30, 1), 0) << "the spline leaves the chord";
    // The chord's middle is (110, 30). A cubic span that starts with tangent (10, 10) and reaches
    // the middle vertex with tangent (20, 0) is off it by ((10, 10) - (20, 0)) / 8 = (-1.25,
    // 1.25), which gives this point.
    EXPECT_GT(p.inkAt(108.75, 31.25, 2), 0) << "the spline at the middle of its first span";
}

namespace {

// One text mode and the box its ink must fill. The name becomes part of the test's name and of the
// plot's file name, so it has to be unique and made of letters, digits and underscores only.
struct Justification {
    const char* name;
    AcDb::TextHorzMode horizontal;
    AcDb::TextVertMode vertical;
    // Expected ink of "HH" at height 21 placed at (100, 50) (and, for align
    // and fit, running to (172, 50)): rowmans' "HH" inks 4..40 of the pen
    // and 0..21 up, its descenders reach 7 below the baseline.
    double left, bottom, right, top;
};

class PlotJustification : public testing::TestWithParam<Justification> {};

} // namespace

// The text is the only entity in the drawing, so the box of all ink on the page is the text's own
// and can be compared edge by edge with the expected one.
TEST_P(PlotJustification, PutsTheInkWhereTheModeSays) {
    const Justification& j = GetParam();
    DrawingFixture d;
    auto* t = text("HH", AcGePoint3d(100, 50, 0), 21);
    // Left on the baseline is placed by the position alone. Align and fit need a second point,
    // which gives them 72 units to fill; the other modes are placed by the alignment point, set
    // here to the same (100, 50) as the position.
    t->setHorizontalMode(j.horizontal);
    t->setVerticalMode(j.vertical);
    if (j.horizontal == AcDb::kTextAlign || j.horizontal == AcDb::kTextFit)
        t->setAlignmentPoint(AcGePoint3d(172, 50, 0));
    else if (j.horizontal != AcDb::kTextLeft || j.vertical != AcDb::kTextBase)
        t->setAlignmentPoint(AcGePoint3d(100, 50, 0));
    d.add(t);
    Plotted p = plotPng(d.db(), std::string("justify-") + j.name);
    Box2 ink = p.inkBox();
    ASSERT_FALSE(ink.isEmpty());
    // Half the line weight (0.1 unit) and a pixel of smoothing either way.
    const double tol = 0.35;
    EXPECT_NEAR(ink.lowerLeft().x, j.left, tol);
    EXPECT_NEAR(ink.upperRight().x, j.right, tol);
    EXPECT_NEAR(ink.lowerLeft().y, j.bottom, tol);
    EXPECT_NEAR(ink.upperRight().y, j.top, tol);
}

// How the numbers follow from ink 36 wide and 21 high: left keeps the 4 units before the first
// stem, so it starts at 104, while right ends its ink exactly at 100. Centre takes 18 to either
// side, middle also 10.5 up and down. Top hangs 21 below the point, bottom lifts the baseline by
// the 7 of the descenders to 57. Aligned stretches 36 to 72 and doubles the height with it, up to
// 50 + 42 = 92; fit doubles only the width, so the top stays at 71.
INSTANTIATE_TEST_SUITE_P(
    Modes, PlotJustification,
    testing::Values(
        Justification{"left", AcDb::kTextLeft, AcDb::kTextBase, 104, 50, 140, 71},
        Justification{"center", AcDb::kTextCenter, AcDb::kTextBase, 82, 50, 118, 71},
        Justification{"right", AcDb::kTextRight, AcDb::kTextBase, 64, 50, 100, 71},
        Justification{"middle", AcDb::kTextMid, AcDb::kTextBase, 82, 39.5, 118, 60.5},
        Justification{"top_left", AcDb::kTextLeft, AcDb::kTextTop, 104, 29, 140, 50},
        Justification{"top_center", AcDb::kTextCenter, AcDb::kTextTop, 82, 29, 118, 50},
        Justification{"middle_right", AcDb::kTextRight, AcDb::kTextVertMid, 64, 39.5, 100, 60.5},
        Justification{"bottom_left", AcDb::kTextLeft, AcDb::kTextBottom, 104, 57, 140, 78},
        Justification{"aligned", AcDb::kTextAlign, AcDb::kTextBase, 100, 50, 172, 92},
        Justification{"fit", AcDb::kTextFit, AcDb::kTextBase, 100, 50, 172, 71}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks that a text's direction follows its rotation and its generation flags, each time with an
// empty area on the side the text would reach if the setting were ignored.
TEST(PlotDrawing, RotatedObliqueAndMirroredTextsFollowTheirAxes) {
    DrawingFixture d;
    auto* up = text("HH", AcGePoint3d(50, 10, 0), 21);
    // A quarter turn counter-clockwise sends the letters' height to the left: 21 units from x 50
    // reach x 29, which is why the area probed below starts just inside, at 29.5.
    up->setRotation(std::numbers::pi / 2);
    d.add(up);
    auto* backwards = text("HH", AcGePoint3d(190, 60, 0), 10);
    // Flag 2 writes the text backwards. At height 10 the ink of "HH" runs from 1.9 to 19 units
    // from the insertion point, so mirrored at x 190 it covers about 171 to 188.1.
    backwards->setGenerationFlags(2);
    d.add(backwards);
    Plotted p = plotPng(d.db(), "rotated", windowSettings(kFineDpi));
    // Turned a quarter: the ink runs up from y 14 to 50, left of x 50.
    EXPECT_GT(p.inkIn(29.5, 14.5, 49.5, 49.5), 500);
    EXPECT_EQ(p.inkIn(51, 5, 60, 60), 0);
    // Backwards: mirrored about the insertion point, it runs to the left.
    EXPECT_GT(p.inkIn(172, 60.5, 188, 69.5), 100);
    EXPECT_EQ(p.inkIn(191, 58, 199, 72), 0);
}

// Three multiline texts show a forced paragraph break, a break forced by the width and an
// attachment other than the top left. The areas probed keep 0.2 units or more away from the
// expected edges, so the line weight does not decide the result.
TEST(PlotDrawing, MultilineTextsBreakAtParagraphsAndWidthsAndAttach) {
    DrawingFixture d;
    auto* topLeft = new AcDbMText;
    topLeft->setLocation(AcGePoint3d(10, 90, 0));
    topLeft->setTextHeight(6);
    topLeft->setContents("FIRST\\PSECOND");
    d.add(topLeft);
    auto* wrapped = new AcDbMText;
    wrapped->setLocation(AcGePoint3d(110, 90, 0));
    wrapped->setTextHeight(6);
    // Only this text has a width to wrap at; the other two break solely where \P says so.
    wrapped->setWidth(45);
    wrapped->setContents("ONE TWO THREE");
    d.add(wrapped);
    auto* bottomRight = new AcDbMText;
    bottomRight->setLocation(AcGePoint3d(190, 10, 0));
    bottomRight->setTextHeight(6);
    bottomRight->setAttachment(AcDbMText::kBottomRight);
    bottomRight->setContents("END");
    d.add(bottomRight);
    Plotted p = plotPng(d.db(), "mtext");

    // Top left: the first line's capitals hang below the point, the second
    // line's baseline is 5/3 heights further down.
    EXPECT_GT(p.inkIn(10, 84.2, 50, 89.8), 100) << "FIRST";
    // The first baseline is one height below the point, at 84. The second is 6 * 5/3 = 10 units
    // lower, at 74, so its capitals fill 74 to 80 and leave 80 to 84 blank between the lines.
    EXPECT_GT(p.inkIn(10, 74.2, 60, 79.8), 100) << "SECOND";
    EXPECT_EQ(p.inkIn(10, 80.5, 60, 83.5), 0) << "the gap between the lines";
    EXPECT_EQ(p.inkIn(10, 90.5, 60, 99), 0) << "nothing above the point";
    // "ONE TWO" fits in 45 units, "THREE" goes to the next line.
    EXPECT_GT(p.inkIn(110, 84.2, 155, 89.8), 100);
    EXPECT_GT(p.inkIn(110, 74.2, 155, 79.8), 100);
    EXPECT_EQ(p.inkIn(156, 70, 199, 99), 0) << "nothing beyond the width";
    // Bottom right: the text ends at the point and sits on it.
    EXPECT_GT(p.inkIn(160, 10.2, 189.9, 15.8), 100);
    EXPECT_EQ(p.inkIn(190.5, 5, 199, 20), 0);
    EXPECT_EQ(p.inkIn(160, 2, 199, 9.5), 0);
}

// A block within a block, with a rotation inside and a scale outside, shows in which order the
// transforms apply and which reference a by-block colour is taken from. The attributes show that
// the invisible flag is obeyed.
TEST(PlotDrawing, BlockReferencesNestWithTheirTransformsColoursAndAttributes) {
    DrawingFixture d;
    AcDbObjectId inner = d.block("INNER");
    auto* byBlock = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0));
    // Colour 0 means by block: the line has no colour of its own and takes that of the reference
    // drawing it. It is used once in INNER and once in OUTER, whose references have different
    // colours.
    byBlock->setColorIndex(0);
    d.addTo(inner, byBlock);
    AcDbObjectId outer = d.block("OUTER");
    auto* innerRef = new AcDbBlockReference(AcGePoint3d(5, 5, 0), inner);
    innerRef->setRotation(std::numbers::pi / 2);
    // Green here and blue on the outer reference: INNER's line has to take the colour of the
    // nearest reference, not of the outermost.
    innerRef->setColorIndex(3);
    d.addTo(outer, innerRef);
    auto* ownLine = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(0, -10, 0));
    ownLine->setColorIndex(0);
    d.addTo(outer, ownLine);

    auto* ref = new AcDbBlockReference(AcGePoint3d(50, 50, 0), outer);
    ref->setScaleFactors(AcGeScale3d(2, 2, 2));
    ref->setColorIndex(5);
    AcDbObjectId refId = d.add(ref);
    {
        // The reference is opened again by its id once it is in the drawing. The braces end the
        // pointer's life before the plot has to read the reference, and each attribute is closed
        // after it has been appended.
        AcDbObjectPointer<AcDbBlockReference> open(refId, AcDb::kForWrite);
        ASSERT_TRUE(open);
        // Attributes are given in drawing coordinates: the reference's insertion point and its
        // scale of 2 do not move them, so the probe looks at (120, 20) itself.
        auto* shown = new AcDbAttribute(AcGePoint3d(120, 20, 0), "VALUE", "TAG");
        shown->setHeight(5);
        ASSERT_EQ(open->appendAttribute(shown), Acad::eOk);
        shown->close();
        auto* hidden = new AcDbAttribute(AcGePoint3d(150, 20, 0), "SECRET", "HIDDEN");
        hidden->setHeight(5);
        hidden->setInvisible(true);
        ASSERT_EQ(open->appendAttribute(hidden), Acad::eOk);
        hidden->close();
    }
    Plotted p = plotPng(d.db(), "blocks", windowSettings(kFineDpi));

    // INNER's line, turned a quarter at (5, 5) in OUTER, then doubled at
    // (50, 50): from (60, 60) up to (60, 80), green by its reference.
    EXPECT_GT(p.colorAt(60, 70, kGreen), 0);
    // Without the inner rotation the line would run from (60, 60) to (80, 60), and this probe
    // would hit it.
    EXPECT_EQ(p.inkAt(65, 60, 2), 0) << "not where the untransformed line would be";
    // OUTER's own by-block line takes the outer reference's blue.
    EXPECT_GT(p.colorAt(50, 40, kBlue), 0);
    // The areas probed for the two attributes meet at x 150 without overlapping, so ink of the
    // visible one cannot be taken for the hidden one.
    EXPECT_GT(p.inkIn(120, 20, 150, 25), 50) << "the visible attribute";
    EXPECT_EQ(p.inkIn(150, 19, 190, 26), 0) << "the invisible attribute";
}

// Four lines, 20 units apart, differ only in their layer or colour, so each probe has a single
// line that could answer it.
TEST(PlotDrawing, LayersGiveColoursAndHideWhatIsOffOrFrozen) {
    DrawingFixture d;
    AcDbObjectId blueLayer = d.layer("BLUE", 5);
    AcDbObjectId offLayer = d.layer("OFF", 1, true, false);
    AcDbObjectId frozenLayer = d.layer("FROZEN", 1, false, true);
    // Sets no colour on the line, which leaves it to the layer.
    auto onLayer = [&](AcDbObjectId layer, double y) {
        auto* l = new AcDbLine(AcGePoint3d(10, y, 0), AcGePoint3d(190, y, 0));
        l->setLayer(layer);
        d.add(l);
    };
    onLayer(blueLayer, 20);
    onLayer(offLayer, 40);
    onLayer(frozenLayer, 60);
    auto* white = new AcDbLine(AcGePoint3d(10, 80, 0), AcGePoint3d(190, 80, 0));
    // Colour 7 stands for the contrast to the background, so on white paper it has to come out
    // black; printed white it would be lost.
    white->setColorIndex(7);
    d.add(white);
    Plotted p = plotPng(d.db(), "layers", windowSettings(kFineDpi));
    EXPECT_GT(p.colorAt(100, 20, kBlue), 0) << "by layer";
    EXPECT_EQ(p.inkAt(100, 40, 3), 0) << "layer off";
    EXPECT_EQ(p.inkAt(100, 60, 3), 0) << "layer frozen";
    EXPECT_GT(p.colorAt(100, 80, Rgb{0, 0, 0}), 0) << "colour 7 prints black";
}

// Probes points computed from centre and radius, and for each curve a point where ink would show a
// wrong sweep, a filled shape or a chord in place of the arc.
TEST(PlotDrawing, CurvesAndBulgesLieOnTheirCircles) {
    DrawingFixture d;
    d.add(new AcDbCircle(AcGePoint3d(40, 50, 0), AcGeVector3d::kZAxis, 20));
    d.add(new AcDbArc(AcGePoint3d(100, 50, 0), 20, 0, std::numbers::pi / 2));
    auto* pline = new AcDbPolyline;
    // A bulge is the tangent of a quarter of the arc's angle: 1 = tan(45°), so 180°. A positive
    // one runs counter-clockwise, which on the way up puts the curve to the right of its chord.
    pline->addVertexAt(0, AcGePoint2d(140, 30), 1.0); // a half circle to the right
    pline->addVertexAt(1, AcGePoint2d(140, 70), 0.0);
    d.add(pline);
    // Angles far beyond a turn, as a file may hold them, still end.
    d.add(new AcDbArc(AcGePoint3d(180, 80, 0), 5, 1e18, -1e18));
    Plotted p = plotPng(d.db(), "curves");
    EXPECT_GT(p.inkAt(60, 50, 1), 0);
    EXPECT_GT(p.inkAt(40, 30, 1), 0);
    EXPECT_EQ(p.inkAt(40, 50, 5), 0) << "the centre is empty";
    EXPECT_GT(p.inkAt(100 + 20 * std::cos(0.7), 50 + 20 * std::sin(0.7), 1), 0) << "on the arc";
    // (80, 50) is on the arc's circle at 180°, beyond its end at 90°.
    EXPECT_EQ(p.inkAt(80, 50, 2), 0) << "the arc stops at a quarter";
    // Bulge 1 from (140, 30) to (140, 70): centre (140, 50), radius 20,
    // swinging counter-clockwise through (160, 50).
    EXPECT_GT(p.inkAt(160, 50, 1), 0);
    // 3.5 radians are about 200°, on the left half of the same circle, where the curve would be if
    // the bulge's sign were read the wrong way round.
    EXPECT_EQ(p.inkAt(140 + 20 * std::cos(3.5), 50 + 20 * std::sin(3.5), 2), 0)
        << "not the half on the other side";
    EXPECT_EQ(p.inkAt(140, 50, 2), 0) << "not the chord";
}

// Each band is probed inside and outside its edge. The widths are full widths, with half to either
// side of the centre line: 6 units around y 50 cover 47 to 53.
TEST(PlotDrawing, WidePolylinesCoverTheirWidthStraightTaperedAndCurved) {
    DrawingFixture d;
    auto* wide = new AcDbPolyline;
    wide->addVertexAt(0, AcGePoint2d(20, 50));
    wide->addVertexAt(1, AcGePoint2d(80, 50));
    wide->setConstantWidth(6.0);
    d.add(wide);
    auto* taper = new AcDbPolyline;
    // After the bulge come the start and the end width, 0 and 10. At x 150 the band is 50/60 * 10
    // = 8.3 wide and reaches 4.2 above its centre, past the probe at 3.5; at x 110 it reaches only
    // 0.8.
    taper->addVertexAt(0, AcGePoint2d(100, 50), 0.0, 0.0, 10.0);
    taper->addVertexAt(1, AcGePoint2d(160, 50));
    d.add(taper);
    auto* curved = new AcDbPolyline; // half circle below (30, 30), radius 10
    // Running to the right, a bulge of 1 swings below the chord. Width 4 around radius 10 covers
    // radii 8 to 12, at x 30 the heights 18 to 22, so 21.5 and 18.5 are within the band and 24 is
    // not.
    curved->addVertexAt(0, AcGePoint2d(20, 30), 1.0);
    curved->addVertexAt(1, AcGePoint2d(40, 30));
    curved->setConstantWidth(4.0);
    d.add(curved);
    Plotted p = plotPng(d.db(), "wide-polylines");

    EXPECT_GT(p.inkAt(50, 52.5, 1), 0) << "inside the band, off the centre line";
    EXPECT_GT(p.inkAt(50, 47.5, 1), 0) << "on both sides";
    EXPECT_EQ(p.inkAt(50, 54.5, 2), 0) << "not beyond half the width";
    EXPECT_GT(p.inkAt(150, 53.5, 1), 0) << "the wide end of the taper";
    EXPECT_EQ(p.inkAt(110, 53.5, 2), 0) << "its narrow end";
    EXPECT_GT(p.inkAt(30, 21.5, 1), 0) << "inside the curved band";
    EXPECT_GT(p.inkAt(30, 18.5, 1), 0) << "outside the arc's radius, within the band";
    EXPECT_EQ(p.inkAt(30, 24, 2), 0) << "the curved band keeps its width";
}

// The dimension gets no block here, so its lines, arrows and text have to be worked out from the
// three points and the drawing's dimension variables.
TEST(PlotDrawing, ADimensionWithoutItsBlockIsDrawnFromItsPoints) {
    DrawingFixture d;
    d.db().setDimasz(2.5);
    d.db().setDimtxt(5);
    d.db().setDimgap(1);
    d.db().setDimscale(1);
    d.db().setLuprec(2);
    // With rotation 0 the distance is measured along x: 80 - 20 = 60, whatever the different
    // heights of the two points. LUPREC 2 makes the text "60.00". The third point puts the
    // dimension line at y 40.
    d.add(new AcDbRotatedDimension(0.0, AcGePoint3d(20, 20, 0), AcGePoint3d(80, 25, 0),
                                   AcGePoint3d(50, 40, 0)));
    Plotted p = plotPng(d.db(), "dimension");
    EXPECT_GT(p.inkAt(20, 30, 1), 0) << "first extension line";
    EXPECT_GT(p.inkAt(80, 32, 1), 0) << "second extension line";
    EXPECT_GT(p.inkAt(35, 40, 1), 0) << "the dimension line";
    // 1.5 units behind the tip, a head 2.5 long and a third as wide reaches 1.5 / 6 = 0.25 from
    // the line, so the probe sits on its edge and relies on the radius of one pixel.
    EXPECT_GT(p.inkAt(21.5, 40.25, 1), 0) << "an arrow head at each end";
    EXPECT_GT(p.inkAt(78.5, 40.25, 1), 0);
    // The text is centred at x 50. With DIMGAP 1 above the line at y 40 and a height of 5 it fills
    // 41 to 46, and the area probed stays 0.2 inside.
    std::optional<TextBox> box = textBox("txt", "60.00", 5, 1, 0);
    ASSERT_TRUE(box);
    double half = box->upperRight.x / 2;
    EXPECT_GT(p.inkIn(50 - half, 41.2, 50 + half, 45.8), 100) << "the measurement above the line";
    EXPECT_EQ(p.inkIn(50 - half, 34, 50 + half, 39.5), 0) << "nothing below it";
    EXPECT_EQ(p.result.counts.undrawable, 0u);
}

// Two texts share a style whose font does not exist. Both must still be drawn, and the second must
// not lead to a second report.
TEST(PlotDrawing, UnknownFontsDrawWithTheDefaultReportedOnce) {
    DrawingFixture d;
    AcDbObjectId style = d.textStyle("ODD", "nosuchfont.shx");
    for (double y : {20.0, 60.0}) {
        auto* t = text("HH", AcGePoint3d(20, y, 0), 10);
        t->setTextStyle(style);
        d.add(t);
    }
    std::vector<std::string> reports;
    // The callback writes to `reports`, and the settings hold only a pointer to the registry. Both
    // are locals that outlive the plot below, and `reports` is declared first so that it also
    // outlives the registry.
    FontRegistry fonts(FontRegistry::defaultFolder(),
                       [&](const std::string& m) { reports.push_back(m); });
    PlotSettings settings = windowSettings();
    settings.fonts = &fonts;
    Plotted p = plotPng(d.db(), "unknown-font", settings);
    // The left stem of the H stands 4/21 of the height from the insertion point, as in the default
    // font, so ink exactly here shows which font was used, not merely that something was drawn.
    EXPECT_GT(p.inkAt(20 + 10 * 4.0 / 21, 25, 1), 0) << "drawn in Roman simplex";
    EXPECT_GT(p.inkAt(20 + 10 * 4.0 / 21, 65, 1), 0);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_THAT(reports[0], HasSubstr("nosuchfont.shx"));
}

// The same database is plotted twice with only the space changed. Passing true to the fixture's
// add() puts the second line into paper space, and each plot must show its own line and not the
// other's.
TEST(PlotDrawing, PaperSpaceAndModelSpacePlotApart) {
    DrawingFixture d;
    d.add(new AcDbLine(AcGePoint3d(10, 20, 0), AcGePoint3d(190, 20, 0)));
    d.add(new AcDbLine(AcGePoint3d(10, 80, 0), AcGePoint3d(190, 80, 0)), true);
    Plotted model = plotPng(d.db(), "model");
    EXPECT_GT(model.inkAt(100, 20), 0);
    EXPECT_EQ(model.inkAt(100, 80), 0);
    PlotSettings settings = windowSettings();
    settings.space = PlotSpace::Paper;
    Plotted paper = plotPng(d.db(), "paper", settings);
    EXPECT_EQ(paper.inkAt(100, 20), 0);
    EXPECT_GT(paper.inkAt(100, 80), 0);
}

// LOOP contains a reference to itself, which would nest without end if it were followed. The plot
// has to draw the block's line, leave out the inner reference and count it once.
TEST(PlotDrawing, ABlockThatHoldsItselfIsDrawnOnce) {
    DrawingFixture d;
    AcDbObjectId loop = d.block("LOOP");
    d.addTo(loop, new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)));
    d.addTo(loop, new AcDbBlockReference(AcGePoint3d(0, 5, 0), loop));
    d.add(new AcDbBlockReference(AcGePoint3d(50, 50, 0), loop));
    Plotted p = plotPng(d.db(), "loop");
    EXPECT_GT(p.inkAt(55, 50, 1), 0);
    EXPECT_EQ(p.result.counts.recursiveBlocks, 1u);
}

// Nothing is plotted here: the entities are asked for their sizes directly. The answers are
// computed and not read from pixels, so they must agree to 1e-9.
TEST(PlotDrawing, TheDatabaseMeasuresTextsWithThePlotsGlyphs) {
    DrawingFixture d;
    AcDbObjectId textId = d.add(text("HH", AcGePoint3d(100, 50, 0), 21));
    auto* mtext = new AcDbMText;
    mtext->setTextHeight(3);
    mtext->setContents("ALPHA\\PBETA");
    AcDbObjectId mtextId = d.add(mtext);

    AcDbObjectPointer<AcDbText> t(textId, AcDb::kForRead);
    ASSERT_TRUE(t);
    AcDbExtents extents;
    ASSERT_EQ(t->getGeomExtents(extents), Acad::eOk);
    // Roman simplex's "HH": ink 4..40 of the pen, 0..21 up.
    EXPECT_NEAR(extents.minPoint().x, 104, 1e-9);
    EXPECT_NEAR(extents.maxPoint().x, 140, 1e-9);
    EXPECT_NEAR(extents.maxPoint().y, 71, 1e-9);
    AcDbObjectPointer<AcDbMText> m(mtextId, AcDb::kForRead);
    ASSERT_TRUE(m);
    // Two lines of height 3: the first takes 3, and the second baseline is 3 * 5/3 = 5 further
    // down, 8 in all. The width is that of the longer line, ALPHA, measured by its ink.
    EXPECT_NEAR(m->actualHeight(), 3 + 3 * 5.0 / 3, 1e-9);
    std::optional<TextBox> alpha = textBox("txt", "ALPHA", 3, 1, 0);
    EXPECT_NEAR(m->actualWidth(), alpha->upperRight.x - alpha->lowerLeft.x, 1e-9);
}

// Leaves the plot area at its default, the drawing's extents, and checks both vector formats on
// A3. The text and the leader lie within the line's box, so the line alone decides the extents.
TEST(PlotDrawing, ExtentsPdfAndSvgOfADrawingParse) {
    DrawingFixture d;
    d.add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(100, 50, 0)));
    d.add(text("TITLE %%c20", AcGePoint3d(10, 20, 0), 5));
    d.add(leader({AcGePoint3d(60, 10, 0), AcGePoint3d(80, 30, 0)}));
    testing_support::TempDir dir("plot-drawing");
    PlotSettings settings;
    settings.paper = PaperSize::A3;
    // The sheet in points, 72 to the inch: 420 by 297 mm is about 1190.6 by 841.9.
    const double w = 420 * 72 / 25.4, h = 297 * 72 / 25.4;
    DrawingPlotResult pdf = plot(d.db(), settings, dir / "drawing.pdf");
    ASSERT_TRUE(pdf.ok()) << pdf.message;
    EXPECT_EQ(plot_test::pdfProblems(dir / "drawing.pdf", w, h), "");
    DrawingPlotResult svg = plot(d.db(), settings, dir / "drawing.svg");
    ASSERT_TRUE(svg.ok()) << svg.message;
    EXPECT_EQ(plot_test::svgProblems(dir / "drawing.svg", w, h), "");
    // The extents are the drawing's ink: from the line's origin to its end.
    EXPECT_NEAR(pdf.area.lowerLeft().x, 0, 1e-9);
    EXPECT_NEAR(pdf.area.upperRight().x, 100, 1e-9);
    EXPECT_NEAR(pdf.area.upperRight().y, 50, 1e-9);

    // The folder does not exist and plot() is not to create it. The failure comes back as a status
    // with the system's own message, not as an exception.
    DrawingPlotResult failed = plot(d.db(), settings, dir / "missing" / "drawing.pdf");
    EXPECT_EQ(failed.status, PlotStatus::CannotWrite);
    EXPECT_THAT(failed.message, HasSubstr("No such file or directory"));
}

// A dimension the host keeps as a proxy (a diameter, say) plots its block.
TEST(PlotDrawing, DimensionsOfOtherTypesPlotTheirBlock) {
    // The proxy carries no geometry, only its DXF name and items, so the plot can show something
    // only by following the name in group code 2 to the block. The block's line is already in
    // drawing coordinates and is expected at y 50 unmoved.
    DrawingFixture d;
    AcDbObjectId block = d.block("*D7");
    d.addTo(block, new AcDbLine(AcGePoint3d(40, 50, 0), AcGePoint3d(160, 50, 0)));
    auto* dimension = new AcDbProxyEntity();
    dimension->proxyData().dxfName = "DIMENSION";
    cad::DxfItem name;
    name.code = 2;
    name.text = "*D7";
    dimension->proxyData().dxfItems.push_back(name);
    d.add(dimension);
    Plotted p = plotPng(d.db(), "proxy-dimension");
    EXPECT_EQ(p.result.counts.undrawable, 0u);
    EXPECT_GT(p.inkAt(100, 50), 0);
    EXPECT_EQ(p.inkAt(100, 60), 0);
}

// Lines on a layer of a dashed linetype plot with gaps, LTSCALE long;
// continuous ones without.
TEST(PlotDrawing, LinetypesOfLayersPlotTheirDashes) {
    // The dashed line, the continuous line and the dashed circle share one plot. The continuous
    // line checks the counting itself: it must have no blank sample at all.
    DrawingFixture d;
    d.db().setLtscale(8.0); // DASHED: 4 units drawn, 2 left out
    AcDbObjectId hidden = d.layer("HID", 7);
    {
        // The linetype is given by name while the layer is open for writing; the braces end that
        // before the plot reads the layer.
        AcDbObjectPointer<AcDbLayerTableRecord> record(hidden, AcDb::kForWrite);
        ASSERT_EQ(record->setLinetypeName("DASHED"), Acad::eOk);
    }
    auto* dashed = new AcDbLine(AcGePoint3d(10, 50, 0), AcGePoint3d(190, 50, 0));
    dashed->setLayer(hidden);
    d.add(dashed);
    d.add(new AcDbLine(AcGePoint3d(10, 20, 0), AcGePoint3d(190, 20, 0)));
    auto* circle = new AcDbCircle(AcGePoint3d(100, 80, 0), AcGeVector3d::kZAxis, 15);
    circle->setLayer(hidden);
    d.add(circle);
    Plotted p = plotPng(d.db(), "linetypes");
    // Counts the samples that find no ink. `at` turns a sample's number into a probe, so straight
    // lines and circles can share the loop.
    auto blanks = [&](auto at, int samples) {
        int blank = 0;
        for (int k = 0; k < samples; ++k)
            blank += at(k) == 0 ? 1 : 0;
        return blank;
    };
    // Samples every half unit along 170 units: a third of them in gaps.
    const int dashedGaps = blanks([&](int k) { return p.inkAt(15 + 0.5 * k, 50, 0); }, 340);
    // A third of 340 samples is about 113. The wide limits leave room for smoothed dash ends and
    // for samples that fall on an edge.
    EXPECT_GT(dashedGaps, 80);
    EXPECT_LT(dashedGaps, 150);
    EXPECT_EQ(blanks([&](int k) { return p.inkAt(15 + 0.5 * k, 20, 0); }, 340), 0);
    // The first dash starts at the line's start: drawn at 1, left out at 5.
    EXPECT_GT(p.inkAt(11, 50, 0), 0);
    // The pattern repeats every 6 units, with its gap from 4 to 6, so 5 units from the start is
    // the middle of the first gap.
    EXPECT_EQ(p.inkAt(15, 50, 0), 0);
    // One sample per degree, with a radius of 1 because a computed point seldom falls on a pixel's
    // centre. That radius also catches the ends of dashes, so the limit is well below the 120 a
    // plain third would give.
    const int arcGaps = blanks(
        [&](int k) {
            double t = 2 * std::numbers::pi * k / 360;
            return p.inkAt(100 + 15 * std::cos(t), 80 + 15 * std::sin(t), 1);
        },
        360);
    EXPECT_GT(arcGaps, 40) << "arcs are dashed too";
}

// Texts in other scripts are placed by the same measurement that draws them:
// centred and right-justified lines ink where their alignment point says,
// as wide as the host's text box answers, whichever fonts the letters come
// from.
TEST(PlotDrawing, TextsOfOtherScriptsJustifyByTheirInk) {
    const char* lines[] = {"Привет", "Αλφα", "日本語", "Größe Привет Αλφα 日本"};
    // Small enough that the longest line, right-justified, stays in the
    // window.
    const double h = 4.0;
    // Every mode and line gets a fresh drawing, because inkBox() takes in the whole page and a
    // second text would widen it.
    for (AcDb::TextHorzMode mode : {AcDb::kTextCenter, AcDb::kTextRight}) {
        for (const char* line : lines) {
            DrawingFixture d;
            auto* t = text(line, AcGePoint3d(100, 50, 0), h);
            t->setHorizontalMode(mode);
            t->setAlignmentPoint(AcGePoint3d(100, 50, 0));
            d.add(t);
            Plotted p =
                plotPng(d.db(), mode == AcDb::kTextCenter ? "script-center" : "script-right");
            Box2 ink = p.inkBox();
            ASSERT_FALSE(ink.isEmpty()) << line;
            std::optional<TextBox> box = textBox("txt", line, h, 1, 0);
            ASSERT_TRUE(box);
            const double tol = 0.35;
            // A width or height has an error at both of its edges, hence twice the tolerance; a
            // single edge is allowed it once.
            EXPECT_NEAR(ink.width(), box->upperRight.x - box->lowerLeft.x, 2 * tol) << line;
            EXPECT_NEAR(ink.height(), box->upperRight.y - box->lowerLeft.y, 2 * tol) << line;
            // The box's lower edge is relative to the baseline at y 50 and goes below zero for
            // letters with descenders, so it is added and not taken as 0.
            EXPECT_NEAR(ink.lowerLeft().y, 50 + box->lowerLeft.y, tol) << line;
            if (mode == AcDb::kTextCenter)
                EXPECT_NEAR(ink.center().x, 100, tol) << line;
            else
                EXPECT_NEAR(ink.upperRight().x, 100, tol) << line;
        }
    }
}

// An entity's own linetype and scale: its name over the layer's, ByLayer
// taking the layer's, ByBlock the reference's; each times the entity's
// scale and LTSCALE.
TEST(PlotDrawing, EntityLinetypesPlotTheirDashesTimesTheirScales) {
    // Six lines, one for each way an entity can come by its linetype, are plotted together and
    // then checked against the table at the end.
    DrawingFixture d;
    d.db().setLtscale(4.0); // DASHED at scale 1: 2 units drawn, 1 left out
    AcDbObjectId hidden = d.layer("HID", 7);
    {
        AcDbObjectPointer<AcDbLayerTableRecord> record(hidden, AcDb::kForWrite);
        ASSERT_EQ(record->setLinetypeName("DASHED"), Acad::eOk);
    }
    // A null layer leaves the line on the layer it starts with. The callers spell the names in
    // different cases, "DASHED", "Dashed" and "BYLAYER", and each must be accepted.
    auto line = [&](double y, const char* linetype, double scale, AcDbObjectId layer) {
        auto* l = new AcDbLine(AcGePoint3d(10, y, 0), AcGePoint3d(190, y, 0));
        if (!layer.isNull())
            l->setLayer(layer);
        EXPECT_EQ(l->setLinetype(linetype), Acad::eOk);
        EXPECT_EQ(l->setLinetypeScale(scale), Acad::eOk);
        return l;
    };
    d.add(line(90, "DASHED", 2.0, {}));
    d.add(line(75, "Dashed", 1.5, {}));
    // The layer is dashed, so this line comes out unbroken only if the entity's own linetype wins.
    d.add(line(60, "CONTINUOUS", 1.0, hidden));
    d.add(line(45, "BYLAYER", 2.0, hidden));
    // The block's line lies at its origin; each reference stands at x = 0.
    AcDbObjectId block = d.block("B");
    d.addTo(block, new AcDbLine(AcGePoint3d(10, 0, 0), AcGePoint3d(190, 0, 0)));
    {
        AcDbObjectPointer<AcDbBlockTableRecord> record(block, AcDb::kForRead);
        AcDbBlockTableRecordIterator* raw = nullptr;
        ASSERT_EQ(record->newIterator(raw), Acad::eOk);
        // The iterator comes back as a raw pointer for the caller to delete, so it is wrapped at
        // once, before an ASSERT_ can leave the test early.
        std::unique_ptr<AcDbBlockTableRecordIterator> it(raw);
        AcDbEntity* inner = nullptr;
        ASSERT_EQ(it->getEntity(inner, AcDb::kForWrite), Acad::eOk);
        // The line inside the block is switched to ByBlock after it was added. It has to be closed
        // again so that the plot can read it.
        EXPECT_EQ(inner->setLinetype("ByBlock"), Acad::eOk);
        inner->close();
    }
    auto* dashedRef = new AcDbBlockReference(AcGePoint3d(0, 30, 0), block);
    ASSERT_EQ(dashedRef->setLinetype("DASHED"), Acad::eOk);
    // The inner line keeps scale 1, so the 4 and 2 units expected at y 30 come from the
    // reference's 2 times LTSCALE 4.
    ASSERT_EQ(dashedRef->setLinetypeScale(2.0), Acad::eOk);
    d.add(dashedRef);
    // The same block without a linetype on the reference: ByBlock then leads to the reference's
    // layer, which is continuous, so one block definition gives a dashed and an unbroken line in
    // the same plot.
    d.add(new AcDbBlockReference(AcGePoint3d(0, 15, 0), block));
    Plotted p = plotPng(d.db(), "entity-linetypes");

    // What one line must show: how many of the 340 samples may be blank, and one place each in the
    // middle of a dash and of a gap. For scale 1.5 the pattern is 3 drawn and 1.5 left out, so 6.0
    // is the middle of the second dash and 3.75 that of the first gap.
    struct Row {
        double y;
        int minGaps, maxGaps;
        double drawnAt, gapAt; ///< from the line's start; gapAt < 0: no gap expected
        const char* what;
    };
    const Row rows[] = {
        {90, 80, 150, 2.0, 5.0, "DASHED x2 x LTSCALE: 4 drawn, 2 left out"},
        {75, 60, 150, 6.0, 3.75, "DASHED x1.5: 3 drawn, 1.5 left out"},
        {60, 0, 0, 1.0, -1, "Continuous over a dashed layer"},
        {45, 80, 150, 2.0, 5.0, "ByLayer takes the layer's DASHED, x2 its own scale"},
        {30, 80, 150, 2.0, 5.0, "ByBlock takes the reference's DASHED x2"},
        {15, 0, 0, 1.0, -1, "ByBlock in a reference of linetype ByLayer on layer 0"},
    };
    for (const Row& row : rows) {
        int blank = 0;
        for (int k = 0; k < 340; ++k)
            blank += p.inkAt(15 + 0.5 * k, row.y, 0) == 0 ? 1 : 0;
        EXPECT_GE(blank, row.minGaps) << row.what;
        EXPECT_LE(blank, row.maxGaps) << row.what;
        EXPECT_GT(p.inkAt(10 + row.drawnAt, row.y, 1), 0) << row.what;
        // Unbroken lines have a negative gapAt and no gap to probe; their limits of 0 blank
        // samples already rule one out.
        if (row.gapAt >= 0) {
            EXPECT_EQ(p.inkAt(10 + row.gapAt, row.y, 1), 0) << row.what;
        }
    }
}
