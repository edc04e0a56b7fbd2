// A stand-in for the family's main plug-in "brq3_13.arx": a module of that
// name that loads and unloads and does nothing else, so the leader plug-in
// can be seen choosing the customer database beside the master.
#include "platform/cad/ed/AcRxDynamicLinker.h"

extern "C" __attribute__((visibility("default"))) int acrxEntryPoint(int msg, void* appId) {
    if (msg == AcRx::kInitAppMsg && acrxDynamicLinker != nullptr)
        acrxDynamicLinker->unlockApplication(appId);
    return AcRx::kRetOK;
}

extern "C" __attribute__((visibility("default"))) long acrxGetApiVersion() {
    return ACRX_API_VERSION;
}

extern "C" __attribute__((visibility("default"))) void _SetacrxPtp(void*) {}
