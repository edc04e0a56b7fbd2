// Dimensions: the base every dimension kind shares (its text, text
// position, the block that draws it) and the linear dimension, the one
// kind this host makes: rotated, or aligned as other programs write it. Code that places notes
// treats any dimension as "no entity to annotate", so the base is what callers test for.
#pragma once

#include "platform/cad/db/AcDbEntity.h"
#include "platform/cad/ge/AcGePoint3d.h"
#include "platform/cad/ge/AcGeVector3d.h"

#include <string>

class AcDbDimension : public AcDbEntity {
    ACRX_DECLARE_MEMBERS(AcDbDimension);

public:
    ~AcDbDimension() override;

    AcGePoint3d textPosition() const;
    Acad::ErrorStatus setTextPosition(const AcGePoint3d& point);
    /// The user's text override; empty means the measurement ("<>").
    const char* dimensionTextConst() const;
    Acad::ErrorStatus setDimensionText(const char* text);
    /// The block that holds the dimension's drawing; may be null.
    AcDbObjectId dimBlockId() const;
    Acad::ErrorStatus setDimBlockId(AcDbObjectId blockId);
    AcGeVector3d normal() const;
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

protected:
    AcDbDimension();
    /// The type of DXF group 70 (0 rotated, 1 aligned...).
    virtual Adesk::Int16 dxfDimensionType() const { return 0; }
    /// Where the measured line lies (DXF 10) — every kind has one.
    AcGePoint3d m_dimLinePoint;
    AcGePoint3d m_textPosition;
    AcGeVector3d m_normal = AcGeVector3d::kZAxis;

private:
    std::string m_text;
    AcDbObjectId m_block;
    std::string m_unresolvedBlockName;
};

class AcDbRotatedDimension : public AcDbDimension {
    ACRX_DECLARE_MEMBERS(AcDbRotatedDimension);

public:
    AcDbRotatedDimension();
    AcDbRotatedDimension(double rotation, const AcGePoint3d& xLine1Point,
                         const AcGePoint3d& xLine2Point, const AcGePoint3d& dimLinePoint,
                         const char* dimText = nullptr);
    ~AcDbRotatedDimension() override;

    AcGePoint3d xLine1Point() const;
    Acad::ErrorStatus setXLine1Point(const AcGePoint3d& point);
    AcGePoint3d xLine2Point() const;
    Acad::ErrorStatus setXLine2Point(const AcGePoint3d& point);
    AcGePoint3d dimLinePoint() const;
    Acad::ErrorStatus setDimLinePoint(const AcGePoint3d& point);
    double rotation() const;
    Acad::ErrorStatus setRotation(double angle);
    /// The measured distance: along the rotation direction, or for an
    /// aligned dimension between the extension line points.
    double measurement() const;

    /// What the dimension measures. An aligned dimension (DXF type 1, as
    /// other programs write it) measures between its extension line points
    /// and its rotation follows them; it is written back as aligned.
    enum class Measured : Adesk::UInt8 {
        kAlongRotation, ///< rotated (DXF type 0), the host's own
        kBetweenPoints, ///< aligned (DXF type 1)
    };
    Measured measured() const;
    Acad::ErrorStatus setMeasured(Measured measured);

    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

protected:
    Adesk::Int16 dxfDimensionType() const override;

private:
    /// An aligned dimension's rotation is the direction of its points.
    void followPoints();

    AcGePoint3d m_xLine1;
    AcGePoint3d m_xLine2;
    double m_rotation = 0.0;
    Measured m_measured = Measured::kAlongRotation;
};
