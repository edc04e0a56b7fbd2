// CRC-32 against published check values, whole, in pieces, and joined from
// pieces counted apart.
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
        // Cut anywhere, the two halves' CRCs join into the whole one.
        for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
            const std::uint32_t first = base::crc32(c.bytes.data(), cut);
            const std::uint32_t second = base::crc32(c.bytes.data() + cut, c.bytes.size() - cut);
            EXPECT_EQ(base::crc32Combine(first, second, c.bytes.size() - cut), c.crc)
                << c.bytes << " cut at " << cut;
        }
    }
}

} // namespace
