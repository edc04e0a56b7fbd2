// The page set-up and file writing of plots, driven by a hand-made walk so
// that every stroke's place on the paper is known.
#include "platform/cad/plot/CairoSink.h"
#include "platform/cad/plot/FontRegistry.h"
#include "platform/cad/plot/PlotWriter.h"
#include "platform/cad/plot/PngEncoder.h"
#include "platform/cad/plot/TextBox.h"

#include "tests/platform/cad/plot/PlotOutput.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cairo.h>

#include <csignal>
#include <numbers>
#include <sys/resource.h>

using namespace cad::plot;
using plot_test::PngImage;
using testing::HasSubstr;

namespace {

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kBlack{0, 0, 0};

// A scene in a 100 x 100 window: a red line along y 10, a text "HELLO"
// 10 high at (10, 20), a blue circle of radius 10 about (50, 60), a black
// triangle, and a line along y 80 that runs far out of the window.
void scene(PlotSink& sink) {
    const StrokeFont& font = *FontRegistry::shared().defaultFont();
    sink.setColor(kRed);
    Point2 line[] = {{0, 10}, {100, 10}};
    sink.polyline(line, Closure::Open);
    sink.setColor(kBlack);
    TextLayout text(font, "HELLO", TextShape{10.0, 1.0, 0.0});
    Affine2 at;
    at.x0 = 10;
    at.y0 = 20;
    sink.text(text, at);
    sink.setColor(kBlue);
    Affine2 circle;
    // An arc is given as the transform of a unit circle: the scale of 10 is the radius and x0, y0
    // the centre. The point (1, 0) lands on (60, 60), where a later test looks for the rim.
    circle.xx = circle.yy = 10;
    circle.x0 = 50;
    circle.y0 = 60;
    sink.arc(circle, 0, 2 * std::numbers::pi);
    sink.setColor(kBlack);
    Point2 triangle[] = {{80, 30}, {95, 30}, {87.5, 45}};
    sink.fill(triangle);
    Point2 longLine[] = {{-300, 80}, {400, 80}};
    sink.polyline(longLine, Closure::Open);
}

// A fixed window keeps the scale known: the extents of the scene would run from -300 to 400
// because of its long line. Paper, orientation and margins stay at their defaults, and the tests
// count on A4 landscape with 10 mm margins.
PlotSettings windowSettings() {
    PlotSettings s;
    s.area = PlotArea::Window;
    s.windowCorner1 = {0, 0};
    s.windowCorner2 = {100, 100};
    s.pngDotsPerInch = 100;
    return s;
}

struct Pixel {
    double x, y;
};

// Needs the same dpi that the plot was written with. The transform already measures y downward
// from the top of the paper, so only the unit changes here: (50, 10) in the window plot lies at
// 148.5, 181 mm, which at 100 dpi is pixel 584.6, 712.6.
Pixel pixelOf(const PlotResult& r, Point2 p, double dpi) {
    Point2 mm = r.toPaperMm.apply(p);
    return {mm.x * dpi / 25.4, mm.y * dpi / 25.4};
}

// Lists folders as well as files, but not what is inside them. The order of a directory walk is
// unspecified, so callers compare without regard to order.
std::vector<std::string> filesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    return names;
}

} // namespace

TEST(WritePlot, FitsTheWindowInsideTheMargins) {
    testing_support::TempDir dir("plot-writer");
    PlotResult r = writePlot(scene, windowSettings(), dir / "fit.png");
    ASSERT_TRUE(r.ok()) << r.message;
    // A4 landscape 297 x 210 less 10 mm margins: 277 x 190, so the 100 x 100
    // window is 190 mm tall, centred on the paper.
    Point2 ll = r.toPaperMm.apply({0, 0});
    Point2 ur = r.toPaperMm.apply({100, 100});
    EXPECT_NEAR(ll.x, 148.5 - 95, 1e-9);
    // Paper y runs downward while drawing y runs upward, so the window's lower edge lies at 210 -
    // 10 = 200 and its upper edge at 10.
    EXPECT_NEAR(ll.y, 200, 1e-9);
    EXPECT_NEAR(ur.x, 148.5 + 95, 1e-9);
    EXPECT_NEAR(ur.y, 10, 1e-9);
    PngImage png(dir / "fit.png");
    ASSERT_TRUE(png.isValid());
    EXPECT_EQ(png.width(), 1169); // 297 mm at 100 dpi
    // 210 mm at 100 dpi is 826.8 pixels: the size is rounded to the nearest pixel, not cut off.
    EXPECT_EQ(png.height(), 827);
}

TEST(WritePlot, PngShowsEachStrokeWhereItBelongs) {
    testing_support::TempDir dir("plot-writer");
    std::filesystem::path file = dir / "scene.png";
    PlotResult r = writePlot(scene, windowSettings(), file);
    ASSERT_TRUE(r.ok()) << r.message;
    plot_test::keepForViewing(file);
    PngImage png(file);
    ASSERT_TRUE(png.isValid());
    auto px = [&](double x, double y) { return pixelOf(r, {x, y}, 100); };

    Pixel onLine = px(50, 10);
    EXPECT_GT(png.colorAround(onLine.x, onLine.y, 1, kRed), 0) << "the red line";
    // 3 units at 1.9 mm each are about 22 pixels, far more than the pen's width, so ink found here
    // would belong to something else.
    Pixel besideLine = px(50, 13);
    EXPECT_EQ(png.inkAround(besideLine.x, besideLine.y, 2), 0) << "nothing 3 units off the line";

    // The H's left stem is 4/21 of the height right of the pen.
    Pixel stem = px(10 + 10 * 4.0 / 21, 25);
    EXPECT_GT(png.inkAround(stem.x, stem.y, 1), 0) << "the H of HELLO";
    std::optional<TextBox> box = textBox("txt", "HELLO", 10, 1, 0);
    ASSERT_TRUE(box);
    Pixel textLl = px(10 + box->lowerLeft.x, 20 + box->lowerLeft.y);
    Pixel textUr = px(10 + box->upperRight.x, 20 + box->upperRight.y);
    int inside = png.inkIn(textLl.x, textLl.y, textUr.x, textUr.y);
    // Pixel y grows downward, so widening the area adds to the lower corner's y and takes from the
    // upper one's. The 20 pixels are about 2.7 drawing units, which still keeps clear of the red
    // line at y 10 and the circle, whose lowest point is at y 50.
    int around = png.inkIn(textLl.x - 20, textLl.y + 20, textUr.x + 20, textUr.y - 20);
    EXPECT_GT(inside, 200);
    // The box runs through the centres of the strokes, so half the pen's width spills over its
    // edges; two percent of the ink is allowed for that.
    EXPECT_LE(around - inside, inside / 50) << "the text stays inside its measured box";

    Pixel rim = px(60, 60);
    EXPECT_GT(png.colorAround(rim.x, rim.y, 1, kBlue), 0) << "the circle's rim";
    Pixel centre = px(50, 60);
    EXPECT_EQ(png.inkAround(centre.x, centre.y, 5), 0) << "the circle is not filled";

    Pixel solid = px(87.5, 35);
    EXPECT_GT(png.colorAround(solid.x, solid.y, 3, kBlack), 40) << "the triangle is filled";

    Pixel inWindow = px(90, 80);
    EXPECT_GT(png.inkAround(inWindow.x, inWindow.y, 1), 0);
    // This point is 53.5 - 38 = 15.5 mm from the left edge, still on the paper and within the
    // margins. Only clipping at the window can leave it blank, not the end of the page.
    Pixel outsideWindow = px(-20, 80);
    EXPECT_EQ(png.inkAround(outsideWindow.x, outsideWindow.y, 2), 0)
        << "the window clips what lies beyond it";
}

TEST(WritePlot, ExtentsFitTheDrawingAndFixedScalesCentreIt) {
    testing_support::TempDir dir("plot-writer");
    auto walk = [](PlotSink& sink) {
        Point2 diagonal[] = {{0, 0}, {200, 100}};
        sink.polyline(diagonal, Closure::Open);
    };
    // The default settings plot the extents, so the area comes from the walk itself: 200 x 100
    // units here.
    PlotSettings settings;
    settings.pngDotsPerInch = 50;
    PlotResult fit = writePlot(walk, settings, dir / "fit.png");
    ASSERT_TRUE(fit.ok()) << fit.message;
    EXPECT_DOUBLE_EQ(fit.area.width(), 200);
    EXPECT_DOUBLE_EQ(fit.area.height(), 100);
    EXPECT_NEAR(fit.toPaperMm.xx, 277.0 / 200, 1e-12) << "width limits: 277/200 < 190/100";
    // The width is the tighter fit and fills the printable area, so the drawing starts right at
    // the left margin of 10 mm.
    EXPECT_NEAR(fit.toPaperMm.apply({0, 0}).x, 10, 1e-9);

    settings.scale = PlotScale::oneTo(2); // 1 mm for 2 units
    settings.orientation = Orientation::Portrait;
    PlotResult fixed = writePlot(walk, settings, dir / "fixed.png");
    ASSERT_TRUE(fixed.ok()) << fixed.message;
    EXPECT_DOUBLE_EQ(fixed.toPaperMm.xx, 0.5);
    // The middle of the diagonal must land in the middle of the 210 x 297 page. At half a
    // millimetre per unit the drawing covers 100 x 50 mm, so a placement against a margin would
    // show.
    Point2 centre = fixed.toPaperMm.apply({100, 50});
    EXPECT_NEAR(centre.x, 105, 1e-9);
    EXPECT_NEAR(centre.y, 148.5, 1e-9);
    PngImage png(dir / "fixed.png");
    EXPECT_LT(png.width(), png.height()) << "portrait";
}

TEST(WritePlot, PdfAndSvgParseWithThePaperSize) {
    testing_support::TempDir dir("plot-writer");
    PlotSettings settings = windowSettings();
    settings.paper = PaperSize::A3;
    settings.orientation = Orientation::Portrait;
    // PDF and SVG sizes are in points of 1/72 inch: A3 portrait is about 841.9 x 1190.6.
    const double w = 297 * 72 / 25.4, h = 420 * 72 / 25.4;

    PlotResult pdf = writePlot(scene, settings, dir / "scene.pdf");
    ASSERT_TRUE(pdf.ok()) << pdf.message;
    EXPECT_EQ(plot_test::pdfProblems(dir / "scene.pdf", w, h), "");
    plot_test::keepForViewing(dir / "scene.pdf");

    // The capitals in the suffix are deliberate: the format must be recognised whatever the case
    // of the letters.
    PlotResult svg = writePlot(scene, settings, dir / "scene.SVG");
    ASSERT_TRUE(svg.ok()) << svg.message;
    EXPECT_EQ(plot_test::svgProblems(dir / "scene.SVG", w, h), "");

    // With a format set, the suffix no longer has to name one, so scene.out is written as a PDF.
    // Without it, a suffix that is not known is refused.
    settings.format = OutputFormat::Pdf;
    PlotResult named = writePlot(scene, settings, dir / "scene.out");
    ASSERT_TRUE(named.ok()) << named.message;
    EXPECT_EQ(plot_test::pdfProblems(dir / "scene.out", w, h), "");
}

TEST(WritePlot, UnwritablePathsFailWithTheReasonAndLeaveNothing) {
    testing_support::TempDir dir("plot-writer");
    PlotResult missing = writePlot(scene, windowSettings(), dir / "no-such-folder" / "a.pdf");
    EXPECT_EQ(missing.status, PlotStatus::CannotWrite);
    EXPECT_THAT(missing.message, HasSubstr("No such file or directory"));
    EXPECT_THAT(missing.message, HasSubstr("no-such-folder/a.pdf"));

    // The target name is taken by a folder that is not empty, so no file can be put in its place.
    // The plot must fail and clean up after itself; the listing below shows just the folder, since
    // it does not look inside.
    std::filesystem::create_directory(dir / "taken.png");
    testing_support::writeFile(dir / "taken.png" / "inside", "x");
    PlotResult folder = writePlot(scene, windowSettings(), dir / "taken.png");
    EXPECT_EQ(folder.status, PlotStatus::CannotWrite);
    EXPECT_THAT(folder.message, HasSubstr("Is a directory"));
    EXPECT_THAT(filesIn(dir.path()), testing::UnorderedElementsAre("taken.png"))
        << "no temporary file is left beside the path";
}

TEST(WritePlot, AFailedWriteKeepsTheOldFileAndLeavesNoPartialOne) {
    testing_support::TempDir dir("plot-writer");
    std::filesystem::path file = dir / "old.pdf";
    testing_support::writeFile(file, "the previous plot");
    // Let writes beyond 256 bytes fail the way a full disk fails them.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit oldLimit{};
    getrlimit(RLIMIT_FSIZE, &oldLimit);
    rlimit small = oldLimit;
    // Only the soft limit is lowered. A process without privileges can raise that again up to the
    // hard limit, but could not undo a lower hard limit.
    small.rlim_cur = 256;
    setrlimit(RLIMIT_FSIZE, &small);
    PlotResult r = writePlot(scene, windowSettings(), file);
    // The limit holds for the whole process, so it is put back before any check can write a
    // report. It goes before the signal handler: the other way round, a large write in between
    // could end the process.
    setrlimit(RLIMIT_FSIZE, &oldLimit);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(r.status, PlotStatus::CannotWrite);
    EXPECT_THAT(r.message, HasSubstr("File too large"));
    // The old content can survive only if the new plot is written elsewhere and takes the file's
    // name after it is complete.
    EXPECT_EQ(testing_support::readFile(file), "the previous plot");
    EXPECT_THAT(filesIn(dir.path()), testing::UnorderedElementsAre("old.pdf"));
}

TEST(WritePlot, AnInterruptedPlotStopsAndLeavesNoFile) {
    testing_support::TempDir dir("plot-writer");
    // Many strokes, so the check is asked many times while drawing.
    auto busy = [](PlotSink& sink) {
        for (int i = 0; i < 2000; ++i) {
            Point2 line[] = {{0, i * 0.05}, {100, i * 0.05}};
            sink.polyline(line, Closure::Open);
        }
    };
    int asked = 0;
    PlotSettings counting = windowSettings();
    // The count never drops below zero, so this never interrupts; it only finds out how often a
    // whole plot asks. The stopping points below are taken from that number.
    counting.interrupted = [&asked] { return ++asked < 0; };
    ASSERT_TRUE(writePlot(busy, counting, dir / "whole.png").ok());
    EXPECT_GT(asked, 20) << "asked at the start and every few strokes";
    std::filesystem::remove(dir / "whole.png");

    // Stopped at the start, while measuring the extents, and halfway
    // through drawing: never a file, and an older one stays as it was.
    for (int stopAt : {1, 2, asked / 2, asked}) {
        for (const char* name : {"new.png", "old.pdf"}) {
            if (std::string(name) == "old.pdf")
                testing_support::writeFile(dir / name, "the previous plot");
            int n = 0;
            PlotSettings settings;
            // Keeps answering true from the stopping point on, so a further call would not resume
            // the plot but would push n past stopAt, which the check below catches.
            settings.interrupted = [&n, stopAt] { return ++n >= stopAt; };
            PlotResult r = writePlot(busy, settings, dir / name);
            EXPECT_EQ(r.status, PlotStatus::Interrupted) << stopAt << " " << name;
            EXPECT_THAT(r.message, HasSubstr("Plot interrupted"));
            EXPECT_EQ(n, stopAt) << "not asked again once stopped";
            if (std::string(name) == "old.pdf") {
                EXPECT_EQ(testing_support::readFile(dir / name), "the previous plot");
                // The old file is removed first so that the folder must be empty for both names:
                // whatever is left then is a partial or temporary file.
                std::filesystem::remove(dir / name);
            }
            EXPECT_TRUE(filesIn(dir.path()).empty()) << stopAt << " " << name;
        }
    }
}

TEST(WritePlot, RefusesBadSettingsAndUnknownFormats) {
    testing_support::TempDir dir("plot-writer");
    struct Case {
        const char* what;
        PlotSettings settings;
        const char* file;
        PlotStatus status;
        const char* message;
    };
    PlotSettings margins;
    // Two margins of 110 mm take 220 mm, more than the 210 mm short side of A4, so no printable
    // area is left.
    margins.marginMm = 110;
    PlotSettings weight;
    weight.lineWeightMm = 0;
    PlotSettings scale;
    scale.scale = PlotScale::fixed(-1);
    PlotSettings window = windowSettings();
    // With the first corner at (0, 0) this window is 50 high but has no width, so no scale could
    // be derived from it.
    window.windowCorner2 = {0, 50};
    PlotSettings dpi;
    dpi.pngDotsPerInch = 5;
    PlotSettings huge;
    // The long side of A0, 1189 mm, at 2400 dpi would be about 112,346 pixels, well over the 32767
    // that the message names. The two resolution cases use a PNG name because the setting concerns
    // PNG output.
    huge.paper = PaperSize::A0;
    huge.pngDotsPerInch = 2400;
    const Case cases[] = {
        {"margins", margins, "a.pdf", PlotStatus::BadSettings, "margins"},
        {"weight", weight, "a.pdf", PlotStatus::BadSettings, "line weight"},
        {"scale", scale, "a.pdf", PlotStatus::BadSettings, "scale"},
        {"window", window, "a.pdf", PlotStatus::BadSettings, "window"},
        {"dpi", dpi, "a.png", PlotStatus::BadSettings, "resolution"},
        {"huge", huge, "a.png", PlotStatus::BadSettings, "32767 pixels"},
        {"format", PlotSettings{}, "a.dxf", PlotStatus::UnknownFormat, ".pdf, .svg or .png"},
    };
    for (const Case& c : cases) {
        PlotResult r = writePlot(scene, c.settings, dir / c.file);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_THAT(r.message, HasSubstr(c.message)) << c.what;
    }
    // One check after all the cases: a refused plot must not leave even an empty file under the
    // name it was given.
    EXPECT_TRUE(filesIn(dir.path()).empty());
}

// A walk that draws nothing has empty extents, from which no scale can be derived. That counts as
// success, not as bad settings, and the empty area in the result tells the caller so.
TEST(WritePlot, AnEmptyDrawingGivesABlankPage) {
    testing_support::TempDir dir("plot-writer");
    PlotSettings settings;
    settings.pngDotsPerInch = 30;
    PlotResult r = writePlot([](PlotSink&) {}, settings, dir / "blank.png");
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_TRUE(r.area.isEmpty());
    PngImage png(dir / "blank.png");
    EXPECT_EQ(png.inkIn(0, 0, png.width(), png.height()), 0);
}

// The orientation decides which side is the width: A4 is 210 wide in portrait and 297 in
// landscape, and a landscape Letter page is 215.9 high. Names are read in either case but given
// back in capitals, and a size that is not offered yields no value.
TEST(PaperSizes, LieAsTheOrientationSays) {
    EXPECT_EQ(paperDimensions(PaperSize::A4, Orientation::Portrait).widthMm, 210);
    EXPECT_EQ(paperDimensions(PaperSize::A4, Orientation::Landscape).widthMm, 297);
    EXPECT_EQ(paperDimensions(PaperSize::A0, Orientation::Portrait).heightMm, 1189);
    EXPECT_DOUBLE_EQ(paperDimensions(PaperSize::Letter, Orientation::Landscape).heightMm, 215.9);
    EXPECT_EQ(paperSizeFromName("a2"), PaperSize::A2);
    EXPECT_EQ(paperSizeFromName("LETTER"), PaperSize::Letter);
    EXPECT_EQ(paperSizeFromName("A5"), std::nullopt);
    EXPECT_EQ(paperSizeName(PaperSize::A1), "A1");
}

TEST(PngEncoder, WritesPixelsThatAReaderGetsBack) {
    // Runs of one colour, single odd pixels and a row unlike the one above
    // exercise the row filter.
    const int w = 7, h = 3;
    // Each pixel is a 32-bit word in the machine's byte order, with red in bits 16 to 23, green in
    // 8 to 15 and blue in 0 to 7. There is no padding, so a row takes 7 * 4 = 28 bytes.
    std::vector<std::uint32_t> pixels = {
        0xFFFFFF, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x123456,
        0x000000, 0x010203, 0xFEFDFC, 0x808080, 0x808080, 0x808080, 0x7F7F7F,
        0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x00FF00,
    };
    std::string bytes;
    std::string error;
    ASSERT_TRUE(encodePng(
        reinterpret_cast<const unsigned char*>(pixels.data()), w, h, w * 4,
        [&](const void* data, std::size_t size) {
            // The encoder may hand over its output in several pieces, so they are appended;
            // returning true asks for more.
            bytes.append(static_cast<const char*>(data), size);
            return true;
        },
        error))
        << error;
    testing_support::TempDir dir("plot-png");
    testing_support::writeFile(dir / "small.png", bytes);
    PngImage png(dir / "small.png");
    ASSERT_TRUE(png.isValid());
    ASSERT_EQ(png.width(), w);
    ASSERT_EQ(png.height(), h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint32_t p = pixels[static_cast<std::size_t>(y * w + x)];
            // The casts keep the lowest eight bits of each shift: 0x123456 gives 0x12, then 0x34
            // out of 0x1234, then 0x56.
            Rgb expected{static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                         static_cast<std::uint8_t>(p)};
            EXPECT_EQ(png.at(x, y), expected) << x << "," << y;
        }
    }

    int calls = 0;
    // The callback accepts two pieces and refuses the third, so the failure comes in the middle of
    // the output. Encoding must then report it by its result and the error text.
    EXPECT_FALSE(encodePng(
        reinterpret_cast<const unsigned char*>(pixels.data()), w, h, w * 4,
        [&](const void*, std::size_t) { return ++calls < 3; }, error));
    EXPECT_EQ(error, "write failed");
}

TEST(WritePlot, BrokenCoordinatesAreDroppedWithoutSpoilingThePlot) {
    const StrokeFont& font = *FontRegistry::shared().defaultFont();
    TextLayout text(font, "X", TextShape{1.0, 1.0, 0.0});
    auto walk = [&](PlotSink& sink) {
        const double nan = std::nan("");
        // One bad point drops the whole polyline: if its good point (0, 0) still counted, the area
        // would start at 0 and not at 10. The same goes for the triangle below, whose other two
        // corners are finite.
        Point2 broken[] = {{0, 0}, {nan, 5}};
        sink.polyline(broken, Closure::Open);
        Affine2 badCircle;
        badCircle.xx = nan;
        sink.arc(badCircle, 0, 1);
        Affine2 farText;
        // The glyphs themselves are fine here; only the place is infinite, so the check has to
        // look at transformed points and not just at the text's layout.
        farText.x0 = INFINITY;
        sink.text(text, farText);
        Point2 triangle[] = {{0, 0}, {nan, 1}, {1, 1}};
        sink.fill(triangle);
        Point2 good[] = {{10, 10}, {50, 30}};
        sink.polyline(good, Closure::Open);
    };
    testing_support::TempDir dir("plot-writer");
    PlotSettings settings;
    settings.pngDotsPerInch = 50;
    for (const char* name : {"broken.png", "broken.pdf"}) {
        PlotResult r = writePlot(walk, settings, dir / name);
        ASSERT_TRUE(r.ok()) << r.message;
        EXPECT_DOUBLE_EQ(r.area.lowerLeft().x, 10);
        EXPECT_DOUBLE_EQ(r.area.upperRight().x, 50);
        EXPECT_DOUBLE_EQ(r.area.upperRight().y, 30);
    }
    PngImage png(dir / "broken.png");
    EXPECT_GT(png.inkIn(0, 0, png.width(), png.height()), 100) << "the good line is drawn";

    // A point that is finite in the drawing but overflows on the paper.
    auto far = [&](PlotSink& sink) {
        walk(sink);
        // The window plot maps 60 x 40 units at 277/60, about 4.6 mm per unit. 1e308 times that
        // exceeds the largest double, about 1.8e308, and becomes infinite on the way to the paper.
        Point2 huge[] = {{0, 0}, {1e308, 1e308}};
        sink.polyline(huge, Closure::Open);
    };
    // A fixed window is needed because the huge point is finite in the drawing and would otherwise
    // count towards the extents, shrinking the good line to nothing.
    settings.area = PlotArea::Window;
    settings.windowCorner1 = {0, 0};
    settings.windowCorner2 = {60, 40};
    PlotResult r = writePlot(far, settings, dir / "far.png");
    ASSERT_TRUE(r.ok()) << r.message;
    PngImage farPng(dir / "far.png");
    EXPECT_GT(farPng.inkIn(0, 0, farPng.width(), farPng.height()), 100);
}

// A PNG page is drawn in tiles on several threads: across the seams every
// stroke, arc, fill and glyph is what one surface drawing it whole shows.
TEST(WritePlot, APngDrawnInTilesIsTheWholeSurfacesDrawing) {
    testing_support::TempDir dir("plot-tiles");
    PlotSettings settings = windowSettings();
    settings.pngDotsPerInch = 200;
    // This first plot only yields the transform needed to place lines at given pixels. The window
    // fixes the area, so the second plot, with those lines added, uses the same transform.
    PlotResult first = writePlot(scene, settings, dir / "tiled.png");
    ASSERT_TRUE(first.ok()) << first.message;
    // Beside the scene, lines that lie within half a pen of the seams
    // between tiles (every 256 pixels), whose ink reaches into the next tile.
    const double perMm = settings.pngDotsPerInch / 25.4;
    // The inverse of pixelOf: pixels to millimetres, less the offset, divided by the scale. It
    // leaves out xy and yx, so it works only because the page is not turned; yy is negative and
    // turns y upward again.
    auto plan = [&](double px, double py) {
        const Affine2& m = first.toPaperMm;
        double x = px / perMm - m.x0, y = py / perMm - m.y0;
        return Point2{x / m.xx, y / m.yy};
    };
    auto walk = [&](PlotSink& sink) {
        scene(sink);
        sink.setColor(kBlack);
        for (double seam : {512.0, 768.0}) {
            for (double off : {-0.6, 0.6}) {
                Point2 across[] = {plan(300, seam + off), plan(1200, seam + off)};
                sink.polyline(across, Closure::Open);
                Point2 down[] = {plan(2 * seam + off, 300), plan(2 * seam + off, 1100)};
                sink.polyline(down, Closure::Open);
            }
        }
    };
    PlotResult result = writePlot(walk, settings, dir / "tiled.png");
    ASSERT_TRUE(result.ok()) << result.message;
    PngImage tiled(dir / "tiled.png");
    ASSERT_TRUE(tiled.isValid());

    cairo_surface_t* whole =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, tiled.width(), tiled.height());
    cairo_t* cr = cairo_create(whole);
    // A new image surface is filled with zeros, which is black in this format, so the paper has to
    // be painted white first.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    {
        Affine2 toDevice = result.toPaperMm;
        // All six coefficients are scaled, offsets included, because the transform's results are
        // millimetres and the surface counts pixels.
        for (double* v :
             {&toDevice.xx, &toDevice.xy, &toDevice.x0, &toDevice.yx, &toDevice.yy, &toDevice.y0})
            *v *= perMm;
        // The pen must be as wide as the one in the written plot, with one pixel as its least
        // width, or every stroke would differ. The block ends the sink's life before the context
        // it draws on is destroyed.
        CairoSink sink(cr, toDevice, std::max(settings.lineWeightMm * perMm, 1.0),
                       TextGlyphs::Cached);
        walk(sink);
    }
    cairo_destroy(cr);
    ASSERT_EQ(cairo_surface_write_to_png(whole, (dir / "whole.png").c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(whole);
    PngImage reference(dir / "whole.png");

    // Inside the window, where the plot does not clip. Cairo's edges may
    // differ by a few grey levels where a tile cuts a curve; a stroke lost,
    // doubled or shifted at a seam differs by far more.
    Pixel a = pixelOf(result, {1, 99}, settings.pngDotsPerInch);
    Pixel b = pixelOf(result, {99, 1}, settings.pngDotsPerInch);
    plot_test::RenderingDifference d = plot_test::compareRenderings(
        tiled, reference, 24, dir / "tiles-difference.png", static_cast<int>(a.x),
        static_cast<int>(a.y), static_cast<int>(b.x), static_cast<int>(b.y));
    for (const char* name : {"tiled.png", "whole.png", "tiles-difference.png"})
        plot_test::keepForViewing(dir / name);
    EXPECT_EQ(d.unmatched, 0) << "from pixel " << a.x << ", " << a.y;
    EXPECT_NEAR(d.inkRatio, 1.0, 1e-3);
    // At 200 dpi the page is about 2339 pixels wide. With fewer than five tiles across, the
    // vertical lines at 1024 would no longer lie on a seam.
    EXPECT_GT(tiled.width(), 1024) << "the page spans several tiles";
}
