// Single-line text: a string drawn from an insertion point in a text style,
// with justification, height, rotation, width factor and obliquing. The
// base of attributes and attribute definitions.
//
// Points are world coordinates. Which point places the text depends on the
// justification: left/baseline uses the position; aligned and fit use both
// (position at the start, alignment point at the end of the baseline); every
// other mode is placed by its alignment point, and the position follows it.
#pragma once

#include "platform/cad/db/AcDbEntity.h"
#include "platform/cad/ge/AcGePoint3d.h"
#include "platform/cad/ge/AcGeVector3d.h"

#include <string>

namespace AcDb {
enum TextHorzMode {
    kTextLeft = 0,
    kTextCenter = 1,
    kTextRight = 2,
    kTextAlign = 3,
    kTextMid = 4,
    kTextFit = 5,
};
enum TextVertMode {
    kTextBase = 0,
    kTextBottom = 1,
    kTextVertMid = 2,
    kTextTop = 3,
};
} // namespace AcDb

class AcDbText : public AcDbEntity {
    ACRX_DECLARE_MEMBERS(AcDbText);

public:
    AcDbText();
    AcDbText(const AcGePoint3d& position, const char* text,
             AcDbObjectId style = AcDbObjectId::kNull, double height = 0.0, double rotation = 0.0);
    ~AcDbText() override;

    AcGePoint3d position() const;
    Acad::ErrorStatus setPosition(const AcGePoint3d& position);
    AcGePoint3d alignmentPoint() const;
    Acad::ErrorStatus setAlignmentPoint(const AcGePoint3d& point);
    /// True unless the text is left/baseline justified, i.e. when the
    /// alignment point takes part in placing it.
    Adesk::Boolean isDefaultAlignment() const;

    AcGeVector3d normal() const;
    /// eInvalidInput for a zero vector; the normal is kept unit length.
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    double thickness() const;
    Acad::ErrorStatus setThickness(double thickness);
    double oblique() const;
    Acad::ErrorStatus setOblique(double angle);
    double rotation() const;
    Acad::ErrorStatus setRotation(double angle);
    double height() const;
    /// eInvalidInput unless positive and finite.
    Acad::ErrorStatus setHeight(double height);
    double widthFactor() const;
    /// eInvalidInput unless positive and finite.
    Acad::ErrorStatus setWidthFactor(double factor);
    /// Generation flags (DXF 71): 2 backwards, 4 upside down.
    Adesk::Int16 generationFlags() const;
    Acad::ErrorStatus setGenerationFlags(Adesk::Int16 flags);
    Adesk::Boolean isMirroredInX() const;
    Adesk::Boolean isMirroredInY() const;

    AcDb::TextHorzMode horizontalMode() const;
    /// eInvalidInput outside 0..5.
    Acad::ErrorStatus setHorizontalMode(AcDb::TextHorzMode mode);
    AcDb::TextVertMode verticalMode() const;
    /// eInvalidInput outside 0..3.
    Acad::ErrorStatus setVerticalMode(AcDb::TextVertMode mode);

    AcDbObjectId textStyle() const;
    Acad::ErrorStatus setTextStyle(AcDbObjectId styleId);

    /// A new copy of the string (release with acutDelString).
    char* textString() const;
    /// The string, valid while the text is open and unchanged.
    const char* textStringConst() const;
    /// A null string is stored as the empty string.
    Acad::ErrorStatus setTextString(const char* text);

    /// Moves the position to where the justification puts it, from the
    /// alignment point and the measured string (as the host does before a
    /// text is drawn). Requires write.
    Acad::ErrorStatus adjustAlignment(const AcDbDatabase* db = nullptr);

    /// Unit vectors of the text's baseline direction and its up direction
    /// in world coordinates (rotation applied, obliquing not).
    AcGeVector3d direction() const;
    AcGeVector3d upDirection() const;

    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

protected:
    /// The "AcDbText" subclass groups of DXF without the closing vertical
    /// mode, which texts and attribute definitions put in different places.
    Acad::ErrorStatus dxfOutTextFields(AcDbDxfFiler* filer) const;
    Acad::ErrorStatus dxfInTextFields(AcDbDxfFiler* filer);
    /// Stores a vertical mode read from a file, repaired to baseline when
    /// out of range.
    void setVerticalModeFromFile(int mode);

private:
    friend struct cad::DbInternals;
    AcGePoint3d m_position;
    AcGePoint3d m_alignment;
    AcGeVector3d m_normal = AcGeVector3d::kZAxis;
    double m_thickness = 0.0;
    double m_height = 0.2;
    double m_rotation = 0.0;
    double m_widthFactor = 1.0;
    double m_oblique = 0.0;
    AcDbObjectId m_style;
    std::string m_string;
    Adesk::Int16 m_generation = 0;
    Adesk::UInt8 m_horizontal = AcDb::kTextLeft;
    Adesk::UInt8 m_vertical = AcDb::kTextBase;
};
