// ASCII letter case: only A-Z and a-z change, whatever the locale.
#include "platform/base/Ascii.h"

#include <gtest/gtest.h>

namespace {

TEST(Ascii, OnlyAsciiLettersChangeCase) {
    struct Case {
        const char* text;
        const char* lower;
        const char* upper;
    };
    const Case cases[] = {
        {"Layer-0_a", "layer-0_a", "LAYER-0_A"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9", "\xC3\xA9T\xC3\xA9"},
        {"[\\]^_`{|}~@", "[\\]^_`{|}~@", "[\\]^_`{|}~@"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base::lowerAscii(c.text), c.lower) << c.text;
        EXPECT_EQ(base::upperAscii(c.text), c.upper) << c.text;
    }
}

TEST(Ascii, ComparesWithoutRegardToCase) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    const Case cases[] = {
        {"ACAD.RX", "acad.rx", 0},
        {"a", "B", -1},
        {"_", "a", -1}, // '_' (0x5F) sorts before letters taken as lower case
        {"Z", "_", 1},
        {"ab", "ABC", -1},
        {"\xC3\xA9", "\xC3\x89", 1}, // é and É differ: bytes outside ASCII compare exactly
    };
    for (const Case& c : cases) {
        int got = base::compareCaseless(c.a, c.b);
        EXPECT_EQ((got > 0) - (got < 0), c.order) << c.a << " " << c.b;
        EXPECT_EQ(base::compareCaseless(c.b, c.a), -got) << c.a << " " << c.b;
        EXPECT_EQ(base::equalsCaseless(c.a, c.b), c.order == 0) << c.a << " " << c.b;
    }
}

} // namespace
