// The host's fatal-error exit.
#include "platform/cad/rx/acrxAbort.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

// Writes the formatted message to standard error and flushes it first, because std::abort() need
// not flush streams.
void acrx_abort(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::abort();
}
