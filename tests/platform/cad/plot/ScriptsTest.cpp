// Characters beyond the Latin stroke fonts: Cyrillic and Greek from the
// Hershey fonts that have them, everything else from outline fonts, and
// the open box for what no font has; drawn where they are measured.
#include "platform/cad/plot/ExtentsSink.h"
#include "platform/cad/plot/FontRegistry.h"
#include "platform/cad/plot/JhfReader.h"
#include "platform/cad/plot/MTextLayout.h"
#include "platform/cad/plot/PlotWriter.h"
#include "platform/cad/plot/TextBox.h"
#include "platform/cad/plot/TextShaping.h"

#include "tests/platform/cad/plot/PlotOutput.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

using namespace cad::plot;
using plot_test::PngImage;
using testing::HasSubstr;

namespace {

std::shared_ptr<const StrokeFont> hershey(const std::string& stem) {
    JhfResult r = readJhfFile(FontRegistry::defaultFolder() / (stem + ".jhf"));
    EXPECT_TRUE(r) << r.error;
    return r.font;
}

bool sameStrokes(const Glyph& a, const Glyph& b) {
    return a.points == b.points && a.strokeEnds == b.strokeEnds && a.advance == b.advance;
}

// Every decoded character of the text, with whether it drew as the box.
std::vector<char32_t> boxed(const StrokeFont& font, std::string_view text) {
    TextLayout layout(font, text, TextShape{});
    std::vector<char32_t> out;
    for (const PlacedGlyph& g : layout.glyphs()) {
        if (g.glyph == &font.replacement())
            out.push_back(g.code);
    }
    return out;
}

} // namespace

// The two Cyrillic files order their letters differently, and so do the two
// simplex Greek ones; read off the glyphs independently, their tables must
// name every letter both files hold with the same strokes (Й, which
// cyrillic.jhf lacks and gets made with a breve, is left out).
TEST(HersheyLetters, FontsOfOneAlphabetAgreeOnEveryLetterTheyShare) {
    struct Pair {
        const char* a;
        const char* b;
        std::u32string letters;
        std::size_t atLeastShared;
    };
    const Pair pairs[] = {
        {"cyrillic", "cyrilc_1", U"АБВГДЕЖЗИКЛМНОПРСТУФХЦЧШЩабвгдежзиклмнопрстуфхцчшщ", 48},
        {"greeks", "greek", U"ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩαβγδεζηθικλμνξοπρστυφχψω", 46},
    };
    for (const Pair& p : pairs) {
        auto a = hershey(p.a);
        auto b = hershey(p.b);
        ASSERT_TRUE(a && b);
        std::size_t shared = 0;
        for (char32_t c : p.letters) {
            const Glyph* ga = a->ownGlyph(c);
            const Glyph* gb = b->ownGlyph(c);
            if (!ga || !gb)
                continue;
            ++shared;
            EXPECT_TRUE(sameStrokes(*ga, *gb))
                << p.a << " and " << p.b << " differ at U+" << std::hex << int(c);
        }
        EXPECT_GE(shared, p.atLeastShared) << p.a << " / " << p.b;
    }
}

TEST(HersheyLetters, RussianAndGreekAreStrokesInTheFontOfTheTextsWeight) {
    FontRegistry fonts(FontRegistry::defaultFolder());
    auto simplex = fonts.font("txt");
    auto complex = fonts.font("romanc");
    const char* russian = "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя";
    const char* greek = "ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩαβγδεζηθικλμνξοπρστυφχψω άέήίόύώ";
    for (const auto& font : {simplex, complex}) {
        for (const char* text : {russian, greek}) {
            TextLayout layout(*font, text, TextShape{});
            EXPECT_EQ(layout.loopCount(), 0u) << "stroke glyphs only: " << text;
            EXPECT_THAT(boxed(*font, text), testing::IsEmpty()) << text;
        }
    }
    // Ukrainian too, in the simplex weight.
    const char* ukrainian = "Їжак, ґанок, єнот, Ірпінь, Ґ Є ї";
    EXPECT_THAT(boxed(*simplex, ukrainian), testing::IsEmpty());
    EXPECT_EQ(TextLayout(*simplex, ukrainian, TextShape{}).loopCount(), 0u);
    EXPECT_LT(simplex->glyph(0x0457).ink.upperRight().y, simplex->glyph(U'Ї').ink.upperRight().y);
    // Small letters are small: all but those with an ascender (б, ф) or a mark
    // stay within the x-height (the о's), capitals reach the cap line.
    for (const auto& font : {simplex, complex}) {
        const double xHeight = font->glyph(U'о').ink.upperRight().y;
        for (char32_t c : std::u32string_view(U"авгдежзиклмнопрстухцчшщъыьэюя"))
            EXPECT_LE(font->glyph(c).ink.upperRight().y, xHeight + 0.05) << std::hex << int(c);
        for (char32_t c : std::u32string_view(U"АБВГДЕЖЗИКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"))
            EXPECT_NEAR(font->glyph(c).ink.upperRight().y, 1.0, 0.06) << std::hex << int(c);
    }
    // Greek follows the weight: the simplex Omega is greeks', the complex
    // one greekc's; Latin letters stay the style's own.
    auto greeks = hershey("greeks");
    auto greekc = hershey("greekc");
    EXPECT_TRUE(sameStrokes(simplex->glyph(U'Ω'), *greeks->ownGlyph(U'X')));
    EXPECT_TRUE(sameStrokes(complex->glyph(U'Ω'), *greekc->ownGlyph(U'X')));
    EXPECT_FALSE(sameStrokes(simplex->glyph(U'Ω'), complex->glyph(U'Ω')));
    EXPECT_TRUE(sameStrokes(simplex->glyph(U'X'), *hershey("rowmans")->ownGlyph(U'X')));
    // Complex texts take Debian's Cyrillic: Я is not among cyrilc_1's 26
    // letters, it comes from the other file.
    EXPECT_TRUE(sameStrokes(complex->glyph(U'Я'), *hershey("cyrillic")->ownGlyph(U'^')));
    EXPECT_TRUE(sameStrokes(complex->glyph(U'П'), *hershey("cyrilc_1")->ownGlyph(U'P')));
    // Simplex texts take the Cyrillic made on the simplex grid: shared
    // letters are the Latin and Greek glyphs themselves.
    EXPECT_TRUE(sameStrokes(simplex->glyph(U'А'), *hershey("rowmans")->ownGlyph(U'A')));
    EXPECT_TRUE(sameStrokes(simplex->glyph(U'р'), *hershey("rowmans")->ownGlyph(U'p')));
    EXPECT_TRUE(sameStrokes(simplex->glyph(U'П'), *greeks->ownGlyph(U'P')));
    EXPECT_FALSE(sameStrokes(simplex->glyph(U'Я'), complex->glyph(U'Я')));
}

// The signs of engineering texts stay in the stroke fonts: superscript
// digits made from the font's digits, micro, ohm and increment from Greek.
TEST(HersheyLetters, UnitsAndSignsAreStrokes) {
    FontRegistry fonts(FontRegistry::defaultFolder());
    auto font = fonts.font("txt");
    const char* text = "12 m² 3 m³ x⁰¹⁴⁵⁶⁷⁸⁹ 10 µm 5 Ω ∆x";
    TextLayout layout(*font, text, TextShape{});
    EXPECT_EQ(layout.loopCount(), 0u);
    EXPECT_THAT(boxed(*font, text), testing::IsEmpty());
    const Glyph& two = font->glyph(U'2');
    const Glyph& squared = font->glyph(0x00B2);
    EXPECT_NEAR(squared.ink.upperRight().y, two.ink.upperRight().y, 1e-12);
    EXPECT_NEAR(squared.ink.height(), 0.6 * two.ink.height(), 1e-12);
    EXPECT_GT(squared.ink.lowerLeft().y, 0.3) << "raised off the baseline";
    EXPECT_TRUE(sameStrokes(font->glyph(0x00B5), font->glyph(U'μ')));
    EXPECT_TRUE(sameStrokes(font->glyph(0x2126), font->glyph(U'Ω')));
    EXPECT_TRUE(sameStrokes(font->glyph(0x2206), font->glyph(U'Δ')));
}

TEST(OutlineGlyphs, OtherScriptsAreFilledOutlinesOnTheBaseline) {
    FontRegistry fonts(FontRegistry::defaultFolder());
    auto font = fonts.font("txt");
    for (const char* text : {"日本語", "한국어", "שלום", "→∑∞"}) {
        TextLayout layout(*font, text, TextShape{2.0, 1.0, 0.0});
        EXPECT_THAT(boxed(*font, text), testing::IsEmpty()) << text;
        EXPECT_EQ(layout.strokeCount(), 0u) << text;
        ASSERT_GT(layout.loopCount(), 0u) << text;
        Box2 loops;
        for (std::size_t i = 0; i < layout.loopCount(); ++i) {
            EXPECT_GE(layout.loop(i).size(), 3u);
            for (Point2 p : layout.loop(i))
                loops.add(p);
        }
        EXPECT_EQ(layout.box().lowerLeft(), loops.lowerLeft()) << "the box is of the ink";
        EXPECT_EQ(layout.box().upperRight(), loops.upperRight());
        EXPECT_GT(layout.box().height(), 1.0) << text;
        EXPECT_LT(layout.box().height(), 3.5) << "about as tall as capitals 2 high: " << text;
        EXPECT_GT(layout.advance(), layout.box().upperRight().x * 0.9) << text;
    }
    // An ideograph stands on the baseline as a capital does, its foot a
    // little below it at most.
    TextLayout ideograph(*font, "日", TextShape{});
    EXPECT_NEAR(ideograph.box().lowerLeft().y, 0.0, 0.2);
}

TEST(OutlineGlyphs, StretchAndSlantApplyToOutlinesAsToStrokes) {
    auto font = FontRegistry::shared().font("txt");
    TextLayout plain(*font, "日", TextShape{1.0, 1.0, 0.0});
    TextLayout shaped(*font, "日", TextShape{1.0, 2.0, 0.5});
    ASSERT_EQ(plain.loopCount(), shaped.loopCount());
    const double shear = std::tan(0.5);
    for (std::size_t i = 0; i < plain.loopCount(); ++i) {
        auto a = plain.loop(i);
        auto b = shaped.loop(i);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t k = 0; k < a.size(); ++k) {
            EXPECT_NEAR(b[k].x, 2.0 * a[k].x + shear * a[k].y, 1e-12);
            EXPECT_NEAR(b[k].y, a[k].y, 1e-12);
        }
    }
    // The glyph's own loops map onto the layout's by glyphToLayout.
    const PlacedGlyph& g = shaped.glyphs()[0];
    Affine2 m = shaped.glyphToLayout(g.penX);
    EXPECT_EQ(m.apply(g.glyph->loop(0)[0]), shaped.loop(g.loopBegin)[0]);
}

TEST(OutlineGlyphs, ACharacterNoFontHasIsTheOpenBox) {
    FontRegistry fonts(FontRegistry::defaultFolder());
    auto font = fonts.font("txt");
    // A private-use code point of the last plane, which no font fills.
    const char* none = "\xf4\x8f\xbf\xbd";
    EXPECT_THAT(boxed(*font, none), testing::ElementsAre(char32_t{0x10FFFD}));
    std::optional<TextBox> box = textBox("txt", none, 2.0, 1.0, 0.0, &fonts);
    ASSERT_TRUE(box);
    EXPECT_DOUBLE_EQ(box->upperRight.y, 2.0);
    EXPECT_DOUBLE_EQ(box->upperRight.x, 2.0 * font->replacement().ink.upperRight().x);
}

TEST(OutlineGlyphs, AMissingOutlineFontDrawsBoxesAndIsReportedOnce) {
    std::vector<std::string> reports;
    FontRegistry fonts(FontRegistry::defaultFolder(),
                       [&](const std::string& m) { reports.push_back(m); },
                       {"/nonexistent/NoSuchFont.ttf"});
    auto font = fonts.font("txt");
    EXPECT_EQ(boxed(*font, "日本語").size(), 3u);
    EXPECT_EQ(boxed(*font, "語 → x").size(), 2u);
    EXPECT_THAT(boxed(*font, "Привет Αλφα"), testing::IsEmpty()) << "Hershey still draws these";
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_THAT(reports[0], HasSubstr("/nonexistent/NoSuchFont.ttf"));
    EXPECT_THAT(reports[0], HasSubstr("boxes"));
}

// The plot of each line inks where its text box says and nowhere else, and
// the extents the plot fits to count the outlines.
TEST(ScriptPlots, InkLiesWhereTheTextBoxSays) {
    const char* lines[] = {"Привет", "Αλφα", "日本語", "Größe Привет Αλφα 日本語 ≈"};
    const double height = 10.0;
    testing_support::TempDir dir("plot-scripts");
    auto font = FontRegistry::shared().font("txt");
    auto at = [&](int i) {
        Affine2 m;
        m.x0 = 10;
        m.y0 = 100 - 25.0 * (i + 1);
        return m;
    };
    auto walk = [&](PlotSink& sink) {
        for (int i = 0; i < 4; ++i)
            sink.text(TextLayout(*font, lines[i], TextShape{height, 1.0, 0.0}), at(i));
    };
    ExtentsSink extents;
    walk(extents);
    PlotSettings settings;
    settings.area = PlotArea::Window;
    settings.windowCorner1 = {0, -10};
    settings.windowCorner2 = {300, 100};
    settings.pngDotsPerInch = 100;
    std::filesystem::path file = dir / "scripts.png";
    PlotResult r = writePlot(walk, settings, file);
    ASSERT_TRUE(r.ok()) << r.message;
    plot_test::keepForViewing(file);
    PngImage png(file);
    ASSERT_TRUE(png.isValid());
    auto px = [&](Point2 p) {
        Point2 mm = r.toPaperMm.apply(p);
        return Point2{mm.x * 100 / 25.4, mm.y * 100 / 25.4};
    };
    Box2 all;
    for (int i = 0; i < 4; ++i) {
        EXPECT_THAT(boxed(*font, lines[i]), testing::IsEmpty()) << lines[i];
        std::optional<TextBox> box = textBox("txt", lines[i], height, 1.0, 0.0);
        ASSERT_TRUE(box);
        Point2 ll = at(i).apply(box->lowerLeft), ur = at(i).apply(box->upperRight);
        all.add(ll);
        all.add(ur);
        Point2 a = px(ll), b = px(ur);
        // The ink's own box in pixels, searched well around the measured one.
        const int x0 = int(std::min(a.x, b.x)) - 30, x1 = int(std::max(a.x, b.x)) + 30;
        const int y0 = int(std::min(a.y, b.y)) - 15, y1 = int(std::max(a.y, b.y)) + 15;
        int inkX0 = 1 << 30, inkX1 = -1, inkY0 = 1 << 30, inkY1 = -1;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                if (png.at(x, y) == Rgb{255, 255, 255})
                    continue;
                inkX0 = std::min(inkX0, x), inkX1 = std::max(inkX1, x);
                inkY0 = std::min(inkY0, y), inkY1 = std::max(inkY1, y);
            }
        }
        ASSERT_GE(inkX1, 0) << "ink for " << lines[i];
        // Within the pen's width and a pixel of rounding.
        const double slack = 3.0;
        EXPECT_NEAR(inkX0, std::min(a.x, b.x), slack) << lines[i];
        EXPECT_NEAR(inkX1, std::max(a.x, b.x), slack) << lines[i];
        EXPECT_NEAR(inkY0, std::min(a.y, b.y), slack) << lines[i];
        EXPECT_NEAR(inkY1, std::max(a.y, b.y), slack) << lines[i];
        // Filled, not outlined: the middle of the first ideograph's thick
        // frame is dark in a fill (an outline would leave it white).
        if (std::string_view(lines[i]) == "日本語") {
            EXPECT_GT(png.inkIn(a.x, a.y, a.x + (b.x - a.x) / 3, b.y), 400);
        }
    }
    EXPECT_NEAR(extents.box().lowerLeft().x, all.lowerLeft().x, 1e-9);
    EXPECT_NEAR(extents.box().upperRight().x, all.upperRight().x, 1e-9);
    EXPECT_NEAR(extents.box().lowerLeft().y, all.lowerLeft().y, 1e-9);
    EXPECT_NEAR(extents.box().upperRight().y, all.upperRight().y, 1e-9);
}

// Multiline texts wrap other scripts by the glyphs they draw with: Russian
// at blanks, Japanese between any two characters.
TEST(ScriptMText, WrapsByTheWidthsOfTheGlyphsDrawn) {
    auto font = FontRegistry::shared().font("txt");
    const double h = 2.0;
    auto advance = [&](std::string_view text) {
        return TextLayout(*font, text, TextShape{h, 1, 0}).advance();
    };
    auto texts = [](const MTextLayout& m) {
        std::vector<std::u32string> out;
        for (const MTextLayout::Line& line : m.lines()) {
            out.emplace_back();
            for (const PlacedGlyph& g : line.layout.glyphs())
                out.back() += g.code;
        }
        return out;
    };
    MTextLayout japanese(*font, "日本語日本語", MTextShape{TextShape{h, 1, 0}, advance("日本")});
    EXPECT_THAT(texts(japanese), testing::ElementsAre(U"日本", U"語日", U"本語"));
    MTextLayout mixed(*font, "Größe 日本語", MTextShape{TextShape{h, 1, 0}, advance("Größe 日")});
    EXPECT_THAT(texts(mixed), testing::ElementsAre(U"Größe 日", U"本語"));
    MTextLayout russian(*font, "Привет мир", MTextShape{TextShape{h, 1, 0}, advance("Привет м")});
    EXPECT_THAT(texts(russian), testing::ElementsAre(U"Привет", U"мир"));
    MTextLayout whole(*font, "Привет мир", MTextShape{TextShape{h, 1, 0}, advance("Привет мир")});
    EXPECT_EQ(whole.lines().size(), 1u);
    // Arabic is measured joined, as drawn: the letters alone would not fit.
    const double joined = advance("مرحبا بالعالم");
    double alone = 0.0;
    for (char32_t c : std::u32string_view(U"مرحبا بالعالم"))
        alone += font->glyph(c).advance * h;
    ASSERT_GT(alone, joined * 1.05);
    MTextLayout arabic(*font, "مرحبا بالعالم يا", MTextShape{TextShape{h, 1, 0}, joined});
    ASSERT_EQ(arabic.lines().size(), 2u);
    EXPECT_EQ(arabic.lines()[0].layout.glyphs().size(), 13u) << "two words on the first line";
}

namespace {

struct Shaping {
    const char* text;
    // The characters the glyphs stand for, left to right, and what is drawn
    // for them (0: nothing).
    std::u32string sources;
    std::u32string shown;
};

class TextShapingCases : public testing::TestWithParam<Shaping> {};

} // namespace

TEST_P(TextShapingCases, PutsRightToLeftRunsInDrawingOrderAndJoinsArabic) {
    const Shaping& c = GetParam();
    std::vector<TextChar> chars = decodeText(c.text);
    std::u32string sources, shown;
    for (const ShapedChar& s : shapeForDisplay(chars)) {
        sources += s.source;
        shown += s.shown.code;
    }
    EXPECT_EQ(sources, c.sources) << c.text;
    EXPECT_EQ(shown, c.shown.empty() ? c.sources : c.shown) << c.text;
    // The layout draws them so: its glyphs are those of the shown codes.
    auto font = FontRegistry::shared().font("txt");
    TextLayout layout(*font, c.text, TextShape{});
    ASSERT_EQ(layout.glyphs().size(), sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const PlacedGlyph& g = layout.glyphs()[i];
        EXPECT_EQ(g.code, sources[i]);
        const char32_t drawn = c.shown.empty() ? sources[i] : c.shown[i];
        if (drawn != 0)
            EXPECT_EQ(g.glyph, &font->glyph(drawn)) << i;
        else
            EXPECT_TRUE(g.glyph->ink.isEmpty() && g.glyph->advance == 0.0) << i;
        EXPECT_NE(g.glyph, &font->replacement()) << c.text << " " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextShapingCases,
    testing::Values(Shaping{"abc 12", U"abc 12", {}}, Shaping{"שלום", U"םולש", {}},
                    Shaping{"abc שלום 12 def", U"abc 12 םולש def", {}},
                    Shaping{"123 שלום", U"123 םולש", {}},
                    Shaping{"שלום 3.14 עולם", U"םלוע 3.14 םולש", {}},
                    Shaping{"(שלום)", U"(םולש)", {}}, Shaping{"א(ב)ג", U"ג)ב(א", U"ג(ב)א"},
                    // Seen begins, lam-alef joins it at the end, meem
                    // stands alone after the alef.
                    Shaping{"سلام", U"مالس", std::u32string{0xFEE1, 0, 0xFEFC, 0xFEB3}},
                    Shaping{"بيت", U"تيب", U"\uFE96\uFEF4\uFE91"},
                    Shaping{"دار", U"راد", U"\uFEAD\uFE8D\uFEA9"},
                    Shaping{"x بيت 5", U"x 5 تيب", U"x 5 \uFE96\uFEF4\uFE91"}));
