// Reading Hershey .jhf fonts, their metrics, and the registry that maps text
// style font names to them with reported fallbacks.
#include "platform/cad/plot/FontRegistry.h"
#include "platform/cad/plot/JhfReader.h"

#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using namespace cad::plot;
using testing::HasSubstr;

namespace {

// Checks stroke fonts at three levels. Hand-built texts from fontText() and glyphLine() go through
// parseJhf(), which ties scaling, line wrapping and refusals to known numbers. Installed files,
// read from kDebianFonts by readJhfFile(), show that real data gives the expected metrics, added
// signs and accented letters. Registries set on that folder, on a temporary one with a single font
// and on an empty one show how a style's font name becomes a font and which fallbacks reach
// Reports. The tests on installed data fail where those files are absent.
const std::filesystem::path kDebianFonts = FontRegistry::defaultFolder();

// A .jhf text where every character from the space to '~' is an empty glyph
// "JZ" except those given.
std::string fontText(const std::map<char, std::string>& glyphs) {
    std::string text;
    // A glyph's place in the text decides its character, so all 95 must be present and in order.
    for (int c = 32; c <= 126; ++c) {
        auto it = glyphs.find(static_cast<char>(c));
        // Five columns of number, three of count, then one pair: J and Z are the bearings -8 and
        // 8. Such a glyph has an advance but no strokes.
        text += it == glyphs.end() ? std::string("12345  1JZ") : it->second;
        text += '\n';
    }
    return text;
}

// The glyph line of a given body (bearings and strokes), with its count.
std::string glyphLine(const std::string& body) {
    // The count takes in the bearing pair: "I\XMXb" has six characters and so counts 3.
    std::string count = std::to_string(body.size() / 2);
    // The count is padded to three columns, 9 becoming "  9". A body must stay below 1000 pairs,
    // since the unsigned subtraction would wrap to a huge length with four digits.
    return "    1" + std::string(3 - count.size(), ' ') + count + body;
}

} // namespace

// A coordinate is a character's distance from R, with y growing downwards: R is 0, F is -12 and [
// is 9. The 21 units of the H become a height of 1, so the expected values are written in 21sts.
TEST(JhfReader, ScalesToCapHeightAndFlipsYAboutTheBaseline) {
    // H from -12 to 9 (21 units) with bearings -11..11; 'g' reaches 7 below.
    std::string text = fontText({{'H', glyphLine("G]KFK[ RYFY[ RKPYP")},
                                 {'g', glyphLine("I\\XMXb")},
                                 {'-', glyphLine("JZNRVR")}});
    JhfResult result = parseJhf(text, "test");
    ASSERT_TRUE(result) << result.error;
    const StrokeFont& font = *result.font;

    const Glyph& h = font.glyph(U'H');
    // The advance runs from bearing to bearing: G is -11 and ] is 11, which makes 22 units.
    EXPECT_DOUBLE_EQ(h.advance, 22.0 / 21.0);
    // The pair " R" lifts the pen and is no point itself. Two of them cut the H into three
    // strokes.
    ASSERT_EQ(h.strokeEnds.size(), 3u) << "the pen lifts twice";
    // An end is the index just past a stroke's last point, so the first stroke holds points 0 and
    // 1.
    EXPECT_EQ(h.strokeEnds[0], 2u);
    EXPECT_DOUBLE_EQ(h.points[0].x, 4.0 / 21.0); // K is -7, 4 right of the bearing G
    EXPECT_DOUBLE_EQ(h.points[0].y, 1.0);        // F (-12) is the cap line
    EXPECT_DOUBLE_EQ(h.points[1].y, 0.0);        // [ (9) is the baseline
    EXPECT_DOUBLE_EQ(h.ink.height(), 1.0);

    // The lowest point of the g is b, 16, which lies 7 below the baseline at 9. No other glyph
    // here goes below it.
    EXPECT_DOUBLE_EQ(font.descent(), 7.0 / 21.0);
    const Glyph& minus = font.glyph(U'-');
    EXPECT_DOUBLE_EQ(minus.points[0].y, 9.0 / 21.0) << "R (0) sits 9 above the baseline";
}

// The count, not the end of the line, tells where a glyph stops. Cutting after 14 characters
// leaves the eight header columns and three pairs. The next line then starts with " R", whose
// blank is half of a pen lift and must not be trimmed.
TEST(JhfReader, ReadsGlyphsWrappedOverSeveralLines) {
    std::string body = "G]KFK[ RYFY[ RKPYP";
    std::string oneLine = fontText({{'H', glyphLine(body)}});
    // A file that wraps at 72 columns continues the pairs on the next line.
    std::string wrapped =
        fontText({{'H', glyphLine(body).substr(0, 14) + "\n" + glyphLine(body).substr(14)}});
    JhfResult a = parseJhf(oneLine, "a");
    JhfResult b = parseJhf(wrapped, "b");
    ASSERT_TRUE(a) << a.error;
    ASSERT_TRUE(b) << b.error;
    EXPECT_EQ(a.font->glyph(U'H').points, b.font->glyph(U'H').points);
    EXPECT_EQ(b.font->glyph(U'I').advance, a.font->glyph(U'I').advance)
        << "the glyph after the wrapped one is still the next character";
}

// A malformed text with the part of the message it must cause. The name becomes the suffix of the
// test's name, where GoogleTest takes only letters, digits and underscores.
struct BadFont {
    const char* name;
    std::string text;
    const char* expected;
};

class JhfReaderRefuses : public testing::TestWithParam<BadFont> {};

TEST_P(JhfReaderRefuses, NamingTheLine) {
    JhfResult result = parseJhf(GetParam().text, "bad");
    EXPECT_FALSE(result);
    EXPECT_THAT(result.error, HasSubstr(GetParam().expected));
}

// Past the empty text, each case breaks one rule. " x1" is no count, and "1234" is shorter than
// the eight header columns. 3JZKF promises three pairs but has two, which is an error only when
// the file ends, as pairs may go on in the next line. 2JZKFKF has a pair too many. The tab is no
// coordinate, and its pair is number 2 because the bearings are number 1. ZJ puts the left
// bearing, 8, to the right of the right one, -8.
INSTANTIATE_TEST_SUITE_P(
    Cases, JhfReaderRefuses,
    testing::Values(BadFont{"empty", "", "holds no glyph"},
                    BadFont{"count", "12345  1JZ\n12345 x1JZ\n", "line 2: expected the number"},
                    BadFont{"short", "12345  1JZ\n1234\n", "line 2: a glyph line needs"},
                    BadFont{"truncated", "12345  1JZ\n12345  3JZKF\n", "line 2: the file ends"},
                    BadFont{"long", "12345  2JZKFKF\n", "line 1: the glyph holds more"},
                    BadFont{"pair", "12345  1JZ\n12345  2JZ\tF\n", "line 2: coordinate pair 2"},
                    BadFont{"bearings", "12345  1ZJ\n", "line 1: the right bearing"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that cannot be opened is reported through result.error, like a malformed one, with the
// system's own wording kept in the message.
TEST(JhfReader, UnreadableFileGivesTheSystemsReason) {
    JhfResult result = readJhfFile("/nonexistent-folder/none.jhf");
    EXPECT_FALSE(result);
    EXPECT_THAT(result.error, HasSubstr("No such file or directory"));
}

TEST(DebianHersheyData, RomanSimplexHasTheCadMetrics) {
    JhfResult result = readJhfFile(kDebianFonts / "rowmans.jhf");
    ASSERT_TRUE(result) << result.error;
    const StrokeFont& font = *result.font;
    EXPECT_EQ(font.name(), "rowmans");
    // Starts at 33 because the space, 32, has no strokes. The space must still have an advance, or
    // words would run together.
    for (char32_t c = 33; c <= 126; ++c)
        EXPECT_FALSE(font.glyph(c).ink.isEmpty()) << "character " << static_cast<int>(c);
    EXPECT_TRUE(font.glyph(U' ').ink.isEmpty());
    EXPECT_GT(font.glyph(U' ').advance, 0.0);
    EXPECT_DOUBLE_EQ(font.glyph(U'H').ink.height(), 1.0);
    EXPECT_DOUBLE_EQ(font.glyph(U'H').ink.lowerLeft().y, 0.0);
    // A descender of 7 units in 21 reaches -0.333, hence the bound of -0.3.
    EXPECT_LT(font.glyph(U'g').ink.lowerLeft().y, -0.3);
    EXPECT_NEAR(font.glyph(U'x').ink.height(), 2.0 / 3.0, 0.01) << "x-height 14 of 21 units";
}

TEST(DebianHersheyData, EveryFontOfTheSetReads) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kDebianFonts)) {
        if (entry.path().extension() != ".jhf")
            continue;
        JhfResult result = readJhfFile(entry.path());
        // EXPECT rather than ASSERT, so that one unreadable font does not hide the others.
        EXPECT_TRUE(result) << result.error;
        ++count;
    }
    // Without this bound a folder holding no .jhf file would pass with nothing checked.
    EXPECT_GE(count, 30);
}

TEST(StrokeFont, AddsTheCadSignsAndAReplacementForMissingCharacters) {
    JhfResult result = readJhfFile(kDebianFonts / "rowmans.jhf");
    ASSERT_TRUE(result) << result.error;
    const StrokeFont& font = *result.font;
    // The explicit char32_t gives the braced list a single element type, without which the loop
    // would not compile.
    for (char32_t sign : {kDegreeSign, kPlusMinusSign, kDiameterSign, char32_t{0x00D8}}) {
        EXPECT_TRUE(font.hasGlyph(sign));
        EXPECT_NE(&font.glyph(sign), &font.replacement());
        EXPECT_FALSE(font.glyph(sign).ink.isEmpty());
    }
    EXPECT_FALSE(font.hasGlyph(0x4E2D));
    EXPECT_EQ(&font.glyph(0x4E2D), &font.replacement());
    EXPECT_DOUBLE_EQ(font.replacement().ink.height(), 1.0);
    // The slashed O is the font's O with a stroke added.
    EXPECT_EQ(font.glyph(0x00D8).strokeEnds.size(), font.glyph(U'O').strokeEnds.size() + 1);
}

// An empty stem means that the style's font name is not known.
struct Mapping {
    const char* styleFont;
    const char* stem;
};

class FontTable : public testing::TestWithParam<Mapping> {};

TEST_P(FontTable, MapsStyleFontNames) {
    EXPECT_EQ(FontRegistry::hersheyNameFor(GetParam().styleFont), GetParam().stem);
}

INSTANTIATE_TEST_SUITE_P(
    Names, FontTable,
    testing::Values(Mapping{"txt", "rowmans"}, Mapping{"txt.shx", "rowmans"},
                    Mapping{"TXT.SHX", "rowmans"}, Mapping{"romans", "rowmans"},
                    Mapping{"romans.shx", "rowmans"}, Mapping{"C:\\Fonts\\romans.shx", "rowmans"},
                    Mapping{"fonts/simplex.shx", "rowmans"}, Mapping{"", "rowmans"},
                    Mapping{"romand", "rowmand"}, Mapping{"romanc.shx", "timesr"},
                    Mapping{"italic", "timesi"}, Mapping{"scripts", "scripts"},
                    Mapping{"gothice.shx", "gothiceng"}, Mapping{"gothicg", "gothicger"},
                    Mapping{"gothicx", "gothiceng"}, Mapping{"futural.jhf", "futural"},
                    Mapping{"timesrb", "timesrb"}, Mapping{"arial.ttf", ""},
                    Mapping{"isocp.shx", ""}, Mapping{"../../etc/passwd", ""}));

namespace {

struct Reports {
    std::vector<std::string> messages;
    // The callback keeps a pointer to this object, which must neither move nor be destroyed while
    // a registry can still report. The tests declare it before the registry, so it is destroyed
    // after it.
    FontRegistry::Reporter reporter() {
        return [this](const std::string& m) { messages.push_back(m); };
    }
};

} // namespace

TEST(FontRegistry, UnknownFontFallsBackToTheDefaultReportedOncePerName) {
    Reports reports;
    FontRegistry registry(kDebianFonts, reports.reporter());
    auto first = registry.font("isocp.shx");
    auto again = registry.font("ISOCP.SHX");
    auto other = registry.font("arial.ttf");
    EXPECT_EQ(first, registry.defaultFont());
    EXPECT_EQ(again, first);
    EXPECT_EQ(other, first);
    // Three requests give two messages, as ISOCP.SHX counts as the name already reported. ASSERT
    // stops the test before the list is indexed beyond its end.
    ASSERT_EQ(reports.messages.size(), 2u);
    EXPECT_THAT(reports.messages[0], HasSubstr("\"isocp.shx\" is not known"));
    EXPECT_THAT(reports.messages[1], HasSubstr("\"arial.ttf\""));

    auto romans = registry.font("romans");
    // romans maps to rowmans, the default's own file, and yields the same object rather than a
    // second copy.
    EXPECT_EQ(romans, first) << "txt and romans share the default font";
    EXPECT_EQ(registry.font("romand")->name(), "rowmand");
    EXPECT_EQ(reports.messages.size(), 2u) << "known fonts are not reported";
}

// The folder holds only the default font. romand.shx is thus a known name, mapped to rowmand,
// whose file is missing, which is a different report from that of an unknown name.
TEST(FontRegistry, MissingFontFileFallsBackWithTheReason) {
    testing_support::TempDir folder("plot-fonts");
    std::filesystem::copy_file(kDebianFonts / "rowmans.jhf", folder / "rowmans.jhf");
    Reports reports;
    FontRegistry registry(folder.path(), reports.reporter());
    auto font = registry.font("romand.shx");
    EXPECT_EQ(font->name(), "rowmans");
    // Asked again only to show that the failure is not reported twice.
    registry.font("romand.shx");
    ASSERT_EQ(reports.messages.size(), 1u);
    EXPECT_THAT(reports.messages[0], HasSubstr("\"romand.shx\" cannot be read"));
    EXPECT_THAT(reports.messages[0], HasSubstr("rowmand.jhf: No such file or directory"));
}

// Even with the default font unreadable, font() gives a font that is not null, so callers still
// have something to draw with.
TEST(FontRegistry, WithoutAnyFontDataTextsBecomeBoxes) {
    testing_support::TempDir folder("plot-nofonts");
    Reports reports;
    FontRegistry registry(folder.path(), reports.reporter());
    auto font = registry.font("txt");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(&font->glyph(U'A'), &font->replacement());
    EXPECT_EQ(registry.font("romand"), font);
    // The default's failure comes first, then that of romand. The name txt adds no message of its
    // own, since it stands for the default.
    ASSERT_EQ(reports.messages.size(), 2u);
    EXPECT_THAT(reports.messages[0], HasSubstr("default stroke font cannot be read"));
    EXPECT_THAT(reports.messages[1], HasSubstr("\"romand\" cannot be read"));
}

// Accented letters and the sharp s are made from the font's own letters:
// drawn as the base letter with a mark above (a cedilla below), never as the
// replacement box, and measured as drawn.
TEST(StrokeFonts, AccentedLettersAreTheirBaseLetterWithAMark) {
    // The reference relies on the shared registry keeping its default font.
    const StrokeFont& font = *FontRegistry::shared().defaultFont();
    struct Case {
        char32_t accented;
        char32_t base;
        bool below;
    };
    const Case cases[] = {{0xF6, U'o', false}, {0xC5, U'A', false}, {0xE9, U'e', false},
                          {0xD1, U'N', false}, {0xE7, U'c', true},  {0x0161, U's', false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(font.hasGlyph(c.accented)) << static_cast<int>(c.accented);
        const Glyph& g = font.glyph(c.accented);
        const Glyph& base = font.glyph(c.base);
        // The mark must not change the spacing, so the advance is compared exactly.
        EXPECT_EQ(g.advance, base.advance) << static_cast<int>(c.accented);
        EXPECT_GT(g.points.size(), base.points.size()) << static_cast<int>(c.accented);
        if (c.below)
            EXPECT_LT(g.ink.lowerLeft().y, base.ink.lowerLeft().y) << static_cast<int>(c.accented);
        else
            EXPECT_GT(g.ink.upperRight().y, base.ink.upperRight().y + 0.1)
                << static_cast<int>(c.accented);
    }
    // Dots stacked on the dot of the i would end higher than the plain i. A lower top shows that
    // its own dot was removed first.
    EXPECT_LT(font.glyph(0xEF).ink.upperRight().y, font.glyph(U'i').ink.upperRight().y)
        << "the two dots of an i take the place of its own";
    // Latin Extended-A: marks above, below, through and beside the letter.
    enum class Where { Above, Below, Through, Beside };
    struct Extended {
        char32_t code;
        char32_t base;
        Where where;
    };
    const Extended extended[] = {
        {0x0105, U'a', Where::Below},   {0x0119, U'e', Where::Below},
        {0x0151, U'o', Where::Above},   {0x011F, U'g', Where::Above},
        {0x0130, U'I', Where::Above},   {0x0219, U's', Where::Below},
        {0x0142, U'l', Where::Through}, {0x0141, U'L', Where::Through},
        {0x0111, U'd', Where::Through}, {0x010F, U'd', Where::Beside},
        {0x013E, U'l', Where::Beside},  {0x016F, U'u', Where::Above},
        {0x017C, U'z', Where::Above},   {0x0101, U'a', Where::Above},
    };
    for (const Extended& c : extended) {
        // Since C++20 a char32_t cannot be streamed, hence the cast. Hex prints the code as the
        // table writes it.
        ASSERT_TRUE(font.hasGlyph(c.code)) << std::hex << int(c.code);
        const Glyph& g = font.glyph(c.code);
        const Glyph& base = font.glyph(c.base);
        // For a mark through the letter this count is the real proof, since the box checks below
        // also hold for the bare letter.
        EXPECT_GT(g.strokeEnds.size(), base.strokeEnds.size()) << std::hex << int(c.code);
        const double top = g.ink.upperRight().y, baseTop = base.ink.upperRight().y;
        const double foot = g.ink.lowerLeft().y, baseFoot = base.ink.lowerLeft().y;
        switch (c.where) {
        case Where::Above:
            EXPECT_GT(top, baseTop + 0.1) << std::hex << int(c.code);
            break;
        // Only the foot may move: a mark below leaves the top exactly where it was.
        case Where::Below:
            EXPECT_LT(foot, baseFoot - 0.1) << std::hex << int(c.code);
            EXPECT_DOUBLE_EQ(top, baseTop) << std::hex << int(c.code);
            break;
        // The bar must stay within the letter's height; 1e-9 allows for rounding.
        case Where::Through:
            EXPECT_LE(top, baseTop + 1e-9) << std::hex << int(c.code);
            EXPECT_GE(foot, baseFoot - 1e-9) << std::hex << int(c.code);
            break;
        // The mark stands to the right of the stem, so without a larger advance it would run into
        // the next letter.
        case Where::Beside:
            EXPECT_GT(g.ink.upperRight().x, base.ink.upperRight().x + 0.05)
                << std::hex << int(c.code);
            EXPECT_GT(g.advance, base.advance) << "room for the mark";
            break;
        }
    }
    EXPECT_LT(font.glyph(0x0131).ink.upperRight().y, font.glyph(U'i').ink.upperRight().y)
        << "the dotless i";
    ASSERT_TRUE(font.hasGlyph(0xDF)) << "sharp s";
    EXPECT_NEAR(font.glyph(0xDF).ink.upperRight().y, 1.0, 1e-9);
    // The whole phrase has no replacement box in it.
    for (char32_t c : std::u32string(U"Gr\u00F6\u00DFe na\u00EFve \u0141\u00F3d\u017A "
                                     U"\u015Awi\u0119to \u0130stanbul \u0218i"))
        EXPECT_TRUE(font.hasGlyph(c)) << static_cast<int>(c);
}
