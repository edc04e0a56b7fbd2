// The handle index against a plain map: dense, strided and far-apart
// handles, removals from the middle of a run of collisions, and growth
// with and without room reserved.
#include "platform/cad/db/DatabaseImpl.h"
#include "platform/cad/db/HandleIndex.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <unordered_map>

namespace {

// One handle sequence the random test is run over. The name serves twice: in failure messages and,
// with its punctuation replaced, as part of the test's name.
struct Pattern {
    const char* name;
    std::function<std::uint64_t(std::uint64_t)> handle; ///< the i-th handle, never 0
    std::size_t reserve;
};

class HandleIndexAgainstMap : public ::testing::TestWithParam<Pattern> {};

// Two of three steps try an insert and one tries a removal, so the number of live handles drifts
// towards 4000 of the 6000. Hits and misses of both operations are thus common.
TEST_P(HandleIndexAgainstMap, AnswersWhatAMapAnswersThroughInsertsAndRemovals) {
    const Pattern& pattern = GetParam();
    cad::HandleIndex index;
    index.reserve(pattern.reserve);
    std::unordered_map<std::uint64_t, cad::ObjectStub*> expected;
    // A handle inserted again after a removal gets a new stub, so an index that still held the old
    // pointer would differ from the map.
    std::deque<cad::ObjectStub> stubs; // addresses stay put
    std::mt19937_64 random(3);
    constexpr std::uint64_t kHandles = 6000;
    auto check = [&](std::uint64_t handle) {
        auto it = expected.find(handle);
        cad::ObjectStub* want = it == expected.end() ? nullptr : it->second;
        // ASSERT leaves only the lambda, so after a mismatch the test is marked failed but the
        // loop goes on.
        ASSERT_EQ(index.find(handle), want) << pattern.name << " handle " << handle;
    };
    for (int step = 0; step < 40000; ++step) {
        const std::uint64_t handle = pattern.handle(random() % kHandles);
        switch (random() % 3) {
        case 0:
        case 1:
            if (expected.count(handle) == 0) {
                stubs.emplace_back();
                stubs.back().handle = handle;
                index.insert(&stubs.back());
                expected[handle] = &stubs.back();
            }
            break;
        default:
            ASSERT_EQ(index.erase(handle), expected.erase(handle) == 1) << handle;
            break;
        }
        ASSERT_EQ(index.size(), expected.size());
        check(handle);
        // A second random handle shows whether the step disturbed an entry it was not meant to
        // touch.
        check(pattern.handle(random() % kHandles));
    }
    for (std::uint64_t i = 0; i < kHandles; ++i)
        check(pattern.handle(i));
}

// In "two ranges", i = 0 gives 0xFFFFFFFF00000001, i = 1 gives 2 and i = 2 gives
// 0xFFFFFFFF00000003. The multiplier of "scattered" is odd, which keeps its products modulo 2^64
// distinct and non-zero.
INSTANTIATE_TEST_SUITE_P(
    Patterns, HandleIndexAgainstMap,
    ::testing::Values(
        Pattern{"dense", [](std::uint64_t i) { return i + 1; }, 0},
        Pattern{"dense, reserved", [](std::uint64_t i) { return i + 1; }, 6000},
        // Every handle in the same place of its run of sixteen.
        Pattern{"stride 16", [](std::uint64_t i) { return 16 * (i + 1); }, 0},
        Pattern{"stride 2^20", [](std::uint64_t i) { return (i + 1) << 20; }, 100},
        // A file's handles beside a reader's provisional ones far above.
        Pattern{"two ranges",
                [](std::uint64_t i) { return i % 2 ? i + 1 : 0xFFFFFFFF00000001ull + i; }, 0},
        Pattern{"scattered", [](std::uint64_t i) { return (i + 1) * 0x2545F4914F6CDD1Dull; }, 0}),
    [](const ::testing::TestParamInfo<Pattern>& info) {
        // gtest accepts only letters, digits and underscores here: "stride 2^20" becomes
        // "stride_2_20".
        std::string name;
        for (const char* c = info.param.name; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// Asked once before anything was reserved and once after, when there may be room but still no
// entry.
TEST(HandleIndex, EmptyIndexFindsAndRemovesNothing) {
    cad::HandleIndex index;
    EXPECT_EQ(index.find(1), nullptr);
    EXPECT_FALSE(index.erase(1));
    index.reserve(10);
    EXPECT_EQ(index.find(1), nullptr);
    EXPECT_EQ(index.size(), 0u);
}

} // namespace
