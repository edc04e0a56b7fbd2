// Ellipses: axes, parameters, affine transforms, extents and filing.
#include "platform/cad/db/entities/AcDbEllipse.h"

#include "platform/cad/db/AcDbDwgFiler.h"
#include "platform/cad/db/AcDbExtents.h"
#include "platform/cad/db/entities/DxfFields.h"
#include "platform/cad/ge/AcGeMatrix3d.h"
#include "platform/cad/ge/Angles.h"

#include <cmath>
#include <numbers>

ACRX_DXF_DEFINE_MEMBERS(AcDbEllipse, AcDbCurve, 0, ELLIPSE, "ObjectDBX Classes")
static const cad::rx::LoadRegistration kRegisterEllipse(&AcDbEllipse::rxInit);

namespace fields = cad::dxf_fields;

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

bool finite(const AcGeVector3d& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

/// The axes make an ellipse: a major axis of some length in the plane of
/// the normal and a ratio in (0, 1].
bool makesEllipse(const AcGeVector3d& normal, const AcGeVector3d& major, double ratio) {
    if (!finite(normal) || !finite(major) || normal.isZeroLength() || major.isZeroLength())
        return false;
    if (!(ratio > 0.0 && ratio <= 1.0 + 1e-9))
        return false;
    return std::abs(normal.normal().dotProduct(major.normal())) < 1e-6;
}

/// A sweep from start to end in (0, 2 pi]: equal parameters are the whole
/// ellipse.
double sweepOf(double start, double end) {
    double sweep = std::fmod(end - start, kTwoPi);
    if (sweep <= 1e-12)
        sweep += kTwoPi;
    return sweep;
}

} // namespace

AcDbEllipse::AcDbEllipse() = default;

AcDbEllipse::AcDbEllipse(const AcGePoint3d& center, const AcGeVector3d& unitNormal,
                         const AcGeVector3d& majorAxis, double radiusRatio, double startAngle,
                         double endAngle) {
    static_cast<void>(set(center, unitNormal, majorAxis, radiusRatio, startAngle, endAngle));
}

AcDbEllipse::~AcDbEllipse() = default;

AcGePoint3d AcDbEllipse::center() const {
    assertReadEnabled();
    return m_center;
}

Acad::ErrorStatus AcDbEllipse::setCenter(const AcGePoint3d& center) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_center = center;
    return Acad::eOk;
}

AcGeVector3d AcDbEllipse::normal() const {
    assertReadEnabled();
    return m_normal;
}

AcGeVector3d AcDbEllipse::majorAxis() const {
    assertReadEnabled();
    return m_major;
}

AcGeVector3d AcDbEllipse::minorAxis() const {
    assertReadEnabled();
    return m_normal.crossProduct(m_major) * m_ratio;
}

double AcDbEllipse::radiusRatio() const {
    assertReadEnabled();
    return m_ratio;
}

Acad::ErrorStatus AcDbEllipse::setRadiusRatio(double ratio) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    if (!makesEllipse(m_normal, m_major, ratio))
        return Acad::eInvalidInput;
    m_ratio = std::min(ratio, 1.0);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::set(const AcGePoint3d& center, const AcGeVector3d& unitNormal,
                                   const AcGeVector3d& majorAxis, double radiusRatio,
                                   double startAngle, double endAngle) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    if (!makesEllipse(unitNormal, majorAxis, radiusRatio) || !std::isfinite(startAngle) ||
        !std::isfinite(endAngle))
        return Acad::eInvalidInput;
    m_center = center;
    m_normal = unitNormal.normal();
    // Square to the normal exactly, so that minor = normal x major is too.
    m_major = majorAxis - m_normal * m_normal.dotProduct(majorAxis);
    m_ratio = std::min(radiusRatio, 1.0);
    m_start = startAngle;
    m_end = endAngle;
    return Acad::eOk;
}

double AcDbEllipse::startParam() const {
    assertReadEnabled();
    return m_start;
}

double AcDbEllipse::endParam() const {
    assertReadEnabled();
    return m_end;
}

Acad::ErrorStatus AcDbEllipse::setStartParam(double param) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    if (!std::isfinite(param))
        return Acad::eInvalidInput;
    m_start = param;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::setEndParam(double param) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    if (!std::isfinite(param))
        return Acad::eInvalidInput;
    m_end = param;
    return Acad::eOk;
}

AcGePoint3d AcDbEllipse::pointAtParam(double param) const {
    assertReadEnabled();
    AcGeVector3d minor = m_normal.crossProduct(m_major) * m_ratio;
    return m_center + m_major * std::cos(param) + minor * std::sin(param);
}

double AcDbEllipse::sweep() const {
    assertReadEnabled();
    return sweepOf(m_start, m_end);
}

Adesk::Boolean AcDbEllipse::isClosed() const {
    return sweep() >= kTwoPi - 1e-9;
}

Acad::ErrorStatus AcDbEllipse::transformBy(const AcGeMatrix3d& xform) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    // The image of centre + u cos t + v sin t is c' + u' cos t + v' sin t,
    // with u' and v' conjugate diameters of the new ellipse. Its axes are
    // where |u' cos t + v' sin t| is extreme: at t0 with
    // tan 2 t0 = 2 u'.v' / (|u'|^2 - |v'|^2), and a quarter turn on.
    const AcGeVector3d u = xform * m_major;
    const AcGeVector3d v = xform * (m_normal.crossProduct(m_major) * m_ratio);
    if (u.crossProduct(v).isZeroLength())
        return Acad::eCannotScaleNonUniformly; // flattened to a line
    const double t0 = 0.5 * std::atan2(2.0 * u.dotProduct(v), u.lengthSqrd() - v.lengthSqrd());
    AcGeVector3d a = u * std::cos(t0) + v * std::sin(t0);
    AcGeVector3d b = v * std::cos(t0) - u * std::sin(t0);
    double shift = t0;
    if (b.length() > a.length()) {
        AcGeVector3d major = b;
        b = -a;
        a = major;
        shift += std::numbers::pi / 2;
    }
    // b runs along normal x a for the normal a x b, whether or not the map
    // mirrored, so the parameters keep their sense along the curve.
    m_center = xform * m_center;
    m_normal = a.crossProduct(b).normal();
    m_major = a;
    m_ratio = std::min(1.0, b.length() / a.length());
    if (sweepOf(m_start, m_end) < kTwoPi - 1e-9) {
        m_start -= shift;
        m_end -= shift;
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::getGeomExtents(AcDbExtents& extents) const {
    if (Acad::ErrorStatus es = assertReadEnabled(); es != Acad::eOk)
        return es;
    const AcGeVector3d minor = m_normal.crossProduct(m_major) * m_ratio;
    const double sweep = sweepOf(m_start, m_end);
    AcDbExtents result;
    result.addPoint(pointAtParam(m_start));
    result.addPoint(pointAtParam(m_start + sweep));
    // Per world axis, the coordinate major_i cos t + minor_i sin t is
    // extreme at t = atan2(minor_i, major_i) and half a turn on.
    for (int axis = 0; axis < 3; ++axis) {
        const double t = std::atan2(minor[axis], m_major[axis]);
        for (double extreme : {t, t + std::numbers::pi}) {
            double from = std::fmod(extreme - m_start, kTwoPi);
            if (from < 0.0)
                from += kTwoPi;
            if (from <= sweep)
                result.addPoint(pointAtParam(extreme));
        }
    }
    extents = result;
    return Acad::eOk;
}

// DWG, after AcDbEntity: centre, normal, major axis, ratio, start and end
// parameters.
Acad::ErrorStatus AcDbEllipse::dwgOutFields(AcDbDwgFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbEntity::dwgOutFields(filer); es != Acad::eOk)
        return es;
    filer->writePoint3d(m_center);
    filer->writeVector3d(m_normal);
    filer->writeVector3d(m_major);
    filer->writeDouble(m_ratio);
    filer->writeDouble(m_start);
    filer->writeDouble(m_end);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbEllipse::dwgInFields(AcDbDwgFiler* filer) {
    if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(filer); es != Acad::eOk)
        return es;
    AcGePoint3d center;
    AcGeVector3d normal, major;
    double ratio = 1.0, start = 0.0, end = kTwoPi;
    filer->readPoint3d(&center);
    filer->readVector3d(&normal);
    filer->readVector3d(&major);
    filer->readDouble(&ratio);
    filer->readDouble(&start);
    filer->readDouble(&end);
    if (filer->filerStatus() != Acad::eOk)
        return filer->filerStatus();
    if (!makesEllipse(normal, major, ratio) || !std::isfinite(start) || !std::isfinite(end))
        return Acad::eInvalidInput;
    m_center = center;
    m_normal = normal;
    m_major = major;
    m_ratio = ratio;
    m_start = start;
    m_end = end;
    return Acad::eOk;
}

// DXF subclass "AcDbEllipse": 10 centre and 11 end of the major axis
// relative to it (both world), 210 normal, 40 ratio, 41 and 42 start and end
// parameters (radians).
Acad::ErrorStatus AcDbEllipse::dxfOutFields(AcDbDxfFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer); es != Acad::eOk)
        return es;
    filer->writeItem(AcDb::kDxfSubclass, "AcDbEllipse");
    filer->writeItem(AcDb::kDxfXCoord, m_center);
    filer->writeItem(static_cast<AcDb::DxfCode>(11), AcGePoint3d::kOrigin + m_major);
    filer->writeItem(AcDb::kDxfNormalX, m_normal);
    filer->writeItem(AcDb::kDxfReal, m_ratio);
    filer->writeItem(static_cast<AcDb::DxfCode>(41), m_start);
    filer->writeItem(static_cast<AcDb::DxfCode>(42), m_end);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbEllipse::dxfInFields(AcDbDxfFiler* filer) {
    if (Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer); es != Acad::eOk)
        return es;
    if (!fields::enterSubclass(filer, "AcDbEllipse"))
        return Acad::eBadDxfSequence;
    AcGePoint3d center;
    AcGeVector3d normal = AcGeVector3d::kZAxis;
    AcGeVector3d major = AcGeVector3d::kXAxis;
    double ratio = 1.0, start = 0.0, end = kTwoPi;
    Acad::ErrorStatus es = fields::readSubclassGroups(filer, [&](int code) {
        switch (code) {
        case 10:
            center = fields::pointOf(filer);
            break;
        case 11:
            major = fields::vectorOf(filer);
            break;
        case 40:
            ratio = fields::realOf(filer);
            break;
        case 41:
            start = fields::realOf(filer);
            break;
        case 42:
            end = fields::realOf(filer);
            break;
        case 210:
            normal = fields::sanitizedNormal(fields::vectorOf(filer));
            break;
        default:
            break;
        }
    });
    if (es != Acad::eOk)
        return es;
    // Writers round: a major axis a little out of the plane is squared to
    // the normal, and a ratio above 1 names the minor axis as the major one
    // (the same curve, its parameters a quarter turn on). What still makes
    // no ellipse (a zero axis) is bad data, refused rather than guessed.
    major = major - normal * normal.dotProduct(major);
    if (ratio > 1.0 && std::isfinite(ratio)) {
        major = normal.crossProduct(major) * ratio;
        ratio = 1.0 / ratio;
        start -= std::numbers::pi / 2;
        end -= std::numbers::pi / 2;
    }
    if (!makesEllipse(normal, major, ratio) || !std::isfinite(start) || !std::isfinite(end))
        return Acad::eInvalidInput;
    return set(center, normal, major, ratio, start, end);
}
