// Leaders: vertices, annotation link, arrow size, transform, filing.
#include "platform/cad/db/entities/AcDbLeader.h"

#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbDwgFiler.h"
#include "platform/cad/db/AcDbExtents.h"
#include "platform/cad/db/AcDbObjectPointer.h"
#include "platform/cad/db/AcDbOpenObject.h"
#include "platform/cad/db/entities/AcDbMText.h"
#include "platform/cad/db/entities/DxfFields.h"
#include "platform/cad/ge/AcGeMatrix3d.h"

#include <cmath>

// Holds a leader's path as a list of world points with flags for spline and arrow head, a unit
// normal and a link to its annotation. Setters ask for write access first and return its error
// before they touch a member. Attaching a multiline text also moves that text and copies its
// measured size here, so the later size getters answer without opening it. Extents, transform and
// both file formats work from the same vertex list. DWG depends on a fixed field order, while DXF
// goes by group codes.
ACRX_DXF_DEFINE_MEMBERS(AcDbLeader, AcDbCurve, 0, LEADER, "ObjectDBX Classes")
static const cad::rx::LoadRegistration kRegisterLeader(&AcDbLeader::rxInit);

namespace fields = cad::dxf_fields;

AcDbLeader::AcDbLeader() = default;
AcDbLeader::~AcDbLeader() = default;

int AcDbLeader::numVertices() const {
    assertReadEnabled();
    return static_cast<int>(m_vertices.size());
}

// The gate for vertices from appendVertex, setVertexAt and the DXF reader. One NaN or infinite
// coordinate is enough to refuse the point.
static bool isFinite(const AcGePoint3d& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

Acad::ErrorStatus AcDbLeader::appendVertex(const AcGePoint3d& point) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    if (!isFinite(point))
        return Acad::eInvalidInput;
    m_vertices.push_back(point);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLeader::removeLastVertex() {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    if (m_vertices.empty())
        return Acad::eInvalidIndex;
    m_vertices.pop_back();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLeader::setVertexAt(int index, const AcGePoint3d& point) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    if (index < 0 || index >= static_cast<int>(m_vertices.size()))
        return Acad::eInvalidIndex;
    if (!isFinite(point))
        return Acad::eInvalidInput;
    m_vertices[index] = point;
    return Acad::eOk;
}

// An index outside the list gives the origin instead of an error, so a caller that must tell a
// missing vertex from one at the origin has to check numVertices() first.
AcGePoint3d AcDbLeader::vertexAt(int index) const {
    assertReadEnabled();
    if (index < 0 || index >= static_cast<int>(m_vertices.size()))
        return AcGePoint3d::kOrigin;
    return m_vertices[index];
}

AcGePoint3d AcDbLeader::firstVertex() const {
    return vertexAt(0);
}
// With no vertices the index becomes -1, which vertexAt refuses, so the result is the origin.
AcGePoint3d AcDbLeader::lastVertex() const {
    return vertexAt(numVertices() - 1);
}

Adesk::Boolean AcDbLeader::isSplined() const {
    assertReadEnabled();
    return m_splined;
}

Acad::ErrorStatus AcDbLeader::setToSplineLeader() {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_splined = true;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLeader::setToStraightLeader() {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_splined = false;
    return Acad::eOk;
}

Adesk::Boolean AcDbLeader::hasArrowHead() const {
    assertReadEnabled();
    return m_arrowHead;
}

Acad::ErrorStatus AcDbLeader::enableArrowHead() {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_arrowHead = true;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLeader::disableArrowHead() {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_arrowHead = false;
    return Acad::eOk;
}

AcGeVector3d AcDbLeader::normal() const {
    assertReadEnabled();
    return m_normal;
}

// Stored at unit length whatever length comes in: (0, 0, 5) is kept as (0, 0, 1). A zero vector
// has no direction and is refused with the old normal kept.
Acad::ErrorStatus AcDbLeader::setNormal(const AcGeVector3d& normal) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    if (normal.isZeroLength())
        return Acad::eInvalidInput;
    m_normal = normal.normal();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLeader::attachAnnotation(AcDbObjectId annotationId) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    if (annotationId.isNull())
        return Acad::eNullObjectId;
    // The link is set before the text is opened, so each return below leaves the leader attached
    // and reports success.
    m_annotation = annotationId;
    // A multiline text is centred across the leader's end: its block moves
    // along its own vertical until its middle is level with the last vertex,
    // keeping the side and the gap it was given. A text open elsewhere is
    // linked where it stands.
    AcDbObjectPointer<AcDbMText> text(annotationId, AcDb::kForWrite);
    // When the id does not open as a multiline text for write, the stored height and width stay as
    // they were.
    if (!text)
        return Acad::eOk;
    // The size is taken before the check for vertices, so a leader attached while it is still
    // empty knows its text's size but does not move the text.
    const double height = text->actualHeight();
    m_annoHeight = height;
    m_annoWidth = text->actualWidth();
    if (m_vertices.empty())
        return Acad::eOk;
    // Normal cross direction is the way up the text: for normal Z and direction X it is Y.
    // Alignment runs along this axis, so turned text moves along its own vertical and not the
    // world's.
    AcGeVector3d up = text->normal().crossProduct(text->direction());
    if (up.isZeroLength())
        return Acad::eOk;
    up.normalize();
    // Attachment values run from 1 to 9, three to a row, so 1 to 3 give row 0, 4 to 6 row 1 and 7
    // to 9 row 2.
    const int row = (static_cast<int>(text->attachment()) - 1) / 3; // 0 top, 1 middle, 2 bottom
    // The location is on the top, middle or bottom of the block, so the middle lies half a height
    // below it, on it or half a height above it.
    const double toMiddle = row == 0 ? -height / 2.0 : row == 2 ? height / 2.0 : 0.0;
    const AcGePoint3d middle = text->location() + up * toMiddle;
    // Only the part of the distance along the text's vertical counts, which leaves the sideways
    // gap alone. Example: a top attached text 4 high at y 10 has its middle at y 8. With the last
    // vertex at y 5 the rise is -3, so the text moves to y 7 and spans 7 to 3, with its middle at
    // 5.
    const double rise = (m_vertices.back() - middle).dotProduct(up);
    if (rise != 0.0)
        (void)text->setLocation(text->location() + up * rise);
    return Acad::eOk;
}

// Drops the link only. The text stays where it is, and the stored annotation height and width are
// kept.
Acad::ErrorStatus AcDbLeader::detachAnnotation() {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_annotation = AcDbObjectId::kNull;
    return Acad::eOk;
}

AcDbObjectId AcDbLeader::annotationObjId() const {
    assertReadEnabled();
    return m_annotation;
}

// Derived from the link without opening the object: a set id answers kMText and a null one
// kNoAnno. The other enum values are not returned here.
AcDbLeader::AnnoType AcDbLeader::annoType() const {
    assertReadEnabled();
    return m_annotation.isNull() ? kNoAnno : kMText;
}

double AcDbLeader::annoHeight() const {
    assertReadEnabled();
    return m_annoHeight;
}

double AcDbLeader::annoWidth() const {
    assertReadEnabled();
    return m_annoWidth;
}

Acad::ErrorStatus AcDbLeader::setAnnoSize(double height, double width) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    // Written as negated comparisons so that NaN, which fails every comparison, is refused along
    // with negative sizes. Zero is accepted.
    if (!(height >= 0.0) || !(width >= 0.0))
        return Acad::eInvalidInput;
    m_annoHeight = height;
    m_annoWidth = width;
    return Acad::eOk;
}

double AcDbLeader::arrowSize() const {
    assertReadEnabled();
    const AcDbDatabase* db = database();
    if (db == nullptr)
        return 0.18;
    double scale = db->dimscale();
    return db->dimasz() * (scale == 0.0 ? 1.0 : scale);
}

Acad::ErrorStatus AcDbLeader::evaluateLeader() {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    // A path needs two vertices to have a direction. Nothing is changed, though write access is
    // required.
    return m_vertices.size() >= 2 ? Acad::eOk : Acad::eDegenerateGeometry;
}

Acad::ErrorStatus AcDbLeader::transformBy(const AcGeMatrix3d& xform) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    // When the matrix flattens the normal to zero the old one is kept, and the vertices are moved
    // all the same.
    AcGeVector3d normal = xform * m_normal;
    if (!normal.isZeroLength())
        m_normal = normal.normal();
    for (AcGePoint3d& p : m_vertices)
        p = xform * p;
    return Acad::eOk;
}

// The box covers the vertices alone: arrow head and annotation add nothing, and a splined leader
// is measured by the same points. The caller's box is written only on success.
Acad::ErrorStatus AcDbLeader::getGeomExtents(AcDbExtents& extents) const {
    if (Acad::ErrorStatus es = assertReadEnabled(); es != Acad::eOk)
        return es;
    if (m_vertices.empty())
        return Acad::eInvalidExtents;
    AcDbExtents result;
    for (const AcGePoint3d& p : m_vertices)
        result.addPoint(p);
    extents = result;
    return Acad::eOk;
}

// DWG, after AcDbEntity: splined, arrow head (Bools), normal, annotation
// (hard pointer), annotation height and width, Int32 count, vertices.
Acad::ErrorStatus AcDbLeader::dwgOutFields(AcDbDwgFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbEntity::dwgOutFields(filer); es != Acad::eOk)
        return es;
    filer->writeBool(m_splined);
    filer->writeBool(m_arrowHead);
    filer->writeVector3d(m_normal);
    filer->writeHardPointerId(m_annotation);
    filer->writeDouble(m_annoHeight);
    filer->writeDouble(m_annoWidth);
    filer->writeInt32(static_cast<Adesk::Int32>(m_vertices.size()));
    for (const AcGePoint3d& p : m_vertices)
        filer->writePoint3d(p);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbLeader::dwgInFields(AcDbDwgFiler* filer) {
    if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(filer); es != Acad::eOk)
        return es;
    // The filer reads flags as Adesk::Boolean and the link as a hard pointer id, so these go
    // through locals and reach the members after the status and the count have been checked.
    Adesk::Boolean splined = false;
    Adesk::Boolean arrow = true;
    AcDbHardPointerId annotation;
    Adesk::Int32 count = 0;
    filer->readBool(&splined);
    filer->readBool(&arrow);
    filer->readVector3d(&m_normal);
    filer->readHardPointerId(&annotation);
    filer->readDouble(&m_annoHeight);
    filer->readDouble(&m_annoWidth);
    filer->readInt32(&count);
    if (filer->filerStatus() != Acad::eOk)
        return filer->filerStatus();
    if (count < 0)
        return Acad::eFilerError;
    m_splined = splined;
    m_arrowHead = arrow;
    m_annotation = annotation;
    m_vertices.clear();
    // The loop stops at the first read error, and the list grows point by point, so a count larger
    // than the data does not reserve memory ahead.
    for (Adesk::Int32 i = 0; i < count && filer->filerStatus() == Acad::eOk; ++i) {
        AcGePoint3d p;
        if (filer->readPoint3d(&p) == Acad::eOk)
            m_vertices.push_back(p);
    }
    return filer->filerStatus();
}

// DXF subclass "AcDbLeader": 3 dimension style, 71 arrow head, 72 path
// (0 straight, 1 spline), 73 annotation type (0 multiline text, 3 none), 74
// hook line direction, 75 hook line, 40/41 annotation height and width, 76
// vertex count, 10 vertices (world), 340 annotation, 210 normal, 211
// horizontal direction.
Acad::ErrorStatus AcDbLeader::dxfOutFields(AcDbDxfFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer); es != Acad::eOk)
        return es;
    filer->writeItem(AcDb::kDxfSubclass, "AcDbLeader");
    filer->writeItem(AcDb::kDxfDimStyleName, "STANDARD");
    filer->writeItem(static_cast<AcDb::DxfCode>(71), static_cast<Adesk::Int16>(m_arrowHead));
    filer->writeItem(static_cast<AcDb::DxfCode>(72), static_cast<Adesk::Int16>(m_splined));
    filer->writeItem(static_cast<AcDb::DxfCode>(73),
                     static_cast<Adesk::Int16>(m_annotation.isNull() ? kNoAnno : kMText));
    filer->writeItem(static_cast<AcDb::DxfCode>(74), static_cast<Adesk::Int16>(1));
    filer->writeItem(static_cast<AcDb::DxfCode>(75), static_cast<Adesk::Int16>(0));
    filer->writeItem(AcDb::kDxfReal, m_annoHeight);
    filer->writeItem(static_cast<AcDb::DxfCode>(41), m_annoWidth);
    filer->writeItem(static_cast<AcDb::DxfCode>(76), static_cast<Adesk::Int16>(m_vertices.size()));
    for (const AcGePoint3d& p : m_vertices)
        filer->writeItem(AcDb::kDxfXCoord, p);
    // A leader without annotation writes no 340 group at all; the type 3 in group 73 already says
    // so.
    if (!m_annotation.isNull())
        filer->writeItem(static_cast<AcDb::DxfCode>(340), m_annotation);
    filer->writeItem(AcDb::kDxfNormalX, m_normal);
    // 211 is not a point group for the filers: its three values go out one
    // by one, or readers stop at an x without its y.
    filer->writeItem(static_cast<AcDb::DxfCode>(211), 1.0);
    filer->writeItem(static_cast<AcDb::DxfCode>(221), 0.0);
    filer->writeItem(static_cast<AcDb::DxfCode>(231), 0.0);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbLeader::dxfInFields(AcDbDxfFiler* filer) {
    if (Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer); es != Acad::eOk)
        return es;
    if (!filer->atSubclassData("AcDbLeader"))
        return Acad::eBadDxfSequence;
    // Each 10 group appends a vertex, so the old path must go first or the new points would be
    // added to it. This happens only once the subclass marker has been found.
    m_vertices.clear();
    return fields::readSubclassGroups(filer, [&](int code) {
        // Groups may come in any order. The vertex count (76) and annotation type (73) are passed
        // over, because both follow from the vertices and the link themselves.
        switch (code) {
        case 10:
            // A vertex with a non-finite coordinate is dropped and reading goes on, so the path
            // joins its neighbours directly.
            if (const AcGePoint3d vertex = fields::pointOf(filer); isFinite(vertex))
                m_vertices.push_back(vertex);
            break;
        case 40:
            m_annoHeight = fields::realOf(filer);
            break;
        case 41:
            m_annoWidth = fields::realOf(filer);
            break;
        case 71:
            m_arrowHead = fields::shortOf(filer) != 0;
            break;
        case 72:
            m_splined = fields::shortOf(filer) != 0;
            break;
        case 210:
            m_normal = fields::sanitizedNormal(fields::vectorOf(filer));
            break;
        case 340: {
            // A null reference leaves the annotation as it is.
            AcDbObjectId id;
            if (filer->readObjectId(id) == Acad::eOk && !id.isNull())
                m_annotation = id;
            break;
        }
        default:
            break;
        }
    });
}
