/*
 * Finds the entities of a block that may meet a plan box without opening all of them.
 * BlockContents reads a block once, puts the plan box of each entity it can place into a spatial
 * index and keeps a list of the rest. BlockContentsCache holds one such reading per block until
 * forget drops it. blockEntitiesInReach ties them together: it takes the world box back into block
 * coordinates and asks the cached contents, or falls back to the whole entity list when the box
 * cannot be taken back.
 */
#include "platform/cad/ed/BlockContents.h"

#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbEntity.h"
#include "platform/cad/db/AcDbObjectPointer.h"
#include "platform/cad/db/entities/AcDbBlockReference.h"
#include "platform/cad/ed/EntityGeometry.h"
#include "platform/cad/ge/AcGeMatrix3d.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace cad::ed {

BlockContents::BlockContents(AcDbObjectId block) {
    AcDbObjectPointer<AcDbBlockTableRecord> record(block, AcDb::kForRead);
    if (!record)
        return;
    std::vector<std::pair<SpatialIndex::Key, Box2>> boxes;
    for (AcDbObjectId id : record->entityIds()) {
        if (id.isErased())
            continue;
        // The position counts only entities that are kept, so a skipped erased one leaves no gap:
        // ids A, erased B, C give A key 0 and C key 1.
        const std::size_t at = m_ids.size();
        m_ids.push_back(id);
        AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForRead);
        std::optional<Box2> box;
        // An entity that does not open also ends up without a box, so it goes to m_unplaced and is
        // still offered by near.
        if (entity && !AcDbBlockReference::cast(entity.object()))
            box = planBox(*entity.object());
        if (box)
            boxes.emplace_back(at, *box);
        else
            m_unplaced.push_back(at);
    }
    m_index.fill(boxes);
}

std::vector<AcDbObjectId> BlockContents::near(const Box2& box) const {
    std::vector<SpatialIndex::Key> found = m_index.query(box);
    found.insert(found.end(), m_unplaced.begin(), m_unplaced.end());
    // Keys are positions in the block, so sorting them mixes the unplaced entities back among the
    // indexed ones in block order.
    std::sort(found.begin(), found.end());
    std::vector<AcDbObjectId> ids;
    ids.reserve(found.size());
    for (SpatialIndex::Key at : found)
        ids.push_back(m_ids[at]);
    return ids;
}

const BlockContents& BlockContentsCache::of(AcDbObjectId block) const {
    // The key is the id's stub; operator[] leaves a null pointer on first use, which the next step
    // fills. The returned reference lasts until forget or clear drops the entry.
    std::unique_ptr<BlockContents>& contents = m_blocks[block.stub()];
    if (!contents)
        contents = std::make_unique<BlockContents>(block);
    return *contents;
}

void BlockContentsCache::forget(const AcDbObject& object) {
    if (m_blocks.empty())
        return;
    m_blocks.erase(object.ownerId().stub());
    m_blocks.erase(object.objectId().stub());
}

std::optional<Box2> planBoxInBlock(const AcGeMatrix3d& toWorld, const Box2& world) {
    // In plan the matrix is x' = a x + b y + tx, y' = c x + d y + ty, as long
    // as a point's height in the block does not move it in plan.
    const double a = toWorld(0, 0), b = toWorld(0, 1), c = toWorld(1, 0), d = toWorld(1, 1);
    // The largest coefficient sets the tolerances, so a block inserted at scale 0.001 is judged
    // like one at 1000.
    const double scale = std::max({std::abs(a), std::abs(b), std::abs(c), std::abs(d)});
    if (!(scale > 0) || std::abs(toWorld(0, 2)) > 1e-12 * scale ||
        std::abs(toWorld(1, 2)) > 1e-12 * scale)
        return std::nullopt;
    const double det = a * d - b * c;
    if (!(std::abs(det) > 1e-12 * scale * scale))
        return std::nullopt;
    std::optional<Box2> out;
    // Bit 0 picks the x side and bit 1 the y side, so 0 to 3 visit all four corners; a rotated box
    // needs all of them for its bounds.
    for (int corner = 0; corner < 4; ++corner) {
        const double x = (corner & 1 ? world.maxX : world.minX) - toWorld(0, 3);
        const double y = (corner & 2 ? world.maxY : world.minY) - toWorld(1, 3);
        // Inverse of the 2x2 part. With a = d = 2, b = c = 0 and a move of 10 in x, world x = 14
        // gives x = 4, det = 4 and bx = 2 * 4 / 4 = 2.
        const double bx = (d * x - b * y) / det, by = (a * y - c * x) / det;
        if (!out)
            out = Box2{bx, by, bx, by};
        out->minX = std::min(out->minX, bx);
        out->minY = std::min(out->minY, by);
        out->maxX = std::max(out->maxX, bx);
        out->maxY = std::max(out->maxY, by);
    }
    if (!std::isfinite(out->minX) || !std::isfinite(out->minY) || !std::isfinite(out->maxX) ||
        !std::isfinite(out->maxY))
        return std::nullopt;
    // Rounding in the inverse must not shave off an entity that touches the
    // box's edge.
    const double pad = 1e-9 * std::max({1.0, std::abs(out->minX), std::abs(out->maxX),
                                        std::abs(out->minY), std::abs(out->maxY)});
    out->minX -= pad;
    out->minY -= pad;
    out->maxX += pad;
    out->maxY += pad;
    return out;
}

std::vector<AcDbObjectId> blockEntitiesInReach(const BlockContentsCache* cache, AcDbObjectId block,
                                               const AcGeMatrix3d& toWorld, const Box2& world) {
    if (cache) {
        // Without a local box the index cannot be asked, so control falls through to the full
        // list, which may include erased ids.
        if (std::optional<Box2> local = planBoxInBlock(toWorld, world))
            return cache->of(block).near(*local);
    }
    AcDbObjectPointer<AcDbBlockTableRecord> record(block, AcDb::kForRead);
    if (!record)
        return {};
    return record->entityIds();
}

} // namespace cad::ed
