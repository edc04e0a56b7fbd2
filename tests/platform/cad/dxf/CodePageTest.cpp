// Code page conversion of DXF texts: names, round trips, escapes for what a
// code page lacks, and bytes that are not what they claim to be.
#include "platform/cad/dxf/CodePage.h"

#include <gtest/gtest.h>

using cad::dxf::CodePage;

namespace {

std::string encode(const CodePage& cp, std::string_view utf8) {
    std::string out;
    cp.encode(utf8, out);
    return out;
}

std::string decode(const CodePage& cp, std::string_view bytes) {
    std::string out;
    cp.decode(bytes, out);
    return out;
}

} // namespace

TEST(CodePage, NamesAreReadWithoutRegardToCase) {
    // A default CodePage is ANSI_1252; the tests below that do not choose a page rely on this.
    CodePage cp;
    EXPECT_EQ(cp.name(), "ANSI_1252");
    ASSERT_TRUE(CodePage::fromName("ansi_1251", cp));
    EXPECT_EQ(cp.name(), "ANSI_1251");
    // Spaces around the name are ignored.
    ASSERT_TRUE(CodePage::fromName(" UTF-8 ", cp));
    EXPECT_TRUE(cp.isUtf8());
    // A refused name must leave the output as it was. The list has a page number that is not
    // supported, a missing number, a number with a letter in it, another prefix and an empty name.
    for (const char* unknown : {"ANSI_932", "ANSI_", "ANSI_12x", "DOS850", ""}) {
        CodePage untouched;
        EXPECT_FALSE(CodePage::fromName(unknown, untouched)) << unknown;
        EXPECT_EQ(untouched.name(), "ANSI_1252");
    }
}

TEST(CodePage, Ansi1252KeepsTheDrawingSymbols) {
    CodePage cp;
    EXPECT_EQ(encode(cp, "Ø°±"), "\xD8\xB0\xB1");
    EXPECT_EQ(decode(cp, "\xD8\xB0\xB1"), "Ø°±");
    EXPECT_EQ(encode(cp, "€"), "\x80");
    // Byte 0x81 has no character in this code page, so it becomes U+0081, which is C2 81 in UTF-8.
    // That lets the loop below get all the bytes from 0x80 to 0xFF back unchanged.
    EXPECT_EQ(decode(cp, "\x80\x81"), "€\xC2\x81") << "an undefined byte keeps its number";
    // An int counter, because an unsigned char would wrap from 0xFF to 0 and the loop would not
    // end.
    for (int b = 0x80; b <= 0xFF; ++b) {
        std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(encode(cp, decode(cp, byte)), byte) << b;
    }
}

// A text and the bytes it has in a file. Both directions are checked, so a row has to convert back
// to exactly the same text.
struct EscapeCase {
    const char* codePage;
    const char* utf8;
    const char* file;
};

// GoogleTest finds this function by the type of its argument and uses it to print a failing case.
void PrintTo(const EscapeCase& c, std::ostream* os) {
    *os << c.codePage << " " << c.file;
}

class CodePageEscapes : public testing::TestWithParam<EscapeCase> {};

TEST_P(CodePageEscapes, WritesWhatTheCodePageLacksAsUnicodeEscapes) {
    CodePage cp;
    ASSERT_TRUE(CodePage::fromName(GetParam().codePage, cp));
    EXPECT_EQ(encode(cp, GetParam().utf8), GetParam().file);
    EXPECT_EQ(decode(cp, GetParam().file), GetParam().utf8);
}

// The emoji U+1F600 lies above FFFF and is written as two surrogates: 1F600 less 10000 is F600,
// which splits into D83D and DE00. A line feed, code 10, becomes "^J" because J is 64 higher. One
// literal is split in two so that the "d" is not read as part of the hex escape before it.
INSTANTIATE_TEST_SUITE_P(Cases, CodePageEscapes,
                         testing::Values(EscapeCase{"ANSI_1252", "中 Ø", "\\U+4E2D \xD8"},
                                         EscapeCase{"ANSI_1252", "Ω", "\\U+03A9"},
                                         EscapeCase{"ANSI_1253", "Ω", "\xD9"},
                                         EscapeCase{"ANSI_1251", "Ж±", "\xC6\xB1"},
                                         EscapeCase{"ANSI_1250", "Łódź",
                                                    "\xA3\xF3"
                                                    "d\x9F"},
                                         EscapeCase{"ANSI_1252", "😀", "\\U+D83D\\U+DE00"},
                                         EscapeCase{"UTF-8", "Ø中", "Ø中"},
                                         EscapeCase{"ANSI_1252", "a\nb", "a^Jb"}),
                         [](const testing::TestParamInfo<EscapeCase>& info) {
                             // Test names must be unique and made of letters, digits and
                             // underscores, so the index is used; code page names repeat and
                             // contain hyphens.
                             return "Case" + std::to_string(info.index);
                         });

TEST(CodePage, DecodesEscapesTheWayOtherWritersSpellThem) {
    CodePage cp;
    // The "u" and the hex digits are accepted in either case.
    EXPECT_EQ(decode(cp, "\\U+00D8\\u+00b0"), "Ø°");
    EXPECT_EQ(decode(CodePage::utf8(), "\\U+00D8"), "Ø");
    // Malformed escapes and a lone surrogate stay readable rather than vanish.
    EXPECT_EQ(decode(cp, "\\U+12"), "\\U+12");
    EXPECT_EQ(decode(cp, "\\U+ZZZZ"), "\\U+ZZZZ");
    // D83D is the first half of a pair and no second half follows, so it becomes the replacement
    // character U+FFFD, EF BF BD in UTF-8, and the "x" is kept.
    EXPECT_EQ(decode(cp, "\\U+D83Dx"), "\xEF\xBF\xBDx");
    EXPECT_EQ(decode(cp, "a^"), "a^");
    // A caret followed by a space stands for the caret itself, while a caret at the end of the
    // text has nothing to combine with and is kept.
    EXPECT_EQ(decode(cp, "^ "), "^");
}

TEST(CodePage, InvalidUtf8NeitherCrashesNorGrows) {
    CodePage cp;
    // Three kinds of damage: C3 without its second byte, FF, which UTF-8 does not use, and a
    // three-byte sequence that ends after two.
    std::string bad = "a\xC3(\xFF\xE2\x82";
    std::string out = encode(cp, bad);
    EXPECT_EQ(out, "a\xC3(\xFF\xE2\x82");
    // Towards a code page the bad bytes pass through unchanged; towards UTF-8 each of the four
    // becomes one "?". Six bytes go in and six come out either way.
    EXPECT_EQ(encode(CodePage::utf8(), bad), "a?(???");
    EXPECT_EQ(decode(CodePage::utf8(), bad), bad);
    // Plain means that conversion would leave the text as it is. The caret and the backslash are
    // ASCII but begin escapes, so they do not count as plain.
    EXPECT_TRUE(CodePage::isPlain("plain text 123"));
    EXPECT_FALSE(CodePage::isPlain("caret^"));
    EXPECT_FALSE(CodePage::isPlain("back\\slash"));
    EXPECT_FALSE(CodePage::isPlain("Ø"));
}

TEST(CodePage, ATextIsPlainUnlessSomeByteOfItNeedsConverting) {
    // Each kind of byte at every place of texts of 0 to 24 bytes, against
    // the test byte by byte; neighbours of the bytes that matter included.
    const unsigned char bytes[] = {0x00, 0x1F, 0x20, 0x5B, 0x5C, 0x5D, 0x5E,
                                   0x5F, 0x7E, 0x7F, 0x80, 0xC3, 0xFF};
    // The rule for a single byte, written out as the reference. 0x7F is plain, while 0x80 and
    // above are not.
    const auto plainByte = [](unsigned char u) {
        return u >= 0x20 && u < 0x80 && u != '\\' && u != '^';
    };
    // Lengths up to 24 include texts of up to three whole 8-byte blocks and all remainders from 0
    // to 7, so a scan by blocks would be tested at its edges too.
    for (std::size_t length = 0; length <= 24; ++length) {
        const std::string base(length, 'a');
        EXPECT_TRUE(CodePage::isPlain(base)) << length;
        for (std::size_t at = 0; at < length; ++at) {
            for (const unsigned char u : bytes) {
                std::string text = base;
                // Just one byte differs from the plain "a", so the result depends on that byte and
                // its place. 0x00 is an ordinary byte of the std::string here and does not end the
                // text.
                text[at] = static_cast<char>(u);
                EXPECT_EQ(CodePage::isPlain(text), plainByte(u))
                    << "byte " << int(u) << " at " << at << " of " << length;
            }
        }
    }
}
