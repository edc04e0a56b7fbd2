// What a block definition holds, indexed in the block's own coordinates, so
// that a look into a reference to a large block (object snap under the
// pointer, a crossing window over it) visits only the entities near the box
// instead of all of them.
#pragma once

#include "platform/cad/db/AcDbObjectId.h"
#include "platform/cad/ed/SpatialIndex.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class AcDbObject;
class AcGeMatrix3d;

namespace cad::ed {

class BlockContents {
public:
    /// Reads the block's entities that are not erased; holds none when the
    /// block cannot be read.
    explicit BlockContents(AcDbObjectId block);

    /// The entities whose extents meet the box (in the block's coordinates,
    /// seen in plan), with every entity the index cannot place: block
    /// references, whose extents follow other blocks, and entities without
    /// extents. In the block's order.
    std::vector<AcDbObjectId> near(const Box2& box) const;
    /// Whether the block holds no entity at all.
    bool empty() const { return m_ids.empty(); }

private:
    std::vector<AcDbObjectId> m_ids;
    /// Keys are positions in m_ids.
    SpatialIndex m_index;
    std::vector<std::size_t> m_unplaced;
};

/// The contents of the blocks of one drawing, each made on first use. Its
/// owner hears the drawing's changes and tells it of each (`forget`).
class BlockContentsCache {
public:
    const BlockContents& of(AcDbObjectId block) const;
    /// Drops what a change of the object makes stale: the contents of the
    /// block it belongs to, or of the block it is (an entity appended or
    /// taken out).
    void forget(const AcDbObject& object);
    void clear() { m_blocks.clear(); }

private:
    mutable std::unordered_map<const void*, std::unique_ptr<BlockContents>> m_blocks;
};

/// The box in a block's coordinates that holds every point `toWorld` takes
/// into the plan box `world`. nullopt when the matrix tilts the block out of
/// the plan (where a point lands in plan depends on its height in the
/// block) or flattens it.
std::optional<Box2> planBoxInBlock(const AcGeMatrix3d& toWorld, const Box2& world);

/// The entities of a block that, taken to the world by `toWorld`, may meet
/// the plan box `world`: from the cache's index when there is a cache and
/// the matrix keeps the plan, otherwise every entity of the block.
std::vector<AcDbObjectId> blockEntitiesInReach(const BlockContentsCache* cache, AcDbObjectId block,
                                               const AcGeMatrix3d& toWorld, const Box2& world);

} // namespace cad::ed
