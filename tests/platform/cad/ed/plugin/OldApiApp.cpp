// A module built for another interface version: the host must refuse it
// without calling its entry point.
#include <cstdlib>

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT int acrxEntryPoint(int, void*) {
    std::abort();
}
EXPORT long acrxGetApiVersion() {
    return 0xC0000;
}
