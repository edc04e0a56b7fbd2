// Nearest points and crossing tests for the entity types that have them.
#include "platform/cad/ed/EntityGeometry.h"

#include "platform/cad/ed/BlockContents.h"

#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbEntity.h"
#include "platform/cad/db/AcDbExtents.h"
#include "platform/cad/db/AcDbObjectPointer.h"
#include "platform/cad/db/entities/AcDbArc.h"
#include "platform/cad/db/entities/AcDbBlockReference.h"
#include "platform/cad/db/entities/AcDbCircle.h"
#include "platform/cad/db/entities/AcDbLine.h"
#include "platform/cad/ge/AcGeMatrix3d.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

namespace cad::ed {

namespace {

// Answers two plan-view questions about an entity: which of its points lies nearest to a given
// one, and whether it reaches into a box. Both pick the geometry by casting to line, arc, circle
// or block reference. For nearest points, nearestIn and nearestInBlock call each other down
// through nested references, taking the point into block coordinates on the way in and the result
// back out on return. An optional Reach goes along, converted for each block, so that an index can
// shorten the list of entities. crossesBox works the other way round: it brings transformed copies
// of a block's entities out to the box.
constexpr int kMaxBlockDepth = 16;

AcGePoint3d nearestOnSegment(const AcGePoint3d& a, const AcGePoint3d& b, const AcGePoint3d& p) {
    double dx = b.x - a.x, dy = b.y - a.y;
    double len2 = dx * dx + dy * dy;
    // Projects p on the line in x and y only, as a fraction of the length; a segment with no plan
    // length gives 0, its start point, instead of a division by zero. From (0,0) to (10,0), p =
    // (12,3) gives 1.2, which the clamp turns into 1, the end point.
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return AcGePoint3d(a.x + t * dx, a.y + t * dy, a.z + t * (b.z - a.z));
}

// The world point of an arc parameter: the arc's plane by the arbitrary
// axis rule of its normal.
struct ArcFrame {
    AcGePoint3d center;
    // Unit vectors at right angles to each other; pointAt relies on this when it scales them by
    // the radius.
    AcGeVector3d x, y;
    double radius;
};

ArcFrame frameOf(const AcDbCircle& c) {
    AcGeVector3d n = c.normal();
    double len = n.length();
    n = len > 0 ? n * (1.0 / len) : AcGeVector3d(0, 0, 1);
    // A normal close to the Z axis is crossed with Y, since its product with Z would be nearly
    // zero and could not be scaled to unit length below. For n = (0,0,1) this gives x = (1,0,0)
    // and y = (0,1,0), the ordinary plan axes.
    AcGeVector3d ax = (std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64)
                          ? AcGeVector3d(0, 1, 0).crossProduct(n)
                          : AcGeVector3d(0, 0, 1).crossProduct(n);
    ax = ax * (1.0 / ax.length());
    AcGeVector3d ay = n.crossProduct(ax);
    return {c.center(), ax, ay, c.radius()};
}

AcGePoint3d pointAt(const ArcFrame& f, double angle) {
    return f.center + f.x * (f.radius * std::cos(angle)) + f.y * (f.radius * std::sin(angle));
}

// The arc parameter of the direction toward p, seen in the XY plane.
double angleToward(const ArcFrame& f, const AcGePoint3d& p) {
    // Solve p - c = r (cos t X + sin t Y) in the XY projection.
    double px = p.x - f.center.x, py = p.y - f.center.y;
    double a = f.x.x, b = f.y.x, c = f.x.y, d = f.y.y;
    // Both axes are unit vectors, so this is the z component of the normal: 1 or -1 for a circle
    // seen flat, near 0 for one seen edge-on, where the system has no unique solution.
    double det = a * d - b * c;
    if (std::fabs(det) < 1e-12)
        return 0.0; // the circle is seen edge-on
    double u = (d * px - b * py) / det;
    double v = (-c * px + a * py) / det;
    // The radius never has to be divided out, because atan2 ignores a common positive factor. With
    // p at the centre both values are 0 and the angle is 0.
    return std::atan2(v, u);
}

// Brings an angle into the turn that starts at 0. fmod keeps the sign of its argument, so -90
// degrees stays negative and needs the added turn to become 270.
double normalized(double a) {
    constexpr double twoPi = 2 * std::numbers::pi;
    a = std::fmod(a, twoPi);
    return a < 0 ? a + twoPi : a;
}

double xyDistance(const AcGePoint3d& a, const AcGePoint3d& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

std::optional<AcGePoint3d> nearestOnBox(const AcDbEntity& entity, const AcGePoint3d& p) {
    AcDbExtents ext;
    if (entity.getGeomExtents(ext) != Acad::eOk || !ext.isValid())
        return std::nullopt;
    AcGePoint3d lo = ext.minPoint(), hi = ext.maxPoint();
    return AcGePoint3d(std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y),
                       std::clamp(p.z, lo.z, hi.z));
}

/// Where a bounded search looks: a box in the entity's coordinates that
/// holds every point that counts, and the blocks' indexes.
struct Reach {
    Box2 box;
    const BlockContentsCache* blocks = nullptr;
};

std::optional<AcGePoint3d> nearestIn(const AcDbEntity& entity, const AcGePoint3d& p, int depth,
                                     const std::optional<Reach>& reach);

std::optional<AcGePoint3d> nearestInBlock(const AcDbBlockReference& ref, const AcGePoint3d& p,
                                          int depth, const std::optional<Reach>& reach) {
    // Ends the descent if blocks nest too deeply or contain themselves: references at depths 0 to
    // 15 are opened, and one at depth 16 is answered by its extents box.
    if (depth >= kMaxBlockDepth)
        return nearestOnBox(ref, p);
    // For a nested reference, "world" means the coordinates of the block that holds it; each level
    // of the recursion undoes one transform.
    AcGeMatrix3d toWorld = ref.blockTransform();
    AcGeMatrix3d toBlock;
    if (!toWorld.inverse(toBlock, 1e-12))
        return nearestOnBox(ref, p); // a reference scaled to nothing
    AcGePoint3d local = toBlock * p;
    std::vector<AcDbObjectId> ids;
    // Stays empty when no index is used, so nested references are then searched without a box as
    // well.
    std::optional<Reach> inner;
    bool holdsAny = false;
    std::optional<Box2> localBox;
    if (reach && reach->blocks)
        localBox = planBoxInBlock(toWorld, reach->box);
    if (localBox) {
        const BlockContents& contents = reach->blocks->of(ref.blockTableRecord());
        ids = contents.near(*localBox);
        // Tells a block whose entities are all out of reach from one that is empty. The first must
        // yield nothing; the second falls back to the reference's extents box.
        holdsAny = !contents.empty();
        inner = Reach{*localBox, reach->blocks};
    } else {
        AcDbObjectPointer<AcDbBlockTableRecord> block(ref.blockTableRecord(), AcDb::kForRead);
        if (!block)
            return nearestOnBox(ref, p);
        ids = block->entityIds();
    }
    std::optional<AcGePoint3d> best;
    double bestDistance = std::numeric_limits<double>::max();
    for (AcDbObjectId id : ids) {
        if (id.isErased())
            continue;
        AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForRead);
        if (!entity)
            continue;
        std::optional<AcGePoint3d> near = nearestIn(*entity.object(), local, depth + 1, inner);
        if (!near)
            continue;
        AcGePoint3d world = toWorld * *near;
        // Measured after transforming back, because a scaled reference can change the ranking:
        // with x scaled by 10, an entity 1 away in x ends up farther than one 2 away in y.
        double d = xyDistance(world, p);
        if (d < bestDistance) {
            bestDistance = d;
            best = world;
        }
    }
    // Nothing near in a block that holds entities: nothing of it is near.
    if (!best && holdsAny)
        return std::nullopt;
    return best ? best : nearestOnBox(ref, p);
}

std::optional<AcGePoint3d> nearestIn(const AcDbEntity& entity, const AcGePoint3d& p, int depth,
                                     const std::optional<Reach>& reach) {
    if (const AcDbLine* line = AcDbLine::cast(&entity))
        return nearestOnSegment(line->startPoint(), line->endPoint(), p);
    // Must come before the circle test: an arc is also an AcDbCircle, and would otherwise be
    // treated as a full circle.
    if (const AcDbArc* arc = AcDbArc::cast(&entity)) {
        ArcFrame f = frameOf(*arc);
        double start = normalized(arc->startAngle());
        // Works across angle 0: from 350 to 10 degrees the difference is -340, which normalizes to
        // a sweep of 20. Equal angles, or angles a full turn apart, give 0 and are taken as the
        // whole circle.
        double sweep = normalized(arc->endAngle() - arc->startAngle());
        if (sweep == 0)
            sweep = 2 * std::numbers::pi;
        double t = angleToward(f, p);
        // Measures the angle from the arc's start, so the wrap at 0 does no harm: with start 350
        // and sweep 20, a direction of 5 degrees lies 15 along and is on the arc. Otherwise the
        // nearer end point is the answer.
        if (normalized(t - start) <= sweep)
            return pointAt(f, t);
        AcGePoint3d a = pointAt(f, start), b = pointAt(f, start + sweep);
        return xyDistance(a, p) <= xyDistance(b, p) ? a : b;
    }
    if (const AcDbCircle* circle = AcDbCircle::cast(&entity)) {
        ArcFrame f = frameOf(*circle);
        return pointAt(f, angleToward(f, p));
    }
    if (const AcDbBlockReference* ref = AcDbBlockReference::cast(&entity))
        return nearestInBlock(*ref, p, depth, reach);
    return nearestOnBox(entity, p);
}

// Keeps the part of the segment, from t0 to t1, that is inside all four edges. From (-5,5) to
// (5,5) against a box from 0 to 10, the left edge raises t0 to 0.5 and t1 stays 1, so it crosses.
// Touching an edge counts, and so does a segment wholly inside.
bool segmentCrosses(const AcGePoint3d& a, const AcGePoint3d& b, const Box2& box) {
    // Liang-Barsky clipping of the segment against the box.
    double t0 = 0, t1 = 1;
    double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - box.minX, box.maxX - a.x, a.y - box.minY, box.maxY - a.y};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge, so it is either outside for its whole length or
        // not limited by the edge at all. A segment of zero length passes here four times and
        // becomes a point-in-box test.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        double r = q[i] / p[i];
        // A negative p means the segment is entering across this edge, a positive one that it is
        // leaving.
        if (p[i] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        if (t0 > t1)
            return false;
    }
    return true;
}

} // namespace

std::optional<AcGePoint3d> nearestPointOn(const AcDbEntity& entity, const AcGePoint3d& p) {
    return nearestIn(entity, p, 0, std::nullopt);
}

std::optional<AcGePoint3d> nearestPointWithin(const AcDbEntity& entity, const AcGePoint3d& p,
                                              double reach, const BlockContentsCache* blocks) {
    std::optional<AcGePoint3d> near = nearestIn(
        entity, p, 0, Reach{Box2{p.x - reach, p.y - reach, p.x + reach, p.y + reach}, blocks});
    // The search box is a square, whose corners lie about 1.41 times the reach away, and lines,
    // arcs and circles ignore the box altogether; this check enforces the true distance.
    if (!near || xyDistance(*near, p) > reach)
        return std::nullopt;
    return near;
}

std::optional<Box2> planBox(const AcDbEntity& entity) {
    AcDbExtents ext;
    if (entity.getGeomExtents(ext) != Acad::eOk || !ext.isValid())
        return std::nullopt;
    AcGePoint3d lo = ext.minPoint(), hi = ext.maxPoint();
    if (!std::isfinite(lo.x) || !std::isfinite(lo.y) || !std::isfinite(hi.x) ||
        !std::isfinite(hi.y))
        return std::nullopt;
    return Box2{lo.x, lo.y, hi.x, hi.y};
}

bool crossesBox(const AcDbEntity& entity, const Box2& box, const BlockContentsCache* blocks) {
    if (const AcDbLine* line = AcDbLine::cast(&entity))
        return segmentCrosses(line->startPoint(), line->endPoint(), box);
    if (const AcDbCircle* circle = AcDbCircle::cast(&entity)) {
        // Walk the curve in short chords; a chord that crosses the box
        // means the curve does.
        ArcFrame f = frameOf(*circle);
        double start = 0, sweep = 2 * std::numbers::pi;
        if (const AcDbArc* arc = AcDbArc::cast(&entity)) {
            start = arc->startAngle();
            sweep = normalized(arc->endAngle() - arc->startAngle());
            if (sweep == 0)
                sweep = 2 * std::numbers::pi;
        }
        // On a full circle each chord spans about 2.8 degrees and strays from the curve by at most
        // about 0.0003 of the radius.
        constexpr int kSteps = 128;
        AcGePoint3d prev = pointAt(f, start);
        for (int i = 1; i <= kSteps; ++i) {
            AcGePoint3d next = pointAt(f, start + sweep * i / kSteps);
            if (segmentCrosses(prev, next, box))
                return true;
            prev = next;
        }
        return false;
    }
    if (const AcDbBlockReference* ref = AcDbBlockReference::cast(&entity)) {
        // The block's own entities decide; a block without geometry counts
        // by its box.
        AcGeMatrix3d toWorld = ref->blockTransform();
        for (AcDbObjectId id :
             blockEntitiesInReach(blocks, ref->blockTableRecord(), toWorld, box)) {
            if (id.isErased())
                continue;
            AcDbObjectPointer<AcDbEntity> inner(id, AcDb::kForRead);
            if (!inner)
                continue;
            // The transformed copy belongs to this loop, so the delete below must be reached on
            // every path once the copy has been made.
            AcDbEntity* copy = nullptr;
            if (inner->getTransformedCopy(toWorld, copy) != Acad::eOk || !copy)
                continue;
            bool crosses = false;
            AcDbExtents ext;
            if (copy->getGeomExtents(ext) == Acad::eOk && ext.isValid()) {
                Box2 b{ext.minPoint().x, ext.minPoint().y, ext.maxPoint().x, ext.maxPoint().y};
                // The overlap test has to come first, because crossesBox answers true for types it
                // has no curve test for. A copy wholly inside the box counts without a closer
                // look.
                crosses = box.intersects(b) && (box.contains(b) || crossesBox(*copy, box, blocks));
            }
            delete copy;
            if (crosses)
                return true;
        }
        return false;
    }
    // Other types count as crossing on the strength of their extents, which the caller must
    // already have found to overlap the box.
    return true;
}

} // namespace cad::ed
