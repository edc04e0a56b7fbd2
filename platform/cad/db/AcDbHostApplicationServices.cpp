// The process-wide host services object.
#include "platform/cad/db/AcDbHostApplicationServices.h"

ACRX_NO_CONS_DEFINE_MEMBERS(AcDbHostApplicationServices, AcRxObject)

AcDbHostApplicationServices::AcDbHostApplicationServices() = default;
AcDbHostApplicationServices::~AcDbHostApplicationServices() = default;

AcDbHostApplicationServices* acdbHostApplicationServices() {
    static AcDbHostApplicationServices s_services;
    return &s_services;
}

AcDbDatabase* acdbCurDwg() {
    return acdbHostApplicationServices()->workingDatabase();
}
