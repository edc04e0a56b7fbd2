// The attachment of one stamp text: the link to its slave (the stamp that
// follows it at a gap), the gap, and on a slave the link back to its
// master's attachment. Lives in the text's extension dictionary under
// "SheetmarkAttach" and is a persistent reactor of that text: when the
// text's graphics change it places the slave again, and the slave's own
// attachment carries the move down the chain.
//
// Filing, DWG and DXF alike, after the base object:
//   #  field       type                         DXF group
//   1  Reserved    32-bit signed, always 0      90
//   2  AttachTo    object id (soft pointer)     330
//   3  Offset      double (filer's precision)   40
//   4  MReactorId  object id (soft pointer)     331
// DXF output puts "100 VistagAttach" before the fields; DXF input requires
// that marker and skips groups of other codes.
#pragma once

#include "host/acdb.h"

class VistagAttach : public AcDbObject {
    ACRX_DECLARE_MEMBERS(VistagAttach);

public:
    VistagAttach();
    ~VistagAttach() override;

    Adesk::Int32 reserved() const;
    Acad::ErrorStatus setReserved(Adesk::Int32 value);
    /// The slave: the stamp text attached to this stamp; null for none.
    AcDbObjectId attachTo() const;
    Acad::ErrorStatus setAttachTo(AcDbObjectId id);
    /// The gap between the end of this stamp's string and its slave, in
    /// drawing units before DIMSCALE.
    double offset() const;
    Acad::ErrorStatus setOffset(double value);
    /// On a slave: its master's attachment; null otherwise.
    AcDbObjectId mReactorId() const;
    Acad::ErrorStatus setMReactorId(AcDbObjectId id);

    Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
    Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

    /// The text this attachment belongs to changed its graphics: the slave
    /// is placed after it again. Nothing happens during QUIT, for a notifier
    /// that is not a text, without a slave, or for a slave that is open for
    /// write elsewhere (the update engine places it at the end of the
    /// command). During EXPLODE, U and UNDO a slave that cannot be opened
    /// is left alone; otherwise a transaction is tried.
    void modifiedGraphics(const AcDbObject* dbObj) override;

private:
    Adesk::Int32 m_reserved = 0;
    AcDbObjectId m_attachTo;
    double m_offset = 0.0;
    AcDbObjectId m_mReactorId;
};
