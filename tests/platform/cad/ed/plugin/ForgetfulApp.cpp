// A module that registers a command, an AutoLISP function and an editor
// reactor at init and then refuses to start, removing none of them: the
// host must unload it and drop what it left behind, so nothing calls into
// unmapped code afterwards.
#include "platform/cad/ed/AcEdCommandStack.h"
#include "platform/cad/ed/AcEditorReactor.h"
#include "platform/cad/ed/AcRxDynamicLinker.h"
#include "platform/cad/ed/ads.h"
#include "platform/cad/lisp/adslisp.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

class Listener : public AcEditorReactor {
public:
    void commandWillStart(const char* cmd) override { ads_printf("\nforgetful hears %s", cmd); }
};

Listener g_listener;

void command() {
    ads_printf("\nforgetful command");
}

int function() {
    ads_retvoid();
    return RTNORM;
}

} // namespace

EXPORT int acrxEntryPoint(int msg, void*) {
    switch (msg) {
    case AcRx::kInitAppMsg:
        acedRegCmds->addCommand("FORGETFUL", "FORGOTTEN", "FORGOTTEN", ACRX_CMD_MODAL, command);
        acedEditor->addReactor(&g_listener);
        ads_defun("FORGOTFN", 7);
        ads_regfunc(function, 7);
        return AcRx::kRetError;
    case AcRx::kUnloadAppMsg:
        ads_printf("\nforgetful unload");
        return AcRx::kRetOK;
    default:
        return AcRx::kRetOK;
    }
}

EXPORT long acrxGetApiVersion() {
    return ACRX_API_VERSION;
}
