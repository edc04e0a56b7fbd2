// Real-to-text in the five linear modes and the five angular modes, and the
// readers of typed distances and angles.
#include "platform/cad/ed/Units.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

using namespace cad::ed;

// Runs tables of values through realToString and angleToString and compares the whole text, then
// feeds typed text to parseDistance and parseAngle and compares the numbers. A row holds the
// value, mode, precision and expected text, and the parameterised test body turns it into one
// check. Refusal is an empty optional, so the failure cases test for the absence of a value.
// Angles pass through the functions in radians, while the table states them in degrees.
struct RealCase {
    double value;
    int mode;
    int precision;
    const char* text;
};

class RealToString : public testing::TestWithParam<RealCase> {};

TEST_P(RealToString, Formats) {
    const RealCase& c = GetParam();
    auto text = realToString(c.value, c.mode, c.precision);
    // A fatal assertion, because the next line dereferences the optional.
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, c.text) << c.value << " mode " << c.mode << " precision " << c.precision;
}

// Rounding decides several rows: -0.00001 at two places loses its sign, 2.5 at none goes to the
// even 2, and 11.9999 inches carries into the next foot. In modes 4 and 5 the precision is a power
// of two for the denominator, so 4 allows sixteenths.
INSTANTIATE_TEST_SUITE_P(
    Modes, RealToString,
    testing::Values(RealCase{17.5, 1, 4, "1.7500E+01"}, RealCase{17.5, 2, 4, "17.5000"},
                    RealCase{0.2, 2, 2, "0.20"}, RealCase{-0.00001, 2, 2, "0.00"},
                    RealCase{2.5, 2, 0, "2"}, RealCase{17.5, 3, 4, "1'-5.5000\""},
                    RealCase{5.25, 3, 2, "0'-5.25\""}, RealCase{11.9999, 3, 2, "1'-0.00\""},
                    RealCase{17.5, 4, 4, "1'-5 1/2\""}, RealCase{12.0, 4, 4, "1'-0\""},
                    RealCase{0.0625, 4, 4, "0'-0 1/16\""}, RealCase{-17.5, 4, 4, "-1'-5 1/2\""},
                    RealCase{17.5, 5, 4, "17 1/2"}, RealCase{0.75, 5, 2, "3/4"},
                    RealCase{3.0, 5, 4, "3"}, RealCase{2.51, 5, 0, "3"}));

TEST(RealToString, HugeLengthsShowInDecimal) {
    for (int mode : {3, 4, 5}) {
        // Such a length is too large for an integer count of feet or fractions, so just the sign
        // and leading digit are compared.
        auto text = realToString(-3e300, mode, 2);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->substr(0, 2), "-3") << mode;
    }
}

TEST(RealToString, RefusesModesOutsideOneToFive) {
    EXPECT_FALSE(realToString(1.0, 0, 4));
    EXPECT_FALSE(realToString(1.0, 6, 4));
}

struct AngleCase {
    double degrees;
    int mode;
    int precision;
    const char* text;
};

class AngleToString : public testing::TestWithParam<AngleCase> {};

TEST_P(AngleToString, Formats) {
    const AngleCase& c = GetParam();
    auto text = angleToString(c.degrees * std::numbers::pi / 180.0, c.mode, c.precision);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, c.text);
}

// In mode 4 the angle is measured from north or south towards east or west: 300 degrees lies 30
// past south (270), hence S 30d E.
INSTANTIATE_TEST_SUITE_P(
    Modes, AngleToString,
    testing::Values(AngleCase{90, 0, 4, "90.0000"}, AngleCase{-90, 0, 0, "270"},
                    AngleCase{45.5, 1, 0, "46d"}, AngleCase{45.5, 1, 2, "45d30'"},
                    AngleCase{45.5042, 1, 4, "45d30'15\""}, AngleCase{90, 2, 2, "100.00g"},
                    AngleCase{180, 3, 4, "3.1416r"}, AngleCase{45, 4, 4, "N 45d0'0\" E"},
                    AngleCase{135, 4, 2, "N 45d0' W"}, AngleCase{90, 4, 4, "N"},
                    AngleCase{300, 4, 0, "S 30d E"}));

TEST(ParseDistance, PlainFeetInchesAndFractions) {
    EXPECT_DOUBLE_EQ(*parseDistance("2.5"), 2.5);
    EXPECT_DOUBLE_EQ(*parseDistance("-1e2"), -100.0);
    EXPECT_DOUBLE_EQ(*parseDistance("1'2\""), 14.0);
    EXPECT_DOUBLE_EQ(*parseDistance("1'-2\""), 14.0);
    // 12 inches for the foot, plus 2 and a half; the dash joins parts and is no minus sign.
    EXPECT_DOUBLE_EQ(*parseDistance("1'2-1/2\""), 14.5);
    EXPECT_DOUBLE_EQ(*parseDistance("3/4"), 0.75);
    EXPECT_DOUBLE_EQ(*parseDistance("2-3/4"), 2.75);
    EXPECT_DOUBLE_EQ(*parseDistance("2'"), 24.0);
    // The last entry is finite as typed but overflows when multiplied by 12.
    for (const char* bad : {"", "abc", "1,2", "inf", "nan", "0x10", "1/0", "2.5x", "1e308'"})
        EXPECT_FALSE(parseDistance(bad)) << bad;
}

TEST(ParseAngle, UnitsAndSuffixes) {
    const double d = std::numbers::pi / 180.0;
    EXPECT_NEAR(*parseAngle("90", 0), 90 * d, 1e-12);
    EXPECT_NEAR(*parseAngle("100", 2), 90 * d, 1e-12);
    EXPECT_NEAR(*parseAngle("1.5", 3), 1.5, 1e-12);
    EXPECT_NEAR(*parseAngle("45d30'", 0), 45.5 * d, 1e-12);
    // A suffix overrides the mode argument: mode 0 reads bare numbers as degrees, yet 100g is 90
    // degrees.
    EXPECT_NEAR(*parseAngle("100g", 0), 90 * d, 1e-12);
    EXPECT_NEAR(*parseAngle("3.14159265358979r", 0), std::numbers::pi, 1e-12);
    EXPECT_NEAR(*parseAngle("N45dE", 4), 45 * d, 1e-12);
    EXPECT_NEAR(*parseAngle("S30dE", 4), 300 * d, 1e-12);
    EXPECT_NEAR(*parseAngle("W", 4), 180 * d, 1e-12);
    EXPECT_FALSE(parseAngle("east", 0));
    EXPECT_FALSE(parseAngle("", 0));
}

} // namespace
