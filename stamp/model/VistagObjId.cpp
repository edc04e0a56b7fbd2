// VistagObjId: accessors and filing.
#include "stamp/model/VistagObjId.h"

#include "stamp/model/FilingSupport.h"

#include "host/acdb.h"
#include "host/aced.h"
#include "host/acrx.h"

// Files three fields to DWG and DXF and guards them with the open mode of the database object.
// Each setter returns a refused write status before it touches its field. The filing methods run
// the base object's part first and then their own fields. In DWG only the position tells the
// fields apart, so dwgOutFields and dwgInFields must keep the same order, whereas DXF input goes
// by group code.
ACRX_DXF_DEFINE_MEMBERS(VistagObjId, AcDbObject, 0, "VISTAGOBJID", "VistagObjId")

VistagObjId::VistagObjId() = default;

VistagObjId::~VistagObjId() = default;

Adesk::Int32 VistagObjId::reserved() const {
    assertReadEnabled();
    return m_reserved;
}

Acad::ErrorStatus VistagObjId::setReserved(Adesk::Int32 value) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_reserved = value;
    return Acad::eOk;
}

AcDbObjectId VistagObjId::stampEntityId() const {
    assertReadEnabled();
    return m_stampEntityId;
}

Acad::ErrorStatus VistagObjId::setStampEntityId(AcDbObjectId id) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_stampEntityId = id;
    return Acad::eOk;
}

bool VistagObjId::noUpdate() const {
    assertReadEnabled();
    return m_noUpdate != 0;
}

// Stores only 1 or 0, but the filing methods take over whatever number was filed. That is why
// noUpdate() tests for nonzero: a filed 5 reads as true and is written out again as 5.
Acad::ErrorStatus VistagObjId::setNoUpdate(bool value) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk)
        return es;
    m_noUpdate = value ? 1 : 0;
    return Acad::eOk;
}

Acad::ErrorStatus VistagObjId::dwgOutFields(AcDbDwgFiler* filer) const {
    assertReadEnabled();
    Acad::ErrorStatus es = AcDbObject::dwgOutFields(filer);
    // Each write runs only while the status is still good, so the first failure skips the rest and
    // is the one returned.
    if (es == Acad::eOk)
        es = filer->writeInt32(m_reserved);
    if (es == Acad::eOk)
        es = filer->writeSoftPointerId(m_stampEntityId);
    if (es == Acad::eOk)
        es = filer->writeInt32(m_noUpdate);
    if (es != Acad::eOk) {
        ads_printf("\nVistagObjId: dwgOutFields error!");
        return es;
    }
    return filer->filerStatus();
}

Acad::ErrorStatus VistagObjId::dwgInFields(AcDbDwgFiler* filer) {
    assertWriteEnabled();
    // The base object's status is not looked at here: a failure there
    // sticks in the filer and makes the first own read fail.
    (void)AcDbObject::dwgInFields(filer);
    // Values are read into locals and reach the members only after a good read. If the pointer
    // fails, m_reserved is already new while the other two fields keep their old values.
    Adesk::Int32 reserved = 0;
    AcDbSoftPointerId stamp;
    Adesk::Int32 noUpdate = 0;
    Acad::ErrorStatus es = filer->readInt32(&reserved);
    if (es == Acad::eOk) {
        m_reserved = reserved;
        es = filer->readSoftPointerId(&stamp);
    }
    if (es == Acad::eOk) {
        m_stampEntityId = stamp;
        es = filer->readInt32(&noUpdate);
    }
    if (es != Acad::eOk) {
        ads_printf("\nVistagObjId: dwgInFields error!");
        return es;
    }
    m_noUpdate = noUpdate;
    return filer->filerStatus();
}

Acad::ErrorStatus VistagObjId::dxfOutFields(AcDbDxfFiler* filer) const {
    assertReadEnabled();
    Acad::ErrorStatus es = AcDbObject::dxfOutFields(filer);
    if (es == Acad::eOk)
        es = filer->writeItem(AcDb::kDxfSubclass, "VistagObjId");
    if (es == Acad::eOk)
        es = filer->writeItem(vistag::dxfCode(90), m_reserved);
    if (es == Acad::eOk)
        es = filer->writeItem(vistag::dxfCode(330), m_stampEntityId);
    if (es == Acad::eOk)
        es = filer->writeItem(vistag::dxfCode(91), m_noUpdate);
    if (es != Acad::eOk) {
        ads_printf("\nVistagObjId: dxfOutFields error!");
        return es;
    }
    return filer->filerStatus();
}

Acad::ErrorStatus VistagObjId::dxfInFields(AcDbDxfFiler* filer) {
    assertWriteEnabled();
    Acad::ErrorStatus es = AcDbObject::dxfInFields(filer);
    if (es != Acad::eOk)
        return es;
    // Without the marker the method gives up before any field of its own has changed.
    if (!filer->atSubclassData("VistagObjId"))
        return Acad::eBadDxfSequence;
    resbuf rb;
    // Groups may come in any order: a missing one leaves its member as it was, a repeated one wins
    // with its last value. The loop ends at the first status other than eOk, and the filer's own
    // status decides the result.
    while (filer->readItem(&rb) == Acad::eOk) {
        switch (rb.restype) {
        case 90:
            m_reserved = static_cast<Adesk::Int32>(rb.resval.rlong);
            break;
        case 330:
            m_stampEntityId = vistag::idFromDxf(rb);
            break;
        case 91:
            m_noUpdate = static_cast<Adesk::Int32>(rb.resval.rlong);
            break;
        default:
            break;
        }
    }
    return filer->filerStatus();
}
