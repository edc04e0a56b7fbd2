// Hatches: loops, patterns, the loops as polygons, transform, extents and
// filing.
#include "platform/cad/db/entities/AcDbHatch.h"

#include "platform/cad/db/AcDbDwgFiler.h"
#include "platform/cad/db/AcDbExtents.h"
#include "platform/cad/db/entities/AcDbLine.h"
#include "platform/cad/db/entities/AcDbPoint.h"
#include "platform/cad/db/entities/AcDbPolyline.h"
#include "platform/cad/db/entities/AcDbSpline.h"
#include "platform/cad/db/entities/DxfFields.h"
#include "platform/cad/ge/AcGeMatrix3d.h"
#include "platform/cad/ge/Dashes.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

// Stores a hatch as boundary loops in its own plane (an elevation along a normal) plus either a
// solid fill or a set of pattern lines. Loops are kept as they were given, with bulges, arcs and
// splines, and are turned into plain polygons on demand; extents and explode both work from those
// polygons. Pattern lines are stored with angle and scale already applied, so changing either one
// rebuilds them from a small built-in table when the pattern's name is in it. DXF input is first
// gathered into a flat list of groups and then parsed in order, since the same code means
// different things at different places.
ACRX_DXF_DEFINE_MEMBERS(AcDbHatch, AcDbEntity, 0, HATCH, "ObjectDBX Classes")
static const cad::rx::LoadRegistration kRegisterHatch(&AcDbHatch::rxInit);

namespace fields = cad::dxf_fields;

namespace {

constexpr double kPi = std::numbers::pi;
// Arcs of boundaries become chords of at most this angle.
constexpr double kArcStep = 2.0 * kPi / 180.0;
// What a file may claim before it is taken for damage.
constexpr std::size_t kMaxItems = 1u << 20;

// Edge angles and pattern line angles are stored in degrees, while the hatch's own pattern angle
// is in radians; this helper stands wherever the first kind meets trigonometry or the second kind.
double rad(double degrees) {
    return degrees * kPi / 180.0;
}

AcGePoint2d point2(const AcGePoint3d& p) {
    return AcGePoint2d(p.x, p.y);
}

/// Points along a counter-clockwise sweep of `sweep` radians from `from`,
/// mapped by `at`, both ends included.
template <class At>
void sweepPoints(double from, double sweep, At at, std::vector<AcGePoint2d>& out) {
    // A sweep of 1 radian is 28.6 steps of two degrees, so it gets 29 chords and 30 points. At
    // least two chords are made, so even a tiny arc has a middle point. A full turn needs about
    // 180, so the cap of 720 matters only beyond four turns.
    int steps = std::max(2, static_cast<int>(std::ceil(std::abs(sweep) / kArcStep)));
    steps = std::min(steps, 720);
    for (int k = 0; k <= steps; ++k)
        out.push_back(at(from + sweep * k / steps));
}

/// The counter-clockwise sweep from a to b (radians) in (0, 2 pi].
double ccwSweep(double a, double b) {
    // fmod keeps the sign of its first argument, so an end below the start gives a negative value
    // that one turn lifts into range: from 350 to 10 degrees is -340, which becomes 20. Equal
    // angles give 0 and so a whole turn.
    double s = std::fmod(b - a, 2 * kPi);
    if (s <= 1e-12)
        s += 2 * kPi;
    return s;
}

/// An arc edge's parameters as a counter-clockwise sweep: a clockwise edge
/// keeps the angles of its mirror image in the X axis, so it runs from
/// -end to -start the other way round.
void ccwRange(const AcDbHatch::Edge& e, double& from, double& sweep) {
    double a = rad(e.startAngle), b = rad(e.endAngle);
    if (e.sense == AcDbHatch::Sense::kClockwise) {
        // A clockwise edge from 0 to 90 degrees becomes a counter-clockwise one from -90 to 0. It
        // covers the same points in the opposite order, which loopPolygons allows for when it
        // joins edges.
        double na = -b, nb = -a;
        a = na;
        b = nb;
    }
    from = a;
    // The full turn is tested on the stored degrees because rounding in the conversion to radians
    // could leave 45 to 405 degrees a hair over one turn, which ccwSweep would reduce to a sliver.
    sweep = std::abs(e.endAngle - e.startAngle) >= 360.0 - 1e-9 ? 2 * kPi : ccwSweep(a, b);
}

// Flattens one edge to points with both ends included. Arcs come out counter-clockwise whatever
// their sense, so the caller must not rely on the order. An edge that yields no curve returns an
// empty list, which loopPolygons skips.
std::vector<AcGePoint2d> edgePoints(const AcDbHatch::Edge& e) {
    std::vector<AcGePoint2d> out;
    switch (e.kind) {
    case AcDbHatch::EdgeKind::kLine:
        out = {e.start, e.end};
        break;
    case AcDbHatch::EdgeKind::kCircularArc: {
        double from = 0, sweep = 0;
        ccwRange(e, from, sweep);
        sweepPoints(
            from, sweep,
            [&](double t) {
                // For both arc kinds the edge's start field holds the centre, not a point on the
                // curve.
                return AcGePoint2d(e.start.x + e.radius * std::cos(t),
                                   e.start.y + e.radius * std::sin(t));
            },
            out);
        break;
    }
    case AcDbHatch::EdgeKind::kEllipticalArc: {
        double from = 0, sweep = 0;
        ccwRange(e, from, sweep);
        // For an ellipse the end field holds the major axis as a vector from the centre, and
        // radius holds the ratio of minor to major. The minor axis is the major one turned a
        // quarter counter-clockwise and shortened: major (4, 0) with ratio 0.5 gives minor (0, 2).
        const AcGeVector2d major = e.end.asVector();
        const AcGeVector2d minor = AcGeVector2d(-major.y, major.x) * e.radius;
        sweepPoints(
            from, sweep,
            [&](double t) { return e.start + major * std::cos(t) + minor * std::sin(t); }, out);
        break;
    }
    case AcDbHatch::EdgeKind::kSpline: {
        AcDbSpline spline;
        std::vector<AcGePoint3d> points, fit;
        for (const AcGePoint2d& p : e.controlPoints)
            points.emplace_back(p.x, p.y, 0.0);
        for (const AcGePoint2d& p : e.fitPoints)
            fit.emplace_back(p.x, p.y, 0.0);
        // The control points are tried first, and the fit points count only when those are
        // refused. If both are refused the edge contributes no points.
        if (spline.setNurbsData(e.degree, points, e.knots, e.weights) != Acad::eOk &&
            spline.setFitData(fit) != Acad::eOk)
            break;
        for (const AcGePoint3d& p : spline.sample(16))
            out.push_back(point2(p));
        break;
    }
    }
    return out;
}

/// The points of a bulged segment from a to b, a excluded.
void bulgePoints(const AcGePoint2d& a, const AcGePoint2d& b, double bulge,
                 std::vector<AcGePoint2d>& out) {
    // A bulge is the tangent of a quarter of the arc's angle, positive for counter-clockwise. From
    // (0, 0) to (2, 0) with bulge 1 the angle is pi, the radius 1 and the centre (1, 0); the sweep
    // starts at angle pi and passes through (1, -1), to the right of the chord.
    const AcGeVector2d chord = b - a;
    const double length = chord.length();
    // A zero bulge would make the sine below zero and a zero chord has no direction, so both would
    // divide by zero. The end point is still added, which makes the segment straight.
    if (bulge == 0.0 || !std::isfinite(bulge) || length == 0.0) {
        out.push_back(b);
        return;
    }
    const double theta = 4.0 * std::atan(bulge);
    // The radius carries the sign of the bulge, which places the centre without separate cases: it
    // lies left of the chord for a positive bulge below 1 and changes side when the bulge turns
    // negative or its size passes 1. Only the drawing of the points needs the absolute value.
    const double radius = length / (2.0 * std::sin(theta / 2.0));
    const AcGePoint2d mid(a.x + chord.x / 2, a.y + chord.y / 2);
    const AcGeVector2d left(-chord.y / length, chord.x / length);
    const AcGePoint2d centre = mid + left * (radius * std::cos(theta / 2.0));
    const double start = std::atan2(a.y - centre.y, a.x - centre.x);
    const double r = std::abs(radius);
    std::vector<AcGePoint2d> arc;
    sweepPoints(
        start, theta,
        [&](double t) {
            return AcGePoint2d(centre.x + r * std::cos(t), centre.y + r * std::sin(t));
        },
        arc);
    // The first arc point is a itself, which the caller has already added as the end of the
    // previous segment.
    out.insert(out.end(), arc.begin() + 1, arc.end());
}

struct KnownPattern {
    const char* name;
    std::vector<AcDbHatch::PatternLine> lines; ///< at angle 0, scale 1
};

/// The standard patterns the host draws when a file names them without
/// their lines.
const std::vector<KnownPattern>& knownPatterns() {
    // Built once, on the first call. The fields are angle in degrees, base point, offset to the
    // next parallel line, and dashes. The ANSI offsets are diagonal: 2.245 in both x and y is a
    // distance of 3.175, the same spacing as LINE and NET.
    static const std::vector<KnownPattern> patterns = {
        {"ANSI31", {{45.0, {0, 0}, {-2.2450640303, 2.2450640303}, {}}}},
        {"ANSI37",
         {{45.0, {0, 0}, {-2.2450640303, 2.2450640303}, {}},
          {135.0, {0, 0}, {-2.2450640303, -2.2450640303}, {}}}},
        {"LINE", {{0.0, {0, 0}, {0, 3.175}, {}}}},
        {"NET", {{0.0, {0, 0}, {0, 3.175}, {}}, {90.0, {0, 0}, {-3.175, 0}, {}}}},
    };
    return patterns;
}

// --- DXF reading -------------------------------------------------------------

/// One group of the hatch's subclass, kept so that the nested loops can be
/// read in order.
struct Group {
    // Just one of real, integer and text is filled, according to the kind of value the code
    // carries; the others keep their defaults. A point uses up to three reals, a plain number the
    // first.
    short code = 0;
    double real[3] = {0, 0, 0};
    int integer = 0;
    std::string text;
};

// Walks the gathered groups in order. A read consumes a group only when its code is the next one;
// otherwise it returns the fallback and stays put, so a missing optional group does not shift what
// follows. The cursor refers to the vector and does not own it, so the vector must outlive it. A
// copy is cheap and moves on its own, which readEdge uses to look ahead.
class Cursor {
public:
    explicit Cursor(const std::vector<Group>& groups) : m_groups(groups) {}
    bool at(short code) const { return m_next < m_groups.size() && m_groups[m_next].code == code; }
    /// The group when it is next (and consumed), else null.
    const Group* take(short code) {
        if (!at(code))
            return nullptr;
        return &m_groups[m_next++];
    }
    double real(short code, double fallback) {
        const Group* g = take(code);
        return g ? g->real[0] : fallback;
    }
    int integer(short code, int fallback) {
        const Group* g = take(code);
        return g ? g->integer : fallback;
    }
    AcGePoint2d point(short code) {
        const Group* g = take(code);
        return g ? AcGePoint2d(g->real[0], g->real[1]) : AcGePoint2d();
    }
    /// A count that cannot be more than what is left to read.
    std::size_t count(short code) {
        // With 12 groups left, a claimed count of 1000000 becomes 12, and a negative one becomes
        // 0. This bounds the loops that follow, which also stop early when the expected code is
        // not next.
        int n = integer(code, 0);
        return n <= 0 ? 0 : std::min(static_cast<std::size_t>(n), remaining());
    }
    std::size_t remaining() const { return m_groups.size() - m_next; }
    bool done() const { return m_next >= m_groups.size(); }
    // Does not check for the end, so callers test done() or at() first.
    void skip() { ++m_next; }

private:
    const std::vector<Group>& m_groups;
    std::size_t m_next = 0;
};

// The kind must be 1 to 4, which readLoop checks before calling, because it is cast to the
// enumeration unchecked. The groups are taken in the order dxfOutFields writes them.
AcDbHatch::Edge readEdge(Cursor& in, int kind) {
    AcDbHatch::Edge e;
    e.kind = static_cast<AcDbHatch::EdgeKind>(kind);
    switch (e.kind) {
    case AcDbHatch::EdgeKind::kLine:
        e.start = in.point(10);
        e.end = in.point(11);
        break;
    case AcDbHatch::EdgeKind::kCircularArc:
    case AcDbHatch::EdgeKind::kEllipticalArc:
        e.start = in.point(10);
        if (e.kind == AcDbHatch::EdgeKind::kEllipticalArc)
            e.end = in.point(11);
        // Group 40 is the radius of a circular arc but the axis ratio of an elliptical one; both
        // go into the same field, as edgePoints and transformBy expect.
        e.radius = in.real(40, 0.0);
        e.startAngle = in.real(50, 0.0);
        // With both angles absent the edge runs from 0 to 360 degrees, a whole circle or ellipse.
        e.endAngle = in.real(51, 360.0);
        e.sense = in.integer(73, 1) != 0 ? AcDbHatch::Sense::kCounterClockwise
                                         : AcDbHatch::Sense::kClockwise;
        break;
    case AcDbHatch::EdgeKind::kSpline: {
        e.degree = in.integer(94, 3);
        // Within a spline group 73 says whether it is rational; within an arc the same code gives
        // the sense.
        const bool rational = in.integer(73, 0) != 0;
        e.periodic = in.integer(74, 0) != 0;
        const std::size_t knots = in.count(95);
        const std::size_t points = in.count(96);
        for (std::size_t i = 0; i < knots && in.at(40); ++i)
            e.knots.push_back(in.real(40, 0.0));
        for (std::size_t i = 0; i < points && in.at(10); ++i) {
            e.controlPoints.push_back(in.point(10));
            if (in.at(42))
                e.weights.push_back(in.real(42, 1.0));
        }
        // Weights are kept only when there is one per control point. Writing depends on this: an
        // empty list is what marks the spline as not rational, and a filled one is indexed by
        // control point.
        if (!rational || e.weights.size() != e.controlPoints.size())
            e.weights.clear();
        // Fit data only follows in later releases; a 97 here that is not
        // followed by fit points is the loop's count of source objects.
        if (in.at(97)) {
            // The look-ahead runs on a copy, so the real cursor has not moved if the 97 turns out
            // to belong to the loop. For example, 97 with value 2 followed by 330 groups is left
            // for readLoop, while 97 with value 2 followed by 11 is taken here as two fit points.
            Cursor probe = in;
            if (probe.count(97) > 0 && probe.at(11)) {
                const std::size_t fit = in.count(97);
                for (std::size_t i = 0; i < fit && in.at(11); ++i)
                    e.fitPoints.push_back(in.point(11));
                if (const Group* g = in.take(12))
                    e.startTangent = AcGeVector2d(g->real[0], g->real[1]);
                if (const Group* g = in.take(13))
                    e.endTangent = AcGeVector2d(g->real[0], g->real[1]);
            }
        }
        break;
    }
    }
    return e;
}

// Reads one loop from its type in group 92 to the end of its list of source objects, so that the
// cursor then stands on the next loop's 92. The polyline bit in the type decides which of the two
// layouts follows.
AcDbHatch::Loop readLoop(Cursor& in) {
    AcDbHatch::Loop loop;
    loop.type = in.integer(92, AcDbHatch::kExternal);
    if ((loop.type & AcDbHatch::kPolyline) != 0) {
        const bool bulges = in.integer(72, 0) != 0;
        loop.closed = in.integer(73, 1) != 0;
        const std::size_t n = in.count(93);
        for (std::size_t i = 0; i < n && in.at(10); ++i) {
            AcDbHatch::Vertex v;
            v.point = in.point(10);
            if (in.at(42)) {
                // The value is consumed even when the loop's flag says there are no bulges; left
                // in place, it would hide the next vertex's group 10 and end the loop early.
                double b = in.real(42, 0.0);
                v.bulge = bulges && std::isfinite(b) ? b : 0.0;
            }
            loop.vertices.push_back(v);
        }
    } else {
        const std::size_t n = in.count(93);
        for (std::size_t i = 0; i < n && in.at(72); ++i) {
            const int kind = in.integer(72, 1);
            // The layout of an unknown kind's data is not known, so reading edges stops here.
            // Those already read are kept.
            if (kind < 1 || kind > 4)
                break;
            loop.edges.push_back(readEdge(in, kind));
        }
    }
    // The boundary objects the loop came from: the host keeps no link.
    const std::size_t sources = in.count(97);
    for (std::size_t i = 0; i < sources && in.at(330); ++i)
        in.skip();
    return loop;
}

} // namespace

AcDbHatch::AcDbHatch() = default;
AcDbHatch::~AcDbHatch() = default;

const std::vector<AcDbHatch::Loop>& AcDbHatch::loops() const {
    assertReadEnabled();
    return m_loops;
}

int AcDbHatch::numLoops() const {
    assertReadEnabled();
    return static_cast<int>(m_loops.size());
}

Acad::ErrorStatus AcDbHatch::appendLoop(const Loop& loop) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    const bool polyline = (loop.type & kPolyline) != 0;
    // Two vertices are enough for a polyline loop because bulged segments can enclose an area: two
    // points joined by two half circles make a circle. For an edge loop one edge is enough, such
    // as a full circle. dxfInFields applies the same minimum.
    if ((polyline && loop.vertices.size() < 2) || (!polyline && loop.edges.empty()))
        return Acad::eInvalidInput;
    m_loops.push_back(loop);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbHatch::removeLoopAt(int index) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // number.
    if (index < 0 || static_cast<std::size_t>(index) >= m_loops.size())
        return Acad::eInvalidIndex;
    m_loops.erase(m_loops.begin() + index);
    return Acad::eOk;
}

bool AcDbHatch::isSolidFill() const {
    assertReadEnabled();
    return m_solid;
}

const char* AcDbHatch::patternName() const {
    assertReadEnabled();
    return m_patternName.c_str();
}

AcDbHatch::HatchPatternType AcDbHatch::patternType() const {
    assertReadEnabled();
    return m_patternType;
}

double AcDbHatch::patternAngle() const {
    assertReadEnabled();
    return m_patternAngle;
}

double AcDbHatch::patternScale() const {
    assertReadEnabled();
    return m_patternScale;
}

bool AcDbHatch::patternDouble() const {
    assertReadEnabled();
    return m_patternDouble;
}

AcDbHatch::HatchStyle AcDbHatch::hatchStyle() const {
    assertReadEnabled();
    return m_style;
}

// Rebuilds the pattern lines for the current name, angle and scale. It starts from the table and
// not from the present lines, so repeated calls do not add up turns or scales. A name that is not
// in the table leaves the lines as they are, which keeps those given by a file or by
// setPatternLines.
void AcDbHatch::applyKnownPattern() {
    for (const KnownPattern& known : knownPatterns()) {
        if (m_patternName != known.name)
            continue;
        m_patternLines.clear();
        const double c = std::cos(m_patternAngle), s = std::sin(m_patternAngle);
        // Turns first, then scales. LINE has the offset (0, 3.175); at an angle of pi/2 and scale
        // 2 it becomes (-6.35, 0), so the now vertical lines stand 6.35 apart.
        auto turn = [&](double x, double y) {
            return AcGeVector2d((x * c - y * s) * m_patternScale, (x * s + y * c) * m_patternScale);
        };
        for (const PatternLine& line : known.lines) {
            PatternLine out;
            // The line's angle is in degrees and the hatch's in radians, hence the conversion
            // before adding.
            out.angle = line.angle + m_patternAngle * 180.0 / kPi;
            AcGeVector2d base = turn(line.base.x, line.base.y);
            out.base = AcGePoint2d(base.x, base.y);
            out.offset = turn(line.offset.x, line.offset.y);
            for (double d : line.dashes)
                out.dashes.push_back(d * m_patternScale);
            m_patternLines.push_back(out);
        }
        return;
    }
}

Acad::ErrorStatus AcDbHatch::setPattern(HatchPatternType type, const char* name) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    if (name == nullptr || *name == '\0')
        return Acad::eInvalidInput;
    m_patternType = type;
    m_patternName = name;
    // The name alone decides whether the fill is solid, and the comparison is case-sensitive. A
    // solid hatch keeps no pattern lines.
    m_solid = m_patternName == "SOLID";
    if (m_solid)
        m_patternLines.clear();
    else
        applyKnownPattern();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbHatch::setPatternAngle(double angle) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    if (!std::isfinite(angle))
        return Acad::eInvalidInput;
    m_patternAngle = angle;
    // The stored lines have the angle built in, so they must be made again whenever it changes;
    // the same holds for the scale.
    applyKnownPattern();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbHatch::setPatternScale(double scale) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    // Written as a negated comparison so that NaN is refused along with zero and negative scales.
    if (!(scale > 0.0) || !std::isfinite(scale))
        return Acad::eInvalidInput;
    m_patternScale = scale;
    applyKnownPattern();
    return Acad::eOk;
}

const std::vector<AcDbHatch::PatternLine>& AcDbHatch::patternLines() const {
    assertReadEnabled();
    return m_patternLines;
}

Acad::ErrorStatus AcDbHatch::setPatternLines(const std::vector<PatternLine>& lines) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    // Lines are taken as final, with angle and scale already in them. If the pattern's name is in
    // the table, a later change of angle or scale replaces them.
    m_patternLines = lines;
    return Acad::eOk;
}

AcGeVector3d AcDbHatch::normal() const {
    assertReadEnabled();
    return m_normal;
}

Acad::ErrorStatus AcDbHatch::setNormal(const AcGeVector3d& normal) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    if (normal.isZeroLength())
        return Acad::eInvalidInput;
    m_normal = normal.normal();
    return Acad::eOk;
}

double AcDbHatch::elevation() const {
    assertReadEnabled();
    return m_elevation;
}

Acad::ErrorStatus AcDbHatch::setElevation(double elevation) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_elevation = elevation;
    return Acad::eOk;
}

// Turns the loops into polygons in the hatch's plane coordinates; explode and getGeomExtents lift
// the points to the world themselves. A polygon made from a polyline loop ends on its first point
// again, so a square of four vertices gives five points.
std::vector<std::vector<AcGePoint2d>> AcDbHatch::loopPolygons() const {
    assertReadEnabled();
    std::vector<std::vector<AcGePoint2d>> out;
    for (const Loop& loop : m_loops) {
        std::vector<AcGePoint2d> polygon;
        if ((loop.type & kPolyline) != 0) {
            const std::size_t n = loop.vertices.size();
            if (n == 0)
                continue;
            // The first vertex is added by hand because bulgePoints leaves out the start of each
            // segment.
            polygon.push_back(loop.vertices[0].point);
            // A loop is closed whatever its flag says; the last segment
            // takes the last vertex's bulge.
            for (std::size_t i = 0; i < n; ++i) {
                const Vertex& a = loop.vertices[i];
                const Vertex& b = loop.vertices[(i + 1) % n];
                // Some loops repeat the first vertex as the last. The closing segment would then
                // have no length, and its end point is already there.
                if (i + 1 == n && a.point.isEqualTo(b.point))
                    break;
                bulgePoints(a.point, b.point, a.bulge, polygon);
            }
        } else {
            for (const Edge& edge : loop.edges) {
                std::vector<AcGePoint2d> points = edgePoints(edge);
                if (points.empty())
                    continue;
                // Writers do not agree on the direction of an edge within a
                // loop; each continues from the end nearest the last point.
                if (!polygon.empty() && polygon.back().distanceTo(points.back()) <
                                            polygon.back().distanceTo(points.front()))
                    std::reverse(points.begin(), points.end());
                polygon.insert(polygon.end(), points.begin(), points.end());
            }
        }
        // Fewer than three points enclose no area.
        if (polygon.size() >= 3)
            out.push_back(std::move(polygon));
    }
    return out;
}

// Reduces the 3D map to a 2D one between the old and the new plane coordinates, then applies that
// to loops, pattern lines and seeds. The refusals come before the first change, so a map that
// cannot be applied leaves the hatch as it was.
Acad::ErrorStatus AcDbHatch::transformBy(const AcGeMatrix3d& xform) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    const AcGeVector3d n = xform * m_normal;
    if (n.isZeroLength())
        return Acad::eCannotScaleNonUniformly;
    const AcGeVector3d newNormal = n.normal();
    // The map from the old plane's object coordinates to the new one's.
    auto map = [&](const AcGePoint2d& p) {
        AcGePoint3d w = xform * fields::toWcs(AcGePoint3d(p.x, p.y, m_elevation), m_normal);
        return fields::toOcs(w, newNormal);
    };
    // Three probes describe the whole affine map: the image of the origin gives the shift, and the
    // images of the two unit points, less that shift, give the columns of its linear part.
    const AcGePoint3d o = map(AcGePoint2d(0, 0));
    const AcGeVector3d ax = map(AcGePoint2d(1, 0)) - o;
    const AcGeVector3d ay = map(AcGePoint2d(0, 1)) - o;
    const double scale = ax.length();
    // Circular arcs, bulges and dash lengths survive only a map that scales evenly within the
    // plane. Doubling x alone gives axes of length 2 and 1 and is refused, as is a shear that
    // leaves the axes out of square. The tolerances are relative, so they work at large and small
    // scales alike.
    if (!(scale > 0.0) || std::abs(ay.length() - scale) > 1e-9 * scale ||
        std::abs(ax.dotProduct(ay)) > 1e-9 * scale * scale)
        return Acad::eCannotScaleNonUniformly;
    // A negative determinant means that counter-clockwise in the old plane appears clockwise in
    // the new one. The code below then flips bulges, arc ends and ellipse parameters.
    const bool mirrored = ax.x * ay.y - ax.y * ay.x < 0.0;
    auto point = [&](const AcGePoint2d& p) {
        return AcGePoint2d(o.x + ax.x * p.x + ay.x * p.y, o.y + ax.y * p.x + ay.y * p.y);
    };
    auto vector = [&](const AcGeVector2d& v) {
        return AcGeVector2d(ax.x * v.x + ay.x * v.y, ax.y * v.x + ay.y * v.y);
    };
    // Maps a direction and not the number itself, so turns and mirrors are both covered. The
    // result lies between -180 and 180 degrees, which loses full turns; the arc code restores
    // them.
    auto angleOf = [&](double degrees) {
        AcGeVector2d d = vector(AcGeVector2d(std::cos(rad(degrees)), std::sin(rad(degrees))));
        return std::atan2(d.y, d.x) * 180.0 / kPi;
    };
    for (Loop& loop : m_loops) {
        for (Vertex& v : loop.vertices) {
            v.point = point(v.point);
            // A bulge is a ratio, so scaling leaves it alone, but a mirror reverses the side on
            // which the arc bows.
            if (mirrored)
                v.bulge = -v.bulge;
        }
        for (Edge& e : loop.edges) {
            switch (e.kind) {
            case EdgeKind::kLine:
                e.start = point(e.start);
                e.end = point(e.end);
                break;
            case EdgeKind::kCircularArc:
            case EdgeKind::kEllipticalArc: {
                // As a counter-clockwise sweep, mapped; a mirror turns the
                // sweep round, which covers the same points from its other
                // end.
                double from = 0, sweep = 0;
                ccwRange(e, from, sweep);
                double a = from * 180.0 / kPi, b = (from + sweep) * 180.0 / kPi;
                e.start = point(e.start);
                e.sense = Sense::kCounterClockwise;
                if (e.kind == EdgeKind::kCircularArc) {
                    // A circle's radius is a length and grows with the map. For an ellipse the
                    // field is a ratio and stays, while its major axis vector takes the scale.
                    e.radius *= scale;
                    a = angleOf(a);
                    b = angleOf(b);
                } else {
                    // Parameters are measured from the major axis, which
                    // turns with the map; a mirror reverses them.
                    e.end = AcGePoint2d::kOrigin + vector(e.end.asVector());
                    if (mirrored) {
                        a = -a;
                        b = -b;
                    }
                }
                // Both ends of a whole circle map to the same angle: 0 to 360 turned by 30 degrees
                // gives 30 and 30. So the full turn is noted from the sweep, and the end is set to
                // 390 afterwards.
                const bool full = sweep >= 2 * kPi - 1e-12;
                // A mirror in the Y axis takes an arc from 0 to 90 degrees to the angles 180 and
                // 90; swapped, it runs counter-clockwise again from 90 to 180.
                if (mirrored)
                    std::swap(a, b);
                e.startAngle = a;
                e.endAngle = full ? a + 360.0 : b;
                break;
            }
            case EdgeKind::kSpline:
                for (AcGePoint2d& p : e.controlPoints)
                    p = point(p);
                for (AcGePoint2d& p : e.fitPoints)
                    p = point(p);
                // Tangents are directions and take no shift. Knots and weights do not change under
                // an affine map, so they are left alone.
                e.startTangent = vector(e.startTangent);
                e.endTangent = vector(e.endTangent);
                break;
            }
        }
    }
    for (PatternLine& line : m_patternLines) {
        line.base = point(line.base);
        line.offset = vector(line.offset);
        for (double& d : line.dashes)
            d *= scale;
        line.angle = angleOf(line.angle);
        if (mirrored) {
            // The lines' direction reversed keeps the dashes in phase.
            line.angle += 180.0;
        }
    }
    for (AcGePoint2d& p : m_seedPoints)
        p = point(p);
    // Scaled together with the lines, so that a later rebuild from the table starts from the new
    // size.
    m_patternScale *= scale;
    m_normal = newNormal;
    // The old plane's origin, seen in the new plane's coordinates, has the new elevation as its z.
    m_elevation = o.z;
    return Acad::eOk;
}

// Passes the pieces of the pattern lines to draw, in the hatch's plane coordinates. The budget is
// shared by reference across the lines, and the result is false as soon as it stands at zero after
// a line, even if that was the last one. A solid hatch has no pieces and returns true.
bool AcDbHatch::forEachPatternPiece(
    const std::vector<std::vector<AcGePoint2d>>& loops, std::size_t& budget,
    const std::function<void(const AcGePoint2d&, const AcGePoint2d&)>& draw) const {
    assertReadEnabled();
    if (m_solid)
        return true;
    for (const PatternLine& line : m_patternLines) {
        cad::HatchFamily family;
        family.angle = line.angle * std::numbers::pi / 180.0;
        family.base = line.base;
        family.offset = line.offset;
        family.dashes = line.dashes;
        cad::hatchFamily(loops, family, budget, draw);
        if (budget == 0)
            return false;
    }
    return true;
}

Acad::ErrorStatus AcDbHatch::explode(AcDbVoidPtrArray& entitySet) const {
    if (Acad::ErrorStatus es = assertReadEnabled(); es != Acad::eOk)
        return es;
    constexpr std::size_t kMaxPieces = 100000;
    const std::vector<std::vector<AcGePoint2d>> loops = loopPolygons();
    auto world = [&](const AcGePoint2d& p) {
        return fields::toWcs(AcGePoint3d(p.x, p.y, m_elevation), m_normal);
    };
    // Pieces stay owned here until the whole result is known. When the pattern is too dense and
    // the budget runs out, they are freed on return and the caller's array has not been touched.
    std::vector<std::unique_ptr<AcDbEntity>> pieces;
    if (!m_solid && !m_patternLines.empty()) {
        std::size_t budget = kMaxPieces;
        const bool whole =
            forEachPatternPiece(loops, budget, [&](const AcGePoint2d& a, const AcGePoint2d& b) {
                // A piece whose ends coincide is a dot of the pattern and becomes a point entity,
                // not a line without length.
                if (a == b)
                    pieces.push_back(std::make_unique<AcDbPoint>(world(a)));
                else
                    pieces.push_back(std::make_unique<AcDbLine>(world(a), world(b)));
            });
        if (!whole)
            return Acad::eNotApplicable;
    } else {
        // A solid hatch, or one without pattern lines, becomes its outlines. They are built from
        // the polygons, so arcs and splines appear as straight chords.
        for (const std::vector<AcGePoint2d>& loop : loops) {
            auto outline = std::make_unique<AcDbPolyline>();
            std::size_t n = loop.size();
            if (n > 1 && loop.front() == loop.back())
                --n; // closed by the flag, not by a last vertex on the first
            for (std::size_t i = 0; i < n; ++i)
                outline->addVertexAt(outline->numVerts(), loop[i]);
            outline->setClosed(true);
            outline->setNormal(m_normal);
            outline->setElevation(m_elevation);
            pieces.push_back(std::move(outline));
        }
    }
    for (auto& piece : pieces) {
        (void)piece->setPropertiesFrom(this);
        // Ownership passes to the caller here, since the array receives raw pointers.
        entitySet.append(piece.release());
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbHatch::getGeomExtents(AcDbExtents& extents) const {
    if (Acad::ErrorStatus es = assertReadEnabled(); es != Acad::eOk)
        return es;
    AcDbExtents result;
    // Curves are measured by their chords. With steps of at most two degrees a circular arc can
    // stand out by about 0.00015 of its radius, which the box does not include.
    for (const std::vector<AcGePoint2d>& polygon : loopPolygons())
        for (const AcGePoint2d& p : polygon)
            result.addPoint(fields::toWcs(AcGePoint3d(p.x, p.y, m_elevation), m_normal));
    // Without a usable polygon there is no box; the caller's extents are left unchanged.
    if (!result.isValid())
        return Acad::eInvalidExtents;
    extents = result;
    return Acad::eOk;
}

// --- DWG ---------------------------------------------------------------------
// After AcDbEntity: pattern name, type, style (Int16s), solid, double
// (Bools), angle, scale, elevation, normal; Int32 loop count, per loop its
// type (Int32), closed (Bool), vertex count and per vertex point and bulge,
// edge count and per edge kind (Int16), start, end, radius, angles, sense,
// degree, periodic, then counted knots, control points, weights, fit
// points, and the tangents; Int32 pattern line count, per line angle,
// base, offset and counted dashes; Int32 seed count and seeds.

namespace {

void writeCount(AcDbDwgFiler* filer, std::size_t n) {
    filer->writeInt32(static_cast<Adesk::Int32>(n));
}

bool readCount(AcDbDwgFiler* filer, std::size_t& n) {
    Adesk::Int32 count = 0;
    if (filer->readInt32(&count) != Acad::eOk)
        return false;
    // A negative count, or one above 1048576, is taken as damage. Marking the filer as failed also
    // stops the outer loops, which test its status on each round.
    if (count < 0 || static_cast<std::size_t>(count) > kMaxItems) {
        filer->setFilerStatus(Acad::eFilerError);
        return false;
    }
    n = static_cast<std::size_t>(count);
    return true;
}

void writeDoubles(AcDbDwgFiler* filer, const std::vector<double>& values) {
    writeCount(filer, values.size());
    for (double v : values)
        filer->writeDouble(v);
}

void readDoubles(AcDbDwgFiler* filer, std::vector<double>& values) {
    std::size_t n = 0;
    values.clear();
    if (!readCount(filer, n))
        return;
    // The list grows value by value instead of being sized from the count, so a file that ends
    // early costs no more memory than the data it held.
    for (std::size_t i = 0; i < n && filer->filerStatus() == Acad::eOk; ++i) {
        double v = 0;
        filer->readDouble(&v);
        values.push_back(v);
    }
}

void writePoints(AcDbDwgFiler* filer, const std::vector<AcGePoint2d>& points) {
    writeCount(filer, points.size());
    for (const AcGePoint2d& p : points)
        filer->writePoint2d(p);
}

void readPoints(AcDbDwgFiler* filer, std::vector<AcGePoint2d>& points) {
    std::size_t n = 0;
    points.clear();
    if (!readCount(filer, n))
        return;
    for (std::size_t i = 0; i < n && filer->filerStatus() == Acad::eOk; ++i) {
        AcGePoint2d p;
        filer->readPoint2d(&p);
        points.push_back(p);
    }
}

} // namespace

Acad::ErrorStatus AcDbHatch::dwgOutFields(AcDbDwgFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbEntity::dwgOutFields(filer); es != Acad::eOk)
        return es;
    filer->writeString(m_patternName);
    filer->writeInt16(static_cast<Adesk::Int16>(m_patternType));
    filer->writeInt16(static_cast<Adesk::Int16>(m_style));
    filer->writeBool(m_solid);
    filer->writeBool(m_patternDouble);
    filer->writeDouble(m_patternAngle);
    filer->writeDouble(m_patternScale);
    filer->writeDouble(m_elevation);
    filer->writeVector3d(m_normal);
    writeCount(filer, m_loops.size());
    for (const Loop& loop : m_loops) {
        filer->writeInt32(loop.type);
        filer->writeBool(loop.closed);
        writeCount(filer, loop.vertices.size());
        for (const Vertex& v : loop.vertices) {
            filer->writePoint2d(v.point);
            filer->writeDouble(v.bulge);
        }
        writeCount(filer, loop.edges.size());
        // An edge is written with the full set of fields whatever its kind; a line carries empty
        // knot and point lists. The reader therefore needs no cases, but the two sequences must be
        // changed together.
        for (const Edge& e : loop.edges) {
            filer->writeInt16(static_cast<Adesk::Int16>(e.kind));
            filer->writePoint2d(e.start);
            filer->writePoint2d(e.end);
            filer->writeDouble(e.radius);
            filer->writeDouble(e.startAngle);
            filer->writeDouble(e.endAngle);
            filer->writeInt16(static_cast<Adesk::Int16>(e.sense));
            filer->writeInt32(e.degree);
            filer->writeBool(e.periodic);
            writeDoubles(filer, e.knots);
            writePoints(filer, e.controlPoints);
            writeDoubles(filer, e.weights);
            writePoints(filer, e.fitPoints);
            filer->writeVector2d(e.startTangent);
            filer->writeVector2d(e.endTangent);
        }
    }
    writeCount(filer, m_patternLines.size());
    for (const PatternLine& line : m_patternLines) {
        filer->writeDouble(line.angle);
        filer->writePoint2d(line.base);
        filer->writeVector2d(line.offset);
        writeDoubles(filer, line.dashes);
    }
    writePoints(filer, m_seedPoints);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbHatch::dwgInFields(AcDbDwgFiler* filer) {
    if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(filer); es != Acad::eOk)
        return es;
    Adesk::Int16 type = 1, style = 0;
    Adesk::Boolean solid = true, twice = false;
    filer->readString(m_patternName);
    filer->readInt16(&type);
    filer->readInt16(&style);
    filer->readBool(&solid);
    filer->readBool(&twice);
    filer->readDouble(&m_patternAngle);
    filer->readDouble(&m_patternScale);
    filer->readDouble(&m_elevation);
    filer->readVector3d(&m_normal);
    // Numbers outside the enumeration are pulled to its nearest end before the cast, so a stored
    // type of 7 becomes 2.
    m_patternType = static_cast<HatchPatternType>(std::clamp<int>(type, 0, 2));
    m_style = static_cast<HatchStyle>(std::clamp<int>(style, 0, 2));
    m_solid = solid;
    m_patternDouble = twice;
    m_loops.clear();
    std::size_t loops = 0;
    if (!readCount(filer, loops))
        return filer->filerStatus();
    for (std::size_t i = 0; i < loops && filer->filerStatus() == Acad::eOk; ++i) {
        Loop loop;
        Adesk::Boolean closed = true;
        filer->readInt32(&loop.type);
        filer->readBool(&closed);
        loop.closed = closed;
        std::size_t n = 0;
        if (!readCount(filer, n))
            break;
        for (std::size_t k = 0; k < n && filer->filerStatus() == Acad::eOk; ++k) {
            Vertex v;
            filer->readPoint2d(&v.point);
            filer->readDouble(&v.bulge);
            loop.vertices.push_back(v);
        }
        if (!readCount(filer, n))
            break;
        for (std::size_t k = 0; k < n && filer->filerStatus() == Acad::eOk; ++k) {
            Edge e;
            Adesk::Int16 kind = 1, sense = 1;
            Adesk::Int32 degree = 3;
            Adesk::Boolean periodic = false;
            filer->readInt16(&kind);
            filer->readPoint2d(&e.start);
            filer->readPoint2d(&e.end);
            filer->readDouble(&e.radius);
            filer->readDouble(&e.startAngle);
            filer->readDouble(&e.endAngle);
            filer->readInt16(&sense);
            filer->readInt32(&degree);
            filer->readBool(&periodic);
            // Clamping to 1 to 4 guarantees that the switches over the kind find a case; a stored
            // 0 is read as a line.
            e.kind = static_cast<EdgeKind>(std::clamp<int>(kind, 1, 4));
            e.sense = sense != 0 ? Sense::kCounterClockwise : Sense::kClockwise;
            e.degree = degree;
            e.periodic = periodic;
            readDoubles(filer, e.knots);
            readPoints(filer, e.controlPoints);
            readDoubles(filer, e.weights);
            readPoints(filer, e.fitPoints);
            filer->readVector2d(&e.startTangent);
            filer->readVector2d(&e.endTangent);
            loop.edges.push_back(std::move(e));
        }
        m_loops.push_back(std::move(loop));
    }
    m_patternLines.clear();
    std::size_t lines = 0;
    if (!readCount(filer, lines))
        return filer->filerStatus();
    for (std::size_t i = 0; i < lines && filer->filerStatus() == Acad::eOk; ++i) {
        PatternLine line;
        filer->readDouble(&line.angle);
        filer->readPoint2d(&line.base);
        filer->readVector2d(&line.offset);
        readDoubles(filer, line.dashes);
        m_patternLines.push_back(std::move(line));
    }
    readPoints(filer, m_seedPoints);
    return filer->filerStatus();
}

// --- DXF ---------------------------------------------------------------------
// Subclass "AcDbHatch": 10 (0, 0, elevation), 210 normal, 2 pattern name,
// 70 solid fill, 71 associative (written 0: no link to boundary objects is
// kept), 91 loop count; per loop 92 type, then for a polyline loop 72 has
// bulges, 73 closed, 93 vertex count, 10 (and 42) per vertex; for an edge
// loop 93 edge count, per edge 72 kind and its data (line 10 11; arc 10 40
// 50 51 73; ellipse 10 11 40 50 51 73; spline 94 73 74 95 96, 40 per knot,
// 10 (and 42) per control point, 97 and 11 per fit point, 12 13); 97
// source objects (written 0). Then 75 style, 76 pattern type, for patterns
// 52 angle (degrees), 41 scale, 77 double, 78 line count with per line 53
// angle, 43 44 base, 45 46 offset, 79 dash count and 49 per dash; 98 seed
// count and 10 per seed.

Acad::ErrorStatus AcDbHatch::dxfOutFields(AcDbDxfFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer); es != Acad::eOk)
        return es;
    using Code = AcDb::DxfCode;
    // The casts in these helpers fix the width of the value, so that a group is written as 16 or
    // 32 bits whatever type the caller holds.
    auto i16 = [&](int code, int value) {
        filer->writeItem(static_cast<Code>(code), static_cast<Adesk::Int16>(value));
    };
    auto i32 = [&](int code, std::size_t value) {
        filer->writeItem(static_cast<Code>(code), static_cast<Adesk::Int32>(value));
    };
    auto real = [&](int code, double value) { filer->writeItem(static_cast<Code>(code), value); };
    auto xy = [&](int code, const AcGePoint2d& p) { filer->writeItem(static_cast<Code>(code), p); };
    filer->writeItem(AcDb::kDxfSubclass, "AcDbHatch");
    // The elevation travels as the z of group 10, with x and y zero; dxfInFields takes it back
    // from there.
    filer->writeItem(AcDb::kDxfXCoord, AcGePoint3d(0, 0, m_elevation));
    filer->writeItem(AcDb::kDxfNormalX, m_normal);
    filer->writeItem(static_cast<Code>(2), m_patternName.c_str());
    i16(70, m_solid ? 1 : 0);
    i16(71, 0);
    i32(91, m_loops.size());
    for (const Loop& loop : m_loops) {
        i32(92, static_cast<std::size_t>(loop.type));
        if ((loop.type & kPolyline) != 0) {
            // One curved vertex is enough for bulges to be written for the whole loop, zeros
            // included. The flag must agree, since readLoop ignores bulges without it.
            const bool bulges = std::any_of(loop.vertices.begin(), loop.vertices.end(),
                                            [](const Vertex& v) { return v.bulge != 0.0; });
            i16(72, bulges ? 1 : 0);
            i16(73, loop.closed ? 1 : 0);
            i32(93, loop.vertices.size());
            for (const Vertex& v : loop.vertices) {
                xy(10, v.point);
                if (bulges)
                    real(42, v.bulge);
            }
        } else {
            i32(93, loop.edges.size());
            for (const Edge& e : loop.edges) {
                i16(72, static_cast<int>(e.kind));
                switch (e.kind) {
                case EdgeKind::kLine:
                    xy(10, e.start);
                    xy(11, e.end);
                    break;
                case EdgeKind::kCircularArc:
                case EdgeKind::kEllipticalArc:
                    xy(10, e.start);
                    if (e.kind == EdgeKind::kEllipticalArc)
                        xy(11, e.end);
                    real(40, e.radius);
                    real(50, e.startAngle);
                    real(51, e.endAngle);
                    i16(73, e.sense == Sense::kCounterClockwise ? 1 : 0);
                    break;
                case EdgeKind::kSpline:
                    i32(94, static_cast<std::size_t>(e.degree));
                    i16(73, e.weights.empty() ? 0 : 1);
                    i16(74, e.periodic ? 1 : 0);
                    i32(95, e.knots.size());
                    i32(96, e.controlPoints.size());
                    for (double k : e.knots)
                        real(40, k);
                    for (std::size_t k = 0; k < e.controlPoints.size(); ++k) {
                        xy(10, e.controlPoints[k]);
                        // Weights, when present, must match the control points one for one,
                        // because they are indexed together.
                        if (!e.weights.empty())
                            real(42, e.weights[k]);
                    }
                    // Without fit points no 97 is written for the edge, so the next 97 is the
                    // loop's own count of source objects. readEdge tells the two apart by the
                    // group 11 that follows.
                    if (!e.fitPoints.empty()) {
                        i32(97, e.fitPoints.size());
                        for (const AcGePoint2d& p : e.fitPoints)
                            xy(11, p);
                        xy(12, AcGePoint2d::kOrigin + e.startTangent);
                        xy(13, AcGePoint2d::kOrigin + e.endTangent);
                    }
                    break;
                }
            }
        }
        i32(97, 0);
    }
    i16(75, m_style);
    i16(76, m_patternType);
    if (!m_solid) {
        // Group 52 is in degrees and the member in radians; the line angles below are in degrees
        // already and go out unchanged.
        real(52, m_patternAngle * 180.0 / kPi);
        real(41, m_patternScale);
        i16(77, m_patternDouble ? 1 : 0);
        i16(78, static_cast<int>(m_patternLines.size()));
        for (const PatternLine& line : m_patternLines) {
            real(53, line.angle);
            real(43, line.base.x);
            real(44, line.base.y);
            real(45, line.offset.x);
            real(46, line.offset.y);
            i16(79, static_cast<int>(line.dashes.size()));
            for (double d : line.dashes)
                real(49, d);
        }
    }
    i32(98, m_seedPoints.size());
    for (const AcGePoint2d& p : m_seedPoints)
        xy(10, p);
    return filer->filerStatus();
}

// Works in two passes. The first copies the groups of the subclass into a list, because codes such
// as 10, 72, 73 and 97 can be understood only from what stands before them. The second walks that
// list: the header up to group 91, the loops, then the pattern and the seeds.
Acad::ErrorStatus AcDbHatch::dxfInFields(AcDbDxfFiler* filer) {
    if (Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer); es != Acad::eOk)
        return es;
    if (!fields::enterSubclass(filer, "AcDbHatch"))
        return Acad::eBadDxfSequence;
    std::vector<Group> groups;
    Acad::ErrorStatus es = fields::readSubclassGroups(filer, [&](int code) {
        // Groups beyond the limit are ignored, so a huge entity is cut short and not refused.
        if (groups.size() >= kMaxItems)
            return;
        Group g;
        g.code = static_cast<short>(code);
        switch (acutResbufKind(code)) {
        case ResbufKind::kPoint: {
            const AcGePoint3d p = fields::pointOf(filer);
            g.real[0] = p.x;
            g.real[1] = p.y;
            g.real[2] = p.z;
            break;
        }
        case ResbufKind::kReal:
            g.real[0] = fields::realOf(filer);
            break;
        case ResbufKind::kShort:
        case ResbufKind::kLong:
            g.integer = fields::longOf(filer);
            break;
        case ResbufKind::kString:
            (void)filer->readString(g.text);
            break;
        default:
            break;
        }
        // Groups of other kinds are kept too, without a value, so the list preserves the order of
        // the file.
        groups.push_back(std::move(g));
    });
    if (es != Acad::eOk)
        return es;
    Cursor in(groups);
    m_loops.clear();
    m_patternLines.clear();
    m_seedPoints.clear();
    // The groups before the loops come in any order; the loops from 91 on,
    // the pattern after them.
    while (!in.done() && !in.at(91)) {
        if (const Group* g = in.take(10))
            m_elevation = g->real[2];
        else if (const Group* g = in.take(210))
            m_normal = fields::sanitizedNormal(AcGeVector3d(g->real[0], g->real[1], g->real[2]));
        else if (const Group* g = in.take(2))
            m_patternName = g->text;
        else if (const Group* g = in.take(70))
            m_solid = g->integer != 0;
        else
            in.skip();
    }
    const std::size_t loops = in.count(91);
    for (std::size_t i = 0; i < loops && in.at(92); ++i) {
        Loop loop = readLoop(in);
        const bool polyline = (loop.type & kPolyline) != 0;
        // Loops too small to enclose an area are dropped, by the same rule as appendLoop, and the
        // rest of the hatch is still read.
        if ((polyline && loop.vertices.size() >= 2) || (!polyline && !loop.edges.empty()))
            m_loops.push_back(std::move(loop));
    }
    while (!in.done()) {
        if (const Group* g = in.take(75)) {
            m_style = static_cast<HatchStyle>(std::clamp(g->integer, 0, 2));
        } else if (const Group* g = in.take(76)) {
            m_patternType = static_cast<HatchPatternType>(std::clamp(g->integer, 0, 2));
        } else if (const Group* g = in.take(52)) {
            // A value that is not finite is passed over and the previous angle stays; the scale
            // below must also be positive.
            if (std::isfinite(g->real[0]))
                m_patternAngle = rad(g->real[0]);
        } else if (const Group* g = in.take(41)) {
            if (g->real[0] > 0.0 && std::isfinite(g->real[0]))
                m_patternScale = g->real[0];
        } else if (const Group* g = in.take(77)) {
            m_patternDouble = g->integer != 0;
        } else if (in.at(78)) {
            const std::size_t lines = in.count(78);
            // The parts of a line are taken in a fixed order, 53, 43 to 46, 79 and then the
            // dashes. A part that is absent counts as 0, and a group other than 53 ends the list.
            for (std::size_t k = 0; k < lines && in.at(53); ++k) {
                PatternLine line;
                line.angle = in.real(53, 0.0);
                line.base.x = in.real(43, 0.0);
                line.base.y = in.real(44, 0.0);
                line.offset.x = in.real(45, 0.0);
                line.offset.y = in.real(46, 0.0);
                const std::size_t dashes = in.count(79);
                for (std::size_t d = 0; d < dashes && in.at(49); ++d)
                    line.dashes.push_back(in.real(49, 0.0));
                m_patternLines.push_back(std::move(line));
            }
        } else if (in.at(98)) {
            const std::size_t seeds = in.count(98);
            for (std::size_t k = 0; k < seeds && in.at(10); ++k)
                m_seedPoints.push_back(in.point(10));
        } else {
            in.skip();
        }
    }
    // This has to wait until the groups are read, because a rebuild from the table needs the name,
    // angle and scale. Lines given by the file are kept as they are, since they already include
    // angle and scale.
    if (m_solid)
        m_patternLines.clear();
    else if (m_patternLines.empty())
        applyKnownPattern();
    return Acad::eOk;
}
