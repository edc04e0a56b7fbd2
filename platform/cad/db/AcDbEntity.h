// Base of the drawable objects: layer, colour index, graphics-changed flag,
// and the geometric operations every entity offers (transform, extents,
// explode). Entities are drawn and plotted from their own data; there is no
// per-entity drawing callback.
#pragma once

#include "platform/cad/db/AcDbObject.h"

class AcDbExtents;
class AcGeMatrix3d;

class AcDbEntity : public AcDbObject {
    ACRX_DECLARE_MEMBERS(AcDbEntity);

public:
    ~AcDbEntity() override;

    /// The owning block table record.
    AcDbObjectId blockId() const { return ownerId(); }

    /// Null until a layer is set (setDatabaseDefaults or append does).
    AcDbObjectId layerId() const;
    /// A new copy of the layer's name (release with acutDelString); null
    /// when the entity has no layer or the layer cannot be read.
    char* layer() const;
    /// By name: the layer must exist in the entity's database (or the
    /// working database for a new entity): eKeyNotFound otherwise.
    [[nodiscard]] Acad::ErrorStatus setLayer(const char* newVal, Adesk::Boolean doSubents = true);
    Acad::ErrorStatus setLayer(AcDbObjectId newVal, Adesk::Boolean doSubents = true);
    /// 0 by block, 1-255 the colours, 256 by layer (the default).
    Adesk::UInt16 colorIndex() const;
    /// eInvalidInput for values above 256.
    Acad::ErrorStatus setColorIndex(Adesk::UInt16 color, Adesk::Boolean doSubents = true);
    /// Layer from CLAYER, colour by layer, of the given database (null: the
    /// entity's, else the working one).
    void setDatabaseDefaults();
    void setDatabaseDefaults(AcDbDatabase* pDb);

    /// Marks (or clears) the graphics as changed, so that closing sends
    /// modifiedGraphics; requires write. A write of an entity marks its
    /// graphics by default; recordGraphicsModified(false) after the change
    /// keeps them quiet.
    void recordGraphicsModified(Adesk::Boolean setModified = true);

    /// Applies the transformation; requires write. The base answers
    /// eNotApplicable.
    [[nodiscard]] virtual Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform);
    /// A new transformed copy (not in a database), by clone() and
    /// transformBy.
    [[nodiscard]] virtual Acad::ErrorStatus getTransformedCopy(const AcGeMatrix3d& xform,
                                                 AcDbEntity*& pEnt) const;
    /// The world box of the entity; the base answers eInvalidExtents.
    [[nodiscard]] virtual Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const;
    /// Appends new entities (not in a database, owned by the caller) that
    /// together draw this one; the base answers eNotApplicable.
    [[nodiscard]] virtual Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const;

    /// Base entity filing: DWG layer (hard pointer) and colour (Int16);
    /// DXF 100 AcDbEntity, 67 1 in paper space, 8 layer name, 62 colour when
    /// not by layer.
    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

protected:
    AcDbEntity();
    bool hasGraphics() const override { return true; }

private:
    AcDbObjectId m_layerId;
    Adesk::UInt16 m_colorIndex = 256;
};
