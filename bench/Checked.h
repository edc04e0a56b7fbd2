// Benchmarks stop at the first database call that fails: a figure measured
// after one would time an error path, not the work it names.
#pragma once

#include "platform/cad/db/ErrorStatus.h"

#include <cstdio>
#include <cstdlib>

namespace bench {

inline void checked(Acad::ErrorStatus es, const char* what) {
    if (es == Acad::eOk)
        return;
    std::fprintf(stderr, "benchmark setup failed: %s: %s\n", what, acadErrorStatusText(es));
    std::abort();
}

} // namespace bench
