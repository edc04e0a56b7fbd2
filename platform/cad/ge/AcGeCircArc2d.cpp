// Angular ranges, point queries and the segment intersection of circular
// arcs in a plane. The three-dimensional arc reduces to this one.
#include "platform/cad/ge/AcGeCircArc2d.h"

#include "platform/cad/ge/Angles.h"

#include <cassert>
#include <cmath>

// Keeps an arc as a start angle in [0, 2*pi) plus a sweep from 0 to 2*pi, a form set by the last
// constructor and relied on by the queries. Point queries turn a point into an angle with angleOf
// and test it with containsAngle, while evalPoint goes the other way. intersectWith finds
// candidates on the full circle, then drops those beyond the segment's ends or outside the angular
// range.
AcGeCircArc2d::AcGeCircArc2d() : AcGeCircArc2d(AcGePoint2d::kOrigin, 1.0) {}

AcGeCircArc2d::AcGeCircArc2d(const AcGePoint2d& center, double radius)
    : AcGeCircArc2d(center, radius, 0.0, cad::kTwoPi) {}

AcGeCircArc2d::AcGeCircArc2d(const AcGePoint2d& center, double radius, double startAng,
                             double endAng, const AcGeVector2d& refVec)
    : m_center(center), m_radius(radius), m_refVec(refVec.normal()),
      m_startAng(cad::normalizeAngle(startAng)) {
    assert(radius >= 0.0 && "AcGeCircArc2d: the radius is negative");
    assert(!m_refVec.isZeroLength() && "AcGeCircArc2d: the reference vector is of zero length");
    const double sweep = endAng - startAng;
    // The sweep comes from the raw angles, so a difference of 2*pi stays a full circle instead of
    // normalizing to zero. From 3*pi/2 to pi/2 the difference is -pi, which becomes pi.
    m_sweep =
        sweep >= cad::kTwoPi ? cad::kTwoPi : (sweep < 0.0 ? cad::normalizeAngle(sweep) : sweep);
}

bool AcGeCircArc2d::isClosed() const {
    return m_sweep >= cad::kTwoPi;
}

AcGePoint2d AcGeCircArc2d::evalPoint(double a) const {
    const AcGeVector2d d = m_refVec * std::cos(a) + m_refVec.perpVector() * std::sin(a);
    return m_center + d * m_radius;
}

double AcGeCircArc2d::angleOf(const AcGeVector2d& d) const {
    return cad::normalizeAngle(std::atan2(m_refVec.crossProduct(d), m_refVec.dotProduct(d)));
}

bool AcGeCircArc2d::containsAngle(double a, double angularTol) const {
    if (isClosed())
        return true;
    const double offset = cad::normalizeAngle(a - m_startAng);
    // The second test accepts angles just before the start, whose offset has wrapped to nearly
    // 2*pi: start 1.0 and a = 0.999 give about 6.282.
    return offset <= m_sweep + angularTol || offset >= cad::kTwoPi - angularTol;
}

bool AcGeCircArc2d::isOn(const AcGePoint2d& p, const AcGeTol& tol) const {
    const AcGeVector2d d = p - m_center;
    if (std::fabs(d.length() - m_radius) > tol.equalPoint())
        return false;
    // On a circle this small the angle carries no information, and a zero radius must not reach
    // the division below.
    if (m_radius <= tol.equalPoint())
        return true;
    return containsAngle(angleOf(d), tol.equalPoint() / m_radius);
}

AcGePoint2d AcGeCircArc2d::closestPointTo(const AcGePoint2d& p) const {
    const AcGeVector2d d = p - m_center;
    if (d.isZeroLength())
        return startPoint();
    if (containsAngle(angleOf(d), 0.0))
        return m_center + d * (m_radius / d.length());
    const AcGePoint2d s = startPoint(), e = endPoint();
    return p.distanceTo(s) <= p.distanceTo(e) ? s : e;
}

bool AcGeCircArc2d::intersectWith(const AcGeLineSeg2d& seg, int& count, AcGePoint2d& p1,
                                  AcGePoint2d& p2, const AcGeTol& tol) const {
    count = 0;
    const double eps = tol.equalPoint();
    const AcGePoint2d a = seg.startPoint();
    const AcGeVector2d d = seg.endPoint() - a;
    const double len = d.length();
    if (len <= eps) {
        if (isOn(a, tol)) {
            p1 = a;
            count = 1;
        }
        return count > 0;
    }
    // Foot F of the perpendicular from the centre onto the carrier line, at
    // parameter t0 along the segment, and its distance h from the centre.
    const double t0 = (m_center - a).dotProduct(d) / (len * len);
    const AcGePoint2d foot = a + d * t0;
    const double h = m_center.distanceTo(foot);
    if (h > m_radius + eps)
        return false;

    // Candidates are on the carrier line by construction; what remains is
    // whether each lies within the segment's ends and the arc's angles.
    const double paramTol = eps / len;
    // The tolerance length as an angle; for a tiny radius a full turn lets every angle pass.
    const double angularTol = m_radius > eps ? eps / m_radius : cad::kTwoPi;
    AcGePoint2d found[2];
    auto consider = [&](double t, const AcGePoint2d& p) {
        if (t < -paramTol || t > 1.0 + paramTol)
            return;
        if (!containsAngle(angleOf(p - m_center), angularTol))
            return;
        found[count++] = p;
    };
    // Taking near tangency first also keeps the square root below from a negative argument when h
    // slightly exceeds the radius. Otherwise radius 5, h 3 and len 10 give s = 0.4, four units
    // either side of the foot.
    if (m_radius - h <= eps) {
        const AcGePoint2d touch = h > 0.0 ? m_center + (foot - m_center) * (m_radius / h) : foot;
        consider(t0, touch);
    } else {
        const double s = std::sqrt(m_radius * m_radius - h * h) / len;
        consider(t0 - s, a + d * (t0 - s));
        consider(t0 + s, a + d * (t0 + s));
    }
    if (count == 2 && found[0].isEqualTo(found[1], tol))
        count = 1;
    if (count >= 1)
        p1 = found[0];
    if (count == 2)
        p2 = found[1];
    return count > 0;
}
