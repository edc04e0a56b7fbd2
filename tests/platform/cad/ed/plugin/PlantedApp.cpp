// A module that does its harm as soon as it is mapped: its constructor
// writes the file named by QELT_PLANTED_MARKER. The host must never map it
// from a folder it does not trust.
#include <cstdio>
#include <cstdlib>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

__attribute__((constructor)) void markMapped() {
    if (const char* marker = std::getenv("QELT_PLANTED_MARKER"))
        if (std::FILE* f = std::fopen(marker, "w")) {
            std::fputs("mapped\n", f);
            std::fclose(f);
        }
}

} // namespace

EXPORT int acrxEntryPoint(int, void*) {
    return 0;
}
EXPORT long acrxGetApiVersion() {
    return 0xD0004;
}
