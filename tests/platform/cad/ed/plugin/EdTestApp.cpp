// A tiny application module for the linker tests: it announces every
// message on the command line, registers a command group with two commands
// and, per drawing, two AutoLISP functions (one of them a "C:" command). It
// stays locked until its EDUNLOCK command unlocks it.
#include "platform/cad/ed/AcEdCommandStack.h"
#include "platform/cad/ed/AcRxDynamicLinker.h"
#include "platform/cad/ed/ads.h"
#include "platform/cad/lisp/adslisp.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

void* g_appId = nullptr;

void hello() {
    ads_printf("\nhello from the plug-in");
}

void unlock() {
    ads_printf(acrxDynamicLinker->unlockApplication(g_appId) ? "\nunlocked" : "\nnot unlocked");
}

int addNumbers() {
    long sum = 0;
    resbuf* args = ads_getargs();
    for (resbuf* rb = args; rb; rb = rb->rbnext)
        if (rb->restype == RTSHORT)
            sum += rb->resval.rint;
    ads_relrb(args);
    ads_retint(static_cast<int>(sum));
    return RTNORM;
}

int lispCommand() {
    ads_printf("\nlisp command of the plug-in");
    ads_retvoid();
    return RTNORM;
}

} // namespace

EXPORT int acrxEntryPoint(int msg, void* appId) {
    switch (msg) {
    case AcRx::kInitAppMsg:
        g_appId = appId;
        ads_printf("\nEDTEST init");
        acedRegCmds->addCommand("EDTEST", "EDHELLO", "EDHELLO", ACRX_CMD_MODAL, hello);
        acedRegCmds->addCommand("EDTEST", "EDUNLOCK", "EDUNLOCK", ACRX_CMD_MODAL, unlock);
        break;
    case AcRx::kLoadDwgMsg:
        ads_printf("\nEDTEST load drawing");
        ads_defun("EDADD", 1);
        ads_regfunc(addNumbers, 1);
        ads_defun("C:EDLISP", 2);
        ads_regfunc(lispCommand, 2);
        break;
    case AcRx::kUnloadDwgMsg:
        ads_printf("\nEDTEST unload drawing");
        ads_undef("EDADD", 1);
        ads_undef("C:EDLISP", 2);
        break;
    case AcRx::kUnloadAppMsg:
        ads_printf("\nEDTEST unload");
        acedRegCmds->removeGroup("EDTEST");
        break;
    default:
        break;
    }
    return AcRx::kRetOK;
}

EXPORT long acrxGetApiVersion() {
    return ACRX_API_VERSION;
}

EXPORT void _SetacrxPtp(void*) {}
