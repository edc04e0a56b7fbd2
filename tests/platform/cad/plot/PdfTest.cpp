// PDF plots as readers see them: poppler's pdftotext finds what the drawing
// says, pdftoppm renders the page as the PNG plot draws it, and the file
// describes each glyph once.
#include "platform/cad/plot/Plot.h"

#include "platform/cad/db/entities/AcDbArc.h"
#include "platform/cad/db/entities/AcDbCircle.h"
#include "platform/cad/db/entities/AcDbLeader.h"
#include "platform/cad/db/entities/AcDbLine.h"
#include "platform/cad/db/entities/AcDbMText.h"
#include "platform/cad/db/entities/AcDbText.h"

#include "tests/platform/cad/plot/DrawingFixture.h"
#include "tests/platform/cad/plot/PlotOutput.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numbers>
#include <regex>

using namespace cad::plot;
using plot_test::DrawingFixture;
using plot_test::PngImage;
using testing::HasSubstr;

namespace {

constexpr double kDegree = std::numbers::pi / 180;

struct TextCase {
    const char* text;
    AcGePoint3d at;
    double height;
    double rotation = 0.0;
    double widthFactor = 1.0;
    double oblique = 0.0;
};

AcDbText* makeText(const TextCase& c) {
    auto* t = new AcDbText(c.at, c.text, AcDbObjectId::kNull, c.height, c.rotation);
    EXPECT_EQ(t->setWidthFactor(c.widthFactor), Acad::eOk);
    EXPECT_EQ(t->setOblique(c.oblique), Acad::eOk);
    return t;
}

// Plots the window (0,0)-(200,100) at 1.25 mm per unit on A4 landscape.
PlotSettings windowSettings(double dpi) {
    PlotSettings s;
    s.area = PlotArea::Window;
    s.windowCorner1 = {0, 0};
    s.windowCorner2 = {200, 100};
    s.scale = PlotScale::fixed(1.25);
    s.pngDotsPerInch = dpi;
    return s;
}

// pdftotext's output with its line breaks and runs of blanks as single
// blanks, so a phrase is found however it groups the words.
std::string flattened(const std::string& text) {
    return std::regex_replace(text, std::regex("[ \\t\\r\\n\\f]+"), " ");
}

} // namespace

TEST(PdfPlot, TextsAreFoundAndCopiedAsWritten) {
    DrawingFixture d;
    // A title block's drawing number, a plot stamp turned up the border, a
    // note with accents and the control codes' signs, a multiline note, and
    // characters drawn from the outline font.
    d.add(makeText({"DWG-4711-B", {120, 10, 0}, 6}));
    d.add(makeText({"PLOTTED 21.12.2026 14:05 BY jdoe", {195, 10, 0}, 2.5, 90 * kDegree}));
    d.add(
        makeText({"Größe naïve Ø12 %%c12 %%p0.05 45%%d", {10, 60, 0}, 3.5, 0, 0.8, 15 * kDegree}));
    d.add(makeText({"图纸 中文", {10, 40, 0}, 4}));
    auto* note = new AcDbMText;
    note->setLocation(AcGePoint3d(10, 90, 0));
    note->setTextHeight(3);
    note->setWidth(150);
    note->setContents("DRILL 4 HOLES\\PDEPTH 12 THRU");
    d.add(note);
    d.add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(200, 100, 0)));

    testing_support::TempDir dir("plot-pdf");
    DrawingPlotResult result = plot(d.db(), windowSettings(100), dir / "texts.pdf");
    ASSERT_TRUE(result.ok()) << result.message;
    plot_test::keepForViewing(dir / "texts.pdf");
    const double w = 297 * 72 / 25.4, h = 210 * 72 / 25.4;
    EXPECT_EQ(plot_test::pdfProblems(dir / "texts.pdf", w, h), "");

    const std::string text = flattened(plot_test::pdfText(dir / "texts.pdf"));
    for (const char* expected :
         {"DWG-4711-B", "PLOTTED 21.12.2026 14:05 BY jdoe", "Größe naïve Ø12 ⌀12 ±0.05 45°",
          "图纸 中文", "DRILL 4 HOLES", "DEPTH 12 THRU"})
        EXPECT_THAT(text, HasSubstr(expected)) << text;
}

// The page a PDF viewer shows is the page the PNG plot draws: the same
// strokes, as heavy, within a pixel (viewers place cached glyphs on whole
// pixels). The pen of a text is the plot's line weight whatever the text's
// height, stretch, slant, angle or mirroring.
TEST(PdfPlot, PageRendersAsThePngPlot) {
    DrawingFixture d;
    const std::vector<TextCase> texts = {
        {"SMALL 2.5", {5, 5, 0}, 2.5},
        {"TALL 12", {5, 15, 0}, 12},
        {"HUGE", {100, 55, 0}, 30},
        {"NARROW 0.6", {5, 35, 0}, 5, 0, 0.6},
        {"SLANTED", {5, 45, 0}, 5, 0, 1.0, 20 * kDegree},
        {"TURNED 30", {70, 5, 0}, 5, 30 * kDegree},
        {"UPSIDE", {190, 95, 0}, 5, 180 * kDegree, 1.4},
        {"中文 ÄÖÜ", {5, 80, 0}, 6},
    };
    for (const TextCase& c : texts)
        d.add(makeText(c));
    d.add(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(200, 100, 0)));
    d.add(new AcDbCircle(AcGePoint3d(150, 30, 0), AcGeVector3d::kZAxis, 15));
    d.add(new AcDbArc(AcGePoint3d(150, 30, 0), 20, 0.2, 2.5));
    auto* leader = new AcDbLeader;
    leader->appendVertex(AcGePoint3d(100, 40, 0));
    leader->appendVertex(AcGePoint3d(120, 50, 0));
    leader->appendVertex(AcGePoint3d(140, 50, 0));
    d.add(leader);

    constexpr double kDpi = 150;
    testing_support::TempDir dir("plot-pdf");
    PlotSettings settings = windowSettings(kDpi);
    DrawingPlotResult png = plot(d.db(), settings, dir / "page.png");
    ASSERT_TRUE(png.ok()) << png.message;
    DrawingPlotResult pdf = plot(d.db(), settings, dir / "page.pdf");
    ASSERT_TRUE(pdf.ok()) << pdf.message;
    std::filesystem::path rendered = plot_test::renderPdf(dir / "page.pdf", kDpi);
    ASSERT_FALSE(rendered.empty()) << "pdftoppm could not render the plot";

    PngImage fromPng(dir / "page.png");
    PngImage fromPdf(rendered);
    ASSERT_TRUE(fromPng.isValid() && fromPdf.isValid());
    EXPECT_NEAR(fromPdf.width(), fromPng.width(), 1);
    EXPECT_NEAR(fromPdf.height(), fromPng.height(), 1);
    plot_test::RenderingDifference page =
        plot_test::compareRenderings(fromPdf, fromPng, 128, dir / "page-difference.png");
    for (const char* name : {"page.png", "page.pdf", "page-rendered.png", "page-difference.png"})
        plot_test::keepForViewing(dir / name);
    EXPECT_EQ(page.unmatched, 0) << "see page-difference.png in plot-output";
    EXPECT_NEAR(page.inkRatio, 1.0, 0.08);

    // Each text as heavy as in the PNG: a pen that grew or shrank with the
    // text's size or shape shows here even where the page's sum hides it.
    auto px = [&](double x, double y) { return png.toPaperMm.apply({x, y}) * (kDpi / 25.4); };
    struct Region {
        const char* name;
        Point2 a, b;
    };
    for (const Region& r :
         {Region{"SMALL 2.5", {4, 4}, {40, 8}}, Region{"TALL 12", {4, 14}, {90, 28}},
          Region{"HUGE", {99, 54}, {200, 86}}, Region{"NARROW", {4, 34}, {40, 41}},
          Region{"SLANTED", {4, 44}, {45, 51}}}) {
        Point2 a = px(r.a.x, r.a.y), b = px(r.b.x, r.b.y);
        plot_test::RenderingDifference inRegion = plot_test::compareRenderings(
            fromPdf, fromPng, 128, {}, static_cast<int>(std::min(a.x, b.x)),
            static_cast<int>(std::min(a.y, b.y)), static_cast<int>(std::max(a.x, b.x)),
            static_cast<int>(std::max(a.y, b.y)));
        EXPECT_NEAR(inRegion.inkRatio, 1.0, 0.1) << r.name;
    }
}

// Five hundred texts in two heights: two fonts, each glyph described once,
// one text-showing operator per text, and a file a fraction of the size the
// glyphs' strokes would take as paths.
TEST(PdfPlot, GlyphsAreDescribedOncePerFont) {
    DrawingFixture d;
    for (int i = 0; i < 500; ++i) {
        std::string label = "PART-" + std::to_string(1000 + i % 9);
        d.add(makeText({label.c_str(), {(i % 25) * 8.0, (i / 25) * 5.0, 0}, i % 2 ? 1.5 : 2.0}));
    }
    testing_support::TempDir dir("plot-pdf");
    PlotSettings settings;
    DrawingPlotResult result = plot(d.db(), settings, dir / "parts.pdf");
    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(plot_test::pdfProblems(dir / "parts.pdf", 297 * 72 / 25.4, 210 * 72 / 25.4), "");

    const std::string file = testing_support::readFile(dir / "parts.pdf");
    auto count = [](const std::string& s, const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count(file, "/Subtype /Type3"), 2u);
    // P A R T - 1 0 0 0..8: 14 characters per font.
    std::size_t procedures = 0;
    for (const std::string& stream : plot_test::pdfStreams(dir / "parts.pdf"))
        procedures += count(stream, " d1\n");
    EXPECT_EQ(procedures, 2u * 14);
    EXPECT_EQ(count(file, "/ToUnicode"), 2u);
    const std::string content = plot_test::pdfPageContent(dir / "parts.pdf");
    ASSERT_FALSE(content.empty());
    EXPECT_EQ(count(content, "Tj\n"), 500u);
    // Not one glyph's stroke is on the page itself.
    EXPECT_EQ(count(content, " l\n"), 0u) << content.substr(0, 2000);
    EXPECT_LT(file.size(), 20000u);

    const std::string text = flattened(plot_test::pdfText(dir / "parts.pdf"));
    EXPECT_THAT(text, HasSubstr("PART-1000"));
    EXPECT_THAT(text, HasSubstr("PART-1008"));
}
