// The DWG filer interface's own members.
#include "platform/cad/db/AcDbDwgFiler.h"

ACRX_NO_CONS_DEFINE_MEMBERS(AcDbDwgFiler, AcRxObject)

AcDbDwgFiler::~AcDbDwgFiler() = default;

Acad::ErrorStatus AcDbDwgFiler::readNextItem(cad::DwgItem*) {
    return Acad::eNotApplicable;
}
