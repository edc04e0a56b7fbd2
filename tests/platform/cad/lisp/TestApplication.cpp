// A second application for the ADS tests: a module of its own that defines a
// LISP function with the same code the test program uses for another one.
#include "platform/cad/lisp/adslisp.h"

namespace {

int appHandler() {
    return ads_retstr("from the application");
}

} // namespace

extern "C" __attribute__((visibility("default"))) int lispTestAppDefine() {
    if (ads_defun("APPFN", 1) != RTNORM)
        return RTERROR;
    return ads_regfunc(appHandler, 1);
}

extern "C" __attribute__((visibility("default"))) int lispTestAppUndefine() {
    return ads_undef("APPFN", 1);
}
