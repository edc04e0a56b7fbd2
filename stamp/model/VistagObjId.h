// The registry entry of one stamp text in the drawing's stamp dictionary,
// under an anonymous key; the update engine finds every stamp through these.
//
// Filing, DWG and DXF alike, after the base object:
//   #  field          type                          DXF group
//   1  Reserved       32-bit signed, always 0       90
//   2  StampEntityId  object id (soft pointer)      330
//   3  NoUpdate       32-bit signed, boolean        91
// DXF output puts "100 VistagObjId" before the fields; DXF input requires
// that marker and skips groups of other codes.
#pragma once

#include "host/acdb.h"

class VistagObjId : public AcDbObject {
    ACRX_DECLARE_MEMBERS(VistagObjId);

public:
    VistagObjId();
    ~VistagObjId() override;

    Adesk::Int32 reserved() const;
    Acad::ErrorStatus setReserved(Adesk::Int32 value);
    /// The registered stamp text; null in a new entry.
    AcDbObjectId stampEntityId() const;
    Acad::ErrorStatus setStampEntityId(AcDbObjectId id);
    /// Set for entries that a symbol-table merge brought in: RewriteStamps
    /// leaves their stamp alone until an xref bind takes them over.
    bool noUpdate() const;
    Acad::ErrorStatus setNoUpdate(bool value);

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

private:
    Adesk::Int32 m_reserved = 0;
    AcDbObjectId m_stampEntityId;
    Adesk::Int32 m_noUpdate = 0;
};
