// Lightweight polylines: vertices, bulges, transform, explode, filing.
#include "platform/cad/db/entities/AcDbPolyline.h"

#include "platform/cad/db/AcDbDwgFiler.h"
#include "platform/cad/db/AcDbExtents.h"
#include "platform/cad/db/entities/AcDbArc.h"
#include "platform/cad/db/entities/AcDbLine.h"
#include "platform/cad/db/entities/DxfFields.h"
#include "platform/cad/ge/AcGeMatrix3d.h"

#include <cmath>
#include <memory>

// Models a planar polyline as 2D vertices that share one elevation and normal; worldPoint lifts
// them into world space. Each vertex also holds the bulge and widths of the segment that leaves
// it, and a closed polyline has one more segment, from the last vertex back to the first. Both
// explode and getGeomExtents walk segmentCount segments and turn the bulged ones into arcs through
// arcOfBulge. A negative vertex width means that the constant width applies, a convention that
// setConstantWidth, transformBy and dxfOutFields all depend on.
ACRX_DXF_DEFINE_MEMBERS(AcDbPolyline, AcDbCurve, 0, LWPOLYLINE, "ObjectDBX Classes")
static const cad::rx::LoadRegistration kRegisterPolyline(&AcDbPolyline::rxInit);

namespace fields = cad::dxf_fields;

AcDbPolyline::AcDbPolyline() = default;
AcDbPolyline::~AcDbPolyline() = default;

unsigned int AcDbPolyline::numVerts() const {
    assertReadEnabled();
    return static_cast<unsigned int>(m_vertices.size());
}

Acad::ErrorStatus AcDbPolyline::addVertexAt(unsigned int index, const AcGePoint2d& point,
                                            double bulge, double startWidth, double endWidth) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    // An index equal to the vertex count is allowed and appends; only larger ones are refused.
    if (index > m_vertices.size())
        return Acad::eInvalidIndex;
    // A NaN or infinite bulge would spread through the arc calculations in arcOfBulge, so it is
    // stopped on entry, as in setBulgeAt and dxfInFields.
    if (!std::isfinite(bulge))
        return Acad::eInvalidInput;
    m_vertices.insert(m_vertices.begin() + index, Vertex{point, bulge, startWidth, endWidth});
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::removeVertexAt(unsigned int index) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    if (index >= m_vertices.size())
        return Acad::eInvalidIndex;
    // The bulge and widths of the segment leaving this vertex go with it, so the segment that now
    // joins its neighbours takes the shape held by the previous vertex.
    m_vertices.erase(m_vertices.begin() + index);
    return Acad::eOk;
}

// Uses the elevation as the third object coordinate and rotates the result by the normal. With
// normal Z and elevation 5, (1, 2) becomes (1, 2, 5). It does no access check, so public callers
// make their own first.
AcGePoint3d AcDbPolyline::worldPoint(const AcGePoint2d& point) const {
    return fields::toWcs(AcGePoint3d(point.x, point.y, m_elevation), m_normal);
}

// Gives the point in the polyline's own plane, without elevation or normal; the overload taking a
// 3D point gives world coordinates. On an error the output argument is left untouched.
Acad::ErrorStatus AcDbPolyline::getPointAt(unsigned int index, AcGePoint2d& point) const {
    if (Acad::ErrorStatus es = assertReadEnabled(); es != Acad::eOk)
        return es;
    if (index >= m_vertices.size())
        return Acad::eInvalidIndex;
    point = m_vertices[index].point;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getPointAt(unsigned int index, AcGePoint3d& point) const {
    if (Acad::ErrorStatus es = assertReadEnabled(); es != Acad::eOk)
        return es;
    if (index >= m_vertices.size())
        return Acad::eInvalidIndex;
    point = worldPoint(m_vertices[index].point);
    return Acad::eOk;
}

// Takes coordinates in the polyline's plane, not world ones, and keeps the vertex's bulge and
// widths.
Acad::ErrorStatus AcDbPolyline::setPointAt(unsigned int index, const AcGePoint2d& point) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    if (index >= m_vertices.size())
        return Acad::eInvalidIndex;
    m_vertices[index].point = point;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getBulgeAt(unsigned int index, double& bulge) const {
    if (Acad::ErrorStatus es = assertReadEnabled(); es != Acad::eOk)
        return es;
    if (index >= m_vertices.size())
        return Acad::eInvalidIndex;
    bulge = m_vertices[index].bulge;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::setBulgeAt(unsigned int index, double bulge) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    if (index >= m_vertices.size())
        return Acad::eInvalidIndex;
    if (!std::isfinite(bulge))
        return Acad::eInvalidInput;
    m_vertices[index].bulge = bulge;
    return Acad::eOk;
}

// Returns the widths as stored, so a negative result means that the constant width applies to that
// end.
Acad::ErrorStatus AcDbPolyline::getWidthsAt(unsigned int index, double& startWidth,
                                            double& endWidth) const {
    if (Acad::ErrorStatus es = assertReadEnabled(); es != Acad::eOk)
        return es;
    if (index >= m_vertices.size())
        return Acad::eInvalidIndex;
    startWidth = m_vertices[index].startWidth;
    endWidth = m_vertices[index].endWidth;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::setWidthsAt(unsigned int index, double startWidth,
                                            double endWidth) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    if (index >= m_vertices.size())
        return Acad::eInvalidIndex;
    m_vertices[index].startWidth = startWidth;
    m_vertices[index].endWidth = endWidth;
    return Acad::eOk;
}

Adesk::Boolean AcDbPolyline::isClosed() const {
    assertReadEnabled();
    return m_closed;
}

// Closing adds no vertex; it only makes segmentCount include the segment from the last vertex to
// the first, whose bulge is the one already stored on the last vertex.
Acad::ErrorStatus AcDbPolyline::setClosed(Adesk::Boolean closed) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_closed = closed;
    return Acad::eOk;
}

double AcDbPolyline::elevation() const {
    assertReadEnabled();
    return m_elevation;
}

Acad::ErrorStatus AcDbPolyline::setElevation(double elevation) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_elevation = elevation;
    return Acad::eOk;
}

AcGeVector3d AcDbPolyline::normal() const {
    assertReadEnabled();
    return m_normal;
}

Acad::ErrorStatus AcDbPolyline::setNormal(const AcGeVector3d& normal) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    if (normal.isZeroLength())
        return Acad::eInvalidInput;
    m_normal = normal.normal();
    return Acad::eOk;
}

double AcDbPolyline::thickness() const {
    assertReadEnabled();
    return m_thickness;
}

Acad::ErrorStatus AcDbPolyline::setThickness(double thickness) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_thickness = thickness;
    return Acad::eOk;
}

double AcDbPolyline::constantWidth() const {
    assertReadEnabled();
    return m_constantWidth;
}

Acad::ErrorStatus AcDbPolyline::setConstantWidth(double width) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    // Written as a negated comparison so that NaN is refused along with negative widths.
    if (!(width >= 0.0))
        return Acad::eInvalidInput;
    m_constantWidth = width;
    // Negative widths mark every vertex as following the constant width, which discards any widths
    // set one by one.
    for (Vertex& v : m_vertices)
        v.startWidth = v.endWidth = -1.0;
    return Acad::eOk;
}

// Fewer than two vertices make no segment, and the early return also keeps the unsigned
// subtraction from wrapping for an empty list. Three vertices give 2 segments when open and 3 when
// closed.
unsigned int AcDbPolyline::segmentCount() const {
    if (m_vertices.size() < 2)
        return 0;
    return static_cast<unsigned int>(m_closed ? m_vertices.size() : m_vertices.size() - 1);
}

Acad::ErrorStatus AcDbPolyline::transformBy(const AcGeMatrix3d& xform) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    // Both refusals in this method come before any member is written, so a rejected transform
    // leaves the polyline as it was.
    AcGeVector3d normal = xform * m_normal;
    if (normal.isZeroLength())
        return Acad::eCannotScaleNonUniformly;
    bool hasBulges = false;
    for (const Vertex& v : m_vertices)
        hasBulges = hasBulges || v.bulge != 0.0;
    AcGeVector3d x = xform * AcGeVector3d::kXAxis;
    AcGeVector3d y = xform * AcGeVector3d::kYAxis;
    AcGeVector3d z = xform * AcGeVector3d::kZAxis;
    // The matrix counts as even when the images of the three axes have equal length and those of X
    // and Y stay perpendicular, within a relative tolerance of 1e-9. Scaling by (2, 2, 2) passes,
    // while (2, 1, 1) does not.
    double scale = x.length();
    bool even = std::abs(y.length() - scale) <= 1e-9 * scale &&
                std::abs(z.length() - scale) <= 1e-9 * scale &&
                std::abs(x.dotProduct(y)) <= 1e-9 * scale * scale;
    // A bulge can describe only a circular arc, and uneven scaling would turn it into an ellipse.
    // Polylines with straight segments alone may still be scaled unevenly.
    if (hasBulges && !even)
        return Acad::eCannotScaleNonUniformly;
    normal = normal.normal();
    bool mirrored = xform.det() < 0.0;
    // World positions must be taken while the old normal and elevation are in place, because
    // worldPoint reads both and they are replaced below.
    std::vector<AcGePoint3d> world;
    world.reserve(m_vertices.size());
    for (const Vertex& v : m_vertices)
        world.push_back(xform * worldPoint(v.point));
    // The stretch is computed again from the old m_normal because the local copy is already unit
    // length; this must therefore stay ahead of the assignment that follows.
    m_thickness *= (xform * m_normal).length();
    m_normal = normal;
    for (std::size_t i = 0; i < m_vertices.size(); ++i) {
        // Expresses the moved point in the plane of the new normal, whose object axes may differ
        // from the old ones.
        AcGePoint3d ocs = fields::toOcs(world[i], m_normal);
        m_vertices[i].point = AcGePoint2d(ocs.x, ocs.y);
        // One elevation serves the whole polyline, so it is taken from the first vertex.
        if (i == 0)
            m_elevation = ocs.z;
        // A reflection reverses the sense of turning about the transformed normal, so a
        // counter-clockwise bulge of 0.5 becomes -0.5. A pure rotation keeps the sign.
        if (mirrored)
            m_vertices[i].bulge = -m_vertices[i].bulge;
    }
    // Widths have one meaningful factor only when scaling is even. Negative vertex widths are
    // skipped so that they keep following the constant width: at scale 2 a constant width of 0.5
    // becomes 1, and a marker of -1 stays -1.
    if (even && scale != 1.0) {
        m_constantWidth *= scale;
        for (Vertex& v : m_vertices) {
            if (v.startWidth > 0)
                v.startWidth *= scale;
            if (v.endWidth > 0)
                v.endWidth *= scale;
        }
    }
    return Acad::eOk;
}

/// The arc through a bulged segment from p1 to p2 in the polyline's plane:
/// centre, radius, and start and end angles counter-clockwise.
struct BulgeArc {
    AcGePoint2d center;
    double radius;
    // Radians in the polyline's plane, as atan2 returns them, so end can be smaller than start
    // when the arc crosses the negative X direction.
    double start;
    double end;
};

// Needs distinct end points and a nonzero bulge, since it divides by both the chord and the bulge;
// explode and getGeomExtents filter out the other cases first. For (0, 0) to (2, 0) with bulge
// 0.5, the centre is (1, 0.75) and the radius 1.25.
static BulgeArc arcOfBulge(const AcGePoint2d& p1, const AcGePoint2d& p2, double bulge) {
    double dx = p2.x - p1.x;
    double dy = p2.y - p1.y;
    double chord = std::hypot(dx, dy);
    // The bulge is the tangent of a quarter of the included angle, so a bulge of 1 gives a half
    // circle and a negative one a clockwise sweep.
    double included = 4.0 * std::atan(bulge);
    // The absolute value keeps the radius positive for clockwise segments too.
    double radius = chord / (2.0 * std::sin(std::abs(included) / 2.0));
    // Distance from the chord's middle to the centre, towards the left of
    // the chord for a counter-clockwise (positive) bulge.
    double sagitta = chord / 2.0 * (1.0 - bulge * bulge) / (2.0 * bulge);
    AcGePoint2d mid((p1.x + p2.x) / 2.0, (p1.y + p2.y) / 2.0);
    // Moves from the chord's middle along its left-hand unit normal. The signed distance is zero
    // for a half circle and changes sign once the bulge passes 1 in size, which puts the centre on
    // the other side for arcs longer than that.
    AcGePoint2d center(mid.x - dy / chord * sagitta, mid.y + dx / chord * sagitta);
    double a1 = std::atan2(p1.y - center.y, p1.x - center.x);
    double a2 = std::atan2(p2.y - center.y, p2.x - center.x);
    // Arcs run counter-clockwise from start to end, so a clockwise segment is described from p2
    // back to p1 by swapping its angles.
    if (bulge > 0)
        return {center, radius, a1, a2};
    return {center, radius, a2, a1};
}

Acad::ErrorStatus AcDbPolyline::explode(AcDbVoidPtrArray& entitySet) const {
    if (Acad::ErrorStatus es = assertReadEnabled(); es != Acad::eOk)
        return es;
    // Pieces stay owned here until all are built, so an exception while building them frees the
    // finished ones and leaves the caller's array unchanged.
    std::vector<std::unique_ptr<AcDbEntity>> pieces;
    for (unsigned int i = 0; i < segmentCount(); ++i) {
        const Vertex& a = m_vertices[i];
        // The modulo matters only for the closing segment, where the index after the last vertex
        // wraps to 0.
        const Vertex& b = m_vertices[(i + 1) % m_vertices.size()];
        // Coincident ends give no usable line, and a zero chord would make arcOfBulge divide by
        // zero.
        if (a.point.isEqualTo(b.point))
            continue;
        if (a.bulge == 0.0) {
            // Lines are built from world points, so the normal is set only to give the thickness
            // its direction. Segment widths are not carried to the pieces.
            auto line = std::make_unique<AcDbLine>(worldPoint(a.point), worldPoint(b.point));
            line->setNormal(m_normal);
            line->setThickness(m_thickness);
            pieces.push_back(std::move(line));
        } else {
            // The arc is worked out in the plane, and only its centre is lifted to world space;
            // radius and angles stay valid because the new arc gets the same normal.
            BulgeArc arc = arcOfBulge(a.point, b.point, a.bulge);
            auto piece = std::make_unique<AcDbArc>(worldPoint(arc.center), m_normal, arc.radius,
                                                   arc.start, arc.end);
            piece->setThickness(m_thickness);
            pieces.push_back(std::move(piece));
        }
    }
    for (auto& piece : pieces) {
        (void)piece->setPropertiesFrom(this);
        // Ownership passes to the caller with the raw pointer. A polyline without segments appends
        // nothing and still returns eOk.
        entitySet.append(piece.release());
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getGeomExtents(AcDbExtents& extents) const {
    if (Acad::ErrorStatus es = assertReadEnabled(); es != Acad::eOk)
        return es;
    // With no vertex there is nothing to bound, so the caller's extents are left as they were.
    if (m_vertices.empty())
        return Acad::eInvalidExtents;
    AcDbExtents result;
    // The vertices bound the straight segments completely; only arcs can reach past them and need
    // the second pass.
    for (const Vertex& v : m_vertices)
        result.addPoint(worldPoint(v.point));
    for (unsigned int i = 0; i < segmentCount(); ++i) {
        const Vertex& a = m_vertices[i];
        const Vertex& b = m_vertices[(i + 1) % m_vertices.size()];
        if (a.bulge == 0.0 || a.point.isEqualTo(b.point))
            continue;
        // A half circle from (0, 0) to (2, 0) with bulge 1 dips to y = -1, well outside the box of
        // its two end points.
        BulgeArc bulged = arcOfBulge(a.point, b.point, a.bulge);
        AcDbArc arc(worldPoint(bulged.center), m_normal, bulged.radius, bulged.start, bulged.end);
        AcDbExtents part;
        // If the arc cannot give its extents, its end points still count through the vertices
        // added above.
        if (arc.getGeomExtents(part) == Acad::eOk)
            result.addExt(part);
    }
    extents = result;
    return Acad::eOk;
}

// DWG, after AcDbEntity: closed (Bool), elevation, thickness, constant width
// (doubles), normal, Int32 vertex count, then per vertex point (2d), bulge,
// start width, end width.
Acad::ErrorStatus AcDbPolyline::dwgOutFields(AcDbDwgFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbEntity::dwgOutFields(filer); es != Acad::eOk)
        return es;
    filer->writeBool(m_closed);
    filer->writeDouble(m_elevation);
    filer->writeDouble(m_thickness);
    filer->writeDouble(m_constantWidth);
    filer->writeVector3d(m_normal);
    // The count goes ahead of the vertices because the stream has no end marker for them;
    // dwgInFields loops by it.
    filer->writeInt32(static_cast<Adesk::Int32>(m_vertices.size()));
    for (const Vertex& v : m_vertices) {
        filer->writePoint2d(v.point);
        filer->writeDouble(v.bulge);
        filer->writeDouble(v.startWidth);
        filer->writeDouble(v.endWidth);
    }
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbPolyline::dwgInFields(AcDbDwgFiler* filer) {
    if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(filer); es != Acad::eOk)
        return es;
    // Read into initialized locals, so the closed flag is not taken over until the header is known
    // to have been read without error.
    Adesk::Boolean closed = false;
    Adesk::Int32 count = 0;
    filer->readBool(&closed);
    filer->readDouble(&m_elevation);
    filer->readDouble(&m_thickness);
    filer->readDouble(&m_constantWidth);
    filer->readVector3d(&m_normal);
    filer->readInt32(&count);
    // The status is tested before the count is used, since a failed read gives no usable count.
    if (filer->filerStatus() != Acad::eOk)
        return filer->filerStatus();
    if (count < 0)
        return Acad::eFilerError;
    m_closed = closed;
    m_vertices.clear();
    // The status test ends the loop soon after the data runs out, so an overlarge count in a
    // truncated stream does not run to its full length.
    for (Adesk::Int32 i = 0; i < count && filer->filerStatus() == Acad::eOk; ++i) {
        Vertex v;
        filer->readPoint2d(&v.point);
        filer->readDouble(&v.bulge);
        filer->readDouble(&v.startWidth);
        filer->readDouble(&v.endWidth);
        m_vertices.push_back(v);
    }
    return filer->filerStatus();
}

// DXF subclass "AcDbPolyline": 90 vertex count, 70 flags (1 closed), 43
// constant width, 38 elevation, 39 thickness, then per vertex 10 (x, y in
// object coordinates), 40/41 widths, 42 bulge; 210 normal last.
Acad::ErrorStatus AcDbPolyline::dxfOutFields(AcDbDxfFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer); es != Acad::eOk)
        return es;
    filer->writeItem(AcDb::kDxfSubclass, "AcDbPolyline");
    // This count is informative for readers; dxfInFields has no case for it and builds the list
    // from the point groups instead.
    filer->writeItem(AcDb::kDxfInt32, static_cast<Adesk::Int32>(m_vertices.size()));
    filer->writeItem(AcDb::kDxfInt16, static_cast<Adesk::Int16>(m_closed ? 1 : 0));
    filer->writeItem(static_cast<AcDb::DxfCode>(43), m_constantWidth);
    if (m_elevation != 0.0)
        filer->writeItem(AcDb::kDxfElevation, m_elevation);
    if (m_thickness != 0.0)
        filer->writeItem(AcDb::kDxfThickness, m_thickness);
    for (const Vertex& v : m_vertices) {
        // The point group opens a vertex, so its widths and bulge must follow it and come before
        // the next point.
        filer->writeItem(AcDb::kDxfXCoord, v.point);
        // Both widths are written as soon as one is set, with the constant width standing in for a
        // negative one. Constant width 0.5 with start 2 and end -1 is filed as 2 and 0.5, and the
        // end comes back as a width of its own.
        if (v.startWidth >= 0.0 || v.endWidth >= 0.0) {
            filer->writeItem(AcDb::kDxfReal, v.startWidth >= 0.0 ? v.startWidth : m_constantWidth);
            filer->writeItem(static_cast<AcDb::DxfCode>(41),
                             v.endWidth >= 0.0 ? v.endWidth : m_constantWidth);
        }
        if (v.bulge != 0.0)
            filer->writeItem(static_cast<AcDb::DxfCode>(42), v.bulge);
    }
    fields::writeNormal(filer, m_normal);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbPolyline::dxfInFields(AcDbDxfFiler* filer) {
    if (Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer); es != Acad::eOk)
        return es;
    if (!filer->atSubclassData("AcDbPolyline"))
        return Acad::eBadDxfSequence;
    // Cleared only after the subclass marker is confirmed, so the old vertices survive a wrong
    // sequence. Clearing is needed because each point group appends.
    m_vertices.clear();
    return fields::readSubclassGroups(filer, [&](int code) {
        switch (code) {
        case 10: {
            AcGePoint2d at;
            (void)filer->readPoint2d(at);
            // The new vertex starts with default bulge and widths, and the groups that follow fill
            // it in through back().
            m_vertices.push_back(Vertex{at});
            break;
        }
        case 38:
            m_elevation = fields::realOf(filer);
            break;
        case 39:
            m_thickness = fields::realOf(filer);
            break;
        case 40:
            // A width that arrives before the first point has no vertex to belong to and is
            // dropped.
            if (!m_vertices.empty())
                m_vertices.back().startWidth = fields::realOf(filer);
            break;
        case 41:
            if (!m_vertices.empty())
                m_vertices.back().endWidth = fields::realOf(filer);
            break;
        case 42:
            // A bulge is kept only if it is finite and a vertex exists; otherwise the vertex keeps
            // the value it had.
            if (const double bulge = fields::realOf(filer);
                !m_vertices.empty() && std::isfinite(bulge))
                m_vertices.back().bulge = bulge;
            break;
        case 43:
            // The comparison is false for NaN as well as for negative values, so either leaves the
            // previous constant width in place.
            if (const double width = fields::realOf(filer); width >= 0.0)
                m_constantWidth = width;
            break;
        case 70:
            // Only the lowest bit means closed, so a flag value of 129 reads as closed and 128 as
            // open.
            m_closed = (fields::shortOf(filer) & 1) != 0;
            break;
        case 210:
            m_normal = fields::sanitizedNormal(fields::vectorOf(filer));
            break;
        default:
            break;
        }
    });
}
