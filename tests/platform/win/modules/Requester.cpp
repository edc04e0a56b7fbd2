// Test module that loads other modules by name, so that the loader's search of
// the requesting module's own folder can be observed.
#include "platform/win/Module.h"

extern "C" __attribute__((visibility("default"))) HMODULE requesterLoad(const char* name) {
    return LoadLibrary(name);
}
