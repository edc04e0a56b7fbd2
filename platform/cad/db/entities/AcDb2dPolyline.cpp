// Old-style 2D and 3D polylines: owned vertices, transform, extents,
// explode and filing.
#include "platform/cad/db/entities/AcDb2dPolyline.h"

#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbDwgFiler.h"
#include "platform/cad/db/AcDbExtents.h"
#include "platform/cad/db/AcDbOpenObject.h"
#include "platform/cad/db/entities/AcDbLine.h"
#include "platform/cad/db/entities/AcDbObjectIterator.h"
#include "platform/cad/db/entities/AcDbPolyline.h"
#include "platform/cad/db/entities/AcDbVertex.h"
#include "platform/cad/db/entities/DxfFields.h"
#include "platform/cad/ge/AcGeMatrix3d.h"

#include <cmath>
#include <memory>

// Implements polylines whose vertices are separate database objects, held here as an ordered list
// of ids. Work on the vertices goes through forEachVertex, which opens, uses and closes them one
// at a time, while appendOwned, writeOwned and readOwned maintain and file the list. The 2D class
// gets its extents and pieces from a temporary lightweight polyline built by getLightweight; the
// 3D class works from world points directly. DWG filing stores the vertex ids with the polyline,
// but DXF filing stores just the polyline's own groups, so reading DXF leaves the list empty. A
// polyline must be in a database before vertices are appended.
ACRX_DXF_DEFINE_MEMBERS(AcDb2dPolyline, AcDbCurve, 0, POLYLINE, "ObjectDBX Classes")
static const cad::rx::LoadRegistration kRegister2dPolyline(&AcDb2dPolyline::rxInit);
ACRX_DXF_DEFINE_MEMBERS(AcDb3dPolyline, AcDbCurve, 0, POLYLINE, "ObjectDBX Classes")
static const cad::rx::LoadRegistration kRegister3dPolyline(&AcDb3dPolyline::rxInit);

namespace fields = cad::dxf_fields;

namespace {

constexpr Adesk::Int16 kClosedFlag = 1;
// Marks a 3D polyline in the flags: the 2D class masks it out when writing DXF, and the 3D class
// forces it on when reading and writing DXF.
constexpr Adesk::Int16 k3dFlag = 8;

// Shared by both classes' appendVertex, which check write access first. On failure the list is
// unchanged, so an id gets in only once the database has accepted its vertex.
Acad::ErrorStatus appendOwned(AcDbEntity& owner, std::vector<AcDbObjectId>& list,
                              AcDbEntity* vertex, AcDbObjectId& vertexId) {
    if (vertex == nullptr)
        return Acad::eNullObjectPointer;
    AcDbDatabase* db = owner.database();
    if (db == nullptr)
        return Acad::eNotInDatabase;
    // The owner is set before the vertex enters the database. A vertex without a layer takes the
    // polyline's, and one that already has a layer keeps it.
    vertex->setOwnerId(owner.objectId());
    if (vertex->layerId().isNull() && !owner.layerId().isNull())
        vertex->setLayer(owner.layerId());
    if (Acad::ErrorStatus es = db->addAcDbObject(vertexId, vertex); es != Acad::eOk)
        return es;
    list.push_back(vertexId);
    return Acad::eOk;
}

/// Runs fn on each live vertex opened in `mode`; the first failing open
/// ends the walk with its status.
template <class Vertex, class Fn>
Acad::ErrorStatus forEachVertex(const std::vector<AcDbObjectId>& ids, AcDb::OpenMode mode,
                                bool openErased, Fn&& fn) {
    for (AcDbObjectId id : ids) {
        // Null ids and erased vertices are passed over rather than treated as errors, so the list
        // may hold both and callers still see the live vertices in order.
        if (id.isNull())
            continue;
        Vertex* vertex = nullptr;
        // With openErased true, erased vertices are opened as well; subErase needs that to bring
        // them back.
        Acad::ErrorStatus es = acdbOpenObject(vertex, id, mode, openErased);
        if (es == Acad::eWasErased)
            continue;
        if (es != Acad::eOk)
            return es;
        es = fn(*vertex);
        // Closed before the status is looked at, so a vertex is not left open when fn fails.
        vertex->close();
        if (es != Acad::eOk)
            return es;
    }
    return Acad::eOk;
}

// Writes the count and then exactly that many ids, null ones and those of erased vertices
// included, because readOwned relies on the count to know where the list ends.
void writeOwned(AcDbDwgFiler* filer, const std::vector<AcDbObjectId>& ids) {
    filer->writeInt32(static_cast<Adesk::Int32>(ids.size()));
    for (AcDbObjectId id : ids)
        filer->writeHardOwnershipId(id);
}

// Reads what writeOwned wrote. The old list is dropped only after a valid count has been read; a
// failure later on leaves the ids read up to then.
Acad::ErrorStatus readOwned(AcDbDwgFiler* filer, std::vector<AcDbObjectId>& ids) {
    Adesk::Int32 count = 0;
    if (filer->readInt32(&count) != Acad::eOk)
        return filer->filerStatus();
    if (count < 0)
        return Acad::eFilerError;
    ids.clear();
    // The status is tested on each pass, so a count larger than the data ends the loop once the
    // filer reports an error instead of running through the whole count.
    for (Adesk::Int32 i = 0; i < count && filer->filerStatus() == Acad::eOk; ++i) {
        AcDbHardOwnershipId id;
        if (filer->readHardOwnershipId(&id) == Acad::eOk)
            ids.push_back(id);
    }
    return filer->filerStatus();
}

/// Appends the pieces, with the layer, colour and linetype of `from`, to
/// the set.
void handOver(std::vector<std::unique_ptr<AcDbEntity>>& pieces, const AcDbEntity& from,
              AcDbVoidPtrArray& entitySet) {
    for (auto& piece : pieces) {
        (void)piece->setPropertiesFrom(&from);
        // release() passes ownership to the set, whose user must then delete the pieces; until
        // that point the unique_ptrs hold them.
        entitySet.append(piece.release());
    }
}

/// The groups of a polyline's subclass (after an optional marker): 66, 10
/// (0, 0, elevation), 39, 70, 40, 41, 75, 210.
struct PolylineGroups {
    double elevation = 0.0;
    double thickness = 0.0;
    Adesk::Int16 flags = 0;
    double startWidth = 0.0;
    double endWidth = 0.0;
    Adesk::Int16 curveType = 0;
    AcGeVector3d normal = AcGeVector3d::kZAxis;
};

// Fills `out` from the groups that are present. A group that is absent leaves the initial value in
// PolylineGroups, which is why the writers can omit zero thickness, widths and curve type.
Acad::ErrorStatus readPolylineGroups(AcDbDxfFiler* filer, const char* marker, PolylineGroups& out) {
    if (!fields::enterSubclass(filer, marker))
        return Acad::eBadDxfSequence;
    return fields::readSubclassGroups(filer, [&](int code) {
        switch (code) {
        case 10:
            // Just the z of the point counts: (0, 0, 2.5) gives an elevation of 2.5, and x and y
            // are dropped.
            out.elevation = fields::pointOf(filer).z;
            break;
        case 39:
            out.thickness = fields::realOf(filer);
            break;
        case 40:
            // A negative width or a NaN fails the test and leaves the default of 0.
            if (const double width = fields::realOf(filer); width >= 0.0)
                out.startWidth = width;
            break;
        case 41:
            if (const double width = fields::realOf(filer); width >= 0.0)
                out.endWidth = width;
            break;
        case 70:
            out.flags = fields::shortOf(filer);
            break;
        case 75:
            out.curveType = fields::shortOf(filer);
            break;
        case 210:
            out.normal = fields::sanitizedNormal(fields::vectorOf(filer));
            break;
        // Other codes, such as 66, are accepted and ignored.
        default:
            break;
        }
    });
}

} // namespace

// --- AcDb2dPolyline ------------------------------------------------------------

AcDb2dPolyline::AcDb2dPolyline() = default;
AcDb2dPolyline::~AcDb2dPolyline() = default;

Acad::ErrorStatus AcDb2dPolyline::appendVertex(AcDbObjectId& vertexId, AcDb2dVertex* vertex) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    return appendOwned(*this, m_vertices, vertex, vertexId);
}

Acad::ErrorStatus AcDb2dPolyline::appendVertex(AcDb2dVertex* vertex) {
    AcDbObjectId ignored;
    return appendVertex(ignored, vertex);
}

AcDbObjectIterator* AcDb2dPolyline::vertexIterator() const {
    assertReadEnabled();
    return new AcDbObjectIterator(m_vertices);
}

// The reference is to the live list: appending a vertex or reading the object changes it and can
// invalidate iterators into it.
const std::vector<AcDbObjectId>& AcDb2dPolyline::vertexIds() const {
    assertReadEnabled();
    return m_vertices;
}

Adesk::Boolean AcDb2dPolyline::isClosed() const {
    assertReadEnabled();
    return (m_flags & kClosedFlag) != 0;
}

Acad::ErrorStatus AcDb2dPolyline::makeClosed() {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_flags = static_cast<Adesk::Int16>(m_flags | kClosedFlag);
    return Acad::eOk;
}

Acad::ErrorStatus AcDb2dPolyline::makeOpen() {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    // Clears the closed bit alone, so a closed spline fit polyline with flags 5 becomes 4 and
    // stays spline fit.
    m_flags = static_cast<Adesk::Int16>(m_flags & ~kClosedFlag);
    return Acad::eOk;
}

AcDb::Poly2dType AcDb2dPolyline::polyType() const {
    assertReadEnabled();
    // Curve fit is tested first and wins when both bits are set: flags 6 answer k2dFitCurvePoly.
    // For a spline fit, curve type 5 means quadratic and any other value is reported as cubic.
    if ((m_flags & 2) != 0)
        return AcDb::k2dFitCurvePoly;
    if ((m_flags & 4) != 0)
        return m_curveType == 5 ? AcDb::k2dQuadSplinePoly : AcDb::k2dCubicSplinePoly;
    return AcDb::k2dSimplePoly;
}

double AcDb2dPolyline::elevation() const {
    assertReadEnabled();
    return m_elevation;
}

Acad::ErrorStatus AcDb2dPolyline::setElevation(double elevation) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_elevation = elevation;
    return Acad::eOk;
}

AcGeVector3d AcDb2dPolyline::normal() const {
    assertReadEnabled();
    return m_normal;
}

Acad::ErrorStatus AcDb2dPolyline::setNormal(const AcGeVector3d& normal) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    // A zero vector has no direction to normalise, so it is refused and the old normal stays.
    if (normal.isZeroLength())
        return Acad::eInvalidInput;
    // Stored at unit length, so (0, 0, 5) becomes (0, 0, 1). transformBy depends on this, as it
    // takes the length of the mapped normal as the factor for the thickness.
    m_normal = normal.normal();
    return Acad::eOk;
}

double AcDb2dPolyline::thickness() const {
    assertReadEnabled();
    return m_thickness;
}

Acad::ErrorStatus AcDb2dPolyline::setThickness(double thickness) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_thickness = thickness;
    return Acad::eOk;
}

double AcDb2dPolyline::defaultStartWidth() const {
    assertReadEnabled();
    return m_startWidth;
}

double AcDb2dPolyline::defaultEndWidth() const {
    assertReadEnabled();
    return m_endWidth;
}

Acad::ErrorStatus AcDb2dPolyline::setDefaultStartWidth(double width) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    // Written as a negated comparison so that NaN is refused along with negative widths.
    if (!(width >= 0.0))
        return Acad::eInvalidInput;
    m_startWidth = width;
    return Acad::eOk;
}

Acad::ErrorStatus AcDb2dPolyline::setDefaultEndWidth(double width) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    if (!(width >= 0.0))
        return Acad::eInvalidInput;
    m_endWidth = width;
    return Acad::eOk;
}

// Rebuilds `out` from nothing: its old vertices go first, then the plane and closed state are set
// and the vertices added in order. If a vertex fails part way, `out` holds the ones before it.
// transformBy, getGeomExtents and explode all start from this shape.
Acad::ErrorStatus AcDb2dPolyline::getLightweight(AcDbPolyline& out) const {
    if (Acad::ErrorStatus es = assertReadEnabled(); es != Acad::eOk)
        return es;
    while (out.numVerts() > 0)
        out.removeVertexAt(0);
    out.setNormal(m_normal);
    out.setElevation(m_elevation);
    out.setThickness(m_thickness);
    out.setClosed((m_flags & kClosedFlag) != 0);
    return forEachVertex<AcDb2dVertex>(m_vertices, AcDb::kForRead, false, [&](AcDb2dVertex& v) {
        // Frame vertices are not on the curve; including them would add segments that are not
        // drawn.
        if (v.isFrameOnly())
            return Acad::eOk;
        const AcGePoint3d p = v.position();
        // A width of 0 on the vertex counts as not given: with a default start width of 0.5, a
        // vertex at 0 gets 0.5 and one at 0.2 keeps 0.2.
        const double sw = v.startWidth() > 0.0 ? v.startWidth() : m_startWidth;
        const double ew = v.endWidth() > 0.0 ? v.endWidth() : m_endWidth;
        return out.addVertexAt(out.numVerts(), AcGePoint2d(p.x, p.y), v.bulge(), sw, ew);
    });
}

// Works in two stages: first it measures what the map does to the plane and refuses maps it cannot
// represent, then it moves the vertices and updates the polyline's own fields. The refusals come
// before the first vertex is written, so a refused map changes nothing.
Acad::ErrorStatus AcDb2dPolyline::transformBy(const AcGeMatrix3d& xform) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    // The plane's own axes after the map decide what the vertices become:
    // an even scale (bulges keep their arcs) or not.
    AcDbPolyline shape;
    if (Acad::ErrorStatus es = getLightweight(shape); es != Acad::eOk)
        return es;
    bool bulged = false;
    // One non-zero bulge among the vertices on the curve is enough to demand an even scale, since
    // an arc stretched unevenly is no longer circular.
    for (unsigned i = 0; i < shape.numVerts(); ++i) {
        double b = 0.0;
        shape.getBulgeAt(i, b);
        bulged = bulged || b != 0.0;
    }
    const AcGeVector3d n = xform * m_normal;
    // A map that flattens the normal to zero leaves no direction for the new plane.
    if (n.isZeroLength())
        return Acad::eCannotScaleNonUniformly;
    const AcGeVector3d newNormal = n.normal();
    // Takes a point from the old plane's coordinates through world space into the new plane's. It
    // captures m_normal by reference, so m_normal must keep its old value until the vertex walk is
    // over.
    auto map = [&](const AcGePoint3d& ocs) {
        return fields::toOcs(xform * fields::toWcs(ocs, m_normal), newNormal);
    };
    // Maps the plane's origin and the ends of its unit axes; subtracting the mapped origin removes
    // any translation, leaving just scale, rotation and shear in ax and ay.
    const AcGePoint3d o = map(AcGePoint3d(0, 0, m_elevation));
    const AcGeVector3d ax = map(AcGePoint3d(1, 0, m_elevation)) - o;
    const AcGeVector3d ay = map(AcGePoint3d(0, 1, m_elevation)) - o;
    const double scale = ax.length();
    // Even means both axes have equal length and stay perpendicular, within a tolerance relative
    // to the scale. Scaling by 2 all round gives ax (2, 0) and ay (0, 2), which is even; doubling
    // x alone gives lengths 2 and 1, which is not.
    const bool even = scale > 0.0 && std::abs(ay.length() - scale) <= 1e-9 * scale &&
                      std::abs(ax.dotProduct(ay)) <= 1e-9 * scale * scale;
    if (bulged && !even)
        return Acad::eCannotScaleNonUniformly;
    // The sign of the cross product tells whether the map turns the plane's axes over. Mirroring x
    // with a +Z normal gives ax (-1, 0) and ay (0, 1), so -1, and each bulge must change sign for
    // its arc to stay on the right side.
    const bool mirrored = ax.x * ay.y - ax.y * ay.x < 0.0;
    Acad::ErrorStatus es =
        forEachVertex<AcDb2dVertex>(m_vertices, AcDb::kForWrite, false, [&](AcDb2dVertex& v) {
            AcGePoint3d p = v.position();
            // The polyline's elevation is used rather than the vertex's own z, so all vertices are
            // mapped from the same plane.
            AcGePoint3d q = map(AcGePoint3d(p.x, p.y, m_elevation));
            v.setPosition(AcGePoint3d(q.x, q.y, q.z));
            if (mirrored)
                v.setBulge(-v.bulge());
            // After an uneven map no single factor fits the widths, so they stay as they were.
            // With an even scale of 2, a width of 0.5 becomes 1.
            if (even) {
                v.setStartWidth(v.startWidth() * scale);
                v.setEndWidth(v.endWidth() * scale);
            }
            return Acad::eOk;
        });
    if (es != Acad::eOk)
        return es;
    // The polyline's own fields change only after the whole walk has succeeded. Moving a +Z
    // polyline at elevation 1 up by 3 makes o.z, and so the elevation, 4.
    m_thickness *= n.length();
    m_normal = newNormal;
    m_elevation = o.z;
    if (even) {
        m_startWidth *= scale;
        m_endWidth *= scale;
    }
    return Acad::eOk;
}

// The temporary shape carries the normal, elevation, thickness, widths and bulges, so the extents
// are those AcDbPolyline finds for it.
Acad::ErrorStatus AcDb2dPolyline::getGeomExtents(AcDbExtents& extents) const {
    if (Acad::ErrorStatus es = assertReadEnabled(); es != Acad::eOk)
        return es;
    AcDbPolyline shape;
    if (Acad::ErrorStatus es = getLightweight(shape); es != Acad::eOk)
        return es;
    return shape.getGeomExtents(extents);
}

Acad::ErrorStatus AcDb2dPolyline::explode(AcDbVoidPtrArray& entitySet) const {
    if (Acad::ErrorStatus es = assertReadEnabled(); es != Acad::eOk)
        return es;
    AcDbPolyline shape;
    if (Acad::ErrorStatus es = getLightweight(shape); es != Acad::eOk)
        return es;
    AcDbVoidPtrArray pieces;
    if (Acad::ErrorStatus es = shape.explode(pieces); es != Acad::eOk)
        return es;
    // The raw pointers are taken into unique_ptrs, since handOver expects owned pieces. It then
    // gives them this polyline's properties, because the temporary shape was never given any.
    std::vector<std::unique_ptr<AcDbEntity>> owned;
    for (int i = 0; i < pieces.length(); ++i)
        owned.emplace_back(static_cast<AcDbEntity*>(pieces[i]));
    handOver(owned, *this, entitySet);
    return Acad::eOk;
}

// The vertices follow the polyline in both directions, erasing and unerasing.
Acad::ErrorStatus AcDb2dPolyline::subErase(Adesk::Boolean erasing) {
    if (Acad::ErrorStatus es = AcDbEntity::subErase(erasing); es != Acad::eOk)
        return es;
    // As a block reference's attributes: undo restores the vertices itself.
    if (isUndoing())
        return Acad::eOk;
    // Erased vertices are opened too; otherwise unerasing the polyline would skip each of them and
    // bring it back without vertices.
    return forEachVertex<AcDb2dVertex>(m_vertices, AcDb::kForWrite, true,
                                       [&](AcDb2dVertex& v) { return v.erase(erasing); });
}

Acad::ErrorStatus AcDb2dPolyline::dwgOutFields(AcDbDwgFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbEntity::dwgOutFields(filer); es != Acad::eOk)
        return es;
    filer->writeInt16(m_flags);
    filer->writeInt16(m_curveType);
    filer->writeDouble(m_elevation);
    filer->writeDouble(m_thickness);
    filer->writeDouble(m_startWidth);
    filer->writeDouble(m_endWidth);
    filer->writeVector3d(m_normal);
    writeOwned(filer, m_vertices);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDb2dPolyline::dwgInFields(AcDbDwgFiler* filer) {
    if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(filer); es != Acad::eOk)
        return es;
    // The order and types must match dwgOutFields exactly. Values go straight into the members,
    // and one status check covers them all before the vertex count is read.
    filer->readInt16(&m_flags);
    filer->readInt16(&m_curveType);
    filer->readDouble(&m_elevation);
    filer->readDouble(&m_thickness);
    filer->readDouble(&m_startWidth);
    filer->readDouble(&m_endWidth);
    filer->readVector3d(&m_normal);
    if (filer->filerStatus() != Acad::eOk)
        return filer->filerStatus();
    return readOwned(filer, m_vertices);
}

// DXF subclass "AcDb2dPolyline": 66 1 (vertices follow), 10 (0, 0,
// elevation), 39 thickness, 70 flags, 40/41 default widths, 75 curve type,
// 210 normal. The vertices are entities of their own that the writer puts
// after the polyline, closed by a SEQEND.
Acad::ErrorStatus AcDb2dPolyline::dxfOutFields(AcDbDxfFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer); es != Acad::eOk)
        return es;
    filer->writeItem(AcDb::kDxfSubclass, "AcDb2dPolyline");
    filer->writeItem(static_cast<AcDb::DxfCode>(66), static_cast<Adesk::Int16>(1));
    filer->writeItem(AcDb::kDxfXCoord, AcGePoint3d(0, 0, m_elevation));
    if (m_thickness != 0.0)
        filer->writeItem(AcDb::kDxfThickness, m_thickness);
    // Drops bit 8, which would mark the entity as a 3D polyline: flags 9 are written as 1.
    filer->writeItem(AcDb::kDxfInt16, static_cast<Adesk::Int16>(m_flags & ~k3dFlag));
    if (m_startWidth != 0.0)
        filer->writeItem(AcDb::kDxfReal, m_startWidth);
    if (m_endWidth != 0.0)
        filer->writeItem(static_cast<AcDb::DxfCode>(41), m_endWidth);
    if (m_curveType != 0)
        filer->writeItem(static_cast<AcDb::DxfCode>(75), m_curveType);
    fields::writeNormal(filer, m_normal);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDb2dPolyline::dxfInFields(AcDbDxfFiler* filer) {
    if (Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer); es != Acad::eOk)
        return es;
    PolylineGroups groups;
    // Groups are collected in a local struct first, so a failed read leaves the members of this
    // class as they were.
    if (Acad::ErrorStatus es = readPolylineGroups(filer, "AcDb2dPolyline", groups); es != Acad::eOk)
        return es;
    m_elevation = groups.elevation;
    m_thickness = groups.thickness;
    m_flags = groups.flags;
    m_startWidth = groups.startWidth;
    m_endWidth = groups.endWidth;
    m_curveType = groups.curveType;
    m_normal = groups.normal;
    // The DXF groups carry no vertex ids, so the list starts empty and old ids must not survive
    // the read.
    m_vertices.clear();
    return Acad::eOk;
}

// --- AcDb3dPolyline ------------------------------------------------------------

AcDb3dPolyline::AcDb3dPolyline() = default;
AcDb3dPolyline::~AcDb3dPolyline() = default;

Acad::ErrorStatus AcDb3dPolyline::appendVertex(AcDbObjectId& vertexId,
                                               AcDb3dPolylineVertex* vertex) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    return appendOwned(*this, m_vertices, vertex, vertexId);
}

Acad::ErrorStatus AcDb3dPolyline::appendVertex(AcDb3dPolylineVertex* vertex) {
    AcDbObjectId ignored;
    return appendVertex(ignored, vertex);
}

// As in the 2D class, the caller deletes the iterator.
AcDbObjectIterator* AcDb3dPolyline::vertexIterator() const {
    assertReadEnabled();
    return new AcDbObjectIterator(m_vertices);
}

const std::vector<AcDbObjectId>& AcDb3dPolyline::vertexIds() const {
    assertReadEnabled();
    return m_vertices;
}

Adesk::Boolean AcDb3dPolyline::isClosed() const {
    assertReadEnabled();
    return (m_flags & kClosedFlag) != 0;
}

Acad::ErrorStatus AcDb3dPolyline::makeClosed() {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_flags = static_cast<Adesk::Int16>(m_flags | kClosedFlag);
    return Acad::eOk;
}

Acad::ErrorStatus AcDb3dPolyline::makeOpen() {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_flags = static_cast<Adesk::Int16>(m_flags & ~kClosedFlag);
    return Acad::eOk;
}

// There is no curve fit case in 3D: without bit 4 the polyline is simple, and with it curve type 5
// means quadratic and anything else cubic.
AcDb::Poly3dType AcDb3dPolyline::polyType() const {
    assertReadEnabled();
    if ((m_flags & 4) == 0)
        return AcDb::k3dSimplePoly;
    return m_curveType == 5 ? AcDb::k3dQuadSplinePoly : AcDb::k3dCubicSplinePoly;
}

// Vertices hold world points and segments are straight, so each vertex just takes the map itself
// and there is no plane, width or bulge to adjust. A failure part way leaves the earlier vertices
// moved.
Acad::ErrorStatus AcDb3dPolyline::transformBy(const AcGeMatrix3d& xform) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    return forEachVertex<AcDb3dPolylineVertex>(
        m_vertices, AcDb::kForWrite, false,
        [&](AcDb3dPolylineVertex& v) { return v.transformBy(xform); });
}

Acad::ErrorStatus AcDb3dPolyline::getGeomExtents(AcDbExtents& extents) const {
    if (Acad::ErrorStatus es = assertReadEnabled(); es != Acad::eOk)
        return es;
    // Gathered in a local box so that the caller's extents stay untouched on failure. With no
    // vertex on the curve the box never becomes valid and the answer is eInvalidExtents.
    AcDbExtents result;
    Acad::ErrorStatus es = forEachVertex<AcDb3dPolylineVertex>(
        m_vertices, AcDb::kForRead, false, [&](AcDb3dPolylineVertex& v) {
            if (!v.isFrameOnly())
                result.addPoint(v.position());
            return Acad::eOk;
        });
    if (es != Acad::eOk)
        return es;
    if (!result.isValid())
        return Acad::eInvalidExtents;
    extents = result;
    return Acad::eOk;
}

Acad::ErrorStatus AcDb3dPolyline::explode(AcDbVoidPtrArray& entitySet) const {
    if (Acad::ErrorStatus es = assertReadEnabled(); es != Acad::eOk)
        return es;
    std::vector<AcGePoint3d> points;
    Acad::ErrorStatus es = forEachVertex<AcDb3dPolylineVertex>(
        m_vertices, AcDb::kForRead, false, [&](AcDb3dPolylineVertex& v) {
            if (!v.isFrameOnly())
                points.push_back(v.position());
            return Acad::eOk;
        });
    if (es != Acad::eOk)
        return es;
    // Repeating the first point makes the closing segment: 4 points become 5 and give 4 lines.
    // With 2 points it would only retrace the single segment, so it is left out.
    if ((m_flags & kClosedFlag) != 0 && points.size() > 2)
        points.push_back(points.front());
    std::vector<std::unique_ptr<AcDbEntity>> pieces;
    // Written as i + 1 < size because size() - 1 would wrap round for an empty list. Coinciding
    // neighbours are skipped, so no zero-length lines are made.
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        if (!points[i].isEqualTo(points[i + 1]))
            pieces.push_back(std::make_unique<AcDbLine>(points[i], points[i + 1]));
    handOver(pieces, *this, entitySet);
    return Acad::eOk;
}

Acad::ErrorStatus AcDb3dPolyline::subErase(Adesk::Boolean erasing) {
    if (Acad::ErrorStatus es = AcDbEntity::subErase(erasing); es != Acad::eOk)
        return es;
    // As for 2D polylines, undo restores the vertices on its own, so they are not touched here.
    if (isUndoing())
        return Acad::eOk;
    return forEachVertex<AcDb3dPolylineVertex>(
        m_vertices, AcDb::kForWrite, true,
        [&](AcDb3dPolylineVertex& v) { return v.erase(erasing); });
}

Acad::ErrorStatus AcDb3dPolyline::dwgOutFields(AcDbDwgFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbEntity::dwgOutFields(filer); es != Acad::eOk)
        return es;
    filer->writeInt16(m_flags);
    filer->writeInt16(m_curveType);
    writeOwned(filer, m_vertices);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDb3dPolyline::dwgInFields(AcDbDwgFiler* filer) {
    if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(filer); es != Acad::eOk)
        return es;
    // Same order as dwgOutFields; the status is checked before the vertex count is read.
    filer->readInt16(&m_flags);
    filer->readInt16(&m_curveType);
    if (filer->filerStatus() != Acad::eOk)
        return filer->filerStatus();
    return readOwned(filer, m_vertices);
}

// DXF subclass "AcDb3dPolyline": 66 1, 10 (0, 0, 0), 70 flags (8 set), 75
// curve type; the vertices follow as for 2D polylines.
Acad::ErrorStatus AcDb3dPolyline::dxfOutFields(AcDbDxfFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer); es != Acad::eOk)
        return es;
    filer->writeItem(AcDb::kDxfSubclass, "AcDb3dPolyline");
    filer->writeItem(static_cast<AcDb::DxfCode>(66), static_cast<Adesk::Int16>(1));
    filer->writeItem(AcDb::kDxfXCoord, AcGePoint3d(0, 0, 0));
    // Bit 8 is forced on, so a closed polyline is written with flags 9.
    filer->writeItem(AcDb::kDxfInt16, static_cast<Adesk::Int16>(m_flags | k3dFlag));
    if (m_curveType != 0)
        filer->writeItem(static_cast<AcDb::DxfCode>(75), m_curveType);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDb3dPolyline::dxfInFields(AcDbDxfFiler* filer) {
    if (Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer); es != Acad::eOk)
        return es;
    PolylineGroups groups;
    if (Acad::ErrorStatus es = readPolylineGroups(filer, "AcDb3dPolyline", groups); es != Acad::eOk)
        return es;
    // Bit 8 is set even if group 70 is absent or lacks it. The elevation, thickness, widths and
    // normal that the shared reader may collect are dropped, as this class has no place for them.
    m_flags = static_cast<Adesk::Int16>(groups.flags | k3dFlag);
    m_curveType = groups.curveType;
    m_vertices.clear();
    return Acad::eOk;
}
