// Splines: NURBS data and fit points, evaluation, transform, extents and
// filing.
#include "platform/cad/db/entities/AcDbSpline.h"

#include "platform/cad/db/AcDbDwgFiler.h"
#include "platform/cad/db/AcDbExtents.h"
#include "platform/cad/db/entities/DxfFields.h"
#include "platform/cad/ge/AcGeMatrix3d.h"

#include <algorithm>
#include <cmath>

// Holds a spline as NURBS data, fit points or both, and turns whichever applies into points along
// the curve. drawnCurve picks the source: control points win, and fit points alone are converted
// to an equivalent cubic NURBS. sample evaluates that curve span by span with deBoor, and
// getGeomExtents builds its box from the samples. validNurbs guards the setter, both readers and
// sample, so deBoor can index knots and points without checks of its own. The DWG reader rejects
// NURBS data that fails it, while the DXF reader repairs the data.
ACRX_DXF_DEFINE_MEMBERS(AcDbSpline, AcDbCurve, 0, SPLINE, "ObjectDBX Classes")
static const cad::rx::LoadRegistration kRegisterSpline(&AcDbSpline::rxInit);

namespace fields = cad::dxf_fields;

namespace {

// Also sizes the work array on deBoor's stack, so a degree has to pass validNurbs before it gets
// there.
constexpr int kMaxDegree = 25;
// What a file may claim before it is taken for damage rather than a curve.
constexpr std::size_t kMaxPoints = 1u << 20;

// Bits of m_flags. Closed and periodic are only reported, and rational is kept in step with the
// weights by setNurbsData and dxfInFields; planar and linear are just carried from reading to
// writing.
enum Flag : Adesk::Int16 { kClosed = 1, kPeriodic = 2, kRational = 4, kPlanar = 8, kLinear = 16 };

// The conditions under which deBoor and sample can run without bounds checks. A cubic with 4
// control points, for example, needs exactly 8 knots and either no weights or 4.
bool validNurbs(int degree, std::size_t count, const std::vector<double>& knots,
                const std::vector<double>& weights) {
    // The degree is tested first because the casts to size_t below would turn a negative one into
    // a huge number.
    if (degree < 1 || degree > kMaxDegree || count < static_cast<std::size_t>(degree) + 1)
        return false;
    if (knots.size() != count + static_cast<std::size_t>(degree) + 1)
        return false;
    // Equal neighbours pass, since repeated knots are legitimate; only a decrease fails. The
    // finiteness test is needed separately because a NaN would slip through the comparison.
    for (std::size_t i = 0; i < knots.size(); ++i)
        if (!std::isfinite(knots[i]) || (i > 0 && knots[i] < knots[i - 1]))
            return false;
    // The curve is drawn only between these two knots. Requiring a positive length here guarantees
    // that sample finds at least one non-empty span when it searches back for the last one.
    if (knots[static_cast<std::size_t>(degree)] >= knots[count])
        return false; // no span to draw
    if (!weights.empty() && weights.size() != count)
        return false;
    // Positive weights keep the homogeneous divisor in deBoor above zero. An empty list passes,
    // meaning a curve that is not rational.
    return std::all_of(weights.begin(), weights.end(),
                       [](double w) { return w > 0.0 && std::isfinite(w); });
}

/// Knots that clamp the curve to its first and last control points with
/// uniform spans between: what a file's missing or broken knots are
/// replaced with.
std::vector<double> clampedKnots(int degree, std::size_t count) {
    // Degree 3 with 6 points gives 3 spans and the knots 0 0 0 0 1 2 3 3 3 3, which is 10 values,
    // or 6 + 3 + 1 as validNurbs demands.
    std::vector<double> knots;
    // Needs count greater than degree, or the unsigned subtraction wraps or leaves no span;
    // dxfInFields clamps the degree before calling.
    const std::size_t spans = count - static_cast<std::size_t>(degree);
    for (int i = 0; i <= degree; ++i)
        knots.push_back(0.0);
    for (std::size_t i = 1; i < spans; ++i)
        knots.push_back(static_cast<double>(i));
    for (int i = 0; i <= degree; ++i)
        knots.push_back(static_cast<double>(spans));
    return knots;
}

/// The point of parameter t by de Boor's algorithm in homogeneous
/// coordinates; `span` is the k with knots[k] <= t < knots[k+1].
AcGePoint3d deBoor(int p, std::size_t span, double t, const std::vector<AcGePoint3d>& points,
                   const std::vector<double>& knots, const std::vector<double>& weights) {
    // One row per control point that affects this span, holding x, y, z multiplied by the weight,
    // then the weight itself. Blending all four alike is what makes rational curves come out
    // right.
    double x[kMaxDegree + 1][4];
    for (int j = 0; j <= p; ++j) {
        // Only the p + 1 points from span - p to span matter. For a cubic in span 5 those are
        // points 2, 3, 4 and 5, so span must be at least p.
        std::size_t i = span - static_cast<std::size_t>(p) + static_cast<std::size_t>(j);
        double w = weights.empty() ? 1.0 : weights[i];
        x[j][0] = points[i].x * w;
        x[j][1] = points[i].y * w;
        x[j][2] = points[i].z * w;
        x[j][3] = w;
    }
    for (int r = 1; r <= p; ++r) {
        // j runs downwards because the blend below reads row j - 1 as the previous round left it;
        // going upwards would mix in values already updated.
        for (int j = p; j >= r; --j) {
            std::size_t i = span - static_cast<std::size_t>(p) + static_cast<std::size_t>(j);
            double left = knots[i];
            double right = knots[i + static_cast<std::size_t>(p - r) + 1];
            // In a non-empty span right exceeds left in all rounds, so the 0.0 branch only keeps
            // an empty span from dividing by zero.
            double a = right > left ? (t - left) / (right - left) : 0.0;
            for (int c = 0; c < 4; ++c)
                x[j][c] = (1.0 - a) * x[j - 1][c] + a * x[j][c];
        }
    }
    // After p rounds the last row holds the point in homogeneous form; dividing by its weight
    // brings it back to ordinary coordinates. Without weights the divisor is 1 up to rounding.
    double w = x[p][3] != 0.0 ? x[p][3] : 1.0;
    return AcGePoint3d(x[p][0] / w, x[p][1] / w, x[p][2] / w);
}

} // namespace

AcDbSpline::AcDbSpline() = default;
AcDbSpline::~AcDbSpline() = default;

// Checks everything before the first assignment, so a refused call changes nothing. Fit points
// stay as they are, but from here on drawnCurve uses the control points.
Acad::ErrorStatus AcDbSpline::setNurbsData(int degree,
                                           const std::vector<AcGePoint3d>& controlPoints,
                                           const std::vector<double>& knots,
                                           const std::vector<double>& weights) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    if (!validNurbs(degree, controlPoints.size(), knots, weights))
        return Acad::eInvalidInput;
    m_degree = degree;
    m_controlPoints = controlPoints;
    m_knots = knots;
    m_weights = weights;
    // Only the rational bit follows the weights; closed, periodic and the rest keep their values.
    m_flags =
        static_cast<Adesk::Int16>(weights.empty() ? m_flags & ~kRational : m_flags | kRational);
    return Acad::eOk;
}

// Leaves any control points in place, and since drawnCurve prefers those, new fit points reshape
// the curve only on a spline that has none. They still count towards the extents.
Acad::ErrorStatus AcDbSpline::setFitData(const std::vector<AcGePoint3d>& fitPoints,
                                         const AcGeVector3d& startTangent,
                                         const AcGeVector3d& endTangent) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    if (fitPoints.size() < 2)
        return Acad::eInvalidInput;
    m_fitPoints = fitPoints;
    m_startTangent = startTangent;
    m_endTangent = endTangent;
    return Acad::eOk;
}

int AcDbSpline::degree() const {
    assertReadEnabled();
    return m_degree;
}

// Answers from the weights and not from the rational bit in m_flags.
bool AcDbSpline::isRational() const {
    assertReadEnabled();
    return !m_weights.empty();
}

bool AcDbSpline::hasFitData() const {
    assertReadEnabled();
    return !m_fitPoints.empty();
}

int AcDbSpline::numControlPoints() const {
    assertReadEnabled();
    return static_cast<int>(m_controlPoints.size());
}

Acad::ErrorStatus AcDbSpline::getControlPointAt(int index, AcGePoint3d& point) const {
    if (Acad::ErrorStatus es = assertReadEnabled(); es != Acad::eOk)
        return es;
    // The sign is tested before the cast, which would otherwise turn -1 into a very large index.
    // On failure the caller's point is left untouched.
    if (index < 0 || static_cast<std::size_t>(index) >= m_controlPoints.size())
        return Acad::eInvalidIndex;
    point = m_controlPoints[static_cast<std::size_t>(index)];
    return Acad::eOk;
}

int AcDbSpline::numFitPoints() const {
    assertReadEnabled();
    return static_cast<int>(m_fitPoints.size());
}

Acad::ErrorStatus AcDbSpline::getFitPointAt(int index, AcGePoint3d& point) const {
    if (Acad::ErrorStatus es = assertReadEnabled(); es != Acad::eOk)
        return es;
    if (index < 0 || static_cast<std::size_t>(index) >= m_fitPoints.size())
        return Acad::eInvalidIndex;
    point = m_fitPoints[static_cast<std::size_t>(index)];
    return Acad::eOk;
}

// Returns a reference to the member itself, so its contents change with the next setNurbsData or
// file read; copy it to keep the old values.
const std::vector<double>& AcDbSpline::knots() const {
    assertReadEnabled();
    return m_knots;
}

const std::vector<double>& AcDbSpline::weights() const {
    assertReadEnabled();
    return m_weights;
}

// Reports the stored bit alone; the end points are not compared, so a curve whose ends merely meet
// is not reported as closed.
Adesk::Boolean AcDbSpline::isClosed() const {
    assertReadEnabled();
    return (m_flags & kClosed) != 0;
}

bool AcDbSpline::isPeriodic() const {
    assertReadEnabled();
    return (m_flags & kPeriodic) != 0;
}

AcGeVector3d AcDbSpline::normal() const {
    assertReadEnabled();
    return m_normal;
}

// Gives sample one form to evaluate, whatever the spline was defined by. With no control points
// and fewer than two fit points the result has no points, which sample takes as no curve.
AcDbSpline::Nurbs AcDbSpline::drawnCurve() const {
    Nurbs curve;
    if (!m_controlPoints.empty()) {
        curve.degree = m_degree;
        curve.points = m_controlPoints;
        curve.knots = m_knots;
        curve.weights = m_weights;
        return curve;
    }
    if (m_fitPoints.size() < 2)
        return curve;
    // Through the fit points: one cubic Bezier span between each two, its
    // tangents those of a Catmull-Rom curve, written as a NURBS whose inner
    // knots are triple so the same evaluation draws it.
    std::vector<AcGePoint3d> fit = m_fitPoints;
    // A closed spline needs a span back to its start. The first point is appended only when the
    // last does not already coincide with it, which avoids a final span of no length.
    if ((m_flags & kClosed) != 0 && !fit.front().isEqualTo(fit.back()))
        fit.push_back(fit.front());
    // Number of spans, and also the index of the last fit point; at least 1 because two points are
    // required above.
    const std::size_t m = fit.size() - 1;
    // Derivative at fit point i, with the parameter advancing by 1 per span. Inner points take
    // half the vector between their two neighbours, so both adjoining spans share one tangent and
    // join smoothly.
    auto tangent = [&](std::size_t i) -> AcGeVector3d {
        if (i == 0) {
            double chord = (fit[1] - fit[0]).length();
            // Only the direction of a given tangent counts: it is rescaled to the length of the
            // first chord. A tangent (10,0,0) over a chord of length 2 becomes (2,0,0). The end
            // tangent is treated the same way.
            if (!m_startTangent.isZeroLength())
                return m_startTangent.normal() * chord;
            return fit[1] - fit[0];
        }
        if (i == m) {
            double chord = (fit[m] - fit[m - 1]).length();
            if (!m_endTangent.isZeroLength())
                return m_endTangent.normal() * chord;
            return fit[m] - fit[m - 1];
        }
        return (fit[i + 1] - fit[i - 1]) * 0.5;
    };
    curve.degree = 3;
    curve.points.push_back(fit[0]);
    // Four equal knots clamp the cubic to its first point. Three fit points produce 7 control
    // points and the knots 0 0 0 0 1 1 1 2 2 2 2, 11 in all, matching 7 + 3 + 1.
    for (int k = 0; k < 4; ++k)
        curve.knots.push_back(0.0);
    for (std::size_t i = 0; i < m; ++i) {
        // A cubic Bezier leaves its end point with three times the vector to the next control
        // point, hence the third. Fit points at x = 0 and x = 3 with tangent 3 put the inner
        // controls at 1 and 2.
        curve.points.push_back(fit[i] + tangent(i) / 3.0);
        curve.points.push_back(fit[i + 1] - tangent(i + 1) / 3.0);
        curve.points.push_back(fit[i + 1]);
        // Inner knots are triple so the curve passes through the fit point; the last takes a
        // fourth copy to clamp the end.
        const int times = i + 1 == m ? 4 : 3;
        for (int k = 0; k < times; ++k)
            curve.knots.push_back(static_cast<double>(i + 1));
    }
    return curve;
}

// Emits perSpan points from the left end of each non-empty span and leaves its right end to the
// next one, so joints are not doubled. One span with perSpan 4 gives parameters 0, 1/4, 1/2 and
// 3/4, then the end point, 5 in all.
std::vector<AcGePoint3d> AcDbSpline::sample(int perSpan) const {
    assertReadEnabled();
    std::vector<AcGePoint3d> out;
    const Nurbs c = drawnCurve();
    // Checked again here because the data may have come from somewhere other than setNurbsData,
    // and deBoor relies on it.
    if (c.points.empty() || !validNurbs(c.degree, c.points.size(), c.knots, c.weights))
        return out;
    perSpan = std::max(1, perSpan);
    const std::size_t p = static_cast<std::size_t>(c.degree);
    const std::size_t n = c.points.size();
    for (std::size_t k = p; k < n; ++k) {
        const double a = c.knots[k], b = c.knots[k + 1];
        // Repeated knots make spans of zero length, such as the two between the triple knots of a
        // fit curve; they have no points to add.
        if (!(b > a))
            continue;
        for (int s = 0; s < perSpan; ++s)
            out.push_back(
                deBoor(c.degree, k, a + (b - a) * s / perSpan, c.points, c.knots, c.weights));
    }
    // The end: the last span at its right end.
    std::size_t last = n - 1;
    // Skips empty spans at the end, since deBoor needs one with length. The loop stops at a real
    // span because validNurbs found the drawn range to be longer than zero.
    while (last > p && !(c.knots[last + 1] > c.knots[last]))
        --last;
    // The parameter sits on the right end of the span, outside the half-open range deBoor
    // describes, but its formula holds there too and yields the end point.
    out.push_back(deBoor(c.degree, last, c.knots[n], c.points, c.knots, c.weights));
    return out;
}

// Moving the points is enough to move the curve: knots and weights do not change under an affine
// map.
Acad::ErrorStatus AcDbSpline::transformBy(const AcGeMatrix3d& xform) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    for (AcGePoint3d& p : m_controlPoints)
        p = xform * p;
    for (AcGePoint3d& p : m_fitPoints)
        p = xform * p;
    m_startTangent = xform * m_startTangent;
    m_endTangent = xform * m_endTangent;
    if (!m_normal.isZeroLength()) {
        AcGeVector3d n = xform * m_normal;
        m_normal = n.isZeroLength() ? AcGeVector3d() : n.normal();
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getGeomExtents(AcDbExtents& extents) const {
    if (Acad::ErrorStatus es = assertReadEnabled(); es != Acad::eOk)
        return es;
    // Uses points on the curve rather than control points, which can lie well outside it and would
    // inflate the box. The extents argument is written only on success.
    std::vector<AcGePoint3d> points = sample(32);
    if (points.empty())
        return Acad::eInvalidExtents;
    AcDbExtents result;
    for (const AcGePoint3d& p : points)
        result.addPoint(p);
    // When control points define the curve, the fit points need not lie on it, so they are added
    // on their own.
    for (const AcGePoint3d& p : m_fitPoints)
        result.addPoint(p);
    extents = result;
    return Acad::eOk;
}

// DWG, after AcDbEntity: flags (Int16), degree (Int32), normal, start and
// end tangents, the three tolerances, then Int32 counts each followed by
// its values: knots, control points, weights, fit points.
Acad::ErrorStatus AcDbSpline::dwgOutFields(AcDbDwgFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbEntity::dwgOutFields(filer); es != Acad::eOk)
        return es;
    // The order and widths from here on must match dwgInFields step for step; the data carries no
    // tags to resynchronize on.
    filer->writeInt16(m_flags);
    filer->writeInt32(m_degree);
    filer->writeVector3d(m_normal);
    filer->writeVector3d(m_startTangent);
    filer->writeVector3d(m_endTangent);
    filer->writeDouble(m_knotTolerance);
    filer->writeDouble(m_controlTolerance);
    filer->writeDouble(m_fitTolerance);
    // Each list is preceded by its count, which readCounted needs to size the vector before
    // reading; an empty list is written as a lone 0.
    filer->writeInt32(static_cast<Adesk::Int32>(m_knots.size()));
    for (double k : m_knots)
        filer->writeDouble(k);
    filer->writeInt32(static_cast<Adesk::Int32>(m_controlPoints.size()));
    for (const AcGePoint3d& p : m_controlPoints)
        filer->writePoint3d(p);
    filer->writeInt32(static_cast<Adesk::Int32>(m_weights.size()));
    for (double w : m_weights)
        filer->writeDouble(w);
    filer->writeInt32(static_cast<Adesk::Int32>(m_fitPoints.size()));
    for (const AcGePoint3d& p : m_fitPoints)
        filer->writePoint3d(p);
    return filer->filerStatus();
}

namespace {

// Reads one list written by dwgOutFields as a count and its values; read fetches a single value
// into the given address. One template thus serves both reals and points.
template <class T, class Read>
Acad::ErrorStatus readCounted(AcDbDwgFiler* filer, std::vector<T>& out, Read read) {
    Adesk::Int32 count = 0;
    if (filer->readInt32(&count) != Acad::eOk)
        return filer->filerStatus();
    // Must come before the assign below, so that a damaged count cannot ask for an enormous
    // allocation. The limit is 1,048,576 entries.
    if (count < 0 || static_cast<std::size_t>(count) > kMaxPoints)
        return Acad::eFilerError;
    out.assign(static_cast<std::size_t>(count), T{});
    for (T& value : out)
        if (read(&value) != Acad::eOk)
            break;
    return filer->filerStatus();
}

} // namespace

Acad::ErrorStatus AcDbSpline::dwgInFields(AcDbDwgFiler* filer) {
    if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(filer); es != Acad::eOk)
        return es;
    // A separate variable because the filer reads through a pointer to Adesk::Int32, while
    // m_degree is a plain int.
    Adesk::Int32 degree = 3;
    filer->readInt16(&m_flags);
    filer->readInt32(&degree);
    filer->readVector3d(&m_normal);
    filer->readVector3d(&m_startTangent);
    filer->readVector3d(&m_endTangent);
    filer->readDouble(&m_knotTolerance);
    filer->readDouble(&m_controlTolerance);
    filer->readDouble(&m_fitTolerance);
    m_degree = degree;
    auto real = [filer](double* v) { return filer->readDouble(v); };
    auto point = [filer](AcGePoint3d* p) { return filer->readPoint3d(p); };
    if (Acad::ErrorStatus es = readCounted(filer, m_knots, real); es != Acad::eOk)
        return es;
    if (Acad::ErrorStatus es = readCounted(filer, m_controlPoints, point); es != Acad::eOk)
        return es;
    if (Acad::ErrorStatus es = readCounted(filer, m_weights, real); es != Acad::eOk)
        return es;
    if (Acad::ErrorStatus es = readCounted(filer, m_fitPoints, point); es != Acad::eOk)
        return es;
    // A spline with fit points only has no NURBS data to check, so it passes without control
    // points. Otherwise inconsistent data is refused rather than repaired as in dxfInFields.
    if (!m_controlPoints.empty() &&
        !validNurbs(m_degree, m_controlPoints.size(), m_knots, m_weights))
        return Acad::eFilerError;
    return Acad::eOk;
}

// DXF subclass "AcDbSpline": 210 normal (planar splines), 70 flags, 71
// degree, 72/73/74 counts of knots, control points and fit points, 42/43
// knot and control tolerances, 44 fit tolerance, 12/13 start and end
// tangents, then 40 per knot, 41 per weight, 10 per control point, 11 per
// fit point (world coordinates).
Acad::ErrorStatus AcDbSpline::dxfOutFields(AcDbDxfFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer); es != Acad::eOk)
        return es;
    filer->writeItem(AcDb::kDxfSubclass, "AcDbSpline");
    // Zero means no normal was given, so the group is left out instead of writing a direction that
    // means nothing.
    if (!m_normal.isZeroLength())
        filer->writeItem(AcDb::kDxfNormalX, m_normal);
    filer->writeItem(AcDb::kDxfInt16, m_flags);
    filer->writeItem(static_cast<AcDb::DxfCode>(71), static_cast<Adesk::Int16>(m_degree));
    filer->writeItem(static_cast<AcDb::DxfCode>(72), static_cast<Adesk::Int16>(m_knots.size()));
    filer->writeItem(static_cast<AcDb::DxfCode>(73),
                     static_cast<Adesk::Int16>(m_controlPoints.size()));
    filer->writeItem(static_cast<AcDb::DxfCode>(74), static_cast<Adesk::Int16>(m_fitPoints.size()));
    filer->writeItem(static_cast<AcDb::DxfCode>(42), m_knotTolerance);
    filer->writeItem(static_cast<AcDb::DxfCode>(43), m_controlTolerance);
    // The fit tolerance and end tangents belong to the fit points and are left out without them. A
    // zero tangent is omitted too, as it stands for none given.
    if (!m_fitPoints.empty()) {
        filer->writeItem(static_cast<AcDb::DxfCode>(44), m_fitTolerance);
        if (!m_startTangent.isZeroLength())
            filer->writeItem(static_cast<AcDb::DxfCode>(12), AcGePoint3d::kOrigin + m_startTangent);
        if (!m_endTangent.isZeroLength())
            filer->writeItem(static_cast<AcDb::DxfCode>(13), AcGePoint3d::kOrigin + m_endTangent);
    }
    for (double k : m_knots)
        filer->writeItem(AcDb::kDxfReal, k);
    for (double w : m_weights)
        filer->writeItem(static_cast<AcDb::DxfCode>(41), w);
    for (const AcGePoint3d& p : m_controlPoints)
        filer->writeItem(AcDb::kDxfXCoord, p);
    for (const AcGePoint3d& p : m_fitPoints)
        filer->writeItem(static_cast<AcDb::DxfCode>(11), p);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbSpline::dxfInFields(AcDbDxfFiler* filer) {
    if (Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer); es != Acad::eOk)
        return es;
    if (!fields::enterSubclass(filer, "AcDbSpline"))
        return Acad::eBadDxfSequence;
    // Lists are gathered in locals and moved to the members only after the whole subclass has been
    // read, because groups can be judged against one another only then.
    int degree = 3;
    std::vector<AcGePoint3d> points, fit;
    std::vector<double> knots, weights;
    bool tooMany = false;
    Acad::ErrorStatus es = fields::readSubclassGroups(filer, [&](int code) {
        // Caps each list at kMaxPoints. The flag carries the overflow out of the callback, and the
        // load is refused once reading ends.
        auto add = [&](auto& list, auto value) {
            if (list.size() < kMaxPoints)
                list.push_back(value);
            else
                tooMany = true;
        };
        switch (code) {
        case 10:
            add(points, fields::pointOf(filer));
            break;
        case 11:
            add(fit, fields::pointOf(filer));
            break;
        case 12:
            m_startTangent = fields::vectorOf(filer);
            break;
        case 13:
            m_endTangent = fields::vectorOf(filer);
            break;
        case 40:
            add(knots, fields::realOf(filer));
            break;
        case 41:
            add(weights, fields::realOf(filer));
            break;
        case 42:
            m_knotTolerance = fields::realOf(filer);
            break;
        case 43:
            m_controlTolerance = fields::realOf(filer);
            break;
        case 44:
            m_fitTolerance = fields::realOf(filer);
            break;
        case 70:
            m_flags = fields::shortOf(filer);
            break;
        case 71:
            degree = fields::shortOf(filer);
            break;
        case 210:
            m_normal = fields::sanitizedNormal(fields::vectorOf(filer));
            break;
        // The counts in groups 72 to 74 land here and are ignored; the lists are as long as the
        // values actually found.
        default:
            break;
        }
    });
    if (es != Acad::eOk)
        return es;
    if (tooMany)
        return Acad::eInvalidInput;
    // A single fit point defines no curve, so it is dropped, in line with the minimum of two in
    // setFitData.
    m_fitPoints = fit.size() >= 2 ? fit : std::vector<AcGePoint3d>();
    // Emptied first, so that with fewer than two control points the spline falls back to its fit
    // points.
    m_controlPoints.clear();
    m_knots.clear();
    m_weights.clear();
    if (points.size() >= 2) {
        // Writers get the counts wrong in ways readers forgive: a degree
        // beyond what the points allow, knots that do not match, weights
        // all 1 or missing. The points are what the curve is drawn from.
        degree =
            std::clamp(degree, 1, std::min<int>(kMaxDegree, static_cast<int>(points.size()) - 1));
        // Equal weights of 1 have no effect on the curve, so dropping them makes the spline
        // non-rational without changing its shape.
        if (weights.size() != points.size() ||
            std::all_of(weights.begin(), weights.end(), [](double w) { return w == 1.0; }))
            weights.clear();
        if (!validNurbs(degree, points.size(), knots, weights))
            knots = clampedKnots(degree, points.size());
        // With the degree clamped and the knots rebuilt, only the weights can still fail, for
        // example a zero or negative one. Without them the data is valid.
        if (!validNurbs(degree, points.size(), knots, weights))
            weights.clear();
        m_degree = degree;
        m_controlPoints = std::move(points);
        m_knots = std::move(knots);
        m_weights = std::move(weights);
    }
    // The file's own rational bit is overridden, because the weights may have been dropped above.
    m_flags =
        static_cast<Adesk::Int16>(m_weights.empty() ? m_flags & ~kRational : m_flags | kRational);
    return Acad::eOk;
}
