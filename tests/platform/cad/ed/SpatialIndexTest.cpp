// The grid index: queries find exactly the boxes that intersect, each once,
// after moves and removals, for small and huge boxes alike.
#include "platform/cad/ed/SpatialIndex.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace {

using cad::ed::Box2;
using cad::ed::SpatialIndex;

// The reference answer: every box is tested in turn, without any grid. The keys are sorted because
// the index promises no order.
std::vector<SpatialIndex::Key> brute(const std::vector<std::pair<SpatialIndex::Key, Box2>>& items,
                                     const Box2& q) {
    std::vector<SpatialIndex::Key> out;
    for (const auto& [k, b] : items)
        if (b.intersects(q))
            out.push_back(k);
    std::sort(out.begin(), out.end());
    return out;
}

TEST(SpatialIndex, AgreesWithABruteForceScan) {
    // A fixed seed, so a failing query can be repeated.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> pos(-500, 500), size(0, 20);
    SpatialIndex index(10.0);
    std::vector<std::pair<SpatialIndex::Key, Box2>> items;
    for (SpatialIndex::Key k = 1; k <= 2000; ++k) {
        double x = pos(rng), y = pos(rng);
        // Every 97th key, 20 of the 2000, gets a box 900 wide, which spans about 90 cells of size
        // 10.
        double w = k % 97 == 0 ? 900 : size(rng); // a few huge boxes
        Box2 b{x, y, x + w, y + size(rng)};
        items.emplace_back(k, b);
        index.insert(k, b);
    }
    // Move some, remove some.
    for (std::size_t i = 0; i < items.size(); i += 7) {
        Box2 b{pos(rng), pos(rng), 0, 0};
        b.maxX = b.minX + 3;
        b.maxY = b.minY + 3;
        items[i].second = b;
        // Inserting a key that is already there has to replace its box; if the old one stayed,
        // queries at the former place would differ from the scan.
        index.insert(items[i].first, b);
    }
    for (std::size_t i = 3; i < items.size(); i += 11)
        index.remove(items[i].first);
    // The list is thinned out only now, so that positions in it stay valid during the removal
    // loop.
    std::erase_if(items, [&](const auto& item) { return !index.contains(item.first); });
    for (int q = 0; q < 200; ++q) {
        double x = pos(rng), y = pos(rng), w = q % 10 == 0 ? 2000 : size(rng) * 3;
        Box2 query{x, y, x + w, y + w};
        auto got = index.query(query);
        std::sort(got.begin(), got.end());
        // Compared as sorted lists, so a key reported twice, once for each of two cells, fails
        // too.
        ASSERT_EQ(got, brute(items, query)) << "query " << q;
    }
    EXPECT_EQ(index.size(), items.size());
}

TEST(SpatialIndex, CellSizeChangeKeepsEveryItem) {
    SpatialIndex index(1.0);
    index.insert(1, Box2{0, 0, 1, 1});
    index.insert(2, Box2{100, 100, 101, 101});
    index.setCellSize(50.0);
    EXPECT_EQ(index.query(Box2{-1, -1, 200, 200}).size(), 2u);
    // Close to the second box but not touching it: coarser cells must not make the answer coarser.
    EXPECT_EQ(index.query(Box2{99, 99, 99.5, 99.5}).size(), 0u);
}

} // namespace
