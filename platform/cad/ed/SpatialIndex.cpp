// The grid behind picks and window selections. An item found in several
// cells is reported only from the first cell (lowest x, then y) that both
// its box and the query box cover, so no set of seen keys is needed.
#include "platform/cad/ed/SpatialIndex.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace cad::ed {

namespace {
// A box spanning more cells than this per side goes into the large list, so
// that one huge entity does not fill thousands of cells.
constexpr std::int64_t kMaxCellsPerSide = 16;
constexpr double kCoordLimit = 1e15;
} // namespace

SpatialIndex::SpatialIndex(double cellSize) : m_cellSize(cellSize > 0 ? cellSize : 1.0) {}

SpatialIndex::Cell SpatialIndex::cellOf(std::int64_t cx, std::int64_t cy) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(cx)) << 32) |
           static_cast<std::uint32_t>(cy);
}

std::int64_t SpatialIndex::coord(double v) const {
    // Far-away or broken coordinates are clamped; the box test that follows
    // every lookup keeps the answer right.
    double c = std::floor(std::clamp(v, -kCoordLimit, kCoordLimit) / m_cellSize);
    return static_cast<std::int64_t>(std::clamp(c, -2.0e9, 2.0e9));
}

bool SpatialIndex::isLarge(const Box2& box) const {
    return coord(box.maxX) - coord(box.minX) >= kMaxCellsPerSide ||
           coord(box.maxY) - coord(box.minY) >= kMaxCellsPerSide;
}

void SpatialIndex::place(Key key, const Box2& box) {
    if (isLarge(box)) {
        m_large.push_back({key, box});
        return;
    }
    for (std::int64_t x = coord(box.minX); x <= coord(box.maxX); ++x)
        for (std::int64_t y = coord(box.minY); y <= coord(box.maxY); ++y)
            m_cells[cellOf(x, y)].push_back({key, box});
}

void SpatialIndex::unplace(Key key, const Box2& box) {
    auto drop = [key](std::vector<Entry>& entries) {
        auto it = std::find_if(entries.begin(), entries.end(),
                               [key](const Entry& e) { return e.key == key; });
        if (it != entries.end()) {
            *it = entries.back();
            entries.pop_back();
        }
    };
    if (isLarge(box)) {
        drop(m_large);
        return;
    }
    for (std::int64_t x = coord(box.minX); x <= coord(box.maxX); ++x)
        for (std::int64_t y = coord(box.minY); y <= coord(box.maxY); ++y) {
            auto cell = m_cells.find(cellOf(x, y));
            if (cell == m_cells.end())
                continue;
            drop(cell->second);
            if (cell->second.empty())
                m_cells.erase(cell);
        }
}

void SpatialIndex::insert(Key key, const Box2& box) {
    auto it = m_items.find(key);
    if (it != m_items.end()) {
        unplace(key, it->second);
        it->second = box;
    } else {
        m_items.emplace(key, box);
    }
    place(key, box);
}

void SpatialIndex::fill(const std::vector<std::pair<Key, Box2>>& items) {
    clear();
    if (!items.empty()) {
        Box2 all = items.front().second;
        for (const auto& [key, box] : items) {
            all.minX = std::min(all.minX, box.minX);
            all.minY = std::min(all.minY, box.minY);
            all.maxX = std::max(all.maxX, box.maxX);
            all.maxY = std::max(all.maxY, box.maxY);
        }
        double area = std::max(all.maxX - all.minX, 1e-9) * std::max(all.maxY - all.minY, 1e-9);
        double cell = std::sqrt(area * 4.0 / static_cast<double>(items.size()));
        if (std::isfinite(cell) && cell > 0)
            m_cellSize = cell;
    }
    m_items.reserve(items.size());
    for (const auto& [key, box] : items)
        insert(key, box);
}

void SpatialIndex::remove(Key key) {
    auto it = m_items.find(key);
    if (it == m_items.end())
        return;
    unplace(key, it->second);
    m_items.erase(it);
}

void SpatialIndex::clear() {
    m_items.clear();
    m_cells.clear();
    m_large.clear();
}

void SpatialIndex::setCellSize(double cellSize) {
    if (!(cellSize > 0))
        return;
    m_cells.clear();
    m_large.clear();
    m_cellSize = cellSize;
    for (const auto& [key, box] : m_items)
        place(key, box);
}

const Box2* SpatialIndex::boxOf(Key key) const {
    auto it = m_items.find(key);
    return it == m_items.end() ? nullptr : &it->second;
}

std::vector<SpatialIndex::Key> SpatialIndex::query(const Box2& box) const {
    std::vector<Key> found;
    for (const Entry& e : m_large)
        if (e.box.intersects(box))
            found.push_back(e.key);
    std::int64_t x0 = coord(box.minX), x1 = coord(box.maxX);
    std::int64_t y0 = coord(box.minY), y1 = coord(box.maxY);
    // A query wider than the occupied cells walks the cells instead of the
    // area, so a window over a sparse drawing stays cheap.
    bool walkCells = static_cast<double>(x1 - x0 + 1) * static_cast<double>(y1 - y0 + 1) >
                     static_cast<double>(m_cells.size());
    auto report = [&](std::int64_t cx, std::int64_t cy, const std::vector<Entry>& entries) {
        for (const Entry& e : entries) {
            if (!e.box.intersects(box))
                continue;
            if (cx != std::max(coord(e.box.minX), x0) || cy != std::max(coord(e.box.minY), y0))
                continue;
            found.push_back(e.key);
        }
    };
    if (walkCells) {
        for (const auto& [cell, entries] : m_cells) {
            auto cx = static_cast<std::int64_t>(static_cast<std::int32_t>(cell >> 32));
            auto cy = static_cast<std::int64_t>(static_cast<std::int32_t>(cell & 0xffffffffu));
            if (cx < x0 || cx > x1 || cy < y0 || cy > y1)
                continue;
            report(cx, cy, entries);
        }
        return found;
    }
    for (std::int64_t x = x0; x <= x1; ++x)
        for (std::int64_t y = y0; y <= y1; ++y) {
            auto cell = m_cells.find(cellOf(x, y));
            if (cell != m_cells.end())
                report(x, y, cell->second);
        }
    return found;
}

} // namespace cad::ed
