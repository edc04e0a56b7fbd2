// The process-wide host services object.
#include "platform/cad/db/AcDbHostApplicationServices.h"

ACRX_NO_CONS_DEFINE_MEMBERS(AcDbHostApplicationServices, AcRxObject)

AcDbHostApplicationServices::AcDbHostApplicationServices() = default;
AcDbHostApplicationServices::~AcDbHostApplicationServices() = default;

// Never destroyed: a drawing that outlives static destruction order (one a
// plug-in keeps in a static) still finds the services when it goes.
AcDbHostApplicationServices* acdbHostApplicationServices() {
    static auto* s_services = new AcDbHostApplicationServices();
    return s_services;
}

AcDbDatabase* acdbCurDwg() {
    return acdbHostApplicationServices()->workingDatabase();
}
