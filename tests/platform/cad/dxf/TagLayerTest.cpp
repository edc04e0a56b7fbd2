// The tag layer: splitting DXF text into groups with line numbers, refusing
// malformed lines, parsing values, and writing groups as AutoCAD lays them out.
#include "platform/cad/dxf/GroupCode.h"
#include "platform/cad/dxf/TagReader.h"
#include "platform/cad/dxf/TagValue.h"
#include "platform/cad/dxf/TagWriter.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace cad::dxf;

namespace {

// next answers false both at the end of the text and after a failure, so a caller that cares has
// to ask failed() afterwards; the tags read before a failure are returned all the same.
std::vector<Tag> readAll(TagReader& reader) {
    std::vector<Tag> tags;
    Tag tag;
    while (reader.next(tag)) {
        tags.push_back(tag);
    }
    return tags;
}

} // namespace

TEST(TagReader, SplitsGroupsWithLineNumbersAcrossLineEndsAndPadding) {
    // CR LF and LF mixed, codes padded both sides, a text value with blanks
    // of its own, a BOM, and no line end after the last value.
    std::string text =
        "\xEF\xBB\xBF  0\r\nSECTION\r\n  2\nHEADER\n 10 \n 1.5\n1\n  two words  \n\t0\nEOF";
    // Padding is dropped from code lines only. The value " 1.5" keeps its blank, which is left to
    // the number parser, and "  two words  " keeps both ends because blanks are part of a text.
    // The BOM must not count as part of the first code.
    TagReader reader(text);
    std::vector<Tag> tags = readAll(reader);
    ASSERT_FALSE(reader.failed()) << reader.error().text();
    EXPECT_TRUE(reader.atEnd());
    ASSERT_EQ(tags.size(), 5u);
    EXPECT_EQ(tags[0].code, 0);
    EXPECT_EQ(tags[0].value, "SECTION");
    EXPECT_EQ(tags[0].line, 1u);
    EXPECT_EQ(tags[1].value, "HEADER");
    EXPECT_EQ(tags[1].line, 3u);
    EXPECT_EQ(tags[2].code, 10);
    EXPECT_EQ(tags[2].value, " 1.5");
    EXPECT_EQ(tags[3].code, 1);
    EXPECT_EQ(tags[3].value, "  two words  ");
    EXPECT_EQ(tags[3].line, 7u);
    EXPECT_EQ(tags[4].code, 0);
    EXPECT_EQ(tags[4].value, "EOF");
    EXPECT_EQ(tags[4].line, 9u);
}

TEST(TagReader, EmptyValuesAndPushBack) {
    std::string text = "  1\n\n  0\nEOF\n";
    TagReader reader(text);
    Tag tag;
    ASSERT_TRUE(reader.next(tag));
    EXPECT_EQ(tag.value, "");
    ASSERT_TRUE(reader.next(tag));
    EXPECT_EQ(tag.value, "EOF");
    // Pushing back the last group makes the reader no longer at its end, though all the text has
    // been read. The group comes back with its own line number, 3, and only reading it again
    // restores the end.
    reader.pushBack();
    EXPECT_FALSE(reader.atEnd());
    Tag again;
    ASSERT_TRUE(reader.next(again));
    EXPECT_EQ(again.value, "EOF");
    EXPECT_EQ(again.line, 3u);
    EXPECT_FALSE(reader.next(tag));
    EXPECT_TRUE(reader.atEnd());
}

TEST(TagReader, PushedBackReplayedAndRewoundGroupsComeBeforeTheTextWellInsideIt) {
    // Forty groups, so that the reading happens where the quick path reads.
    std::string text;
    for (int i = 0; i < 40; ++i) {
        text += " 40\n" + std::to_string(i) + "\n";
    }
    TagReader reader(text);
    Tag tag;
    // The value is returned as a string of its own, while the shared tag stays filled so that its
    // line can be checked after the call.
    const auto next = [&] {
        EXPECT_TRUE(reader.next(tag));
        return std::string(tag.value);
    };
    EXPECT_EQ(next(), "0");
    reader.pushBack();
    EXPECT_EQ(next(), "0");
    EXPECT_EQ(tag.line, 1u);
    EXPECT_EQ(next(), "1");
    std::vector<Tag> groups = {Tag{1, "first", 3}, Tag{2, "second", 3}};
    reader.replay(groups);
    // The mark is taken with both replayed groups still waiting. Going back to it must therefore
    // restore those two as well as the place in the text, so the second pass sees "first",
    // "second", "2" and "3" again.
    const TagReader::Mark mark = reader.mark();
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(next(), "first");
        reader.pushBack();
        EXPECT_EQ(next(), "first");
        EXPECT_EQ(next(), "second");
        EXPECT_EQ(next(), "2");
        EXPECT_EQ(tag.line, 5u);
        EXPECT_EQ(next(), "3");
        reader.pushBack();
        EXPECT_EQ(next(), "3");
        // Only the first pass goes back; the second leaves the reader after "3", where the loop
        // below carries on with "4".
        if (pass == 0) {
            reader.rewind(mark);
        }
    }
    // Reading on to 39 shows that no group was lost or given twice by the push backs, the replay
    // and the rewind.
    for (int i = 4; i < 40; ++i) {
        EXPECT_EQ(next(), std::to_string(i));
    }
    EXPECT_FALSE(reader.next(tag));
    EXPECT_TRUE(reader.atEnd());
    // A failure stops the quick path too.
    TagReader failing(text);
    ASSERT_TRUE(failing.next(tag));
    // The failure is set from outside, with 39 good groups still unread, and must stop the reading
    // just as a malformed line does.
    failing.fail(1, "stop");
    EXPECT_FALSE(failing.next(tag));
}

TEST(TagReader, LongAndShortLinesAnywhereInTheTextSplitAsWritten) {
    // Groups of every shape (padded codes, CR LF or LF, empty, short and
    // long values, one without a line end at the very end), so that each
    // shape falls inside, across and after the reader's quick look ahead
    // and at the end of the text.
    std::mt19937_64 random(5);
    // The generator's seed is fixed, so a failing round can be repeated. Each round writes its
    // text and the list of expected groups side by side.
    for (int round = 0; round < 200; ++round) {
        struct Written {
            int code;
            std::string value;
            std::uint32_t line;
        };
        std::vector<Written> written;
        std::string text;
        std::uint32_t line = 1;
        const int groups = 1 + static_cast<int>(random() % 40);
        for (int g = 0; g < groups; ++g) {
            // The codes run from 0 to 1071, the whole range the reader accepts. The values need
            // not suit their codes, as splitting does not look at the kind of a value.
            const int code = static_cast<int>(random() % 1072);
            const std::string eol = random() % 3 == 0 ? "\r\n" : "\n";
            std::string codeLine = std::to_string(code);
            codeLine.insert(0, random() % 4, ' ');
            codeLine.append(random() % 3, random() % 2 ? ' ' : '\t');
            // One value in four may be up to 199 characters long, the others up to 11, and an
            // empty value can come from either. The filler is then replaced by random letters,
            // none of which can end a line.
            std::string value(random() % 4 == 0 ? random() % 200 : random() % 12, 'v');
            for (char& c : value)
                c = static_cast<char>('a' + random() % 26);
            // A leading blank in a value must survive, unlike the blanks around the code.
            if (!value.empty() && random() % 5 == 0)
                value.front() = ' ';
            text += codeLine + eol + value;
            const bool last = g + 1 == groups;
            // An empty last value needs its line end to be a line at all.
            if (!last || value.empty() || random() % 2)
                text += eol;
            written.push_back({code, value, line});
            // Every group takes two lines, even when its value is empty.
            line += 2;
        }
        TagReader reader(text);
        std::vector<Tag> tags = readAll(reader);
        ASSERT_FALSE(reader.failed()) << reader.error().text();
        ASSERT_TRUE(reader.atEnd());
        ASSERT_EQ(tags.size(), written.size());
        for (std::size_t i = 0; i < tags.size(); ++i) {
            EXPECT_EQ(tags[i].code, written[i].code) << "group " << i;
            EXPECT_EQ(tags[i].value, written[i].value) << "group " << i;
            EXPECT_EQ(tags[i].line, written[i].line) << "group " << i;
        }
    }
}

// The line is the one the error must name, and the expected text is a part of the message rather
// than all of it.
struct MalformedCase {
    const char* name;
    const char* text;
    std::uint32_t line;
    const char* expected;
};

void PrintTo(const MalformedCase& c, std::ostream* os) {
    *os << c.name;
}

class TagReaderMalformed : public testing::TestWithParam<MalformedCase> {};

TEST_P(TagReaderMalformed, NamesTheLineAndWhatWasExpected) {
    const MalformedCase& c = GetParam();
    TagReader reader(c.text);
    // The tags are of no interest here; the call just drives the reader up to the malformed line.
    readAll(reader);
    ASSERT_TRUE(reader.failed());
    EXPECT_EQ(reader.error().line, c.line);
    EXPECT_NE(reader.error().text().find(c.expected), std::string::npos) << reader.error().text();
    // Searching backwards from position 0 can match only at the start, so this asks that the
    // message begin with the line number.
    EXPECT_EQ(reader.error().text().rfind("line " + std::to_string(c.line) + ": ", 0), 0u);
    Tag tag;
    EXPECT_FALSE(reader.next(tag)) << "a failed reader stays failed";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TagReaderMalformed,
    testing::Values(
        MalformedCase{"WordForCode", "  0\nSECTION\nHEADER\n  9\n", 3,
                      "expected a group code (an integer), found \"HEADER\""},
        MalformedCase{"RealForCode", "  0\nA\n1.5\nB\n", 3, "expected a group code"},
        MalformedCase{"EmptyCodeLine", "  0\nA\n\n  0\n", 3, "expected a group code"},
        MalformedCase{"CodeOverflows", "  0\nA\n99999999999\nB\n", 3, "expected a group code"},
        MalformedCase{"NegativeCode", "  0\nA\n -1\nB\n", 3,
                      "expected a group code from 0 to 1071, found \" -1\""},
        MalformedCase{"CodeBeyondTheRanges", "  0\nA\n5000\nB\n", 3,
                      "expected a group code from 0 to 1071"},
        MalformedCase{"MissingValue", "  0\nSECTION\n  2", 3,
                      "expected the value of group 2 on the next line, found the end of the file"},
        MalformedCase{"CodeWithGarbage", "  0\nA\r\n 10x\r\n1\r\n", 3, "found \" 10x\""}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

TEST(TagValue, ParsesNumbersAndHandlesAndRefusesTheRest) {
    std::int64_t i = 0;
    EXPECT_TRUE(parseInteger("  42 ", i));
    EXPECT_EQ(i, 42);
    EXPECT_TRUE(parseInteger("+3", i));
    EXPECT_EQ(i, 3);
    EXPECT_TRUE(parseInteger("-7", i));
    EXPECT_EQ(i, -7);
    // The last two are one step outside the range of 64 bits on either side. A single sign is
    // allowed, but it needs at least one digit after it.
    for (const char* bad : {"", " ", "1.0", "12a", "0x10", "--1", "-", "+", "-+1", "1-",
                            "9223372036854775808", "-9223372036854775809"}) {
        EXPECT_FALSE(parseInteger(bad, i)) << bad;
    }
    // The long entries sit on both sides of the step from 18 to 19 digits and at the two ends of
    // the 64-bit range, where a shortcut for short numbers would have to give way to a check for
    // overflow.
    const std::pair<const char*, std::int64_t> integers[] = {
        {"-0", 0},
        {"007", 7},
        {"\t65535", 65535},
        {"999999999999999999", 999999999999999999},
        {"-999999999999999999", -999999999999999999},
        {"1000000000000000000", 1000000000000000000},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
    };
    // The result is set to 1 before each parse, so that a value left over from the entry before
    // cannot pass for the answer.
    for (const auto& [text, value] : integers) {
        i = 1;
        EXPECT_TRUE(parseInteger(text, i)) << text;
        EXPECT_EQ(i, value) << text;
    }
    double d = 0;
    EXPECT_TRUE(parseReal(" 1e+20", d));
    EXPECT_EQ(d, 1e20);
    EXPECT_TRUE(parseReal("-.5", d));
    EXPECT_EQ(d, -0.5);
    EXPECT_TRUE(parseReal("7", d));
    EXPECT_EQ(d, 7.0);
    // std::from_chars accepts "nan" and "inf", so parseReal has to refuse them itself. "1e999" is
    // well formed but too large for a double.
    for (const char* bad : {"", "abc", "1,5", "nan", "inf", "1e999", "1.5.2"}) {
        EXPECT_FALSE(parseReal(bad, d)) << bad;
    }
    std::uint64_t h = 0;
    EXPECT_TRUE(parseHandle("1A2b", h));
    EXPECT_EQ(h, 0x1A2Bu);
    EXPECT_TRUE(parseHandle("0", h));
    EXPECT_EQ(h, 0u);
    // Sixteen hexadecimal digits fill 64 bits, so the entry with seventeen is refused, and a
    // handle takes no sign.
    for (const char* bad : {"", "G1", "12345678901234567", "-1"}) {
        EXPECT_FALSE(parseHandle(bad, h)) << bad;
    }
}

// A quoted value goes to the terminal: whole characters of text stay,
// anything that could drive or garble the terminal shows as "?".
TEST(TagValue, QuotesForMessagesOnlyWhatATerminalShowsAsText) {
    // A control character that is validly encoded gives one "?", even where it takes two bytes as
    // C2 9B does, while bytes that form no character give one each: the five bytes of the
    // surrogate and the overlong form give five. In the last entry the three-byte character is
    // kept whole and only the z after it gives way to "...".
    const struct {
        std::string value;
        std::string quoted;
    } cases[] = {
        {"abc", "\"abc\""},
        {"Gr\xC3\xB6\xC3\x9F"
         "e \xD0\x9F \xE6\x97\xA5",
         "\"Gr\xC3\xB6\xC3\x9F"
         "e \xD0\x9F \xE6\x97\xA5\""},
        {"\x1B[2J\x07x", "\"?[2J?x\""}, // escape sequence, bell
        {"a\x7F"
         "b\xC2\x9B"
         "c",
         "\"a?b?c\""},                         // DEL, C1 control
        {"\xFF\xC3x\xE6\x97", "\"??x??\""},    // bytes of no character
        {"\xED\xA0\x80\xC0\xAF", "\"?????\""}, // surrogate, overlong
        {std::string(39, 'a') + "\xE6\x97\xA5z", "\"" + std::string(39, 'a') + "\xE6\x97\xA5...\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quoteForMessage(c.value), c.quoted) << c.value;
}

TEST(TagValue, RealsReadToTheSameDoubleAsFromChars) {
    // Plain decimals take a shorter path than from_chars; it must give the
    // very same double (sign of zero included) or leave the text to it.
    std::mt19937_64 random(11);
    // Some entries sit where a double stops holding every integer: 9007199254740993 is 2^53 + 1,
    // which has no double of its own and must round to 9007199254740992. The last ones are no
    // numbers, or begin with a plus sign.
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "-0.0",
                                      "1.",
                                      ".5",
                                      "-.25",
                                      "00012.50",
                                      "7",
                                      "0.1",
                                      "0.3",
                                      "2.675",
                                      "1.005",
                                      "-1234.5678",
                                      "9007199254740993",
                                      "9007199254740992",
                                      "900719925474099.3",
                                      "0.9007199254740993",
                                      "4166.666666666667",
                                      "-12487.83333333333",
                                      "0.0000000000000000000001",
                                      "0.00000000000000000000001",
                                      "1234567890123456789",
                                      "12345678901234567890",
                                      "0.0000000000000000000000000000000000123",
                                      "123456789012345",
                                      "1234567890123456",
                                      "0.000000000000001",
                                      "0.0000000000000001",
                                      "99999999999999.9",
                                      "4.35",
                                      "1e5",
                                      "-2.5E-3",
                                      "+1.5",
                                      "1.5.2",
                                      "-",
                                      ".",
                                      "",
                                      "1-2"};
    for (int i = 0; i < 40000; ++i) {
        // Digits before and after the point in every length up to 18, and
        // half of them in every length up to 36 (24 after the point).
        const int whole = static_cast<int>(random() % (i % 2 ? 10 : 13));
        const int part = static_cast<int>(random() % (i % 2 ? 12 : 25));
        std::string text = random() % 2 ? "-" : "";
        for (int d = 0; d < whole; ++d)
            text += static_cast<char>('0' + random() % 10);
        // The point may be written with no digits after it. When no digit is drawn at all, the
        // text is "", "-", "." or "-.", which both parsers must refuse.
        if (part > 0 || random() % 2) {
            text += '.';
            for (int d = 0; d < part; ++d)
                text += static_cast<char>('0' + random() % 10);
        }
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        double expected = 0;
        const char* first = text.data();
        const char* last = first + text.size();
        // std::from_chars does not take a leading plus but parseReal does, so the sign is skipped
        // for the reference result only.
        if (!text.empty() && text.front() == '+')
            ++first;
        auto [end, ec] = std::from_chars(first, last, expected);
        // from_chars stops without an error at the first character it cannot use: for "1.5.2" it
        // gives 1.5 and stops before ".2". Only a result that used the whole text counts as valid.
        const bool valid = first != last && ec == std::errc() && end == last;
        double got = 42;
        ASSERT_EQ(parseReal(text, got), valid) << text;
        if (valid) {
            // The bytes are compared because == holds between 0.0 and -0.0 and would miss a lost
            // sign.
            EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0)
                << text << ": " << got << " against " << expected;
        }
    }
}

// Neighbouring codes can differ in kind: 1000 is a string but 1005 a handle. Codes in a gap, such
// as 85, and negative ones give kUnknown instead of a guess.
TEST(GroupCode, RangesGiveTheValueKinds) {
    EXPECT_EQ(groupType(0), GroupType::kString);
    EXPECT_EQ(groupType(5), GroupType::kHandle);
    EXPECT_EQ(groupType(10), GroupType::kReal);
    EXPECT_EQ(groupType(62), GroupType::kInt16);
    EXPECT_EQ(groupType(90), GroupType::kInt32);
    EXPECT_EQ(groupType(100), GroupType::kString);
    EXPECT_EQ(groupType(160), GroupType::kInt64);
    EXPECT_EQ(groupType(290), GroupType::kBool);
    EXPECT_EQ(groupType(310), GroupType::kBinary);
    EXPECT_EQ(groupType(330), GroupType::kHandle);
    EXPECT_EQ(groupType(1000), GroupType::kString);
    EXPECT_EQ(groupType(1005), GroupType::kHandle);
    EXPECT_EQ(groupType(1040), GroupType::kReal);
    EXPECT_EQ(groupType(1071), GroupType::kInt32);
    EXPECT_EQ(groupType(85), GroupType::kUnknown);
    EXPECT_EQ(groupType(-1), GroupType::kUnknown);
}

TEST(TagWriter, LaysOutCodesRightAlignedAndValuesInShortForm) {
    TagWriter writer;
    writer.writeString(0, "SECTION");
    writer.writeInteger(70, -3);
    writer.writeReal(40, 2.5);
    writer.writeReal(41, 3.0);
    writer.writeReal(10, 1e20);
    writer.writeReal(20, 0.1);
    writer.writeHandle(330, 0x1f);
    writer.writeInteger(1071, 7);
    // The last argument limits the digits, so a third is written as 0.3333.
    writer.writeReal(50, 1.0 / 3.0, 4);
    // Codes are padded to three columns and a four-digit code is written in full. A whole real
    // keeps its ".0", so 3.0 does not look like an integer, and handles are in upper-case
    // hexadecimal.
    EXPECT_EQ(writer.buffer(), "  0\nSECTION\n 70\n-3\n 40\n2.5\n 41\n3.0\n 10\n1e+20\n"
                               " 20\n0.1\n330\n1F\n1071\n7\n 50\n0.3333\n");
}

TEST(TagWriter, RealsReadBackWithin16DigitsAndNeverAsNan) {
    // Shortest round trip where it fits in 16 digits; values that need 17 are
    // cut to 16, which must stay within one part in 10^15.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> spread(-1e6, 1e6);
    for (int i = 0; i < 2000; ++i) {
        // Dividing by 1 to 7 in turn gives many values whose decimals do not end early, so the
        // limit on digits comes into play.
        double v = spread(random) / ((i % 7) + 1);
        std::string text;
        formatReal(v, text);
        double back = 0;
        ASSERT_TRUE(parseReal(text, back)) << text;
        int digits = 0;
        // Counting stops at the exponent, whose digits add nothing to the precision; the sign and
        // the point are not counted either.
        for (char c : text.substr(0, text.find('e'))) {
            digits += (c >= '0' && c <= '9');
        }
        EXPECT_LE(digits, 17) << text; // 16 significant plus a leading "0." zero
        EXPECT_NEAR(back, v, std::abs(v) * 1e-15) << text;
    }
    for (double exact : {0.0, -0.0, 1.5, 123456.25, 0.1, 1e-7, 2.0 / 3.0 * 0 + 0.3}) {
        std::string text;
        formatReal(exact, text);
        // Starting from 1 makes sure that the zeros in the list are really read and not just left
        // in place.
        double back = 1;
        ASSERT_TRUE(parseReal(text, back)) << text;
        EXPECT_EQ(back, exact) << text;
    }
    // parseReal refuses "nan", so a NaN written as such could not be read back; it is written as
    // "0.0".
    std::string nan;
    formatReal(std::numeric_limits<double>::quiet_NaN(), nan);
    EXPECT_EQ(nan, "0.0");
}

TEST(TagWriter, SinkGetsEverythingInOrderAndFailureSticks) {
    std::string received;
    int calls = 0;
    TagWriter writer(CodePage(), [&](std::string_view bytes) {
        ++calls;
        received.append(bytes);
        return true;
    });
    // The output is large enough for the writer to pass it to the sink in several pieces, which
    // the check on the number of calls asks for.
    for (int i = 0; i < 200000; ++i) {
        writer.writeInteger(90, i);
    }
    // finish has to come before the comparisons, as the sink is sure to have everything only after
    // it.
    EXPECT_TRUE(writer.finish());
    EXPECT_GT(calls, 1);
    EXPECT_EQ(received.size(), writer.bytesWritten());
    TagReader reader(received);
    Tag tag;
    int expected = 0;
    while (reader.next(tag)) {
        std::int64_t v = -1;
        ASSERT_TRUE(parseInteger(tag.value, v));
        ASSERT_EQ(v, expected++);
    }
    // The loop also ends if the reader fails, so the final count is what shows that all the groups
    // arrived.
    EXPECT_EQ(expected, 200000);

    // This sink refuses everything. With one short group the refusal may come to light only when
    // finish hands the bytes over, and failed() must still tell it afterwards.
    TagWriter failing(CodePage(), [](std::string_view) { return false; });
    failing.writeString(0, "EOF");
    EXPECT_FALSE(failing.finish());
    EXPECT_TRUE(failing.failed());
}

TEST(TagWriter, TextsThatWouldBreakTheirLineAreEscaped) {
    TagWriter writer;
    writer.writeString(1, "two\nlines\tand ^J and a^b");
    // A control character becomes a caret and the letter 64 places above it: a line feed, 10,
    // gives "^J" and a tab, 9, gives "^I". A caret already in the text gets a blank after it where
    // it would otherwise read as such a pair, so "^J" becomes "^ J", while "a^b" stays as it is.
    EXPECT_EQ(writer.buffer(), "  1\ntwo^Jlines^Iand ^ J and a^b\n");
    TagReader reader(writer.buffer());
    Tag tag;
    ASSERT_TRUE(reader.next(tag));
    std::string back;
    // The reader gives the value still escaped; decoding is a separate step, and it must restore
    // the original text exactly.
    CodePage().decode(tag.value, back);
    EXPECT_EQ(back, "two\nlines\tand ^J and a^b");
}
