// Points: position, transform and filing.
#include "platform/cad/db/entities/AcDbPoint.h"

#include "platform/cad/db/AcDbDwgFiler.h"
#include "platform/cad/db/AcDbExtents.h"
#include "platform/cad/db/entities/DxfFields.h"
#include "platform/cad/ge/AcGeMatrix3d.h"

#include <cmath>

// Keeps a point entity's position, plane normal, thickness and rotation, and carries them through
// edits, transforms and the DWG and DXF filers. Setters ask for write access before they look at
// their argument, so a refused call changes nothing. Filing runs the base-class part first and
// stops if that fails. Both setNormal and transformBy store a unit normal, which lets
// getGeomExtents use the thickness directly as a distance along it.
ACRX_DXF_DEFINE_MEMBERS(AcDbPoint, AcDbEntity, 0, POINT, "ObjectDBX Classes")
static const cad::rx::LoadRegistration kRegisterPoint(&AcDbPoint::rxInit);

namespace fields = cad::dxf_fields;

AcDbPoint::AcDbPoint() = default;
AcDbPoint::AcDbPoint(const AcGePoint3d& position) : m_position(position) {}
AcDbPoint::~AcDbPoint() = default;

AcGePoint3d AcDbPoint::position() const {
    assertReadEnabled();
    return m_position;
}

Acad::ErrorStatus AcDbPoint::setPosition(const AcGePoint3d& position) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_position = position;
    return Acad::eOk;
}

AcGeVector3d AcDbPoint::normal() const {
    assertReadEnabled();
    return m_normal;
}

Acad::ErrorStatus AcDbPoint::setNormal(const AcGeVector3d& normal) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    // A zero vector has no direction to normalize, so it is refused and the old normal stays.
    if (normal.isZeroLength())
        return Acad::eInvalidInput;
    m_normal = normal.normal();
    return Acad::eOk;
}

double AcDbPoint::thickness() const {
    assertReadEnabled();
    return m_thickness;
}

Acad::ErrorStatus AcDbPoint::setThickness(double thickness) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_thickness = thickness;
    return Acad::eOk;
}

double AcDbPoint::ecsRotation() const {
    assertReadEnabled();
    return m_ecsRotation;
}

Acad::ErrorStatus AcDbPoint::setEcsRotation(double angle) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    // NaN and infinity are refused here, and dxfInFields applies the same test to angles it reads.
    if (!std::isfinite(angle))
        return Acad::eInvalidInput;
    m_ecsRotation = angle;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPoint::transformBy(const AcGeMatrix3d& xform) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    // The image of the unit normal gives both the new direction and, by its length, the stretch
    // along the normal.
    AcGeVector3d normal = xform * m_normal;
    m_position = xform * m_position;
    // If the matrix flattens the normal to zero, the old normal and thickness stay, though the
    // position has already moved. Otherwise a uniform scale by 2 turns thickness 3 into 6, and the
    // normal is brought back to unit length.
    if (!normal.isZeroLength()) {
        m_thickness *= normal.length();
        m_normal = normal.normal();
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPoint::getGeomExtents(AcDbExtents& extents) const {
    if (Acad::ErrorStatus es = assertReadEnabled(); es != Acad::eOk)
        return es;
    // The box starts as the single position and grows only for a thickness, which may be negative:
    // position (1, 2, 0) with normal Z and thickness -3 spans z from -3 to 0.
    AcDbExtents result(m_position, m_position);
    if (m_thickness != 0.0)
        result.addPoint(m_position + m_normal * m_thickness);
    extents = result;
    return Acad::eOk;
}

// DWG, after AcDbEntity: position, normal, thickness, rotation (radians).
Acad::ErrorStatus AcDbPoint::dwgOutFields(AcDbDwgFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbEntity::dwgOutFields(filer); es != Acad::eOk)
        return es;
    // The values carry no tags, so dwgInFields must read them in exactly this order and with the
    // same types.
    filer->writePoint3d(m_position);
    filer->writeVector3d(m_normal);
    filer->writeDouble(m_thickness);
    filer->writeDouble(m_ecsRotation);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbPoint::dwgInFields(AcDbDwgFiler* filer) {
    if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(filer); es != Acad::eOk)
        return es;
    filer->readPoint3d(&m_position);
    filer->readVector3d(&m_normal);
    filer->readDouble(&m_thickness);
    filer->readDouble(&m_ecsRotation);
    return filer->filerStatus();
}

// DXF subclass "AcDbPoint": 10 position (world), 39 thickness, 210 normal,
// 50 rotation of the plane's X axis in degrees.
Acad::ErrorStatus AcDbPoint::dxfOutFields(AcDbDxfFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer); es != Acad::eOk)
        return es;
    filer->writeItem(AcDb::kDxfSubclass, "AcDbPoint");
    filer->writeItem(AcDb::kDxfXCoord, m_position);
    // Zero thickness is left out; a newly built point already holds 0, so reading it back gives
    // the same value.
    if (m_thickness != 0.0)
        filer->writeItem(AcDb::kDxfThickness, m_thickness);
    fields::writeNormal(filer, m_normal);
    // Stored in radians but filed in degrees, so a quarter turn is written as 90 and dxfInFields
    // converts it back.
    if (m_ecsRotation != 0.0)
        filer->writeItem(AcDb::kDxfAngle, fields::degrees(m_ecsRotation));
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbPoint::dxfInFields(AcDbDxfFiler* filer) {
    if (Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer); es != Acad::eOk)
        return es;
    // Without the subclass marker the read ends here, before any of the point's own fields change.
    if (!fields::enterSubclass(filer, "AcDbPoint"))
        return Acad::eBadDxfSequence;
    // Each code sets its own field, so the groups may come in any order, and codes without a case
    // are ignored.
    return fields::readSubclassGroups(filer, [&](int code) {
        switch (code) {
        case 10:
            m_position = fields::pointOf(filer);
            break;
        case 39:
            m_thickness = fields::realOf(filer);
            break;
        case 50:
            if (const double degrees = fields::realOf(filer); std::isfinite(degrees))
                m_ecsRotation = fields::radians(degrees);
            break;
        case 210:
            m_normal = fields::sanitizedNormal(fields::vectorOf(filer));
            break;
        default:
            break;
        }
    });
}
