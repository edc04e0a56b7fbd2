// Texts on raster plots: glyphs painted from the glyph cache's masks give
// the pixels their strokes and fills give, wherever and however a text sits.
#include "platform/cad/plot/CairoSink.h"
#include "platform/cad/plot/FontRegistry.h"

#include "tests/platform/cad/plot/PlotOutput.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <numbers>
#include <string>

using namespace cad::plot;

namespace {

struct Placed {
    const char* text;
    Point2 at;     // device pixels
    double height; // device pixels
    double angle = 0.0;
    double widthFactor = 1.0;
    double oblique = 0.0;
};

// Draws the texts on a white page of 900 x 600 pixels and writes it.
void drawPage(TextGlyphs glyphs, const std::vector<Placed>& texts,
              const std::filesystem::path& png) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 900, 600);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    {
        // Plan y up, the page y down, as the plot maps them.
        Affine2 toDevice{1.0, 0.0, 0.0, -1.0, 0.0, 600.0};
        CairoSink sink(cr, toDevice, 1.5, glyphs);
        auto font = FontRegistry::shared().defaultFont();
        int i = 0;
        for (const Placed& p : texts) {
            sink.setColor(++i % 3 == 0 ? Rgb{200, 0, 0} : Rgb{0, 0, 0});
            TextLayout layout(*font, p.text, {p.height, p.widthFactor, p.oblique});
            double c = std::cos(p.angle), s = std::sin(p.angle);
            sink.text(layout, Affine2{c, s, -s, c, p.at.x, 600.0 - p.at.y});
        }
    }
    cairo_destroy(cr);
    ASSERT_EQ(cairo_surface_write_to_png(surface, png.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
}

} // namespace

TEST(CairoSinkText, CachedGlyphsPaintThePixelsOfTheirPaths) {
    const double degree = std::numbers::pi / 180;
    std::vector<Placed> texts = {
        // The same glyphs again and again, at every fraction of a pixel.
        {"PART-1234 PART-1234", {10.0, 20.0}, 9},
        {"PART-1234 PART-1234", {10.37, 40.81}, 9},
        {"PART-1234 PART-1234", {10.5, 60.5}, 9},
        {"%%uUnderlined%%u and %%oover%%o", {10.13, 85.0}, 12},
        {"Größe Ø12 %%c12 %%p0.05 45%%d", {10.0, 110.3}, 14},
        {"NARROW", {10.0, 140.0}, 14, 0, 0.6},
        {"SLANTED", {10.0, 170.0}, 14, 0, 1.0, 20 * degree},
        {"TURNED", {300.0, 100.0}, 16, 33 * degree},
        {"中文 ÄÖÜ", {10.0, 210.0}, 20},
        // Larger than any mask kept: drawn as paths.
        {"BIG", {300.0, 300.0}, 280},
    };
    testing_support::TempDir dir("plot-cairo");
    drawPage(TextGlyphs::AsPaths, texts, dir / "paths.png");
    drawPage(TextGlyphs::Cached, texts, dir / "cached.png");
    plot_test::PngImage paths(dir / "paths.png");
    plot_test::PngImage cached(dir / "cached.png");
    ASSERT_TRUE(paths.isValid() && cached.isValid());
    // A glyph lands within 1/16 pixel of its paths: a few grey levels on
    // its antialiased edges, never a stroke more or less.
    plot_test::RenderingDifference d =
        plot_test::compareRenderings(cached, paths, 40, dir / "cached-difference.png");
    for (const char* name : {"paths.png", "cached.png", "cached-difference.png"})
        plot_test::keepForViewing(dir / name);
    EXPECT_EQ(d.unmatched, 0);
    EXPECT_NEAR(d.inkRatio, 1.0, 0.02);
    EXPECT_GT(paths.inkIn(300, 20, 600, 300), 1000) << "the big text is drawn";
}
