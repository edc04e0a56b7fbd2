// Single-line text: properties, placement by justification, transform,
// extents and filing.
#include "platform/cad/db/entities/AcDbText.h"

#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbDwgFiler.h"
#include "platform/cad/db/AcDbExtents.h"
#include "platform/cad/db/DbInternals.h"
#include "platform/cad/db/entities/DxfFields.h"
#include "platform/cad/db/entities/TextMetrics.h"
#include "platform/cad/db/persist/FileDwgFiler.h"
#include "platform/cad/ge/AcGeMatrix3d.h"
#include "platform/cad/ge/Angles.h"
#include "platform/cad/ge/Ocs.h"
#include "platform/cad/rx/adsdef.h"

#include <cmath>
#include <numbers>
#include <optional>

// Stores one line of text and works out where and how large it is drawn. Two justification modes
// decide how the position and the alignment point are used; adjustAlignment measures the string
// and moves the position or, for aligned and fit text, sets the rotation and size. The setters
// store values without moving anything, so adjustAlignment has to be called after a change to the
// string, size or justification. getGeomExtents measures afresh, transformBy rebuilds the angle
// and sizes from mapped vectors, and the filing methods carry the same members through DWG and
// DXF.
ACRX_DXF_DEFINE_MEMBERS(AcDbText, AcDbEntity, 0, TEXT, "ObjectDBX Classes")
static const cad::rx::LoadRegistration kRegisterText(&AcDbText::rxInit);

namespace fields = cad::dxf_fields;

AcDbText::AcDbText() = default;

// The alignment point starts equal to the position, so the two agree until one is changed. A
// height that is not positive and finite, such as the default argument of 0, leaves the member at
// its initial 0.2.
AcDbText::AcDbText(const AcGePoint3d& position, const char* text, AcDbObjectId style, double height,
                   double rotation)
    : m_position(position), m_alignment(position), m_rotation(rotation), m_style(style),
      m_string(text ? text : "") {
    if (height > 0.0 && std::isfinite(height))
        m_height = height;
}

AcDbText::~AcDbText() = default;

AcGePoint3d AcDbText::position() const {
    assertReadEnabled();
    return m_position;
}

Acad::ErrorStatus AcDbText::setPosition(const AcGePoint3d& position) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_position = position;
    return Acad::eOk;
}

AcGePoint3d AcDbText::alignmentPoint() const {
    assertReadEnabled();
    return m_alignment;
}

Acad::ErrorStatus AcDbText::setAlignmentPoint(const AcGePoint3d& point) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_alignment = point;
    return Acad::eOk;
}

// True for left with baseline, the pair for which adjustAlignment changes nothing and DXF output
// leaves out the alignment point.
Adesk::Boolean AcDbText::isDefaultAlignment() const {
    assertReadEnabled();
    return m_horizontal == AcDb::kTextLeft && m_vertical == AcDb::kTextBase;
}

AcGeVector3d AcDbText::normal() const {
    assertReadEnabled();
    return m_normal;
}

Acad::ErrorStatus AcDbText::setNormal(const AcGeVector3d& normal) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    if (normal.isZeroLength() || !std::isfinite(normal.x) || !std::isfinite(normal.y) ||
        !std::isfinite(normal.z))
        return Acad::eInvalidInput;
    // Kept at length 1, so (0, 0, 2) is stored as (0, 0, 1). transformBy relies on this when it
    // scales the thickness by the length of the mapped normal.
    m_normal = normal.normal();
    return Acad::eOk;
}

double AcDbText::thickness() const {
    assertReadEnabled();
    return m_thickness;
}

Acad::ErrorStatus AcDbText::setThickness(double thickness) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_thickness = thickness;
    return Acad::eOk;
}

double AcDbText::oblique() const {
    assertReadEnabled();
    return m_oblique;
}

Acad::ErrorStatus AcDbText::setOblique(double angle) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    if (!std::isfinite(angle))
        return Acad::eInvalidInput;
    m_oblique = angle;
    return Acad::eOk;
}

double AcDbText::rotation() const {
    assertReadEnabled();
    return m_rotation;
}

Acad::ErrorStatus AcDbText::setRotation(double angle) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    // The angle is in radians within the text's own plane. An infinite or NaN value would spread
    // through std::cos and std::sin into direction and each point computed from it.
    if (!std::isfinite(angle))
        return Acad::eInvalidInput;
    m_rotation = angle;
    return Acad::eOk;
}

double AcDbText::height() const {
    assertReadEnabled();
    return m_height;
}

Acad::ErrorStatus AcDbText::setHeight(double height) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    // The negated comparison also refuses NaN, for which height > 0.0 is false.
    if (!(height > 0.0) || !std::isfinite(height))
        return Acad::eInvalidInput;
    m_height = height;
    return Acad::eOk;
}

double AcDbText::widthFactor() const {
    assertReadEnabled();
    return m_widthFactor;
}

Acad::ErrorStatus AcDbText::setWidthFactor(double factor) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    // A factor of zero would give transformBy a baseline vector without length, and it would then
    // refuse every matrix.
    if (!(factor > 0.0) || !std::isfinite(factor))
        return Acad::eInvalidInput;
    m_widthFactor = factor;
    return Acad::eOk;
}

Adesk::Int16 AcDbText::generationFlags() const {
    assertReadEnabled();
    return m_generation;
}

Acad::ErrorStatus AcDbText::setGenerationFlags(Adesk::Int16 flags) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    // Keeps bits 2 and 4 and drops the rest: 7 is stored as 6, and 1 as 0.
    m_generation = flags & 6;
    return Acad::eOk;
}

Adesk::Boolean AcDbText::isMirroredInX() const {
    assertReadEnabled();
    return (m_generation & 2) != 0;
}

Adesk::Boolean AcDbText::isMirroredInY() const {
    assertReadEnabled();
    return (m_generation & 4) != 0;
}

AcDb::TextHorzMode AcDbText::horizontalMode() const {
    assertReadEnabled();
    return static_cast<AcDb::TextHorzMode>(m_horizontal);
}

Acad::ErrorStatus AcDbText::setHorizontalMode(AcDb::TextHorzMode mode) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    if (mode < AcDb::kTextLeft || mode > AcDb::kTextFit)
        return Acad::eInvalidInput;
    m_horizontal = static_cast<Adesk::UInt8>(mode);
    return Acad::eOk;
}

AcDb::TextVertMode AcDbText::verticalMode() const {
    assertReadEnabled();
    return static_cast<AcDb::TextVertMode>(m_vertical);
}

Acad::ErrorStatus AcDbText::setVerticalMode(AcDb::TextVertMode mode) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    if (mode < AcDb::kTextBase || mode > AcDb::kTextTop)
        return Acad::eInvalidInput;
    m_vertical = static_cast<Adesk::UInt8>(mode);
    return Acad::eOk;
}

// Makes no write check and returns no status: a bad value in a file does not stop the load. For
// example 3 is kept, while 4 and -1 become 0.
void AcDbText::setVerticalModeFromFile(int mode) {
    m_vertical = static_cast<Adesk::UInt8>(mode >= 0 && mode <= 3 ? mode : 0);
}

AcDbObjectId AcDbText::textStyle() const {
    assertReadEnabled();
    return m_style;
}

Acad::ErrorStatus AcDbText::setTextStyle(AcDbObjectId styleId) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_style = styleId;
    return Acad::eOk;
}

char* AcDbText::textString() const {
    assertReadEnabled();
    return acutNewString(m_string.c_str());
}

const char* AcDbText::textStringConst() const {
    assertReadEnabled();
    return m_string.c_str();
}

Acad::ErrorStatus AcDbText::setTextString(const char* text) {
    // The undo engine keeps the old string alone when that is the first
    // change of the open (a stamp rewrite changes thousands of texts'
    // strings and nothing else), and the whole text when more follows.
    if (!isWriteEnabled())
        return assertWriteEnabled(); // the protocol's complaint and status
    // The old string is handed over before the assignment below replaces it; in the other order
    // the undo record would receive the new text.
    cad::DbInternals::assertWriteForTextString(*this, m_string);
    // A std::string must not be built from a null pointer, hence the test.
    m_string = text ? text : "";
    return Acad::eOk;
}

// The rotation gives a vector in the text's own plane, which ecsToWcs then expresses in world
// axes. If the conversion yields nothing, the unconverted vector is returned.
AcGeVector3d AcDbText::direction() const {
    AcGeVector3d ocs(std::cos(m_rotation), std::sin(m_rotation), 0.0);
    return cad::ecsToWcs(ocs, m_normal).value_or(ocs);
}

// The order of the cross product matters: with normal (0, 0, 1) and rotation 0, (0, 0, 1) x (1, 0,
// 0) gives (0, 1, 0). Swapped, up would point down.
AcGeVector3d AcDbText::upDirection() const {
    return m_normal.crossProduct(direction()).normal();
}

namespace {

/// Where the baseline of a justified text starts, from its alignment point
/// and the measured box of its string.
AcGePoint3d justifiedStart(const AcGePoint3d& alignment, int horizontal, int vertical,
                           double height, const cad::TextBox2d& box, std::optional<double> descent,
                           const AcGeVector3d& along, const AcGeVector3d& up) {
    // x and y are offsets from the alignment point along the baseline and up vectors. For a box
    // from x = 1 to x = 9, centered text gets x = -(1 + 4) = -5 and right-justified text x = -9,
    // which puts the middle or the right edge of the box on the point.
    double width = box.upperRight.x - box.lowerLeft.x;
    double x = 0.0;
    double y = 0.0;
    switch (horizontal) {
    case AcDb::kTextCenter:
        x = -(box.lowerLeft.x + width / 2.0);
        break;
    case AcDb::kTextRight:
        x = -box.upperRight.x;
        break;
    case AcDb::kTextMid:
        x = -(box.lowerLeft.x + width / 2.0);
        // Uses half the text height and not half the box, so the letters in the string do not
        // shift it up or down.
        y = -height / 2.0;
        break;
    default:
        break;
    }
    // Middle has already set y, so the vertical mode has no effect on it.
    if (horizontal != AcDb::kTextMid) {
        switch (vertical) {
        case AcDb::kTextBottom:
            // A positive y lifts the baseline above the alignment point. The descent is asked for
            // by style and height alone, so it does not vary with the string; without it the box
            // decides, and a box bottom at -0.5 gives y = 0.5.
            y = descent ? *descent : -box.lowerLeft.y;
            break;
        case AcDb::kTextVertMid:
            y = -height / 2.0;
            break;
        case AcDb::kTextTop:
            y = -height;
            break;
        default:
            break;
        }
    }
    return alignment + along * x + up * y;
}

} // namespace

Acad::ErrorStatus AcDbText::adjustAlignment(const AcDbDatabase* db) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    if (m_horizontal == AcDb::kTextLeft && m_vertical == AcDb::kTextBase)
        return Acad::eOk;
    // Passing a database lets the text be measured against a drawing other than its own.
    const AcDbDatabase* source = db ? db : database();
    if (m_horizontal == AcDb::kTextAlign || m_horizontal == AcDb::kTextFit) {
        // Both points go to object coordinates so that the angle and distance are taken in the
        // text's plane; a difference in z is ignored.
        AcGePoint3d start = fields::toOcs(m_position, m_normal);
        AcGePoint3d end = fields::toOcs(m_alignment, m_normal);
        double length = std::hypot(end.x - start.x, end.y - start.y);
        // Coinciding ends give neither a direction nor a length to fill, so rotation and sizes
        // stay as they are.
        if (length <= 0.0)
            return Acad::eOk;
        m_rotation = std::atan2(end.y - start.y, end.x - start.x);
        auto box = cad::textMetrics().textBox(source, m_style, m_string, m_height, m_widthFactor,
                                              m_oblique);
        double width = box ? box->upperRight.x - box->lowerLeft.x : 0.0;
        // The width was measured at the current height and width factor, so the ratio corrects
        // those values. With a width of 10 and 15 between the points, aligned text of height 2
        // becomes 3 high, while fit text of width factor 1 gets 1.5. A zero or unmeasured width
        // keeps the size and avoids a division by zero.
        if (width > 0.0) {
            if (m_horizontal == AcDb::kTextAlign)
                m_height *= length / width;
            else
                m_widthFactor *= length / width;
        }
        return Acad::eOk;
    }
    auto box =
        cad::textMetrics().textBox(source, m_style, m_string, m_height, m_widthFactor, m_oblique);
    if (!box)
        return Acad::eInvalidInput;
    // Starts from the alignment point and not from the old position, so repeated calls do not add
    // up.
    m_position = justifiedStart(m_alignment, m_horizontal, m_vertical, m_height, *box,
                                cad::textMetrics().descent(source, m_style, m_height), direction(),
                                upDirection());
    return Acad::eOk;
}

// Maps the baseline and up vectors at the text's real size, then reads the new angle, height and
// width factor back from the results. Each refusal returns before a member is written, so a failed
// transform leaves the text unchanged.
Acad::ErrorStatus AcDbText::transformBy(const AcGeMatrix3d& xform) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    // direction and upDirection use the current normal and rotation, so both vectors are taken
    // before those members change.
    AcGeVector3d along = direction() * m_widthFactor * m_height;
    AcGeVector3d up = upDirection() * m_height;
    AcGeVector3d newAlong = xform * along;
    AcGeVector3d newUp = xform * up;
    AcGeVector3d newNormal = newAlong.crossProduct(newUp);
    // Baseline and up have become parallel or zero, as when the matrix flattens the text to a
    // line, and no plane is left to draw in.
    if (newNormal.isZeroLength())
        return Acad::eCannotScaleNonUniformly;
    newNormal = newNormal.normal();
    // A mirror would draw the string backwards; with MIRRTEXT off (the
    // default) the text stays readable, as CAD hosts keep it: its normal
    // keeps facing the viewer and its baseline runs left to right in the new
    // place.
    bool mirrored = xform.det() < 0.0;
    if (mirrored) {
        // Under a mirror the cross product faces the other way: flipping x gives (-1, 0, 0) x (0,
        // 1, 0) = (0, 0, -1). The old normal is mapped instead, and negated if it ends up facing
        // away from its former direction.
        newNormal = xform * m_normal;
        if (newNormal.isZeroLength())
            return Acad::eCannotScaleNonUniformly;
        newNormal = newNormal.normal();
        if (newNormal.dotProduct(m_normal) < 0.0)
            newNormal = -newNormal;
    }
    double newHeight = newUp.length();
    double newWidth = newAlong.length();
    if (!(newHeight > 0.0) || !(newWidth > 0.0))
        return Acad::eCannotScaleNonUniformly;
    AcGeVector3d alongOcs = cad::wcsToEcs(newAlong, newNormal).value_or(newAlong);
    double rotation = std::atan2(alongOcs.y, alongOcs.x);
    // With MIRRTEXT on the drawing wants the mirror image: the baseline runs
    // the other way and the glyphs are drawn backwards, which together give
    // the reflected text.
    const AcDbDatabase* db = database();
    bool mirrorImage = mirrored && db != nullptr && db->mirrtext();
    // Take rotation 0 mirrored from x to -x: atan2 gives pi, and the added half turn makes a full
    // turn, the same as 0, now with backwards glyphs. The bit is toggled, not set, so a second
    // mirror makes the glyphs run forwards again.
    if (mirrorImage) {
        rotation += std::numbers::pi;
        m_generation ^= 2;
    } else if (mirrored && alongOcs.x < 0.0) {
        // With MIRRTEXT off, only a baseline pointing towards negative x is turned round. Text at
        // rotation 0 mirrored from y to -y keeps its angle.
        rotation += std::numbers::pi;
    }
    // Needs the old normal, so it must run before m_normal is replaced. The thickness grows by as
    // much as the matrix stretches that direction.
    m_thickness *= (xform * m_normal).length();
    m_position = xform * m_position;
    m_alignment = xform * m_alignment;
    m_normal = newNormal;
    m_rotation = cad::normalizeAngle(rotation);
    // Height 2 with factor 0.5 gives a baseline vector of length 1 and an up vector of length 2.
    // Stretched three times along the baseline only, they give 3 / 2 = 1.5 at an unchanged height
    // of 2.
    m_widthFactor = newWidth / newHeight;
    m_height = newHeight;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbText::getGeomExtents(AcDbExtents& extents) const {
    if (Acad::ErrorStatus es = assertReadEnabled(); es != Acad::eOk)
        return es;
    auto box = cad::textMetrics().textBox(database(), m_style, m_string, m_height, m_widthFactor,
                                          m_oblique);
    if (!box)
        return Acad::eInvalidExtents;
    AcGePoint3d start = m_position;
    // Text placed by its alignment point gets its start computed again, so in those modes the
    // result does not depend on adjustAlignment having run. Aligned and fit text starts at the
    // stored position.
    if (m_horizontal != AcDb::kTextLeft || m_vertical != AcDb::kTextBase) {
        if (m_horizontal != AcDb::kTextAlign && m_horizontal != AcDb::kTextFit)
            start = justifiedStart(m_alignment, m_horizontal, m_vertical, m_height, *box,
                                   cad::textMetrics().descent(database(), m_style, m_height),
                                   direction(), upDirection());
    }
    AcGeVector3d along = direction();
    AcGeVector3d up = upDirection();
    AcDbExtents result;
    // Rotated text needs all four corners. A box 4 wide and 1 high turned by 45 degrees reaches x
    // = 2.83 at its lower right corner but only 2.12 at its upper right.
    for (double x : {box->lowerLeft.x, box->upperRight.x})
        for (double y : {box->lowerLeft.y, box->upperRight.y})
            result.addPoint(start + along * x + up * y);
    // Replaces the caller's extents instead of adding to them; the failing returns above leave
    // them untouched.
    extents = result;
    return Acad::eOk;
}

// DWG record, after AcDbEntity: position, alignment point, normal (points
// and vector), thickness, height, rotation, width factor, oblique (doubles),
// style (hard pointer), string, generation flags (Int16), horizontal and
// vertical mode (UInt8 each).
Acad::ErrorStatus AcDbText::dwgOutFields(AcDbDwgFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbEntity::dwgOutFields(filer); es != Acad::eOk)
        return es;
    // One generic lambda serves both filer types, so the native writer and the other filers get
    // the same fields in the same order.
    auto file = [this](auto& f) {
        f.writePoint3d(m_position);
        f.writePoint3d(m_alignment);
        f.writeVector3d(m_normal);
        f.writeDouble(m_thickness);
        f.writeDouble(m_height);
        f.writeDouble(m_rotation);
        f.writeDouble(m_widthFactor);
        f.writeDouble(m_oblique);
        f.writeHardPointerId(m_style);
        f.writeString(m_string);
        f.writeInt16(m_generation);
        f.writeUInt8(m_horizontal);
        f.writeUInt8(m_vertical);
    };
    if (cad::persist::FileDwgFiler* native = filer->nativeFileWriter())
        file(*native);
    else
        file(*filer);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbText::dwgInFields(AcDbDwgFiler* filer) {
    if (Acad::ErrorStatus es = AcDbEntity::dwgInFields(filer); es != Acad::eOk)
        return es;
    AcDbHardPointerId style;
    // The values carry no codes, so a field added, dropped or moved here needs the same change in
    // dwgOutFields.
    filer->readPoint3d(&m_position);
    filer->readPoint3d(&m_alignment);
    filer->readVector3d(&m_normal);
    filer->readDouble(&m_thickness);
    filer->readDouble(&m_height);
    filer->readDouble(&m_rotation);
    filer->readDouble(&m_widthFactor);
    filer->readDouble(&m_oblique);
    filer->readHardPointerId(&style);
    filer->readString(m_string);
    filer->readInt16(&m_generation);
    filer->readUInt8(&m_horizontal);
    filer->readUInt8(&m_vertical);
    m_style = style;
    return filer->filerStatus();
}

// DXF subclass "AcDbText": 39 thickness, 10 position (object coordinates),
// 40 height, 1 string, 50 rotation, 41 width factor, 51 oblique (degrees),
// 7 style name, 71 generation, 72 horizontal mode, 11 alignment point,
// 210 normal; optional groups are left out at their defaults, as the
// format allows. TEXT closes with a second "AcDbText" holding 73, the
// vertical mode; attributes and their definitions carry it in their own
// subclass.
Acad::ErrorStatus AcDbText::dxfOutTextFields(AcDbDxfFiler* filer) const {
    filer->writeItem(AcDb::kDxfSubclass, "AcDbText");
    if (m_thickness != 0.0)
        filer->writeItem(AcDb::kDxfThickness, m_thickness);
    fields::writeOcsPoint(filer, AcDb::kDxfXCoord, m_position, m_normal);
    filer->writeItem(AcDb::kDxfTxtSize, m_height);
    filer->writeItem(AcDb::kDxfText, m_string.c_str());
    if (m_rotation != 0.0)
        filer->writeItem(AcDb::kDxfAngle, fields::degrees(m_rotation));
    if (m_widthFactor != 1.0)
        filer->writeItem(AcDb::kDxfTxtStyleXScale, m_widthFactor);
    if (m_oblique != 0.0)
        filer->writeItem(static_cast<AcDb::DxfCode>(51), fields::degrees(m_oblique));
    std::string style = fields::recordName(m_style);
    // A style without a name is written as STANDARD, which is also what the reader assumes when
    // the group is absent.
    filer->writeItem(AcDb::kDxfTextStyleName, style.empty() ? "STANDARD" : style.c_str());
    if (m_generation != 0)
        filer->writeItem(static_cast<AcDb::DxfCode>(71), m_generation);
    if (m_horizontal != 0)
        filer->writeItem(static_cast<AcDb::DxfCode>(72), static_cast<Adesk::Int16>(m_horizontal));
    // Either mode alone is enough: centered text on the baseline has a vertical mode of 0 and is
    // still placed by this point.
    if (m_horizontal != 0 || m_vertical != 0)
        fields::writeOcsPoint(filer, static_cast<AcDb::DxfCode>(11), m_alignment, m_normal);
    fields::writeNormal(filer, m_normal);
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbText::dxfOutFields(AcDbDxfFiler* filer) const {
    if (Acad::ErrorStatus es = AcDbEntity::dxfOutFields(filer); es != Acad::eOk)
        return es;
    dxfOutTextFields(filer);
    // The marker is written even when the vertical mode is 0 and no group follows it.
    filer->writeItem(AcDb::kDxfSubclass, "AcDbText");
    if (m_vertical != 0)
        filer->writeItem(static_cast<AcDb::DxfCode>(73), static_cast<Adesk::Int16>(m_vertical));
    return filer->filerStatus();
}

// Sets most members as their groups arrive but holds the points, the normal and the style name in
// locals until the end. Group 210 is written after 10 and 11, and the points cannot be turned into
// world coordinates without it.
Acad::ErrorStatus AcDbText::dxfInTextFields(AcDbDxfFiler* filer) {
    if (!filer->atSubclassData("AcDbText"))
        return Acad::eBadDxfSequence;
    AcGePoint3d position;
    AcGePoint3d alignment;
    bool haveAlignment = false;
    AcGeVector3d normal = AcGeVector3d::kZAxis;
    // A text without a style group is in the drawing's "STANDARD" style.
    std::string styleName = "STANDARD";
    Acad::ErrorStatus es = fields::readSubclassGroups(filer, [&](int code) {
        switch (code) {
        case 1:
            m_string.clear();
            (void)filer->readString(m_string);
            break;
        case 7:
            styleName.clear();
            (void)filer->readString(styleName);
            break;
        case 10:
            position = fields::pointOf(filer);
            break;
        case 11:
            alignment = fields::pointOf(filer);
            haveAlignment = true;
            break;
        case 39:
            m_thickness = fields::realOf(filer);
            break;
        case 40:
            // A zero, negative, infinite or NaN height is skipped and the member keeps its value,
            // so the rule of setHeight also holds after a DXF load.
            if (const double height = fields::realOf(filer); height > 0.0 && std::isfinite(height))
                m_height = height;
            break;
        case 41:
            if (const double width = fields::realOf(filer); width > 0.0 && std::isfinite(width))
                m_widthFactor = width;
            break;
        case 50:
            // DXF gives angles in degrees and the members hold radians: 90 becomes about 1.571.
            m_rotation = fields::radians(fields::realOf(filer));
            break;
        case 51:
            m_oblique = fields::radians(fields::realOf(filer));
            break;
        case 71:
            m_generation = fields::shortOf(filer) & 6;
            break;
        case 72: {
            const int horizontal = fields::shortOf(filer);
            m_horizontal =
                static_cast<Adesk::UInt8>(horizontal >= 0 && horizontal <= 5 ? horizontal : 0);
            break;
        }
        case 73:
            // Also taken in the first section, so a record with group 73 there keeps its vertical
            // mode.
            setVerticalModeFromFile(fields::shortOf(filer));
            break;
        case 210:
            normal = fields::sanitizedNormal(fields::vectorOf(filer));
            break;
        default:
            break;
        }
    });
    m_style = fields::textStyleId(filer->database(), styleName);
    m_normal = normal;
    m_position = fields::toWcs(position, normal);
    // Without group 11 the alignment point is set to the position, as in the constructor, and not
    // left at the local's initial value.
    m_alignment = haveAlignment ? fields::toWcs(alignment, normal) : m_position;
    return es;
}

Acad::ErrorStatus AcDbText::dxfInFields(AcDbDxfFiler* filer) {
    if (Acad::ErrorStatus es = AcDbEntity::dxfInFields(filer); es != Acad::eOk)
        return es;
    if (Acad::ErrorStatus es = dxfInTextFields(filer); es != Acad::eOk)
        return es;
    // The closing section is optional; without it the vertical mode stays as the first section
    // left it.
    if (filer->atSubclassData("AcDbText")) {
        return fields::readSubclassGroups(filer, [&](int code) {
            if (code == 73)
                setVerticalModeFromFile(fields::shortOf(filer));
        });
    }
    return filer->filerStatus();
}

// Returns the address of the member itself, so a write through it changes the text with no check.
// The result is null for an object that is not a text.
std::string* cad::DbInternals::textString(AcDbObject& obj) {
    auto* text = AcDbText::cast(&obj);
    return text != nullptr ? &text->m_string : nullptr;
}
