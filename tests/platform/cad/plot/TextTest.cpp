// Decoding of text strings, single-line layout and the text box measurement
// that the host's text box hands to plug-ins.
#include "platform/cad/plot/ExtentsSink.h"
#include "platform/cad/plot/FontRegistry.h"
#include "platform/cad/plot/Plot.h"
#include "platform/cad/plot/TextBox.h"
#include "platform/cad/plot/TextDecoder.h"
#include "platform/cad/plot/TextLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace cad::plot;

namespace {

// Only the code points are kept, so the cases below say nothing about decorations: the codes in
// "%%uAB%%u" leave no character behind and the result is plain AB.
std::u32string codes(std::string_view text) {
    std::u32string out;
    for (const TextChar& c : decodeText(text))
        out += c.code;
    return out;
}

struct Decoding {
    const char* text;
    std::u32string expected;
};

} // namespace

class DecodeText : public testing::TestWithParam<Decoding> {};

TEST_P(DecodeText, GivesTheCharactersShown) {
    EXPECT_EQ(codes(GetParam().text), GetParam().expected);
}

// The signs after %% work in either case, and digits give a character number: %%065 is 65, A, and
// %%66 is 66, B. A code that is not known, or cut off, stays as typed. \U+ takes four hex digits,
// so the x after 00D8 is a letter of its own, and the G in 00G8 leaves the whole text as it was.
// Bytes that are not valid UTF-8 give one U+FFFD each: two for the overlong C0 AF and for the
// cut-off E4 B8, three for the surrogate ED A0 80.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeText,
    testing::Values(Decoding{"", U""}, Decoding{"AB", U"AB"}, Decoding{"45%%d", U"45\u00B0"},
                    Decoding{"%%D%%P%%C", U"\u00B0\u00B1\u2300"}, Decoding{"%%p0.1", U"\u00B10.1"},
                    Decoding{"%%c12", U"\u230012"}, Decoding{"100%%%", U"100%"},
                    Decoding{"%%065%%66", U"AB"}, Decoding{"%%x", U"%%x"}, Decoding{"50%", U"50%"},
                    Decoding{"%%", U"%%"}, Decoding{"%%uAB%%u", U"AB"},
                    Decoding{"\xc3\x98 \xc2\xb0 \xc2\xb1", U"\u00D8 \u00B0 \u00B1"},
                    Decoding{"\xe4\xb8\xad", U"\u4E2D"}, Decoding{"\\U+00D8x", U"\u00D8x"},
                    Decoding{"\\U+00G8", U"\\U+00G8"}, Decoding{"a\xffz", U"a\uFFFDz"},
                    Decoding{"\xc0\xaf", U"\uFFFD\uFFFD"}, Decoding{"\xe4\xb8", U"\uFFFD\uFFFD"},
                    Decoding{"\xed\xa0\x80", U"\uFFFD\uFFFD\uFFFD"}));

TEST(DecodeText, UnderlineAndOverlineSwitchPerCharacter) {
    // The codes yield no entries of their own, hence four characters. The first %%u sets underline
    // from b on, %%o adds overline at c, and the second %%u takes only the underline away, so d
    // keeps its overline.
    std::vector<TextChar> chars = decodeText("a%%ub%%oc%%ud");
    ASSERT_EQ(chars.size(), 4u);
    EXPECT_EQ(chars[0].decoration, Decoration::None);
    EXPECT_EQ(chars[1].decoration, Decoration::Underline);
    EXPECT_EQ(chars[2].decoration, Decoration::Underline | Decoration::Overline);
    EXPECT_EQ(chars[3].decoration, Decoration::Overline);
}

namespace {

// Roman simplex, whose H spans 21 units with its strokes 4 and 18 units right
// of the pen (see rowmans.jhf: "G]KFK[ RYFY[ RKPYP"), and whose pen moves 22
// units per H and 16 per space.
struct Measure {
    // Also becomes the name of the test case, so it has to be unique and made of letters, digits
    // and underscores, as GoogleTest requires.
    const char* name;
    const char* text;
    double height;
    double widthFactor;
    // Degrees keep the table readable; the test turns them into the radians that textBox takes.
    double obliqueDegrees;
    TextBox expected;
};

class TextBoxOf : public testing::TestWithParam<Measure> {};

} // namespace

TEST_P(TextBoxOf, MatchesTheGlyphMetrics) {
    const Measure& m = GetParam();
    std::optional<TextBox> box =
        textBox("txt", m.text, m.height, m.widthFactor, m.obliqueDegrees * std::numbers::pi / 180);
    ASSERT_TRUE(box);
    EXPECT_NEAR(box->lowerLeft.x, m.expected.lowerLeft.x, 1e-9);
    EXPECT_NEAR(box->lowerLeft.y, m.expected.lowerLeft.y, 1e-9);
    EXPECT_NEAR(box->upperRight.x, m.expected.upperRight.x, 1e-9);
    EXPECT_NEAR(box->upperRight.y, m.expected.upperRight.y, 1e-9);
}

// At height 21 one font unit is one drawing unit. HH ends at 22 + 18 = 40, and a width factor of
// 0.5 halves x only. A slant moves a point by y times the tangent: at 45 degrees the top of the
// right stem goes to 18 + 21 = 39 while the foot of the left one stays at 4; at -45 the left top
// goes to 4 - 21 = -17. A slant of 89 degrees is measured as 85. Blanks have width but no height.
// Underline and overline lie 0.2 heights outside the letter, 4.2 here, and span the full pen
// advance of 22.
INSTANTIATE_TEST_SUITE_P(
    Table, TextBoxOf,
    testing::Values(Measure{"capital", "H", 21, 1, 0, {{4, 0}, {18, 21}}},
                    Measure{"height_is_cap_height", "H", 2.1, 1, 0, {{0.4, 0}, {1.8, 2.1}}},
                    Measure{"two", "HH", 21, 1, 0, {{4, 0}, {40, 21}}},
                    Measure{"width_factor", "HH", 21, 0.5, 0, {{2, 0}, {20, 21}}},
                    Measure{"oblique", "H", 21, 1, 45, {{4, 0}, {39, 21}}},
                    Measure{"oblique_back", "H", 21, 1, -45, {{-17, 0}, {18, 21}}},
                    Measure{
                        "oblique_clamped",
                        "H",
                        1,
                        1,
                        89,
                        {{4.0 / 21, 0}, {18.0 / 21 + std::tan(85 * std::numbers::pi / 180), 1}}},
                    Measure{"blanks", "  ", 21, 1, 0, {{0, 0}, {32, 0}}},
                    Measure{"empty", "", 3, 0.7, 15, {{0, 0}, {0, 0}}},
                    Measure{"blank_then_letter", " H", 21, 1, 0, {{20, 0}, {34, 21}}},
                    Measure{"underline", "%%uH", 21, 1, 0, {{0, -4.2}, {22, 21}}},
                    Measure{"overline", "%%oH", 21, 1, 0, {{0, 0}, {22, 25.2}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextBox, ControlCodesMeasureAsTheSignsTheyStandFor) {
    // Dereferences the result unchecked, so the height, width factor and slant fixed here must
    // stay values that textBox accepts.
    auto box = [](std::string_view text) { return *textBox("romans", text, 2.5, 0.8, 0.2); };
    // Compares exactly, without a tolerance: both spellings must decode to the same characters,
    // and so go through the same arithmetic.
    auto same = [](TextBox a, TextBox b) {
        return a.lowerLeft == b.lowerLeft && a.upperRight == b.upperRight;
    };
    EXPECT_TRUE(same(box("45%%d"), box("45\xc2\xb0")));
    // The literal is split because a hex escape takes every hex digit that follows it: "\xb10"
    // would be read as one escape. The diameter sign before 20 is split for the same reason.
    EXPECT_TRUE(same(box("%%p0.1"), box("\xc2\xb1"
                                        "0.1")));
    EXPECT_TRUE(same(box("%%c20"), box("\xe2\x8c\x80"
                                       "20")));
    EXPECT_TRUE(same(box("100%%%"), box("100%")));
    // A sign is a glyph of its own, not the letters of its code: the degree
    // sign is a small ring up at the cap line.
    EXPECT_GT(box("%%d").lowerLeft.y, 0.5 * 2.5);
    // A single percent sign starts no code, so "%d" is measured as two glyphs and must come out
    // wider than the one degree sign.
    EXPECT_LT(box("%%d").upperRight.x, box("%d").upperRight.x);
}

TEST(TextBox, UnknownCharactersAndFontsMeasureAsTheyAreDrawn) {
    FontRegistry& fonts = FontRegistry::shared();
    const StrokeFont& font = *fonts.defaultFont();
    // A private-use code point that no font, stroke or outline, fills.
    std::optional<TextBox> none = textBox("txt", "\xf4\x8f\xbf\xbd", 1, 1, 0);
    ASSERT_TRUE(none);
    // With height 1 and width factor 1 the box equals the ink box stored in the font, so glyph
    // metrics are held in units of the cap height.
    EXPECT_DOUBLE_EQ(none->upperRight.x, font.replacement().ink.upperRight().x);
    EXPECT_DOUBLE_EQ(none->upperRight.y, 1.0);

    std::optional<TextBox> unknown = textBox("isocp.shx", "Hello", 1, 1, 0);
    std::optional<TextBox> simplex = textBox("txt", "Hello", 1, 1, 0);
    std::optional<TextBox> duplex = textBox("romand", "Hello", 1, 1, 0);
    // A font name that is not known falls back to the font that txt gives. The comparison with
    // romand shows that this equality means something, as fonts can differ in width.
    EXPECT_EQ(unknown->upperRight, simplex->upperRight);
    EXPECT_NE(duplex->upperRight.x, simplex->upperRight.x) << "another font, other widths";

    std::optional<TextBox> descender = textBox("txt", "gy", 3, 1, 0);
    EXPECT_NEAR(descender->lowerLeft.y, -1.0, 1e-9) << "7 of 21 units below the baseline";
}

// NaN has its own cases because it fails every comparison: a test such as height <= 0 would let it
// through. The refusal is an empty optional, unlike an empty text, which gives a box of zero size.
TEST(TextBox, RefusesSizesThatMeasureNothing) {
    EXPECT_FALSE(textBox("txt", "A", 0, 1, 0));
    EXPECT_FALSE(textBox("txt", "A", -1, 1, 0));
    EXPECT_FALSE(textBox("txt", "A", std::nan(""), 1, 0));
    EXPECT_FALSE(textBox("txt", "A", 1, 0, 0));
    EXPECT_FALSE(textBox("txt", "A", 1, INFINITY, 0));
    EXPECT_FALSE(textBox("txt", "A", 1, 1, std::nan("")));
}

TEST(TextLayout, StrokesStayInsideTheBoxAndFollowThePen) {
    const StrokeFont& font = *FontRegistry::shared().defaultFont();
    TextLayout layout(font, "AB%%d", TextShape{2.0, 1.5, 0.3});
    // Stops the test if there is next to nothing to check, since the loop below would pass on a
    // layout without strokes.
    ASSERT_GT(layout.strokeCount(), 3u);
    for (std::size_t i = 0; i < layout.strokeCount(); ++i) {
        // The bounds hold without a tolerance, slant included, so the box has to come from the
        // very points that the strokes use.
        for (Point2 p : layout.stroke(i)) {
            EXPECT_GE(p.x, layout.box().lowerLeft().x);
            EXPECT_LE(p.x, layout.box().upperRight().x);
            EXPECT_GE(p.y, layout.box().lowerLeft().y);
            EXPECT_LE(p.y, layout.box().upperRight().y);
        }
    }
    // Glyph advances are per unit of height, so they are scaled by the height 2.0 and the width
    // factor 1.5. The slant of 0.3 plays no part, and %%d counts as one glyph, not three.
    double expected =
        (font.glyph(U'A').advance + font.glyph(U'B').advance + font.glyph(kDegreeSign).advance) *
        2.0 * 1.5;
    EXPECT_DOUBLE_EQ(layout.advance(), expected);
}

TEST(PlottedPart, ALongTextIsCutAtTheLimitWhereACharacterStarts) {
    const std::string accented = "\xC3\xA9"; // two bytes
    std::string odd = "a";
    // The leading a puts the first byte of each accented character at an odd offset. An even limit
    // then splits one: a limit of 4 would keep a, C3 A9 and a lone C3, so 3 bytes are expected.
    // The case needs the limit to be even and the text to be longer than it.
    for (int i = 0; i < 10000; ++i)
        odd += accented;
    struct Case {
        std::string text;
        std::size_t shown;
    } cases[] = {
        {"short", 5},
        {std::string(cad::plot::kMaxPlottedTextBytes, 'W'), cad::plot::kMaxPlottedTextBytes},
        {std::string(100000, 'W'), cad::plot::kMaxPlottedTextBytes},
        // The limit falls on the second byte of a character: cut before it.
        {odd, cad::plot::kMaxPlottedTextBytes - 1},
    };
    for (const Case& c : cases) {
        std::string_view part = cad::plot::plottedPart(c.text);
        EXPECT_EQ(part.size(), c.shown);
        EXPECT_EQ(c.text.compare(0, part.size(), part), 0);
    }
}

TEST(ExtentsSink, ATextsExtentsAreTheBoxOfEveryPointItDraws) {
    auto font = FontRegistry::shared().font("txt");
    ASSERT_TRUE(font);
    struct Case {
        const char* text;
        Affine2 toPlan;
    };
    const double c = std::cos(0.5), s = std::sin(0.5);
    // The turned and sheared cases matter most: transforming just the corners of the layout's box
    // would give too large a result, as the corners may hold no ink. The mirrored ones swap which
    // side is the lower or left one.
    const Case cases[] = {
        {"PLOT TIME: 12/21/2026", Affine2{1, 0, 0, 1, 0, 0}},
        {"PLOT TIME: 12/21/2026", Affine2{2.5, 0, 0, 0.5, -40, 7}},
        {"Mirrored", Affine2{-1, 0, 0, 1, 100, 0}},
        {"Upside down", Affine2{1, 0, 0, -3, 0, 5}},
        {"Turned", Affine2{c, s, -s, c, 10, 10}},
        {"Sheared", Affine2{1, 0, 0.4, 1, 0, 0}},
        {"%%uUnder%%u and %%oover", Affine2{2, 0, 0, 2, 1, 1}},
    };
    for (const Case& k : cases) {
        TextLayout layout(*font, k.text, TextShape{2.0, 0.8, 0.2});
        Box2 expected;
        for (std::size_t i = 0; i < layout.strokeCount(); ++i)
            for (Point2 p : layout.stroke(i))
                expected.add(k.toPlan.apply(p));
        // Strokes and loops are both added, since a layout can hold either kind and the extents
        // must cover all of its points.
        for (std::size_t i = 0; i < layout.loopCount(); ++i)
            for (Point2 p : layout.loop(i))
                expected.add(k.toPlan.apply(p));
        ExtentsSink sink;
        sink.text(layout, k.toPlan);
        ASSERT_FALSE(sink.box().isEmpty()) << k.text;
        for (auto [got, want] : {std::pair{sink.box().lowerLeft(), expected.lowerLeft()},
                                 std::pair{sink.box().upperRight(), expected.upperRight()}}) {
            EXPECT_NEAR(got.x, want.x, 1e-9) << k.text;
            EXPECT_NEAR(got.y, want.y, 1e-9) << k.text;
        }
    }
    // A text that draws nothing adds nothing, at any transform.
    ExtentsSink empty;
    // Blanks still have a width in textBox, but they must not widen the extents of a plot. The
    // shift to (5, 5) would show a stray point at the pen's origin.
    empty.text(TextLayout(*font, "", TextShape{}), Affine2{2, 0, 0, 2, 5, 5});
    empty.text(TextLayout(*font, "   ", TextShape{}), Affine2{});
    EXPECT_TRUE(empty.box().isEmpty());
}
