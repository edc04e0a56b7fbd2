// Multiline text contents, wrapping and attachment, and the colour index.
#include "platform/cad/plot/ColorIndex.h"
#include "platform/cad/plot/FontRegistry.h"
#include "platform/cad/plot/MTextLayout.h"

#include <gtest/gtest.h>

using namespace cad::plot;

namespace {

// Checks multiline text from its raw contents to placed lines, and apart from that the colours of
// index numbers. paragraphs() keeps only the character codes of what parseMTextContents() returns,
// so decorations have a test of their own. The wrapping tests take their widths from advanceOf(),
// which measures with the same font and TextLayout as the layout under test, and so they hold for
// any font data. The attachment test instead uses fixed numbers that depend on the H of the
// default font.
std::vector<std::u32string> paragraphs(std::string_view contents) {
    std::vector<std::u32string> out;
    for (const auto& p : parseMTextContents(contents)) {
        std::u32string s;
        for (const TextChar& c : p)
            s += c.code;
        out.push_back(s);
    }
    return out;
}

struct Contents {
    const char* contents;
    std::vector<std::u32string> expected;
};

class MTextContents : public testing::TestWithParam<Contents> {};

} // namespace

TEST_P(MTextContents, SplitIntoParagraphs) {
    EXPECT_EQ(paragraphs(GetParam().contents), GetParam().expected);
}

// Even empty contents give one paragraph. Braces and codes such as \H2.5x; vanish together with
// their values, while the unknown \Z and a lone final backslash stay as text. In 1\S1/2; a
// non-breaking blank keeps the result from reading 11/2, but 3\S+0.1^-0.2; gets none and its ^
// becomes a slash.
INSTANTIATE_TEST_SUITE_P(
    Cases, MTextContents,
    testing::Values(Contents{"", {U""}}, Contents{"One\\PTwo", {U"One", U"Two"}},
                    Contents{"A\\P\\PB", {U"A", U"", U"B"}}, Contents{"\\\\ \\{x\\}", {U"\\ {x}"}},
                    Contents{"{\\H2.5x;\\C1;big} plain", {U"big plain"}},
                    Contents{"\\fArial|b1|i0;Name\\A1;", {U"Name"}},
                    Contents{"1\\S1/2;\"", {U"1\u00A01/2\""}},
                    Contents{"3\\S+0.1^-0.2;", {U"3+0.1/-0.2"}}, Contents{"x\\S2^;", {U"x2/"}},
                    Contents{"a\\~b", {U"a\u00A0b"}},
                    Contents{"%%c10\\U+00B1", {U"\u230010\u00B1"}},
                    Contents{"\\Q15;slant\\W0.8;", {U"slant"}}, Contents{"\\Zodd", {U"\\Zodd"}},
                    Contents{"end\\", {U"end\\"}}, Contents{"\\H", {U""}}));

// The switches take no semicolon and yield no character, so 13 characters of contents leave five.
// Each switch changes its own flag only: \l ends the underline at d while the overline runs on
// until \o.
TEST(MTextContents, UnderlineAndOverlineSwitches) {
    auto p = parseMTextContents("a\\Lb\\Oc\\ld\\oe");
    ASSERT_EQ(p.size(), 1u);
    ASSERT_EQ(p[0].size(), 5u);
    EXPECT_EQ(p[0][0].decoration, Decoration::None);
    EXPECT_EQ(p[0][1].decoration, Decoration::Underline);
    EXPECT_EQ(p[0][2].decoration, Decoration::Underline | Decoration::Overline);
    EXPECT_EQ(p[0][3].decoration, Decoration::Overline);
    EXPECT_EQ(p[0][4].decoration, Decoration::None);
}

namespace {

const StrokeFont& font() {
    return *FontRegistry::shared().defaultFont();
}

// Measures a single unwrapped line at width factor 1 and without slant, the shape the layouts
// below use.
double advanceOf(std::string_view text, double height) {
    return TextLayout(font(), text, TextShape{height, 1, 0}).advance();
}

} // namespace

TEST(MTextLayout, WrapsAtBlanksWhereLinesOutgrowTheWidth) {
    const double h = 2.0;
    // The small margin keeps rounding from breaking a line that just fits.
    double width = advanceOf("alpha beta", h) + 0.01;
    MTextShape shape{TextShape{h, 1, 0}, width};
    MTextLayout layout(font(), "alpha beta gamma\\Pdelta", shape);
    // gamma no longer fits beside "alpha beta", and \P starts a line for delta, however short
    // gamma is.
    ASSERT_EQ(layout.lines().size(), 3u);
    EXPECT_DOUBLE_EQ(layout.lines()[0].layout.advance(), advanceOf("alpha beta", h))
        << "the blank at the break is dropped";
    EXPECT_DOUBLE_EQ(layout.lines()[1].layout.advance(), advanceOf("gamma", h));
    EXPECT_DOUBLE_EQ(layout.lines()[2].layout.advance(), advanceOf("delta", h));

    // A word longer than the width stands on a line of its own.
    MTextLayout narrow(font(), "a extraordinarily b", MTextShape{TextShape{h, 1, 0}, 1.0});
    EXPECT_EQ(narrow.lines().size(), 3u);
    // A non-breaking blank keeps its words together.
    MTextLayout kept(font(), "alpha\\~beta", MTextShape{TextShape{h, 1, 0}, advanceOf("alpha", h)});
    // The width suits alpha alone, yet the line runs over it rather than break. Its advance shows
    // that the non-breaking blank is as wide as an ordinary one.
    EXPECT_EQ(kept.lines().size(), 1u);
    EXPECT_DOUBLE_EQ(kept.lines()[0].layout.advance(), advanceOf("alpha beta", h));
    // A line fits when its ink does: the blank a glyph leaves after its
    // strokes may stand out beyond the width.
    const double ink = TextLayout(font(), "alpha beta", TextShape{h, 1, 0}).box().upperRight().x;
    // Makes sure that the next width really lies below the advance; otherwise the snug case would
    // prove nothing.
    ASSERT_LT(ink, advanceOf("alpha beta", h));
    MTextLayout snug(font(), "alpha beta", MTextShape{TextShape{h, 1, 0}, ink + 1e-9});
    EXPECT_EQ(snug.lines().size(), 1u);
    MTextLayout tight(font(), "alpha beta", MTextShape{TextShape{h, 1, 0}, ink - 0.05});
    EXPECT_EQ(tight.lines().size(), 2u);
    // Without a width nothing wraps.
    MTextLayout unwrapped(font(), "alpha beta gamma", MTextShape{TextShape{h, 1, 0}, 0.0});
    EXPECT_EQ(unwrapped.lines().size(), 1u);
}

struct Attach {
    MTextAttachment attachment;
    // Expected box corners for two lines "HH" / "H" of height 21 (the H's
    // strokes sit 4..18 units right of the pen, "HH" 4..40).
    double left, right, top, bottom;
};

class MTextAttach : public testing::TestWithParam<Attach> {};

// At height 21 a font unit is one drawing unit. Lines are 21 * 5 / 3 = 35 apart, so the block is
// 21 + 35 = 56 high.
TEST_P(MTextAttach, PlacesTheBlockAboutTheInsertionPoint) {
    const double h = 21.0;
    const double spacing = h * 5 / 3;
    MTextLayout layout(font(), "HH\\PH",
                       MTextShape{TextShape{h, 1, 0}, 0, 1, GetParam().attachment});
    EXPECT_DOUBLE_EQ(layout.blockHeight(), h + spacing);
    const Attach& a = GetParam();
    EXPECT_NEAR(layout.box().lowerLeft().x, a.left, 1e-9);
    EXPECT_NEAR(layout.box().upperRight().x, a.right, 1e-9);
    EXPECT_NEAR(layout.box().upperRight().y, a.top, 1e-9);
    EXPECT_NEAR(layout.box().lowerLeft().y, a.bottom, 1e-9);
}

// Left attachment puts the pen at the insertion point, so the ink starts at 4. Right attachment
// puts the ink's edge there: 40 moves to 0 and 4 to -36. Middle splits the 56 into 28 and -28. The
// value 0, which names no attachment, acts as TopLeft.
INSTANTIATE_TEST_SUITE_P(All, MTextAttach,
                         testing::Values(Attach{MTextAttachment::TopLeft, 4, 40, 0, -56},
                                         Attach{MTextAttachment::TopCenter, -18, 18, 0, -56},
                                         Attach{MTextAttachment::TopRight, -36, 0, 0, -56},
                                         Attach{MTextAttachment::MiddleLeft, 4, 40, 28, -28},
                                         Attach{MTextAttachment::MiddleCenter, -18, 18, 28, -28},
                                         Attach{MTextAttachment::BottomLeft, 4, 40, 56, 0},
                                         Attach{MTextAttachment::BottomRight, -36, 0, 56, 0},
                                         Attach{static_cast<MTextAttachment>(0), 4, 40, 0, -56}));

TEST(MTextLayout, LineSpacingFactorSpreadsTheLines) {
    MTextLayout layout(font(), "A\\PB\\PC",
                       MTextShape{TextShape{3, 1, 0}, 0, 2.0, MTextAttachment::TopLeft});
    ASSERT_EQ(layout.lines().size(), 3u);
    // The first baseline lies one text height below the top, whatever the spacing factor. The
    // factor of 2 only widens the step between lines, from 5 to 10.
    EXPECT_DOUBLE_EQ(layout.lines()[0].origin.y, -3);
    EXPECT_DOUBLE_EQ(layout.lines()[1].origin.y - layout.lines()[2].origin.y, 3 * 5.0 / 3 * 2);
}

// From 10 on, each step of ten turns the hue by 15 degrees: 30 is two steps from red, 30 degrees,
// which is orange, and 90 is eight steps, 120 degrees, which is green.
TEST(ColorIndex, FollowsTheHueAndShadeLayout) {
    EXPECT_EQ(colorOfIndex(1), (Rgb{255, 0, 0}));
    EXPECT_EQ(colorOfIndex(3), (Rgb{0, 255, 0}));
    EXPECT_EQ(colorOfIndex(5), (Rgb{0, 0, 255}));
    EXPECT_EQ(colorOfIndex(kColorForeground), (Rgb{0, 0, 0})) << "white plots black";
    EXPECT_EQ(colorOfIndex(10), (Rgb{255, 0, 0}));
    EXPECT_EQ(colorOfIndex(11), (Rgb{255, 128, 128}));
    // The last digit picks the shade: 11 is the half tint of red, and 14 is red at 0.6, as 0.6 *
    // 255 = 153.
    EXPECT_EQ(colorOfIndex(14), (Rgb{153, 0, 0}));
    EXPECT_EQ(colorOfIndex(30), (Rgb{255, 128, 0}));
    EXPECT_EQ(colorOfIndex(50), (Rgb{255, 255, 0}));
    EXPECT_EQ(colorOfIndex(90), (Rgb{0, 255, 0}));
    EXPECT_EQ(colorOfIndex(130), (Rgb{0, 255, 255}));
    EXPECT_EQ(colorOfIndex(170), (Rgb{0, 0, 255}));
    EXPECT_EQ(colorOfIndex(210), (Rgb{255, 0, 255}));
    EXPECT_EQ(colorOfIndex(250), (Rgb{51, 51, 51}));
    EXPECT_EQ(colorOfIndex(255), (Rgb{255, 255, 255}));
    // Values that name no colour of their own, negative ones included, give black.
    EXPECT_EQ(colorOfIndex(kColorByLayer), (Rgb{0, 0, 0}));
    EXPECT_EQ(colorOfIndex(-3), (Rgb{0, 0, 0}));
}
