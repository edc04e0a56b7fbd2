// Multiline text: paragraphs separated by "\P", wrapped at a reference
// width, placed about its location by one of nine attachment points.
#pragma once

#include "platform/cad/db/AcDbEntity.h"
#include "platform/cad/ge/AcGePoint3d.h"
#include "platform/cad/ge/AcGeVector3d.h"

#include <string>

class AcDbMText : public AcDbEntity {
    ACRX_DECLARE_MEMBERS(AcDbMText);

public:
    enum AttachmentPoint {
        kTopLeft = 1,
        kTopCenter = 2,
        kTopRight = 3,
        kMiddleLeft = 4,
        kMiddleCenter = 5,
        kMiddleRight = 6,
        kBottomLeft = 7,
        kBottomCenter = 8,
        kBottomRight = 9,
    };

    AcDbMText();
    ~AcDbMText() override;

    AcGePoint3d location() const;
    Acad::ErrorStatus setLocation(const AcGePoint3d& point);
    AcGeVector3d normal() const;
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
    /// The direction of the lines' baselines (world, unit length).
    AcGeVector3d direction() const;
    /// eInvalidInput for a vector that is zero or along the normal.
    Acad::ErrorStatus setDirection(const AcGeVector3d& direction);
    /// The angle of direction() in the plane of the normal.
    double rotation() const;
    Acad::ErrorStatus setRotation(double angle);

    double textHeight() const;
    /// eInvalidInput unless positive and finite.
    Acad::ErrorStatus setTextHeight(double height);
    /// Width at which lines wrap; 0 for no wrapping.
    double width() const;
    Acad::ErrorStatus setWidth(double width);
    AttachmentPoint attachment() const;
    /// eInvalidInput outside 1..9.
    Acad::ErrorStatus setAttachment(AttachmentPoint attachment);
    double lineSpacingFactor() const;
    /// 0.25 to 4.0, as CAD hosts accept; eInvalidInput otherwise.
    Acad::ErrorStatus setLineSpacingFactor(double factor);
    AcDbObjectId textStyle() const;
    Acad::ErrorStatus setTextStyle(AcDbObjectId styleId);

    /// A new copy of the contents with their formatting codes (release with
    /// acutDelString).
    char* contents() const;
    const char* contentsConst() const;
    /// Answers the number of characters stored.
    int setContents(const char* text);

    /// Height of the whole block of wrapped lines, and the width of its
    /// widest line, measured with the text metrics.
    double actualHeight() const;
    double actualWidth() const;

    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

private:
    AcGePoint3d m_location;
    AcGeVector3d m_normal = AcGeVector3d::kZAxis;
    AcGeVector3d m_direction = AcGeVector3d::kXAxis;
    double m_height = 0.2;
    double m_width = 0.0;
    double m_lineSpacing = 1.0;
    Adesk::UInt8 m_attachment = kTopLeft;
    AcDbObjectId m_style;
    std::string m_contents;
};
