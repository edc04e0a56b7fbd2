// CRC-32 against published check values, whole and in pieces.
#include "platform/base/Crc32.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Crc32, MatchesTheCheckValues) {
    struct Case {
        std::string bytes;
        std::uint32_t crc;
    };
    const Case cases[] = {
        {"", 0x00000000u},
        {"123456789", 0xCBF43926u}, // the check value of CRC-32/ISO-HDLC
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
        {std::string(1, '\0'), 0xD202EF8Du},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base::crc32(c.bytes.data(), c.bytes.size()), c.crc) << c.bytes;
        std::uint32_t pieces = 0;
        for (char byte : c.bytes)
            pieces = base::crc32(&byte, 1, pieces);
        EXPECT_EQ(pieces, c.crc) << c.bytes;
    }
}

} // namespace
