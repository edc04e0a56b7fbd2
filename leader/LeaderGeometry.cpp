// Leader-note geometry: sizes from the dimension variables, placement
// beside the leader's end and the fit of the arrow onto circles and arcs.
#include "leader/LeaderGeometry.h"

#include "host/acdb.h"
#include "host/aced.h"
#include "host/acge.h"

namespace brqldr {

std::string ToMTextParagraphs(const std::string& note) {
    std::string out;
    out.reserve(note.size() + 8);
    for (char c : note) {
        if (c == '\r')
            continue;
        if (c == '\n')
            out += "\\P";
        else
            out += c;
    }
    return out;
}

NoteSize NoteSizeOf(const AcDbDatabase& db) {
    const double scale = db.dimscale();
    if (scale == 0.0)
        return {db.dimtxt(), db.dimgap()};
    return {db.dimtxt() * scale, db.dimgap() * scale};
}

NotePlacement PlaceBesideLeader(const AcDbLeader& leader, double gap, double halfHeight) {
    const int n = leader.numVertices();
    const AcGePoint3d last = leader.lastVertex();
    const AcGePoint3d previous = leader.vertexAt(n > 2 ? n - 2 : 0);
    NotePlacement placement;
    if (previous.x <= last.x) {
        placement.attachment = 1;
        placement.location = AcGePoint3d(last.x + gap, last.y + halfHeight, last.z);
    } else {
        placement.attachment = 3;
        placement.location = AcGePoint3d(last.x - gap, last.y + halfHeight, last.z);
    }
    return placement;
}

void CenterLeaderOnText(AcDbLeader& leader, double lineHeight, double blockHeight) {
    const int n = leader.numVertices();
    if (n < 1)
        return;
    AcGePoint3d end = leader.vertexAt(n - 1);
    end.y += blockHeight / 2.0 - lineHeight / 2.0;
    if (leader.setVertexAt(n - 1, end) == Acad::eOk)
        leader.recordGraphicsModified();
}

namespace {

/// DIMASZ of the current drawing, times DIMSCALE unless that is 0.
double arrowSize() {
    const AcDbDatabase* db = acdbCurDwg();
    if (db == nullptr)
        return 0.0;
    return db->dimscale() == 0.0 ? db->dimasz() : db->dimasz() * db->dimscale();
}

} // namespace

void FitLeaderToCurve(AcDbLeader& leader, AcDbObjectId curveId, AcDbObjectId blockId) {
    const int n = leader.numVertices();
    if (n < 2 || leader.isSplined())
        return;
    // Only the insertion point moves the curve: a rotated or evenly scaled
    // block is not followed, an unevenly scaled one is left alone.
    AcGeVector3d offset(0, 0, 0);
    if (!blockId.isNull()) {
        AcDbObjectPointer<AcDbBlockReference> reference(blockId, AcDb::kForRead);
        if (reference) {
            offset = reference->position() - AcGePoint3d::kOrigin;
            const AcGeScale3d scale = reference->scaleFactors();
            if (scale.sx != scale.sy)
                return;
        }
    }
    AcDbObjectPointer<AcDbEntity> curve(curveId, AcDb::kForRead);
    if (!curve)
        return;
    // An arc is a circle with angles here, so it is asked for first.
    const AcDbArc* arc = AcDbArc::cast(curve.object());
    const AcDbCircle* circle = AcDbCircle::cast(curve.object());
    if (circle == nullptr)
        return;
    const AcGePoint3d centre = circle->center() + offset;
    const double radius = circle->radius();
    const AcGePoint3d first = leader.vertexAt(0);
    const AcGePoint3d second = leader.vertexAt(1);
    if (centre.distanceTo(second) <= radius)
        return;
    if (arc != nullptr) {
        const auto axes = cad::ocsAxes(arc->normal());
        if (!axes)
            return;
        AcGeCircArc3d geArc(centre, axes->zAxis, axes->xAxis, radius, arc->startAngle(),
                            arc->endAngle());
        AcGeTol tol;
        tol.setEqualPoint(1e-10);
        tol.setEqualVector(1e-10);
        int count = 0;
        AcGePoint3d p1, p2;
        if (!geArc.intersectWith(AcGeLineSeg3d(centre, second), count, p1, p2, tol))
            return;
    }
    // A two-vertex leader aims an arrow's length short of its second vertex,
    // towards the first, so the arrow points along the leader's line.
    AcGePoint3d aim = second;
    if (n == 2)
        aim.x += first.x <= second.x ? -arrowSize() : arrowSize();
    const ads_point c = {centre.x, centre.y, centre.z};
    const ads_point a = {aim.x, aim.y, aim.z};
    ads_point onCurve;
    ads_polar(c, ads_angle(c, a), radius, onCurve);
    if (leader.setVertexAt(0, AcGePoint3d(onCurve[0], onCurve[1], onCurve[2])) == Acad::eOk)
        leader.recordGraphicsModified();
}

} // namespace brqldr
