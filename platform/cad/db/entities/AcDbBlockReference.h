// A block reference (insert): a block definition drawn at a position with
// scale factors, a rotation and a normal, owning its attributes.
#pragma once

#include "platform/cad/db/AcDbEntity.h"
#include "platform/cad/ge/AcGeMatrix3d.h"
#include "platform/cad/ge/AcGePoint3d.h"
#include "platform/cad/ge/AcGeScale3d.h"
#include "platform/cad/ge/AcGeVector3d.h"

#include <memory>
#include <string>
#include <vector>

class AcDbAttribute;
class AcDbObjectIterator;

class AcDbBlockReference : public AcDbEntity {
    ACRX_DECLARE_MEMBERS(AcDbBlockReference);

public:
    AcDbBlockReference();
    AcDbBlockReference(const AcGePoint3d& position, AcDbObjectId blockTableRecord);
    ~AcDbBlockReference() override;

    AcDbObjectId blockTableRecord() const;
    [[nodiscard]] Acad::ErrorStatus setBlockTableRecord(AcDbObjectId blockId);
    AcGePoint3d position() const;
    Acad::ErrorStatus setPosition(const AcGePoint3d& position);
    AcGeScale3d scaleFactors() const;
    /// eInvalidInput for a zero or non-finite factor.
    Acad::ErrorStatus setScaleFactors(const AcGeScale3d& scale);
    double rotation() const;
    Acad::ErrorStatus setRotation(double angle);
    AcGeVector3d normal() const;
    /// eInvalidInput for a zero vector; kept unit length.
    Acad::ErrorStatus setNormal(const AcGeVector3d& normal);

    /// From block definition coordinates to world coordinates: the block's
    /// origin moves to the position, then scale, rotation and the normal's
    /// plane apply.
    AcGeMatrix3d blockTransform() const;
    /// Sets position, scale, rotation and normal from a transform of that
    /// form; eCannotScaleNonUniformly when it shears.
    Acad::ErrorStatus setBlockTransform(const AcGeMatrix3d& xform);

    /// Adds an attribute owned by this reference; requires write and that
    /// the reference is in a database. The attribute is added to the
    /// database and stays open for write: the caller closes it.
    [[nodiscard]] Acad::ErrorStatus appendAttribute(AcDbAttribute* attribute);
    [[nodiscard]] Acad::ErrorStatus appendAttribute(AcDbObjectId& attributeId, AcDbAttribute* attribute);
    /// Over the live attributes in the order they were appended; the caller
    /// deletes the iterator.
    AcDbObjectIterator* attributeIterator() const;
    /// Ids of the attributes, erased ones included (for filers and clones).
    const std::vector<AcDbObjectId>& attributeIds() const;

    Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    /// Copies of the block definition's entities placed by the block
    /// transform; attribute definitions come back as such and the
    /// reference's own attributes are left behind, as CAD hosts explode.
    /// All or nothing: when one entity cannot be transformed (a circle
    /// under uneven scale) nothing is returned.
    Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

protected:
    /// Erasing a reference erases its attributes with it (and unerasing
    /// brings them back).
    Acad::ErrorStatus subErase(Adesk::Boolean erasing) override;

private:
    AcDbObjectId m_block;
    /// A block name read from DXF that the drawing does not define: kept so
    /// the reference writes back what it read.
    std::string m_unresolvedBlockName;
    AcGePoint3d m_position;
    AcGeScale3d m_scale;
    double m_rotation = 0.0;
    AcGeVector3d m_normal = AcGeVector3d::kZAxis;
    std::vector<AcDbObjectId> m_attributes;

    friend struct cad::DbInternals;
};
