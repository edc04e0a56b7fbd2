// Base of the drawable objects: layer, colour index, linetype and its
// scale, graphics-changed flag,
// and the geometric operations every entity offers (transform, extents,
// explode). Entities are drawn and plotted from their own data; there is no
// per-entity drawing callback.
#pragma once

#include "platform/cad/db/AcDbObject.h"

#include <string>

class AcDbExtents;
namespace cad {
struct LinetypeUse;
}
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
    /// A new copy of the linetype's name (release with acutDelString):
    /// "ByLayer" (the default), "ByBlock", "Continuous" or the name of a
    /// linetype record.
    char* linetype() const;
    /// The linetype record of the drawing of that name (kept from a file),
    /// null for ByLayer, ByBlock, and names without a record (Continuous
    /// and the standard linetypes the host draws without one).
    AcDbObjectId linetypeId() const;
    /// By name: ByLayer, ByBlock, Continuous (any case), a linetype record
    /// of the entity's database (or the working database for a new entity)
    /// or a standard linetype (DASHED, HIDDEN, CENTER...); eKeyNotFound
    /// otherwise.
    [[nodiscard]] Acad::ErrorStatus setLinetype(const char* newVal,
                                                Adesk::Boolean doSubents = true);
    /// The interned name (cad::internLinetype) without a copy; null for
    /// ByLayer. For the host's own fast paths (the plot).
    const std::string* linetypeRef() const;
    /// By a linetype record of the drawing; eInvalidInput for other ids.
    [[nodiscard]] Acad::ErrorStatus setLinetype(AcDbObjectId newVal,
                                                Adesk::Boolean doSubents = true);
    /// The entity's own scale of its linetype's dashes (times LTSCALE);
    /// 1 by default.
    double linetypeScale() const;
    /// eInvalidInput unless positive and finite.
    Acad::ErrorStatus setLinetypeScale(double newVal, Adesk::Boolean doSubents = true);
    /// Takes the layer, colour, linetype and linetype scale of `pEntity`
    /// (the pieces of an explode take those of the whole); requires write.
    Acad::ErrorStatus setPropertiesFrom(const AcDbEntity* pEntity, Adesk::Boolean doSubents = true);
    /// Layer from CLAYER, colour from CECOLOR, linetype from CELTYPE and
    /// linetype scale from CELTSCALE of the given database (null: the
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

    /// Base entity filing: DWG layer (hard pointer), colour (UInt16),
    /// linetype name (String, empty for ByLayer) and scale (Double); files
    /// of native versions 1 and 2 have neither of the last two. DXF 100
    /// AcDbEntity, 67 1 in paper space, 8 layer name, 6 linetype when not
    /// by layer, 62 colour when not by layer, 48 linetype scale when not 1.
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
    void setLinetypeUse(const std::string* name, double scale);

    /// Interned (cad::internLinetypeUse): one pointer per entity; null is
    /// ByLayer at scale 1.
    const cad::LinetypeUse* m_linetype = nullptr;
};
