// A uniform grid over the extents of a drawing's entities, so that a pick or
// a window finds its candidates without walking every entity. Cells are
// square; an entity sits in every cell its box touches (boxes larger than
// many cells go into a list of their own, tested for every query).
#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace cad::ed {

struct Box2 {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool intersects(const Box2& o) const {
        return minX <= o.maxX && o.minX <= maxX && minY <= o.maxY && o.minY <= maxY;
    }
    bool contains(const Box2& o) const {
        return minX <= o.minX && o.maxX <= maxX && minY <= o.minY && o.maxY <= maxY;
    }
};

class SpatialIndex {
public:
    using Key = std::uint64_t;

    /// cellSize is the side of a cell in drawing units.
    explicit SpatialIndex(double cellSize = 16.0);
    double cellSize() const { return m_cellSize; }
    /// Re-files every item with a new cell size (a drawing whose extents
    /// grew far beyond the first guess).
    void setCellSize(double cellSize);

    /// Empties the index and files the items, with cells sized for about
    /// four items each if they were spread evenly over their extents.
    void fill(const std::vector<std::pair<Key, Box2>>& items);
    /// Adds or moves an item.
    void insert(Key key, const Box2& box);
    void remove(Key key);
    void clear();
    std::size_t size() const { return m_items.size(); }
    bool contains(Key key) const { return m_items.count(key) != 0; }

    /// Items whose box intersects the query box, each once, in no order.
    std::vector<Key> query(const Box2& box) const;
    /// The box an item was inserted with.
    const Box2* boxOf(Key key) const;

private:
    using Cell = std::uint64_t;
    struct Entry {
        Key key;
        Box2 box;
    };
    static Cell cellOf(std::int64_t cx, std::int64_t cy);
    std::int64_t coord(double v) const;
    bool isLarge(const Box2& box) const;
    void place(Key key, const Box2& box);
    void unplace(Key key, const Box2& box);

    double m_cellSize;
    std::unordered_map<Key, Box2> m_items;
    std::unordered_map<Cell, std::vector<Entry>> m_cells;
    std::vector<Entry> m_large;
};

} // namespace cad::ed
