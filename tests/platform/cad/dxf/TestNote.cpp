// The test plug-in class: DXF name "TESTNOTE", application "QeltTest".
#include "tests/platform/cad/dxf/TestNote.h"

#include "platform/cad/db/AcDbDwgFiler.h"
#include "platform/cad/db/AcDbDxfFiler.h"
#include "platform/cad/db/AcDbOpenObject.h"

ACRX_DXF_DEFINE_MEMBERS(TestNote, AcDbObject, 0, TESTNOTE, "QeltTest")

namespace {
// Being at namespace scope, this hands rxInit over during static initialisation, so no test has to
// make the call.
const cad::rx::LoadRegistration kRegistration(&TestNote::rxInit);
}

Acad::ErrorStatus TestNote::dxfOutFields(AcDbDxfFiler* filer) const {
    Acad::ErrorStatus es = AcDbObject::dxfOutFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    // The marker must stay the same string that dxfInFields passes to atSubclassData, or the
    // object can't read back what it wrote.
    filer->writeItem(AcDb::kDxfSubclass, "TestNote");
    filer->writeItem(static_cast<AcDb::DxfCode>(90), static_cast<Adesk::Int32>(kind));
    filer->writeItem(static_cast<AcDb::DxfCode>(300), text.c_str());
    filer->writeItem(static_cast<AcDb::DxfCode>(40), offset);
    filer->writeItem(static_cast<AcDb::DxfCode>(330), target);
    return filer->filerStatus();
}

Acad::ErrorStatus TestNote::dxfInFields(AcDbDxfFiler* filer) {
    Acad::ErrorStatus es = AcDbObject::dxfInFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    if (!filer->atSubclassData("TestNote")) {
        return Acad::eBadDxfSequence;
    }
    resbuf rb{};
    // Groups are taken in whatever order they come, and a repeated code overwrites the earlier
    // value. The loop stops at the first status other than eOk, so the filer's own status is
    // returned afterwards.
    while (filer->readItem(&rb) == Acad::eOk) {
        switch (rb.restype) {
        case 90:
            kind = rb.resval.rlong;
            break;
        case 300:
            text = rb.resval.rstring;
            break;
        case 40:
            offset = rb.resval.rreal;
            break;
        case 330:
            acdbGetObjectId(target, rb.resval.rlname);
            break;
        default:
            // The count is not reset here, so it adds up when the same object is read more than
            // once.
            ++unknownGroupsSkipped;
            break;
        }
    }
    return filer->filerStatus();
}

Acad::ErrorStatus TestNote::dwgOutFields(AcDbDwgFiler* filer) const {
    Acad::ErrorStatus es = AcDbObject::dwgOutFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    // These values carry no group codes, so dwgInFields must read the same types in the same
    // order: integer, string, double, soft pointer.
    filer->writeInt32(kind);
    filer->writeString(text.c_str());
    filer->writeDouble(offset);
    filer->writeSoftPointerId(target);
    return filer->filerStatus();
}

Acad::ErrorStatus TestNote::dwgInFields(AcDbDwgFiler* filer) {
    Acad::ErrorStatus es = AcDbObject::dwgInFields(filer);
    if (es != Acad::eOk) {
        return es;
    }
    Adesk::Int32 k = 0;
    filer->readInt32(&k);
    kind = k;
    filer->readString(text);
    filer->readDouble(&offset);
    // The filer fills an AcDbSoftPointerId while target is a plain AcDbObjectId, so the id passes
    // through a local.
    AcDbSoftPointerId id;
    filer->readSoftPointerId(&id);
    target = id;
    return filer->filerStatus();
}
