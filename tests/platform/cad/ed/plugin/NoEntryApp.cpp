// A module that lacks acrxEntryPoint: the host must refuse it and go on.
#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT long acrxGetApiVersion() {
    return 0xD0004;
}
