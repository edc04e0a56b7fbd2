// The snap points of every curve the host draws (lines, arcs, circles,
// ellipses, splines, lightweight, 2D and 3D polylines with their arc
// segments), of points, texts and block references, and of the entities
// inside block references (nested too) through the references' matrices.
// Intersections, perpendiculars and tangents are found on the straight and
// circular pieces of lines, arcs, circles and polylines (an arc that a
// block's matrix makes elliptical has none). Other entities snap only to
// their nearest point.
#include "platform/cad/ed/ObjectSnap.h"

#include "platform/base/Ascii.h"
#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbEntity.h"
#include "platform/cad/db/AcDbExtents.h"
#include "platform/cad/db/AcDbObjectPointer.h"
#include "platform/cad/db/entities/AcDb2dPolyline.h"
#include "platform/cad/db/entities/AcDbArc.h"
#include "platform/cad/db/entities/AcDbAttribute.h"
#include "platform/cad/db/entities/AcDbAttributeDefinition.h"
#include "platform/cad/db/entities/AcDbBlockReference.h"
#include "platform/cad/db/entities/AcDbCircle.h"
#include "platform/cad/db/entities/AcDbEllipse.h"
#include "platform/cad/db/entities/AcDbLine.h"
#include "platform/cad/db/entities/AcDbMText.h"
#include "platform/cad/db/entities/AcDbObjectIterator.h"
#include "platform/cad/db/entities/AcDbPoint.h"
#include "platform/cad/db/entities/AcDbPolyline.h"
#include "platform/cad/db/entities/AcDbSpline.h"
#include "platform/cad/db/entities/AcDbText.h"
#include "platform/cad/db/entities/AcDbVertex.h"
#include "platform/cad/ed/BlockContents.h"
#include "platform/cad/ed/EntityGeometry.h"
#include "platform/cad/ed/Selection.h"
#include "platform/cad/ge/Ocs.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace cad::ed {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
/// Block references inside block references deeper than this are not
/// looked into (a block that holds itself would never end).
constexpr int kMaxDepth = 16;

struct Candidate {
    AcGePoint3d point;
    SnapMode mode;
};

/// Where candidates go: points of the entity's own coordinates, taken to
/// the world by the matrix of the references the entity is inside.
struct Collector {
    const AcGeMatrix3d& toWorld;
    std::vector<Candidate>& out;
    void add(const AcGePoint3d& local, SnapMode mode) const {
        out.push_back({toWorld * local, mode});
    }
};

AcGePoint3d midpoint(const AcGePoint3d& a, const AcGePoint3d& b) {
    return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
}

/// The angle in [start, start + sweep) measured from start.
double sweepTo(double start, double angle) {
    double d = std::fmod(angle - start, kTwoPi);
    return d < 0 ? d + kTwoPi : d;
}

/// The point halfway along a chain of points (a sampled curve).
std::optional<AcGePoint3d> halfwayAlong(const std::vector<AcGePoint3d>& chain) {
    if (chain.size() < 2)
        return std::nullopt;
    double total = 0;
    for (std::size_t i = 1; i < chain.size(); ++i)
        total += chain[i].distanceTo(chain[i - 1]);
    if (!(total > 0))
        return std::nullopt;
    double left = total / 2;
    for (std::size_t i = 1; i < chain.size(); ++i) {
        double piece = chain[i].distanceTo(chain[i - 1]);
        if (piece >= left && piece > 0)
            return chain[i - 1] + (chain[i] - chain[i - 1]) * (left / piece);
        left -= piece;
    }
    return chain.back();
}

/// The middle and centre of a polyline's arc segment from a to b with the
/// bulge (the tangent of a quarter of its angle, positive counterclockwise
/// about the normal).
void bulgeSegment(const AcGePoint3d& a, const AcGePoint3d& b, double bulge,
                  const AcGeVector3d& normal, const Collector& to) {
    AcGeVector3d chord = b - a;
    double length = chord.length();
    if (!(length > 0))
        return;
    // A counterclockwise arc lies to the right of its chord.
    AcGeVector3d right = chord.crossProduct(normal) / length;
    double sagitta = bulge * length / 2;
    AcGePoint3d middle = midpoint(a, b) + right * sagitta;
    to.add(middle, kSnapMid);
    double radius = length * (1 + bulge * bulge) / (4 * std::abs(bulge));
    AcGeVector3d inward = midpoint(a, b) - middle;
    double away = inward.length();
    if (away > 0)
        to.add(middle + inward * (radius / away), kSnapCen);
}

/// The vertices of a polyline of any kind, with their bulges (none for a
/// 3D polyline), in the polyline's own coordinates.
struct PolylineChain {
    std::vector<AcGePoint3d> vertices;
    std::vector<double> bulges;
    bool closed = false;
    AcGeVector3d normal = AcGeVector3d::kZAxis;
};

PolylineChain lightweightChain(const AcDbPolyline& pline) {
    PolylineChain chain;
    chain.closed = pline.isClosed();
    chain.normal = pline.normal();
    for (unsigned int i = 0; i < pline.numVerts(); ++i) {
        AcGePoint3d v;
        double bulge = 0;
        if (pline.getPointAt(i, v) != Acad::eOk)
            continue;
        if (pline.getBulgeAt(i, bulge) != Acad::eOk)
            bulge = 0;
        chain.vertices.push_back(v);
        chain.bulges.push_back(bulge);
    }
    return chain;
}

/// Null for an entity that is no polyline, or a 2D one that has no
/// lightweight form.
std::optional<PolylineChain> polylineChain(const AcDbEntity& entity) {
    if (const AcDbPolyline* pline = AcDbPolyline::cast(&entity))
        return lightweightChain(*pline);
    if (const AcDb2dPolyline* pline2d = AcDb2dPolyline::cast(&entity)) {
        AcDbPolyline flat;
        if (pline2d->getLightweight(flat) != Acad::eOk)
            return std::nullopt;
        return lightweightChain(flat);
    }
    if (const AcDb3dPolyline* pline3d = AcDb3dPolyline::cast(&entity)) {
        PolylineChain chain;
        chain.closed = pline3d->isClosed();
        for (AcDbObjectId id : pline3d->vertexIds()) {
            AcDbObjectPointer<AcDb3dPolylineVertex> vertex(id, AcDb::kForRead);
            if (vertex)
                chain.vertices.push_back(vertex->position());
        }
        return chain;
    }
    return std::nullopt;
}

/// The vertices' snaps of a chain of straight or bulged segments.
void chainCandidates(const std::vector<AcGePoint3d>& vertices, const std::vector<double>& bulges,
                     bool closed, const AcGeVector3d& normal, const Collector& to) {
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        to.add(vertices[i], kSnapEnd);
        std::size_t next = i + 1;
        if (next == vertices.size()) {
            if (!closed || vertices.size() < 2)
                break;
            next = 0;
        }
        double bulge = i < bulges.size() ? bulges[i] : 0.0;
        if (bulge == 0.0)
            to.add(midpoint(vertices[i], vertices[next]), kSnapMid);
        else
            bulgeSegment(vertices[i], vertices[next], bulge, normal, to);
    }
}

/// The point at an angle of a circle in its own plane (measured from the
/// x axis of its normal's object coordinates).
AcGePoint3d onCircle(const AcGePoint3d& center, const OcsAxes& axes, double radius, double angle) {
    return center + axes.xAxis * (radius * std::cos(angle)) +
           axes.yAxis * (radius * std::sin(angle));
}

/// The ends, middle, centre and the quadrants (0, 90, 180 and 270 degrees
/// in its own plane) on the arc from start over sweep (a whole circle has
/// only its centre and quadrants).
void circleCandidates(const AcGePoint3d& center, const AcGeVector3d& normal, double radius,
                      double start, double sweep, const Collector& to) {
    to.add(center, kSnapCen);
    std::optional<OcsAxes> axes = ocsAxes(normal);
    if (!axes)
        return;
    const bool whole = sweep >= kTwoPi;
    if (!whole) {
        to.add(onCircle(center, *axes, radius, start), kSnapEnd);
        to.add(onCircle(center, *axes, radius, start + sweep), kSnapEnd);
        to.add(onCircle(center, *axes, radius, start + sweep / 2), kSnapMid);
    }
    for (int q = 0; q < 4; ++q) {
        double angle = q * std::numbers::pi / 2;
        if (whole || sweepTo(start, angle) <= sweep + 1e-12)
            to.add(onCircle(center, *axes, radius, angle), kSnapQua);
    }
}

void addOwnCandidates(const AcDbEntity& entity, const Collector& to) {
    if (const AcDbLine* line = AcDbLine::cast(&entity)) {
        to.add(line->startPoint(), kSnapEnd);
        to.add(line->endPoint(), kSnapEnd);
        to.add(midpoint(line->startPoint(), line->endPoint()), kSnapMid);
    } else if (const AcDbArc* arc = AcDbArc::cast(&entity)) {
        double start = arc->startAngle(), sweep = sweepTo(start, arc->endAngle());
        circleCandidates(arc->center(), arc->normal(), arc->radius(), start,
                         sweep == 0 ? kTwoPi : sweep, to);
    } else if (const AcDbCircle* circle = AcDbCircle::cast(&entity)) {
        circleCandidates(circle->center(), circle->normal(), circle->radius(), 0, kTwoPi, to);
    } else if (const AcDbEllipse* ellipse = AcDbEllipse::cast(&entity)) {
        double start = ellipse->startParam(), sweep = ellipse->sweep();
        to.add(ellipse->center(), kSnapCen);
        for (int q = 0; q < 4; ++q) {
            double param = q * std::numbers::pi / 2;
            if (ellipse->isClosed() || sweepTo(start, param) <= sweep + 1e-12)
                to.add(ellipse->pointAtParam(param), kSnapQua);
        }
        if (!ellipse->isClosed()) {
            to.add(ellipse->pointAtParam(start), kSnapEnd);
            to.add(ellipse->pointAtParam(start + sweep), kSnapEnd);
            std::vector<AcGePoint3d> chain;
            const int steps = 256;
            for (int i = 0; i <= steps; ++i)
                chain.push_back(ellipse->pointAtParam(start + sweep * i / steps));
            if (auto half = halfwayAlong(chain))
                to.add(*half, kSnapMid);
        }
    } else if (const AcDbSpline* spline = AcDbSpline::cast(&entity)) {
        std::vector<AcGePoint3d> chain = spline->sample(16);
        if (!chain.empty()) {
            to.add(chain.front(), kSnapEnd);
            if (!spline->isClosed()) {
                to.add(chain.back(), kSnapEnd);
                if (auto half = halfwayAlong(chain))
                    to.add(*half, kSnapMid);
            }
        }
    } else if (std::optional<PolylineChain> chain = polylineChain(entity)) {
        chainCandidates(chain->vertices, chain->bulges, chain->closed, chain->normal, to);
    } else if (const AcDbPoint* point = AcDbPoint::cast(&entity)) {
        to.add(point->position(), kSnapNod);
    } else if (const AcDbText* text = AcDbText::cast(&entity)) {
        // A text placed by its alignment point snaps there.
        to.add(text->isDefaultAlignment() ? text->position() : text->alignmentPoint(), kSnapIns);
    } else if (const AcDbMText* mtext = AcDbMText::cast(&entity)) {
        to.add(mtext->location(), kSnapIns);
    }
}

/// Modes whose point may lie away from the entity's curve (a centre, an
/// insertion point): they count when the entity is in reach, the others
/// only when the point itself is inside the box.
bool isFarMode(SnapMode mode) {
    return mode == kSnapCen || mode == kSnapIns;
}

double planDistance(const AcGePoint3d& a, const AcGePoint3d& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

/// Whether the entity (taken to the world by toWorld) passes within the
/// box about p: a centre counts only when its curve is in reach.
bool inReach(const AcDbEntity& entity, const AcGeMatrix3d& toWorld, const AcGeMatrix3d& toLocal,
             const AcGePoint3d& p, double box) {
    auto near = nearestPointOn(entity, toLocal * p);
    if (!near)
        return false;
    AcGePoint3d world = toWorld * *near;
    return std::abs(world.x - p.x) <= box && std::abs(world.y - p.y) <= box;
}

/// Whether an entity inside a block reference may have a snap point in
/// the target box: its extents, taken to the world, meet the box. Every
/// point a snap finds on an entity lies within its extents, and a centre or
/// an insertion point counts only when the entity itself is in reach, so an
/// entity whose extents miss the box has nothing to give; this spares the
/// look at each entity of a large block whenever the pointer moves. Block
/// references are looked into instead (their extents are their contents').
bool mayReach(const AcDbEntity& entity, const AcGeMatrix3d& toWorld, const AcGePoint3d& p,
              double box) {
    if (AcDbBlockReference::cast(&entity))
        return true;
    AcDbExtents extents;
    if (entity.getGeomExtents(extents) != Acad::eOk)
        return true;
    const AcGePoint3d lo = extents.minPoint(), hi = extents.maxPoint();
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int corner = 0; corner < 8; ++corner) {
        AcGePoint3d c = toWorld * AcGePoint3d(corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y,
                                              corner & 4 ? hi.z : lo.z);
        if (corner == 0 || c.x < minX)
            minX = c.x;
        if (corner == 0 || c.x > maxX)
            maxX = c.x;
        if (corner == 0 || c.y < minY)
            minY = c.y;
        if (corner == 0 || c.y > maxY)
            maxY = c.y;
    }
    return minX <= p.x + box && maxX >= p.x - box && minY <= p.y + box && maxY >= p.y - box;
}

/// The entities of a block that a look through `toWorld` may find in the
/// target box.
std::vector<AcDbObjectId> entitiesInReach(const Selection& selection, AcDbObjectId block,
                                          const AcGeMatrix3d& toWorld, const AcGePoint3d& p,
                                          double box) {
    return blockEntitiesInReach(&selection.blockContents(), block, toWorld,
                                Box2{p.x - box, p.y - box, p.x + box, p.y + box});
}

/// The candidates of an entity and, for a block reference, its insertion
/// point, its attributes' and those of what its block holds (nested ones
/// too). `top` says the entity is known to cross the box (the query found
/// it); inner entities are tested here.
void addCandidates(const Selection& selection, const AcDbEntity& entity,
                   const AcGeMatrix3d& toWorld, bool top, const AcGePoint3d& p, double box,
                   int depth, std::vector<Candidate>& out) {
    const Collector to{toWorld, out};
    const std::size_t first = out.size();
    // A centre or an insertion point of an inner entity counts when the
    // entity itself is in reach (the query found only the outer one).
    auto dropFarPoints = [&] {
        if (top)
            return;
        AcGeMatrix3d toLocal;
        bool reach = false, asked = false;
        for (std::size_t i = first; i < out.size(); ++i) {
            if (!isFarMode(out[i].mode))
                continue;
            if (!asked) {
                asked = true;
                reach =
                    toWorld.inverse(toLocal, 1e-12) && inReach(entity, toWorld, toLocal, p, box);
            }
            if (!reach)
                out[i].mode = SnapMode(0);
        }
    };
    const AcDbBlockReference* ref = AcDbBlockReference::cast(&entity);
    if (!ref) {
        addOwnCandidates(entity, to);
        dropFarPoints();
        return;
    }
    to.add(ref->position(), kSnapIns);
    dropFarPoints();
    std::unique_ptr<AcDbObjectIterator> attributes(ref->attributeIterator());
    for (; attributes && !attributes->done(); attributes->step()) {
        AcDbObjectPointer<AcDbAttribute> attribute(attributes->objectId(), AcDb::kForRead);
        if (attribute)
            addOwnCandidates(*attribute.object(), to);
    }
    if (depth >= kMaxDepth)
        return;
    AcGeMatrix3d inner = toWorld * ref->blockTransform();
    for (AcDbObjectId id : entitiesInReach(selection, ref->blockTableRecord(), inner, p, box)) {
        if (id.isErased())
            continue;
        AcDbObjectPointer<AcDbEntity> child(id, AcDb::kForRead);
        // Attribute definitions are the block's template, not drawn.
        if (child && !child->isKindOf(AcDbAttributeDefinition::desc()) &&
            mayReach(*child.object(), inner, p, box))
            addCandidates(selection, *child.object(), inner, false, p, box, depth + 1, out);
    }
}

// --- Intersections and perpendiculars: the curves as plan pieces --------------

/// A straight segment, a whole circle or a circular arc, in the plan (the
/// world XY plane), with the height of its plane for the points found on it.
struct Piece {
    enum class Kind { Segment, Circle, Arc } kind = Kind::Segment;
    AcGePoint3d a, b; ///< a segment's ends
    double cx = 0, cy = 0, z = 0, radius = 0;
    /// An arc: counterclockwise from `start` over `sweep` (radians).
    double start = 0, sweep = kTwoPi;

    bool onArc(double x, double y) const {
        if (kind != Kind::Arc)
            return true;
        return sweepTo(start, std::atan2(y - cy, x - cx)) <= sweep + 1e-9;
    }
};

/// The arc through three plan points (start, a point between, end); false
/// when they lie on a line.
bool arcThrough(const AcGePoint3d& s, const AcGePoint3d& m, const AcGePoint3d& e, Piece& out) {
    double ax = s.x, ay = s.y, bx = m.x, by = m.y, cx = e.x, cy = e.y;
    double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
    if (std::abs(d) < 1e-12)
        return false;
    double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    out.kind = Piece::Kind::Arc;
    out.cx = (a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d;
    out.cy = (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d;
    out.z = s.z;
    out.radius = std::hypot(ax - out.cx, ay - out.cy);
    double t0 = std::atan2(ay - out.cy, ax - out.cx), tm = std::atan2(by - out.cy, bx - out.cx),
           t1 = std::atan2(cy - out.cy, cx - out.cx);
    // Counterclockwise from the start the middle comes before the end, or
    // the arc runs the other way round.
    if (sweepTo(t0, tm) <= sweepTo(t0, t1)) {
        out.start = t0;
        out.sweep = sweepTo(t0, t1);
    } else {
        out.start = t1;
        out.sweep = sweepTo(t1, t0);
    }
    return true;
}

/// A circle or an arc of the entity's plane taken to the world; only one
/// that stays a circle seen from above (a plan plane, the same scale in
/// both directions) is a piece.
void addCircular(const AcGePoint3d& center, const AcGeVector3d& normal, double radius, double start,
                 double sweep, const AcGeMatrix3d& toWorld, std::vector<Piece>& out) {
    std::optional<OcsAxes> axes = ocsAxes(normal);
    if (!axes || !(radius > 0))
        return;
    AcGePoint3d c = toWorld * center;
    AcGeVector3d u = toWorld * onCircle(center, *axes, radius, 0) - c;
    AcGeVector3d v = toWorld * onCircle(center, *axes, radius, std::numbers::pi / 2) - c;
    double r = u.length();
    const double tol = 1e-9 * std::max(1.0, r);
    if (std::abs(u.z) > tol || std::abs(v.z) > tol || std::abs(v.length() - r) > tol ||
        std::abs(u.x * v.x + u.y * v.y) > tol * std::max(1.0, r))
        return;
    Piece piece;
    if (sweep >= kTwoPi) {
        piece.kind = Piece::Kind::Circle;
        piece.cx = c.x;
        piece.cy = c.y;
        piece.z = c.z;
        piece.radius = r;
        out.push_back(piece);
        return;
    }
    if (arcThrough(toWorld * onCircle(center, *axes, radius, start),
                   toWorld * onCircle(center, *axes, radius, start + sweep / 2),
                   toWorld * onCircle(center, *axes, radius, start + sweep), piece))
        out.push_back(piece);
}

void addSegment(const AcGePoint3d& a, const AcGePoint3d& b, const AcGeMatrix3d& toWorld,
                std::vector<Piece>& out) {
    Piece piece;
    piece.a = toWorld * a;
    piece.b = toWorld * b;
    if (std::hypot(piece.b.x - piece.a.x, piece.b.y - piece.a.y) > 0)
        out.push_back(piece);
}

void addChain(const std::vector<AcGePoint3d>& vertices, const std::vector<double>& bulges,
              bool closed, const AcGeVector3d& normal, const AcGeMatrix3d& toWorld,
              std::vector<Piece>& out) {
    for (std::size_t i = 0; i + 1 < vertices.size() || (closed && i < vertices.size()); ++i) {
        std::size_t next = (i + 1) % vertices.size();
        if (next == i)
            break;
        double bulge = i < bulges.size() ? bulges[i] : 0.0;
        if (bulge == 0.0) {
            addSegment(vertices[i], vertices[next], toWorld, out);
            continue;
        }
        // The segment's middle, as its MID snap has it.
        std::vector<Candidate> middle;
        bulgeSegment(vertices[i], vertices[next], bulge, normal, Collector{toWorld, middle});
        Piece piece;
        if (!middle.empty() && arcThrough(toWorld * vertices[i], middle.front().point,
                                          toWorld * vertices[next], piece))
            out.push_back(piece);
    }
}

/// The pieces of an entity and, for a block reference, of what its block
/// holds (nested ones too).
void addPieces(const Selection& selection, const AcDbEntity& entity, const AcGeMatrix3d& toWorld,
               const AcGePoint3d& p, double box, int depth, std::vector<Piece>& out) {
    if (const AcDbLine* line = AcDbLine::cast(&entity)) {
        addSegment(line->startPoint(), line->endPoint(), toWorld, out);
    } else if (const AcDbArc* arc = AcDbArc::cast(&entity)) {
        double start = arc->startAngle(), sweep = sweepTo(start, arc->endAngle());
        addCircular(arc->center(), arc->normal(), arc->radius(), start, sweep == 0 ? kTwoPi : sweep,
                    toWorld, out);
    } else if (const AcDbCircle* circle = AcDbCircle::cast(&entity)) {
        addCircular(circle->center(), circle->normal(), circle->radius(), 0, kTwoPi, toWorld, out);
    } else if (std::optional<PolylineChain> chain = polylineChain(entity)) {
        addChain(chain->vertices, chain->bulges, chain->closed, chain->normal, toWorld, out);
    } else if (const AcDbBlockReference* ref = AcDbBlockReference::cast(&entity)) {
        if (depth >= kMaxDepth)
            return;
        AcGeMatrix3d inner = toWorld * ref->blockTransform();
        for (AcDbObjectId id : entitiesInReach(selection, ref->blockTableRecord(), inner, p, box)) {
            if (id.isErased())
                continue;
            AcDbObjectPointer<AcDbEntity> child(id, AcDb::kForRead);
            if (child && mayReach(*child.object(), inner, p, box))
                addPieces(selection, *child.object(), inner, p, box, depth + 1, out);
        }
    }
}

struct Hit2 {
    double x, y, z;
};

void intersect(const Piece& p, const Piece& q, std::vector<Hit2>& out) {
    using K = Piece::Kind;
    if (p.kind == K::Segment && q.kind == K::Segment) {
        double rx = p.b.x - p.a.x, ry = p.b.y - p.a.y, sx = q.b.x - q.a.x, sy = q.b.y - q.a.y;
        double d = rx * sy - ry * sx;
        if (std::abs(d) < 1e-15 * (std::hypot(rx, ry) * std::hypot(sx, sy)))
            return; // parallel
        double qx = q.a.x - p.a.x, qy = q.a.y - p.a.y;
        double t = (qx * sy - qy * sx) / d, u = (qx * ry - qy * rx) / d;
        const double e = 1e-9;
        if (t < -e || t > 1 + e || u < -e || u > 1 + e)
            return;
        out.push_back({p.a.x + rx * t, p.a.y + ry * t, p.a.z + (p.b.z - p.a.z) * t});
        return;
    }
    if (p.kind != K::Segment && q.kind == K::Segment) {
        intersect(q, p, out);
        return;
    }
    if (p.kind == K::Segment) {
        // Along the segment, |a + t d - c| = r.
        double dx = p.b.x - p.a.x, dy = p.b.y - p.a.y, fx = p.a.x - q.cx, fy = p.a.y - q.cy;
        double a = dx * dx + dy * dy, b = 2 * (fx * dx + fy * dy),
               c = fx * fx + fy * fy - q.radius * q.radius;
        double disc = b * b - 4 * a * c;
        if (disc < 0 || a == 0)
            return;
        double root = std::sqrt(disc);
        for (double t : {(-b - root) / (2 * a), (-b + root) / (2 * a)}) {
            if (t < -1e-9 || t > 1 + 1e-9)
                continue;
            double x = p.a.x + dx * t, y = p.a.y + dy * t;
            if (q.onArc(x, y))
                out.push_back({x, y, p.a.z + (p.b.z - p.a.z) * t});
            if (disc == 0)
                break;
        }
        return;
    }
    // Two circles.
    double dx = q.cx - p.cx, dy = q.cy - p.cy, d = std::hypot(dx, dy);
    if (d == 0 || d > p.radius + q.radius || d < std::abs(p.radius - q.radius))
        return;
    double along = (p.radius * p.radius - q.radius * q.radius + d * d) / (2 * d);
    double h = std::sqrt(std::max(0.0, p.radius * p.radius - along * along));
    double mx = p.cx + dx * along / d, my = p.cy + dy * along / d;
    for (double side : {1.0, -1.0}) {
        double x = mx - side * dy * h / d, y = my + side * dx * h / d;
        if (p.onArc(x, y) && q.onArc(x, y))
            out.push_back({x, y, p.z});
        if (h == 0)
            break;
    }
}

/// Whether the piece's box meets the target box about p.
bool nearBox(const Piece& piece, const AcGePoint3d& p, double box) {
    double lx, ly, hx, hy;
    if (piece.kind == Piece::Kind::Segment) {
        lx = std::min(piece.a.x, piece.b.x);
        hx = std::max(piece.a.x, piece.b.x);
        ly = std::min(piece.a.y, piece.b.y);
        hy = std::max(piece.a.y, piece.b.y);
    } else {
        lx = piece.cx - piece.radius;
        hx = piece.cx + piece.radius;
        ly = piece.cy - piece.radius;
        hy = piece.cy + piece.radius;
    }
    return lx <= p.x + box && hx >= p.x - box && ly <= p.y + box && hy >= p.y - box;
}

/// The feet of the perpendiculars from `from` on the piece.
void perpendiculars(const Piece& p, const AcGePoint3d& from, std::vector<Hit2>& out) {
    if (p.kind == Piece::Kind::Segment) {
        double dx = p.b.x - p.a.x, dy = p.b.y - p.a.y, a = dx * dx + dy * dy;
        double t = ((from.x - p.a.x) * dx + (from.y - p.a.y) * dy) / a;
        if (t >= -1e-9 && t <= 1 + 1e-9)
            out.push_back({p.a.x + dx * t, p.a.y + dy * t, p.a.z + (p.b.z - p.a.z) * t});
        return;
    }
    double dx = from.x - p.cx, dy = from.y - p.cy, d = std::hypot(dx, dy);
    if (d == 0)
        return;
    // Where the line from the centre through the point meets the curve.
    for (double side : {1.0, -1.0}) {
        double x = p.cx + side * dx * p.radius / d, y = p.cy + side * dy * p.radius / d;
        if (p.onArc(x, y))
            out.push_back({x, y, p.z});
    }
}

/// Where lines from `from` touch the piece: a circle's or an arc's two
/// tangent points (those on the arc), none from inside.
void tangents(const Piece& p, const AcGePoint3d& from, std::vector<Hit2>& out) {
    if (p.kind == Piece::Kind::Segment)
        return;
    double dx = from.x - p.cx, dy = from.y - p.cy, d = std::hypot(dx, dy);
    if (!(d > p.radius) || p.radius <= 0)
        return;
    double toward = std::atan2(dy, dx), half = std::acos(p.radius / d);
    for (double side : {1.0, -1.0}) {
        double t = toward + side * half;
        double x = p.cx + p.radius * std::cos(t), y = p.cy + p.radius * std::sin(t);
        if (p.onArc(x, y))
            out.push_back({x, y, p.z});
    }
}

} // namespace

int snapModeNamed(std::string_view word) {
    std::string w = base::upperAscii(word);
    while (!w.empty() && (w.front() == '_' || w.front() == '\''))
        w.erase(0, 1);
    if (w.size() < 3)
        return 0;
    struct Name {
        const char* full;
        SnapMode mode;
    };
    static const Name kNames[] = {
        {"INTERSECTION", kSnapInt}, {"PERPENDICULAR", kSnapPer}, {"TANGENT", kSnapTan},
        {"ENDPOINT", kSnapEnd},     {"MIDPOINT", kSnapMid},      {"CENTER", kSnapCen},
        {"CENTRE", kSnapCen},       {"NODE", kSnapNod},          {"QUADRANT", kSnapQua},
        {"INSERTION", kSnapIns},    {"NEAREST", kSnapNea}};
    for (const Name& n : kNames)
        if (std::string_view(n.full).substr(0, w.size()) == w)
            return n.mode;
    return 0;
}

std::optional<SnapHit> snapPoint(const Selection& selection, const AcGePoint3d& p, int modes,
                                 double box, std::optional<AcGePoint3d> from) {
    if (modes == 0 || !(box > 0))
        return std::nullopt;
    if (modes & ~kSnapNea) {
        AcGePoint3d lo(p.x - box, p.y - box, p.z), hi(p.x + box, p.y + box, p.z);
        std::optional<SnapHit> best;
        double bestDistance = 0;
        std::vector<Candidate> candidates;
        std::vector<Piece> pieces;
        auto consider = [&](const AcGePoint3d& point, SnapMode mode) {
            double d = planDistance(point, p);
            if (!best || d < bestDistance) {
                best = SnapHit{point, mode};
                bestDistance = d;
            }
        };
        // A circle's centre lies far from the box that touches its curve,
        // so the entities reached are those crossing the box.
        for (AcDbObjectId id : selection.window(lo, hi, WindowMode::Crossing)) {
            AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForRead);
            if (!entity)
                continue;
            candidates.clear();
            addCandidates(selection, *entity.object(), AcGeMatrix3d::kIdentity, true, p, box, 0,
                          candidates);
            if (modes & (kSnapInt | kSnapPer | kSnapTan))
                addPieces(selection, *entity.object(), AcGeMatrix3d::kIdentity, p, box, 0, pieces);
            for (const Candidate& c : candidates) {
                if (!(modes & c.mode))
                    continue;
                if (!isFarMode(c.mode) &&
                    (std::abs(c.point.x - p.x) > box || std::abs(c.point.y - p.y) > box))
                    continue;
                consider(c.point, c.mode);
            }
        }
        // Intersections and perpendicular feet of the pieces near the box.
        std::erase_if(pieces, [&](const Piece& piece) { return !nearBox(piece, p, box); });
        std::vector<Hit2> found;
        auto take = [&](SnapMode mode) {
            for (const Hit2& h : found)
                if (std::abs(h.x - p.x) <= box && std::abs(h.y - p.y) <= box)
                    consider(AcGePoint3d(h.x, h.y, h.z), mode);
            found.clear();
        };
        if (modes & kSnapInt) {
            for (std::size_t i = 0; i < pieces.size(); ++i)
                for (std::size_t j = i + 1; j < pieces.size(); ++j)
                    intersect(pieces[i], pieces[j], found);
            take(kSnapInt);
        }
        if ((modes & kSnapPer) && from) {
            for (const Piece& piece : pieces)
                perpendiculars(piece, *from, found);
            take(kSnapPer);
        }
        if ((modes & kSnapTan) && from) {
            for (const Piece& piece : pieces)
                tangents(piece, *from, found);
            take(kSnapTan);
        }
        if (best)
            return best;
    }
    if (modes & kSnapNea) {
        AcDbObjectId hit = selection.pick(p, box);
        if (hit.isNull())
            return std::nullopt;
        AcDbObjectPointer<AcDbEntity> entity(hit, AcDb::kForRead);
        if (!entity)
            return std::nullopt;
        if (auto near = nearestPointWithin(*entity.object(), p, box * std::sqrt(2.0),
                                           &selection.blockContents()))
            return SnapHit{*near, kSnapNea};
    }
    return std::nullopt;
}

} // namespace cad::ed
