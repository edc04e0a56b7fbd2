// Texts on raster plots: glyphs painted from the glyph cache's masks give
// the pixels their strokes and fills give, wherever and however a text sits.
#include "platform/cad/plot/CairoSink.h"
#include "platform/cad/plot/FontRegistry.h"

#include "tests/platform/cad/plot/PlotOutput.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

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

namespace {

// The texts drawn as the tiles of a PNG plot draw them: a 300 x 250 pixel
// tile of a page at (tx, ty), over stripes of colour, clipped to `clip`,
// with the glyph masks composited in place or through cairo. The tile's
// pixels, colour bytes only.
std::vector<std::uint32_t> drawTile(bool inPlace, int tx, int ty, const double clip[4]) {
    const int width = 300, height = 250;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    for (int i = 0; i < 12; ++i) {
        cairo_set_source_rgb(cr, (i * 37 % 255) / 255.0, (i * 91 % 255) / 255.0, 0.8);
        cairo_rectangle(cr, i * 25, 0, 25, height);
        cairo_fill(cr);
    }
    cairo_translate(cr, -tx, -ty);
    cairo_rectangle(cr, clip[0], clip[1], clip[2] - clip[0], clip[3] - clip[1]);
    cairo_clip(cr);
    {
        Affine2 toDevice{1.0, 0.0, 0.0, -1.0, 0.0, 600.0};
        CairoSink sink(cr, toDevice, 1.5, TextGlyphs::Cached);
        if (inPlace) {
            cairo_surface_flush(surface);
            DirectPixels pixels;
            pixels.data = cairo_image_surface_get_data(surface);
            pixels.stride = cairo_image_surface_get_stride(surface);
            pixels.originX = tx;
            pixels.originY = ty;
            pixels.width = width;
            pixels.height = height;
            pixels.clipLeft = clip[0];
            pixels.clipTop = clip[1];
            pixels.clipRight = clip[2];
            pixels.clipBottom = clip[3];
            sink.compositeGlyphsInto(pixels);
        }
        auto font = FontRegistry::shared().defaultFont();
        const Rgb colours[] = {{0, 0, 0}, {200, 0, 0}, {10, 120, 250}, {255, 255, 255}};
        int i = 0;
        for (double y = ty - 10; y < ty + height + 10; y += 13.7, ++i) {
            // Strokes between the texts, so that the order of painting shows.
            sink.setColor(colours[(i + 1) % 4]);
            const Point2 line[] = {{tx + 5.0, 600.0 - y}, {tx + 280.0, 600.0 - y - 3}};
            sink.polyline(line, Closure::Open);
            sink.setColor(colours[i % 4]);
            TextLayout layout(*font, i % 2 ? "PLOT TIME: 12/21/2026 7:41 PM" : "%%uA-12%%u Ø",
                              {4.0 + i % 5 * 2.3, 1.0, i % 3 == 0 ? 0.2 : 0.0});
            const double angle = i % 7 == 3 ? 0.4 : 0.0;
            sink.text(layout, Affine2{std::cos(angle), std::sin(angle), -std::sin(angle),
                                      std::cos(angle), tx - 20.0 + i * 3.1, 600.0 - y - 0.37 * i});
        }
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    std::vector<std::uint32_t> pixels;
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] &
                             0xffffffu);
    cairo_surface_destroy(surface);
    return pixels;
}

} // namespace

TEST(CairoSinkText, MasksCompositedInPlaceGiveThePixelsCairoGivesThem) {
    // Whole and fractional clips, tiles anywhere on the page, texts that
    // cross the clip and the tile's edges (those go through cairo).
    struct Case {
        int tx, ty;
        double clip[4];
    };
    const Case cases[] = {
        {0, 0, {0, 0, 300, 250}},
        {256, 512, {256, 512, 556, 762}},
        {100, 40, {110.5, 52.25, 390.75, 270.5}},
        {0, 0, {-1000, -1000, 1000, 1000}},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint32_t> viaCairo = drawTile(false, c.tx, c.ty, c.clip);
        const std::vector<std::uint32_t> inPlace = drawTile(true, c.tx, c.ty, c.clip);
        ASSERT_EQ(viaCairo.size(), inPlace.size());
        std::size_t differ = 0, inked = 0;
        for (std::size_t i = 0; i < viaCairo.size(); ++i) {
            differ += viaCairo[i] != inPlace[i];
            // The stripes under it: 25 pixels wide, blue at 0.8.
            const auto stripe = static_cast<std::uint32_t>(i % 300 / 25);
            const std::uint32_t under = (stripe * 37 % 255) << 16 | (stripe * 91 % 255) << 8 | 204;
            inked += inPlace[i] != under;
        }
        EXPECT_EQ(differ, 0u) << "tile at " << c.tx << "," << c.ty;
        EXPECT_GT(inked, 3000u) << "tile at " << c.tx << "," << c.ty;
    }
}
