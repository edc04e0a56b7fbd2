// Multiline text: properties, measurement, transform, filing.
#include "platform/cad/db/entities/AcDbMText.h"

#include "platform/cad/db/AcDbDwgFiler.h"
#include "platform/cad/db/AcDbExtents.h"
#include "platform/cad/db/entities/DxfFields.h"
#include "platform/cad/db/entities/TextMetrics.h"
#include "platform/cad/ge/AcGeMatrix3d.h"
#include "platform/cad/ge/Angles.h"
#include "platform/cad/ge/Ocs.h"

#include <algorithm>

#include <cmath>

// Keeps a block of text as a location, a unit normal, a unit direction in the plane of that
// normal, and raw contents with height, width and spacing. The text's vertical is not stored: it
// is worked out as normal cross direction where it is needed. The setters for normal, direction
// and rotation therefore keep the two vectors at right angles. Measured sizes come from the shared
// text metrics at each call, and the extents build on them. DWG filing goes by field order, while
// DXF reading gathers groups in any order and settles contents, style and direction at the end.
ACRX_DXF_DEFINE_MEMBERS(AcDbMText, AcDbEntity, 0, MTEXT, "ObjectDBX Classes")
static const cad::rx::LoadRegistration kRegisterMText(&AcDbMText::rxInit);

namespace fields = cad::dxf_fields;

AcDbMText::AcDbMText() = default;
AcDbMText::~AcDbMText() = default;

AcGePoint3d AcDbMText::location() const {
    assertReadEnabled();
    return m_location;
}

Acad::ErrorStatus AcDbMText::setLocation(const AcGePoint3d& point) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_location = point;
    return Acad::eOk;
}

AcGeVector3d AcDbMText::normal() const {
    assertReadEnabled();
    return m_normal;
}

Acad::ErrorStatus AcDbMText::setNormal(const AcGeVector3d& normal) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    if (normal.isZeroLength())
        return Acad::eInvalidInput;
    m_normal = normal.normal();
    // Keep the direction in the new plane.
    AcGeVector3d inPlane = m_direction - m_normal * m_direction.dotProduct(m_normal);
    // If the old direction runs along the new normal, nothing of it is left in the plane, and the
    // x axis of the object coordinate system takes its place.
    m_direction = inPlane.isZeroLength() ? cad::ocsAxes(m_normal)->xAxis : inPlane.normal();
    return Acad::eOk;
}

AcGeVector3d AcDbMText::direction() const {
    assertReadEnabled();
    return m_direction;
}

Acad::ErrorStatus AcDbMText::setDirection(const AcGeVector3d& direction) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    // Takes away the part along the normal. With normal Z, (3, 4, 5) becomes (3, 4, 0) and is
    // stored as (0.6, 0.8, 0). A direction along the normal leaves nothing and is refused.
    AcGeVector3d inPlane = direction - m_normal * direction.dotProduct(m_normal);
    if (inPlane.isZeroLength())
        return Acad::eInvalidInput;
    m_direction = inPlane.normal();
    return Acad::eOk;
}

// The angle is not stored but measured from the direction, against the x axis of the object
// coordinate system that belongs to the normal. Changing the normal can therefore change the
// rotation.
double AcDbMText::rotation() const {
    assertReadEnabled();
    AcGeVector3d ocs = cad::wcsToEcs(m_direction, m_normal).value_or(m_direction);
    return cad::normalizeAngle(std::atan2(ocs.y, ocs.x));
}

// The reverse of rotation(): the angle, in radians, becomes a vector in object coordinates and is
// then turned into the world. With normal Z, a quarter turn gives direction (0, 1, 0).
Acad::ErrorStatus AcDbMText::setRotation(double angle) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    if (!std::isfinite(angle))
        return Acad::eInvalidInput;
    AcGeVector3d ocs(std::cos(angle), std::sin(angle), 0.0);
    m_direction = cad::ecsToWcs(ocs, m_normal).value_or(ocs).normal();
    return Acad::eOk;
}

double AcDbMText::textHeight() const {
    assertReadEnabled();
    return m_height;
}

Acad::ErrorStatus AcDbMText::setTextHeight(double height) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    // The negated comparison catches NaN as well as zero and negative heights; infinity needs the
    // second test.
    if (!(height > 0.0) || !std::isfinite(height))
        return Acad::eInvalidInput;
    m_height = height;
    return Acad::eOk;
}

double AcDbMText::width() const {
    assertReadEnabled();
    return m_width;
}

Acad::ErrorStatus AcDbMText::setWidth(double width) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    // Zero is allowed and means that no width is set: getGeomExtents then measures the text
    // instead.
    if (!(width >= 0.0) || !std::isfinite(width))
        return Acad::eInvalidInput;
    m_width = width;
    return Acad::eOk;
}

AcDbMText::AttachmentPoint AcDbMText::attachment() const {
    assertReadEnabled();
    return static_cast<AttachmentPoint>(m_attachment);
}

Acad::ErrorStatus AcDbMText::setAttachment(AttachmentPoint attachment) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    // Extents and leader alignment split this number into row and column, so it has to stay within
    // 1 to 9.
    if (attachment < kTopLeft || attachment > kBottomRight)
        return Acad::eInvalidInput;
    m_attachment = static_cast<Adesk::UInt8>(attachment);
    return Acad::eOk;
}

double AcDbMText::lineSpacingFactor() const {
    assertReadEnabled();
    return m_lineSpacing;
}

Acad::ErrorStatus AcDbMText::setLineSpacingFactor(double factor) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    // The DXF reader applies the same bounds, so a change here belongs there too. NaN fails both
    // comparisons and is refused.
    if (!(factor >= 0.25 && factor <= 4.0))
        return Acad::eInvalidInput;
    m_lineSpacing = factor;
    return Acad::eOk;
}

AcDbObjectId AcDbMText::textStyle() const {
    assertReadEnabled();
    return m_style;
}

Acad::ErrorStatus AcDbMText::setTextStyle(AcDbObjectId styleId) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_style = styleId;
    return Acad::eOk;
}

// Returns a new copy that the caller owns and frees with acutDelString. contentsConst() lends the
// text's own buffer instead, which may no longer be valid once the contents change.
char* AcDbMText::contents() const {
    assertReadEnabled();
    return acutNewString(m_contents.c_str());
}

const char* AcDbMText::contentsConst() const {
    assertReadEnabled();
    return m_contents.c_str();
}

// Returns the length in bytes, not characters. A null pointer empties the text, so 0 comes back
// for empty contents as well as for an object not open for write.
int AcDbMText::setContents(const char* text) {
    if (assertWriteEnabled() != Acad::eOk)
        return 0;
    m_contents = text ? text : "";
    return static_cast<int>(m_contents.size());
}

// When the metrics give no result, one text height stands in for the block's height; actualWidth()
// falls back to 0.
double AcDbMText::actualHeight() const {
    assertReadEnabled();
    return cad::textMetrics()
        .mtextHeight(database(), m_style, m_contents, m_height, m_width, m_lineSpacing)
        .value_or(m_height);
}

double AcDbMText::actualWidth() const {
    assertReadEnabled();
    return cad::textMetrics()
        .mtextWidth(database(), m_style, m_contents, m_height, m_width, m_lineSpacing)
        .value_or(0.0);
}

Acad::ErrorStatus AcDbMText::transformBy(const AcGeMatrix3d& xform) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    AcGeVector3d up = m_normal.crossProduct(m_direction);
    AcGeVector3d newAlong = xform * m_direction;
    AcGeVector3d newUp = xform * up;
    // These checks come before any member changes, so a refused matrix leaves the text as it was.
    if (newAlong.isZeroLength() || newUp.isZeroLength())
        return Acad::eCannotScaleNonUniformly;
    AcGeVector3d newNormal = (xform * m_normal);
    if (newNormal.isZeroLength())
        return Acad::eCannotScaleNonUniformly;
    m_location = xform * m_location;
    m_normal = newNormal.normal();
    // Mirrored multiline text stays readable, as single-line text does.
    if (xform.det() < 0.0) {
        // Example: mirroring X text in the Y axis turns its direction to (-1, 0, 0) while the
        // normal stays Z. The x in object coordinates is negative, so the direction is flipped
        // back to (1, 0, 0) and the text reads from left to right.
        AcGeVector3d ocs = cad::wcsToEcs(newAlong, m_normal).value_or(newAlong);
        if (ocs.x < 0.0)
            newAlong = -newAlong;
    }
    // A skewing matrix can tilt the direction out of the new plane, so the part along the normal
    // is removed again.
    m_direction = (newAlong - m_normal * newAlong.dotProduct(m_normal)).normal();
    // Both old axes have length 1, so the lengths of their images are the scales. Under an even
    // scale of 2, height 2.5 becomes 5 and width 10 becomes 20. An uneven scale changes the two
    // separately.
    m_height *= newUp.length();
    m_width *= newAlong.length();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::getGeomExtents(AcDbExtents& extents) const {
    if (Acad::ErrorStatus es = assertReadEnabled(); es != Acad::eOk)
        return es;
    double height = actualHeight();
    double width = m_width > 0.0 ? m_width : actualWidth();
    // Attachment 1 to 9 splits into column 0 to 2 from the left and row 0 to 2 from the top. For
    // 9, with a width of 10 and a height of 4, column and row are 2, so left is -10 and top is 4:
    // the block lies to the left of and above its location.
    int column = (m_attachment - 1) % 3;
    int row = (m_attachment - 1) / 3;
    double left = -width * column / 2.0;
    double top = height * row / 2.0;
    AcGeVector3d up = m_normal.crossProduct(m_direction);
    AcDbExtents result;
    // All four corners are needed, because turned text can have its outermost points on either
    // diagonal.
    for (double x : {left, left + width})
        for (double y : {top, top - height})
            result.addPoint(m_location + m_direction * x + up * y);
    extents = result;
    return Acad::eOk;
}

// DWG, after AcDbEntity: location, normal, direction, height, width, line
// spacing, attachment (UInt8), style (hard pointer), contents.
Acad::ErrorStatus AcDbMText::dwgOutFields(AcDbDwgFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbEntity::dwgOutFields(filer); es != Acad::eOk)
        return es;
    filer->writePoint3d(m_location);
    filer->writeVector3d(m_normal);
    filer->writeVector3d(m_direction);
    filer->writeDouble(m_height);
    filer->writeDouble(m_width);
    filer->writeDouble(m_lineSpacing);
    filer->writeUInt8(m_attachment);
    filer->writeHardPointerId(m_style);
    filer->writeString(m_contents);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbMText::dwgInFields(AcDbDwgFiler* filer) {
    if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(filer); es != Acad::eOk)
        return es;
    AcDbHardPointerId style;
    filer->readPoint3d(&m_location);
    filer->readVector3d(&m_normal);
    filer->readVector3d(&m_direction);
    filer->readDouble(&m_height);
    filer->readDouble(&m_width);
    filer->readDouble(&m_lineSpacing);
    filer->readUInt8(&m_attachment);
    filer->readHardPointerId(&style);
    filer->readString(m_contents);
    m_style = style;
    return filer->filerStatus();
}

/// Where to cut contents into chunks of at most `limit` bytes without
/// splitting a UTF-8 sequence, so each chunk converts to the file's code
/// page on its own.
static std::size_t chunkEnd(const std::string& text, std::size_t start, std::size_t limit) {
    std::size_t end = std::min(text.size(), start + limit);
    // Bytes of the form 10xxxxxx continue a UTF-8 character. The test looks at the first byte
    // after the cut: if a two-byte character starts at byte 249, byte 250 continues it, and the
    // cut moves back to 249.
    while (end < text.size() && end > start &&
           (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    // If the step back reached the start, the cut is made at the limit after all. An empty chunk
    // would keep the loop in dxfOutFields from ever ending.
    return end > start ? end : std::min(text.size(), start + limit);
}

// DXF subclass "AcDbMText": 10 location (world), 40 height, 41 width, 71
// attachment, 72 drawing direction (1, left to right), the contents as 3
// groups of 250 bytes and a last 1 group, 7 style name, 210 normal, 11
// direction (world), 73 line spacing style (1, at least), 44 line spacing.
Acad::ErrorStatus AcDbMText::dxfOutFields(AcDbDxfFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer); es != Acad::eOk)
        return es;
    filer->writeItem(AcDb::kDxfSubclass, "AcDbMText");
    filer->writeItem(AcDb::kDxfXCoord, m_location);
    filer->writeItem(AcDb::kDxfTxtSize, m_height);
    filer->writeItem(static_cast<AcDb::DxfCode>(41), m_width);
    filer->writeItem(static_cast<AcDb::DxfCode>(71), static_cast<Adesk::Int16>(m_attachment));
    filer->writeItem(static_cast<AcDb::DxfCode>(72), static_cast<Adesk::Int16>(1));
    constexpr std::size_t kChunk = 250;
    std::size_t start = 0;
    // Exactly 250 bytes left still fit the last group. For example, 600 plain ASCII bytes go out
    // as 250 and 250 in groups 3 and 100 in group 1. Empty contents write just an empty group 1.
    while (m_contents.size() - start > kChunk) {
        std::size_t end = chunkEnd(m_contents, start, kChunk);
        filer->writeItem(AcDb::kDxfAttributePrompt, m_contents.substr(start, end - start).c_str());
        start = end;
    }
    filer->writeItem(AcDb::kDxfText, m_contents.substr(start).c_str());
    std::string style = fields::recordName(m_style);
    filer->writeItem(AcDb::kDxfTextStyleName, style.empty() ? "STANDARD" : style.c_str());
    fields::writeNormal(filer, m_normal);
    filer->writeItem(static_cast<AcDb::DxfCode>(11), m_direction);
    filer->writeItem(static_cast<AcDb::DxfCode>(73), static_cast<Adesk::Int16>(1));
    filer->writeItem(static_cast<AcDb::DxfCode>(44), m_lineSpacing);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbMText::dxfInFields(AcDbDxfFiler* filer) {
    if (Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer); es != Acad::eOk)
        return es;
    if (!filer->atSubclassData("AcDbMText"))
        return Acad::eBadDxfSequence;
    // Groups may come in any order, and the direction depends on the normal, so these parts wait
    // in locals until all groups have been read.
    std::string chunks;
    std::string last;
    bool haveDirection = false;
    double rotation = 0.0;
    AcGeVector3d direction = AcGeVector3d::kXAxis;
    // A text without a style group is in the drawing's "STANDARD" style.
    std::string styleName = "STANDARD";
    Acad::ErrorStatus es = fields::readSubclassGroups(filer, [&](int code) {
        switch (code) {
        case 1:
            // A repeated group 1 replaces the one before, whereas the 3 groups add up in file
            // order.
            last.clear();
            (void)filer->readString(last);
            break;
        case 3:
            chunks += fields::textOf(filer);
            break;
        case 7:
            styleName.clear();
            (void)filer->readString(styleName);
            break;
        case 10:
            m_location = fields::pointOf(filer);
            break;
        case 11:
            direction = fields::vectorOf(filer);
            // A zero vector counts as no direction at all, so the rotation from group 50 is used
            // instead.
            haveDirection = !direction.isZeroLength();
            break;
        case 40:
            // A height that is not finite and above zero is passed over and the present one stays.
            // Width, spacing and attachment are guarded in the same way by their own ranges.
            if (const double height = fields::realOf(filer); height > 0.0 && std::isfinite(height))
                m_height = height;
            break;
        case 41:
            if (const double width = fields::realOf(filer); width >= 0.0 && std::isfinite(width))
                m_width = width;
            break;
        case 44:
            if (const double spacing = fields::realOf(filer); spacing >= 0.25 && spacing <= 4.0)
                m_lineSpacing = spacing;
            break;
        case 50:
            rotation = fields::radians(fields::realOf(filer));
            break;
        case 71:
            if (const int attachment = fields::shortOf(filer); attachment >= 1 && attachment <= 9)
                m_attachment = static_cast<Adesk::UInt8>(attachment);
            break;
        case 210:
            m_normal = fields::sanitizedNormal(fields::vectorOf(filer));
            break;
        default:
            break;
        }
    });
    // Group 1 is the tail of the text wherever it stood in the file. These last steps run even
    // when reading ended with an error, which is returned at the end.
    m_contents = chunks + last;
    m_style = fields::textStyleId(filer->database(), styleName);
    AcGeVector3d ocs(std::cos(rotation), std::sin(rotation), 0.0);
    // An explicit direction wins over a rotation, whichever came first. With neither, the rotation
    // is 0 and the text runs along the x axis of its object coordinate system.
    AcGeVector3d chosen = haveDirection ? direction : cad::ecsToWcs(ocs, m_normal).value_or(ocs);
    // The file's direction need not lie in the plane of its normal, so it is projected and made
    // unit as in setNormal().
    AcGeVector3d inPlane = chosen - m_normal * chosen.dotProduct(m_normal);
    m_direction = inPlane.isZeroLength() ? cad::ocsAxes(m_normal)->xAxis : inPlane.normal();
    return es;
}
