// The class registration order of the plug-in entry.
#include "stamp/model/StampClasses.h"

#include "stamp/model/VistagAttach.h"
#include "stamp/model/VistagDict.h"
#include "stamp/model/VistagObj.h"
#include "stamp/model/VistagObjId.h"

#include "host/acrx.h"

namespace vistag {

// Adds the custom stamp classes to the host's runtime class system and takes them out again.
// acrxBuildClassHierarchy has to come after the rxInit calls, since it is what links newly added
// classes into the class tree.
void registerStampClasses() {
    VistagDict::rxInit();
    VistagObj::rxInit();
    VistagAttach::rxInit();
    VistagObjId::rxInit();
    acrxBuildClassHierarchy();
}

void unregisterStampClasses() {
    deleteAcRxClass(VistagDict::desc());
    deleteAcRxClass(VistagObj::desc());
    deleteAcRxClass(VistagAttach::desc());
    deleteAcRxClass(VistagObjId::desc());
}

} // namespace vistag
