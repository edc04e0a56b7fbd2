// The snap points of lines, arcs, circles and lightweight polylines; other
// entities snap only to their nearest point.
#include "platform/cad/ed/ObjectSnap.h"

#include "platform/base/Ascii.h"
#include "platform/cad/db/AcDbEntity.h"
#include "platform/cad/db/AcDbObjectPointer.h"
#include "platform/cad/db/entities/AcDbArc.h"
#include "platform/cad/db/entities/AcDbCircle.h"
#include "platform/cad/db/entities/AcDbLine.h"
#include "platform/cad/db/entities/AcDbPolyline.h"
#include "platform/cad/ed/EntityGeometry.h"
#include "platform/cad/ed/Selection.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace cad::ed {

namespace {

struct Candidate {
    AcGePoint3d point;
    SnapMode mode;
};

AcGePoint3d midpoint(const AcGePoint3d& a, const AcGePoint3d& b) {
    return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
}

bool isPlan(const AcGeVector3d& normal) {
    return std::abs(normal.x) < 1e-12 && std::abs(normal.y) < 1e-12 && normal.z > 0;
}

void addCandidates(const AcDbEntity& entity, std::vector<Candidate>& out) {
    if (const AcDbLine* line = AcDbLine::cast(&entity)) {
        out.push_back({line->startPoint(), kSnapEnd});
        out.push_back({line->endPoint(), kSnapEnd});
        out.push_back({midpoint(line->startPoint(), line->endPoint()), kSnapMid});
    } else if (const AcDbArc* arc = AcDbArc::cast(&entity)) {
        out.push_back({arc->startPoint(), kSnapEnd});
        out.push_back({arc->endPoint(), kSnapEnd});
        out.push_back({arc->center(), kSnapCen});
        // The middle of the arc is easy to place only seen from above; a
        // tilted arc snaps to its ends and centre.
        if (isPlan(arc->normal())) {
            double start = arc->startAngle(), end = arc->endAngle();
            if (end < start)
                end += 2 * std::numbers::pi;
            double mid = (start + end) / 2;
            AcGePoint3d c = arc->center();
            out.push_back(
                {{c.x + arc->radius() * std::cos(mid), c.y + arc->radius() * std::sin(mid), c.z},
                 kSnapMid});
        }
    } else if (const AcDbCircle* circle = AcDbCircle::cast(&entity)) {
        out.push_back({circle->center(), kSnapCen});
    } else if (const AcDbPolyline* pline = AcDbPolyline::cast(&entity)) {
        unsigned int n = pline->numVerts();
        std::vector<AcGePoint3d> vertices;
        for (unsigned int i = 0; i < n; ++i) {
            AcGePoint3d v;
            if (pline->getPointAt(i, v) == Acad::eOk)
                vertices.push_back(v);
        }
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            out.push_back({vertices[i], kSnapEnd});
            double bulge = 0;
            bool straight =
                pline->getBulgeAt(static_cast<unsigned int>(i), bulge) == Acad::eOk && bulge == 0.0;
            std::size_t next = i + 1;
            if (next == vertices.size()) {
                if (!pline->isClosed())
                    break;
                next = 0;
            }
            if (straight)
                out.push_back({midpoint(vertices[i], vertices[next]), kSnapMid});
        }
    }
}

double planDistance(const AcGePoint3d& a, const AcGePoint3d& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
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
    static const Name kNames[] = {{"ENDPOINT", kSnapEnd},
                                  {"MIDPOINT", kSnapMid},
                                  {"CENTER", kSnapCen},
                                  {"CENTRE", kSnapCen},
                                  {"NEAREST", kSnapNea}};
    for (const Name& n : kNames)
        if (std::string_view(n.full).substr(0, w.size()) == w)
            return n.mode;
    return 0;
}

std::optional<SnapHit> snapPoint(const Selection& selection, const AcGePoint3d& p, int modes,
                                 double box) {
    if (modes == 0 || !(box > 0))
        return std::nullopt;
    if (modes & (kSnapEnd | kSnapMid | kSnapCen)) {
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
            addCandidates(*entity.object(), candidates);
            for (const Candidate& c : candidates) {
                if (!(modes & c.mode))
                    continue;
                // Centres count when the curve is in reach, ends and middles
                // only when they are themselves inside the box.
                if (c.mode != kSnapCen &&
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
