// Circles and arcs: geometry, transform, extents and filing.
#include "platform/cad/db/entities/AcDbCircle.h"

#include "platform/cad/db/AcDbDwgFiler.h"
#include "platform/cad/db/AcDbExtents.h"
#include "platform/cad/db/entities/AcDbArc.h"
#include "platform/cad/db/entities/DxfFields.h"
#include "platform/cad/db/persist/FileDwgFiler.h"
#include "platform/cad/ge/AcGeMatrix3d.h"
#include "platform/cad/ge/Angles.h"
#include "platform/cad/ge/Ocs.h"

#include <cmath>
#include <numbers>

// Stores a circle as a world centre, radius, normal and signed thickness, and an arc as that
// circle plus a start and end angle measured in its plane's object coordinates. Setters ask for
// write access, then check their input where there is a rule, so a refused value changes nothing.
// Both types transform through transformCircle; the arc saves its end points before that call and
// turns them back into angles after it. Filing starts with the base class, and the DWG readers
// must take fields in the order they were written. DXF carries the centre in object coordinates
// and angles in degrees.
ACRX_DXF_DEFINE_MEMBERS(AcDbCircle, AcDbCurve, 0, CIRCLE, "ObjectDBX Classes")
static const cad::rx::LoadRegistration kRegisterCircle(&AcDbCircle::rxInit);
// AcDbCircle is the runtime parent, so a kind test or cast for a circle accepts an arc as well;
// code that needs full circles must rule arcs out itself.
ACRX_DXF_DEFINE_MEMBERS(AcDbArc, AcDbCircle, 0, ARC, "ObjectDBX Classes")
static const cad::rx::LoadRegistration kRegisterArc(&AcDbArc::rxInit);

namespace fields = cad::dxf_fields;

AcDbCircle::AcDbCircle() = default;

AcDbCircle::AcDbCircle(const AcGePoint3d& center, const AcGeVector3d& normal, double radius)
    : m_center(center), m_normal(fields::sanitizedNormal(normal)) {
    // A constructor has no status to return, so a radius of 0, -3, NaN or infinity is dropped and
    // the default of 1.0 stays.
    if (radius > 0.0 && std::isfinite(radius))
        m_radius = radius;
}

AcDbCircle::~AcDbCircle() = default;

AcGePoint3d AcDbCircle::center() const {
    assertReadEnabled();
    return m_center;
}

Acad::ErrorStatus AcDbCircle::setCenter(const AcGePoint3d& center) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_center = center;
    return Acad::eOk;
}

double AcDbCircle::radius() const {
    assertReadEnabled();
    return m_radius;
}

Acad::ErrorStatus AcDbCircle::setRadius(double radius) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    // The negated test also catches NaN, for which every ordered comparison is false; isfinite
    // then stops infinity.
    if (!(radius > 0.0) || !std::isfinite(radius))
        return Acad::eInvalidInput;
    m_radius = radius;
    return Acad::eOk;
}

AcGeVector3d AcDbCircle::normal() const {
    assertReadEnabled();
    return m_normal;
}

Acad::ErrorStatus AcDbCircle::setNormal(const AcGeVector3d& normal) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    // A zero vector has no direction to normalise, and circleBox and the thickness offset both
    // rely on unit length.
    if (normal.isZeroLength())
        return Acad::eInvalidInput;
    m_normal = normal.normal();
    return Acad::eOk;
}

double AcDbCircle::thickness() const {
    assertReadEnabled();
    return m_thickness;
}

Acad::ErrorStatus AcDbCircle::setThickness(double thickness) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    // The sign matters: getGeomExtents multiplies the normal by this value, so a negative
    // thickness extends against the normal.
    m_thickness = thickness;
    return Acad::eOk;
}

// Measures what the matrix does to two perpendicular unit axes in the circle's plane and accepts
// it only if they stay equally long and perpendicular. Nothing is written until that test has
// passed, so a refused transform leaves the circle as it was.
Acad::ErrorStatus AcDbCircle::transformCircle(const AcGeMatrix3d& xform, bool& mirrored,
                                              AcGeVector3d& oldX, AcGeVector3d& newX) {
    AcGeVector3d xAxis = cad::ocsAxes(m_normal)->xAxis;
    AcGeVector3d yAxis = m_normal.crossProduct(xAxis);
    AcGeVector3d tx = xform * xAxis;
    AcGeVector3d ty = xform * yAxis;
    double sx = tx.length();
    double sy = ty.length();
    // Tolerances are relative to the scale, so tiny and huge drawings are judged alike. Scaling a
    // world-plane circle by (2, 3, 1) gives lengths 2 and 3 and is refused; (2, 2, 5) passes,
    // because only the plane has to scale evenly. The zero test comes first and also protects the
    // division by sx below.
    if (sx == 0.0 || std::abs(sx - sy) > 1e-9 * sx || std::abs(tx.dotProduct(ty)) > 1e-9 * sx * sy)
        return Acad::eCannotScaleNonUniformly;
    // The normal transforms as a direction, so a mirror in the drawing plane
    // keeps it facing the viewer; an arc's direction of travel flips instead.
    AcGeVector3d normal = (xform * m_normal).normal();
    mirrored = xform.det() < 0.0;
    oldX = xAxis;
    newX = tx / sx;
    // Thickness scales by the stretch along the normal, not by sx: under (2, 2, 5) a world-plane
    // circle gets twice the radius and five times the thickness. This has to run before m_normal
    // is replaced, since it needs the old direction.
    m_thickness *= (xform * m_normal).length();
    m_center = xform * m_center;
    m_radius *= sx;
    m_normal = normal;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::transformBy(const AcGeMatrix3d& xform) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    bool mirrored = false;
    AcGeVector3d oldX, newX;
    return transformCircle(xform, mirrored, oldX, newX);
}

/// The box of a full circle in its plane: per world axis, the centre plus
/// or minus the radius times the length of that axis's projection.
static AcDbExtents circleBox(const AcGePoint3d& center, double radius, const AcGeVector3d& n) {
    // The normal must be unit length. With radius 10 and normal (0.6, 0, 0.8) the reach is 8 in x,
    // 10 in y and 6 in z. The clamp at zero keeps the square root valid when rounding makes a
    // component slightly larger than 1.
    AcGeVector3d reach(radius * std::sqrt(std::max(0.0, 1.0 - n.x * n.x)),
                       radius * std::sqrt(std::max(0.0, 1.0 - n.y * n.y)),
                       radius * std::sqrt(std::max(0.0, 1.0 - n.z * n.z)));
    return AcDbExtents(center - reach, center + reach);
}

Acad::ErrorStatus AcDbCircle::getGeomExtents(AcDbExtents& extents) const {
    if (Acad::ErrorStatus es = assertReadEnabled(); es != Acad::eOk)
        return es;
    AcDbExtents result = circleBox(m_center, m_radius, m_normal);
    // The box of both end circles also holds the wall between them, as the wall consists of
    // straight lines joining the two.
    if (m_thickness != 0.0)
        result.addExt(circleBox(m_center + m_normal * m_thickness, m_radius, m_normal));
    extents = result;
    return Acad::eOk;
}

// DWG, after AcDbEntity: centre, radius, normal, thickness.
Acad::ErrorStatus AcDbCircle::dwgOutFields(AcDbDwgFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbEntity::dwgOutFields(filer); es != Acad::eOk)
        return es;
    // One generic lambda serves both filer types, so the field order is written down once;
    // dwgInFields must read in this same order.
    auto file = [this](auto& f) {
        f.writePoint3d(m_center);
        f.writeDouble(m_radius);
        f.writeVector3d(m_normal);
        f.writeDouble(m_thickness);
    };
    if (cad::persist::FileDwgFiler* native = filer->nativeFileWriter())
        file(*native);
    else
        file(*filer);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbCircle::dwgInFields(AcDbDwgFiler* filer) {
    if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(filer); es != Acad::eOk)
        return es;
    filer->readPoint3d(&m_center);
    filer->readDouble(&m_radius);
    filer->readVector3d(&m_normal);
    filer->readDouble(&m_thickness);
    return filer->filerStatus();
}

// DXF subclass "AcDbCircle": 39 thickness, 10 centre (object coordinates),
// 40 radius, 210 normal.
Acad::ErrorStatus AcDbCircle::dxfOutCircleFields(AcDbDxfFiler* filer) const {
    filer->writeItem(AcDb::kDxfSubclass, "AcDbCircle");
    // A flat circle writes no group 39; the reader then leaves m_thickness alone, which is 0 in a
    // new object.
    if (m_thickness != 0.0)
        filer->writeItem(AcDb::kDxfThickness, m_thickness);
    fields::writeOcsPoint(filer, AcDb::kDxfXCoord, m_center, m_normal);
    filer->writeItem(AcDb::kDxfReal, m_radius);
    fields::writeNormal(filer, m_normal);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbCircle::dxfInCircleFields(AcDbDxfFiler* filer) {
    if (!filer->atSubclassData("AcDbCircle"))
        return Acad::eBadDxfSequence;
    // Group 10 can only be converted once the normal is known, and 210 may follow it, as it does
    // in dxfOutCircleFields. Both are therefore held in locals until the groups are read; without
    // a 210 the plane is the world XY plane.
    AcGePoint3d center;
    AcGeVector3d normal = AcGeVector3d::kZAxis;
    Acad::ErrorStatus es = fields::readSubclassGroups(filer, [&](int code) {
        switch (code) {
        case 10:
            center = fields::pointOf(filer);
            break;
        case 39:
            m_thickness = fields::realOf(filer);
            break;
        case 40:
            // An unusable radius is skipped without failing the read, so the member keeps its
            // earlier value.
            if (const double radius = fields::realOf(filer); radius > 0.0 && std::isfinite(radius))
                m_radius = radius;
            break;
        case 210:
            normal = fields::sanitizedNormal(fields::vectorOf(filer));
            break;
        default:
            break;
        }
    });
    m_normal = normal;
    m_center = fields::toWcs(center, normal);
    return es;
}

Acad::ErrorStatus AcDbCircle::dxfOutFields(AcDbDxfFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer); es != Acad::eOk)
        return es;
    return dxfOutCircleFields(filer);
}

Acad::ErrorStatus AcDbCircle::dxfInFields(AcDbDxfFiler* filer) {
    if (Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer); es != Acad::eOk)
        return es;
    return dxfInCircleFields(filer);
}

// --- AcDbArc ----------------------------------------------------------------

AcDbArc::AcDbArc() = default;

AcDbArc::AcDbArc(const AcGePoint3d& center, double radius, double startAngle, double endAngle)
    : AcDbArc(center, AcGeVector3d::kZAxis, radius, startAngle, endAngle) {}

// Both angles are stored normalised, as in the setters, so -90 and 270 degrees give the same arc.
AcDbArc::AcDbArc(const AcGePoint3d& center, const AcGeVector3d& normal, double radius,
                 double startAngle, double endAngle)
    : AcDbCircle(center, normal, radius), m_start(cad::normalizeAngle(startAngle)),
      m_end(cad::normalizeAngle(endAngle)) {}

AcDbArc::~AcDbArc() = default;

double AcDbArc::startAngle() const {
    assertReadEnabled();
    return m_start;
}

Acad::ErrorStatus AcDbArc::setStartAngle(double angle) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    if (!std::isfinite(angle))
        return Acad::eInvalidInput;
    m_start = cad::normalizeAngle(angle);
    return Acad::eOk;
}

double AcDbArc::endAngle() const {
    assertReadEnabled();
    return m_end;
}

Acad::ErrorStatus AcDbArc::setEndAngle(double angle) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    if (!std::isfinite(angle))
        return Acad::eInvalidInput;
    m_end = cad::normalizeAngle(angle);
    return Acad::eOk;
}

AcGePoint3d AcDbArc::pointAt(double angle) const {
    // The angle counts from the x axis of the object coordinate system, so the point is built
    // there and converted back. Keeping ocsCenter.z holds it in the arc's plane: with a world Z
    // normal, centre (5, 5, 2), radius 2 and 90 degrees it is (5, 7, 2).
    AcGePoint3d ocsCenter = fields::toOcs(center(), normal());
    AcGePoint3d ocs(ocsCenter.x + radius() * std::cos(angle),
                    ocsCenter.y + radius() * std::sin(angle), ocsCenter.z);
    return fields::toWcs(ocs, normal());
}

AcGePoint3d AcDbArc::startPoint() const {
    assertReadEnabled();
    return pointAt(m_start);
}

AcGePoint3d AcDbArc::endPoint() const {
    assertReadEnabled();
    return pointAt(m_end);
}

Acad::ErrorStatus AcDbArc::transformBy(const AcGeMatrix3d& xform) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    // These must be taken first: transformCircle overwrites the centre, radius and normal that
    // pointAt works from.
    AcGePoint3d start = pointAt(m_start);
    AcGePoint3d end = pointAt(m_end);
    bool mirrored = false;
    AcGeVector3d oldX, newX;
    if (Acad::ErrorStatus es = transformCircle(xform, mirrored, oldX, newX); es != Acad::eOk)
        return es;
    // Runs after transformCircle, so normal() and center() are already the new ones, while the
    // point passed in is still the old one and gets transformed here.
    auto angleOf = [&](const AcGePoint3d& world) {
        AcGePoint3d p = fields::toOcs(xform * world, normal());
        AcGePoint3d c = fields::toOcs(center(), normal());
        return cad::normalizeAngle(std::atan2(p.y - c.y, p.x - c.x));
    };
    // Arcs run counterclockwise from start to end, and a mirror reverses that. Mirroring a 0 to 90
    // degree arc in x sends its ends to 180 and 90; swapped, it runs from 90 to 180, still a
    // quarter, where unswapped it would cover 270 degrees.
    m_start = angleOf(mirrored ? end : start);
    m_end = angleOf(mirrored ? start : end);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::getGeomExtents(AcDbExtents& extents) const {
    if (Acad::ErrorStatus es = assertReadEnabled(); es != Acad::eOk)
        return es;
    AcDbExtents result;
    result.addPoint(pointAt(m_start));
    result.addPoint(pointAt(m_end));
    // Normalising the difference handles arcs that cross zero: 350 to 10 degrees gives -340, which
    // wraps to 20. Equal angles give 0 and are taken as a full turn.
    double sweep = cad::normalizeAngle(m_end - m_start);
    if (sweep == 0.0)
        sweep = cad::kTwoPi;
    // The extreme points of the circle in the arc's own axes, where the arc
    // passes them; exact for arcs in the world plane, a close bound in others.
    for (int quarter = 0; quarter < 4; ++quarter) {
        double a = quarter * std::numbers::pi / 2.0;
        // Compares the distance travelled from the start, not raw angles. For 350 to 10 degrees
        // the quarter at 0 lies 10 past the start and is added; the one at 90 lies 100 past it and
        // is left out.
        if (cad::normalizeAngle(a - m_start) <= sweep)
            result.addPoint(pointAt(a));
    }
    if (thickness() != 0.0) {
        // The copy is needed because adding the first lifted corner may already move the corners
        // of result.
        AcDbExtents top = result;
        AcGeVector3d lift = normal() * thickness();
        result.addPoint(top.minPoint() + lift);
        result.addPoint(top.maxPoint() + lift);
    }
    extents = result;
    return Acad::eOk;
}

// DWG, after AcDbCircle: start and end angle (radians).
Acad::ErrorStatus AcDbArc::dwgOutFields(AcDbDwgFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbCircle::dwgOutFields(filer); es != Acad::eOk)
        return es;
    filer->writeDouble(m_start);
    filer->writeDouble(m_end);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbArc::dwgInFields(AcDbDwgFiler* filer) {
    if (Acad::ErrorStatus es = AcDbCircle::dwgInFields(filer); es != Acad::eOk)
        return es;
    filer->readDouble(&m_start);
    filer->readDouble(&m_end);
    return filer->filerStatus();
}

// DXF: the "AcDbCircle" subclass, then "AcDbArc" with 50 start and 51 end
// angle in degrees.
Acad::ErrorStatus AcDbArc::dxfOutFields(AcDbDxfFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer); es != Acad::eOk)
        return es;
    dxfOutCircleFields(filer);
    filer->writeItem(AcDb::kDxfSubclass, "AcDbArc");
    filer->writeItem(AcDb::kDxfAngle, fields::degrees(m_start));
    filer->writeItem(static_cast<AcDb::DxfCode>(51), fields::degrees(m_end));
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbArc::dxfInFields(AcDbDxfFiler* filer) {
    if (Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer); es != Acad::eOk)
        return es;
    if (Acad::ErrorStatus es = dxfInCircleFields(filer); es != Acad::eOk)
        return es;
    // Reading the circle's groups has to leave the filer at this marker; a plain circle's data
    // ends here with an error.
    if (!filer->atSubclassData("AcDbArc"))
        return Acad::eBadDxfSequence;
    return fields::readSubclassGroups(filer, [&](int code) {
        // Converted to radians before normalising, so file angles end up in the same form as those
        // from the setters.
        if (code == 50)
            m_start = cad::normalizeAngle(fields::radians(fields::realOf(filer)));
        else if (code == 51)
            m_end = cad::normalizeAngle(fields::radians(fields::realOf(filer)));
    });
}
