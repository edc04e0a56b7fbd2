// Curves: the curve base and straight lines.
#include "platform/cad/db/entities/AcDbLine.h"

#include "platform/cad/db/AcDbDwgFiler.h"
#include "platform/cad/db/AcDbExtents.h"
#include "platform/cad/db/entities/DxfFields.h"
#include "platform/cad/db/persist/FileDwgFiler.h"
#include "platform/cad/ge/AcGeMatrix3d.h"

#include <cmath>

// Defines the curve base class and the straight line built on it. A line is two world points with
// a thickness along a unit normal, which together span a flat wall when the thickness is not zero.
// Setters check write access before they change a member, and the transform and the extents both
// rely on the normal having length 1. DWG filing goes by field order and DXF filing by group
// codes. The curve is registered ahead of the line, as static objects in one file are constructed
// in the order they are defined.
ACRX_NO_CONS_DXF_DEFINE_MEMBERS(AcDbCurve, AcDbEntity, CURVE)
static const cad::rx::LoadRegistration kRegisterCurve(&AcDbCurve::rxInit);
ACRX_DXF_DEFINE_MEMBERS(AcDbLine, AcDbCurve, 0, LINE, "ObjectDBX Classes")
static const cad::rx::LoadRegistration kRegisterLine(&AcDbLine::rxInit);

namespace fields = cad::dxf_fields;

AcDbCurve::AcDbCurve() = default;
AcDbCurve::~AcDbCurve() = default;
// A fixed answer that looks at no geometry and asks for no read access.
Adesk::Boolean AcDbCurve::isClosed() const {
    return false;
}

AcDbLine::AcDbLine() = default;
// The points are taken as given, and equal ones make a line of zero length. Thickness starts at 0
// and the normal at the Z axis, from the member defaults.
AcDbLine::AcDbLine(const AcGePoint3d& start, const AcGePoint3d& end) : m_start(start), m_end(end) {}
AcDbLine::~AcDbLine() = default;

AcGePoint3d AcDbLine::startPoint() const {
    assertReadEnabled();
    return m_start;
}

Acad::ErrorStatus AcDbLine::setStartPoint(const AcGePoint3d& point) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_start = point;
    return Acad::eOk;
}

AcGePoint3d AcDbLine::endPoint() const {
    assertReadEnabled();
    return m_end;
}

Acad::ErrorStatus AcDbLine::setEndPoint(const AcGePoint3d& point) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_end = point;
    return Acad::eOk;
}

double AcDbLine::thickness() const {
    assertReadEnabled();
    return m_thickness;
}

// The sign counts: a negative thickness extends the line against its normal.
Acad::ErrorStatus AcDbLine::setThickness(double thickness) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_thickness = thickness;
    return Acad::eOk;
}

AcGeVector3d AcDbLine::normal() const {
    assertReadEnabled();
    return m_normal;
}

// Keeps the normal at unit length, so that the thickness alone sets how far the line is extruded.
// A zero vector is refused.
Acad::ErrorStatus AcDbLine::setNormal(const AcGeVector3d& normal) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    if (normal.isZeroLength())
        return Acad::eInvalidInput;
    m_normal = normal.normal();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::transformBy(const AcGeMatrix3d& xform) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    AcGeVector3d normal = xform * m_normal;
    // The old normal has length 1, so the length of its image is the scale along it. It must be
    // measured before the normal is made unit again: a scale by 2 turns a thickness of 3 into 6.
    // If the normal collapses to zero, the thickness becomes 0 and the old normal stays.
    m_thickness *= normal.length();
    if (!normal.isZeroLength())
        m_normal = normal.normal();
    m_start = xform * m_start;
    m_end = xform * m_end;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::getGeomExtents(AcDbExtents& extents) const {
    if (Acad::ErrorStatus es = assertReadEnabled(); es != Acad::eOk)
        return es;
    AcDbExtents result;
    result.addPoint(m_start);
    result.addPoint(m_end);
    // The far edge of the extruded wall needs its own two corners. A line from (0, 0, 0) to (4, 0,
    // 0) with thickness 3 along Z gets a box reaching (4, 0, 3).
    if (m_thickness != 0.0) {
        result.addPoint(m_start + m_normal * m_thickness);
        result.addPoint(m_end + m_normal * m_thickness);
    }
    extents = result;
    return Acad::eOk;
}

// DWG, after AcDbEntity: start, end (points), thickness, normal.
Acad::ErrorStatus AcDbLine::dwgOutFields(AcDbDwgFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbEntity::dwgOutFields(filer); es != Acad::eOk)
        return es;
    // A generic lambda lets one list of fields serve both writers below, so the two paths cannot
    // differ in order. dwgInFields must match this list.
    auto file = [this](auto& f) {
        f.writePoint3d(m_start);
        f.writePoint3d(m_end);
        f.writeDouble(m_thickness);
        f.writeVector3d(m_normal);
    };
    if (cad::persist::FileDwgFiler* native = filer->nativeFileWriter())
        file(*native);
    else
        file(*filer);
    return filer->filerStatus();
}

// No value read here decides what is read next, so the filer's status is checked once, after the
// last field.
Acad::ErrorStatus AcDbLine::dwgInFields(AcDbDwgFiler* filer) {
    if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(filer); es != Acad::eOk)
        return es;
    filer->readPoint3d(&m_start);
    filer->readPoint3d(&m_end);
    filer->readDouble(&m_thickness);
    filer->readVector3d(&m_normal);
    return filer->filerStatus();
}

// DXF subclass "AcDbLine": 39 thickness, 10 start, 11 end (world
// coordinates), 210 normal.
Acad::ErrorStatus AcDbLine::dxfOutFields(AcDbDxfFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer); es != Acad::eOk)
        return es;
    filer->writeItem(AcDb::kDxfSubclass, "AcDbLine");
    // A zero thickness is left out of the file. The reader then keeps the member's value, which is
    // 0 for a new line.
    if (m_thickness != 0.0)
        filer->writeItem(AcDb::kDxfThickness, m_thickness);
    filer->writeItem(AcDb::kDxfXCoord, m_start);
    filer->writeItem(static_cast<AcDb::DxfCode>(11), m_end);
    fields::writeNormal(filer, m_normal);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbLine::dxfInFields(AcDbDxfFiler* filer) {
    if (Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer); es != Acad::eOk)
        return es;
    if (!filer->atSubclassData("AcDbLine"))
        return Acad::eBadDxfSequence;
    // Groups may come in any order, and one that is absent leaves its member as it was. Unknown
    // codes are passed over.
    return fields::readSubclassGroups(filer, [&](int code) {
        switch (code) {
        case 10:
            m_start = fields::pointOf(filer);
            break;
        case 11:
            m_end = fields::pointOf(filer);
            break;
        case 39:
            m_thickness = fields::realOf(filer);
            break;
        case 210:
            m_normal = fields::sanitizedNormal(fields::vectorOf(filer));
            break;
        default:
            break;
        }
    });
}
