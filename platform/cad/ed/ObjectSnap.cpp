// The snap points of every curve the host draws (lines, arcs, circles,
// ellipses, splines, lightweight, 2D and 3D polylines with their arc
// segments), of points, texts and block references, and of the entities
// inside block references (nested too) through the references' matrices.
// Other entities snap only to their nearest point.
#include "platform/cad/ed/ObjectSnap.h"

#include "platform/base/Ascii.h"
#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbEntity.h"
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
#include "platform/cad/ed/EntityGeometry.h"
#include "platform/cad/ed/Selection.h"
#include "platform/cad/ge/Ocs.h"

#include <cmath>
#include <memory>
#include <numbers>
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

void lightweightCandidates(const AcDbPolyline& pline, const Collector& to) {
    std::vector<AcGePoint3d> vertices;
    std::vector<double> bulges;
    for (unsigned int i = 0; i < pline.numVerts(); ++i) {
        AcGePoint3d v;
        double bulge = 0;
        if (pline.getPointAt(i, v) != Acad::eOk)
            continue;
        if (pline.getBulgeAt(i, bulge) != Acad::eOk)
            bulge = 0;
        vertices.push_back(v);
        bulges.push_back(bulge);
    }
    chainCandidates(vertices, bulges, pline.isClosed(), pline.normal(), to);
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
    } else if (const AcDbPolyline* pline = AcDbPolyline::cast(&entity)) {
        lightweightCandidates(*pline, to);
    } else if (const AcDb2dPolyline* pline2d = AcDb2dPolyline::cast(&entity)) {
        AcDbPolyline flat;
        if (pline2d->getLightweight(flat) == Acad::eOk)
            lightweightCandidates(flat, to);
    } else if (const AcDb3dPolyline* pline3d = AcDb3dPolyline::cast(&entity)) {
        std::vector<AcGePoint3d> vertices;
        for (AcDbObjectId id : pline3d->vertexIds()) {
            AcDbObjectPointer<AcDb3dPolylineVertex> vertex(id, AcDb::kForRead);
            if (vertex)
                vertices.push_back(vertex->position());
        }
        chainCandidates(vertices, {}, pline3d->isClosed(), AcGeVector3d::kZAxis, to);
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

/// The candidates of an entity and, for a block reference, its insertion
/// point, its attributes' and those of what its block holds (nested ones
/// too). `top` says the entity is known to cross the box (the query found
/// it); inner entities are tested here.
void addCandidates(const AcDbEntity& entity, const AcGeMatrix3d& toWorld, bool top,
                   const AcGePoint3d& p, double box, int depth, std::vector<Candidate>& out) {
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
    AcDbObjectPointer<AcDbBlockTableRecord> block(ref->blockTableRecord(), AcDb::kForRead);
    if (!block)
        return;
    AcGeMatrix3d inner = toWorld * ref->blockTransform();
    for (AcDbObjectId id : block->entityIds()) {
        if (id.isErased())
            continue;
        AcDbObjectPointer<AcDbEntity> child(id, AcDb::kForRead);
        // Attribute definitions are the block's template, not drawn.
        if (child && !child->isKindOf(AcDbAttributeDefinition::desc()))
            addCandidates(*child.object(), inner, false, p, box, depth + 1, out);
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
    static const Name kNames[] = {{"ENDPOINT", kSnapEnd},  {"MIDPOINT", kSnapMid},
                                  {"CENTER", kSnapCen},    {"CENTRE", kSnapCen},
                                  {"NODE", kSnapNod},      {"QUADRANT", kSnapQua},
                                  {"INSERTION", kSnapIns}, {"NEAREST", kSnapNea}};
    for (const Name& n : kNames)
        if (std::string_view(n.full).substr(0, w.size()) == w)
            return n.mode;
    return 0;
}

std::optional<SnapHit> snapPoint(const Selection& selection, const AcGePoint3d& p, int modes,
                                 double box) {
    if (modes == 0 || !(box > 0))
        return std::nullopt;
    if (modes & ~kSnapNea) {
        AcGePoint3d lo(p.x - box, p.y - box, p.z), hi(p.x + box, p.y + box, p.z);
        std::optional<SnapHit> best;
        double bestDistance = 0;
        std::vector<Candidate> candidates;
        // A circle's centre lies far from the box that touches its curve,
        // so the entities reached are those crossing the box.
        for (AcDbObjectId id : selection.window(lo, hi, WindowMode::Crossing)) {
            AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForRead);
            if (!entity)
                continue;
            candidates.clear();
            addCandidates(*entity.object(), AcGeMatrix3d::kIdentity, true, p, box, 0, candidates);
            for (const Candidate& c : candidates) {
                if (!(modes & c.mode))
                    continue;
                if (!isFarMode(c.mode) &&
                    (std::abs(c.point.x - p.x) > box || std::abs(c.point.y - p.y) > box))
                    continue;
                double d = planDistance(c.point, p);
                if (!best || d < bestDistance) {
                    best = SnapHit{c.point, c.mode};
                    bestDistance = d;
                }
            }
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
        if (auto near = nearestPointOn(*entity.object(), p))
            return SnapHit{*near, kSnapNea};
    }
    return std::nullopt;
}

} // namespace cad::ed
