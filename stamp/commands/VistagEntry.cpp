// The plug-in's entry point: what "vistag13.arx" does for each application
// and drawing message of the host, in order.
#include "stamp/commands/AutoLoad.h"
#include "stamp/commands/DiagnosticCommands.h"
#include "stamp/commands/PluginState.h"
#include "stamp/commands/PreferencesDialog.h"
#include "stamp/commands/StampCommands.h"
#include "stamp/model/StampClasses.h"
#include "stamp/model/StampDictionary.h"
#include "stamp/model/StampFlags.h"
#include "stamp/model/StampSettings.h"
#include "stamp/model/UpdateEngine.h"
#include "stamp/model/VistagObj.h"

#include "host/acdb.h"
#include "host/aced.h"
#include "host/windows.h"

#include <ctime>

// Connects the host's application and drawing messages to set-up and tear-down. Start-up fills the
// shared plug-in state, registers the commands and classes, attaches the editor reactor and reads
// the saved settings. A drawing load refreshes the drawing-name stamps, attaches the database
// reactor and defines the Lisp functions for that drawing. Unloading the application removes the
// registrations and then writes the text size and rotation back.
#define VISTAG_EXPORT extern "C" __attribute__((visibility("default")))

namespace vistag {

namespace {

// These codes tie a Lisp function's name to its handler: the same number goes to ads_defun,
// ads_regfunc and ads_undef, so the two must stay different.
constexpr short kPsFindCode = 1;
constexpr short kCheckCode = 99;
constexpr const char* kCheckFunction = "QELT_SHEETMARK_CHECKRX";

struct CommandEntry {
    const char* name;
    AcRxFunctionPtr handler;
};

// initApplication registers each row as a modal command, with the name serving as both the global
// and the local one; a new row is enough to add a command.
constexpr CommandEntry kCommands[] = {
    {"PSCREATE", psCreate},
    {"PSMODIFY", psModify},
    {"PSPREFS", psPrefs},
    {"LISTDICT", listDict},
    {"GETID", getId},
    {"GETREACTOR", getReactor},
    {"STARTREACTOR", startReactor},
    {"STOPREACTOR", stopReactor},
};

// Runs from the expression that loadDrawing queues, then clears its own handler and undefines its
// name. Returning void keeps a result from being printed at the command line.
int checkHandler() {
    CheckAutoLoad();
    ads_regfunc(nullptr, kCheckCode);
    ads_undef(kCheckFunction, kCheckCode);
    ads_retvoid();
    return RTNORM;
}

void bindSplash(PluginState& state) {
    // Starts from a default binding, so nothing from an earlier load remains if the library cannot
    // be loaded.
    state.splash = SplashBinding();
    HMODULE library = LoadLibrary("qeltdll.dll");
    if (library == nullptr)
        return;
    state.splash.library = library;
    state.splash.addProgram =
        reinterpret_cast<void (*)(const char*, ui::Window*)>(GetProcAddress(library, "AddProgram"));
    state.splash.initDone =
        reinterpret_cast<void (*)(const char*)>(GetProcAddress(library, "InitDone"));
    state.splash.deleteProgram =
        reinterpret_cast<void (*)(const char*)>(GetProcAddress(library, "DeleteProgram"));
    // GetProcAddress gives null for a missing export, so each function is tested by itself before
    // it is called.
    if (state.splash.addProgram != nullptr)
        state.splash.addProgram(kProgramName, state.mainWindow);
}

void initApplication(void* appId) {
    PluginState& state = pluginState();
    state.textSize = 0.0;
    state.rotation = 0.0;
    state.checkPending = true;
    // Must come before bindSplash, which hands this window to addProgram.
    state.mainWindow = adsw_acadMainWnd();
    bindSplash(state);
    // The dialogs need no per-module set-up here: their templates are found
    // by module name ("vistag13") through the dialog layer's resources.
    for (const CommandEntry& command : kCommands)
        acedRegCmds->addCommand(kCommandGroup, command.name, command.name, ACRX_CMD_MODAL,
                                command.handler);
    registerStampClasses();
    resetEngineState(std::time(nullptr));
    {
        BusyScope busy;
        acedEditor->addReactor(&state.editorReactor);
    }
    OpenSettings();
    ReadSetting("ObjectSettings", "TextSize", state.textSize);
    ReadSetting("ObjectSettings", "Rotation", state.rotation);
    int ignore = 0;
    // If the setting cannot be read, the flag keeps the value it had after resetEngineState; any
    // non-zero number turns it on.
    if (ReadSetting("Preferences", "StartUp", ignore))
        engineState().ignoreStartupMods = ignore != 0;
    ads_printf("\nQELT Plot Stamp 1.07 Loaded!\nCommand Names: \"PSCREATE\", \"PSMODIFY\", "
               "\"PSPREFS\"\n");
    // The host keeps an application locked in memory by default; unlocking lets the user unload
    // it.
    if (acrxDynamicLinker != nullptr)
        acrxDynamicLinker->unlockApplication(appId);
}

void loadDrawing() {
    PluginState& state = pluginState();
    UpdateDwgName();
    // Done before the reactor is added to this database, so these rewrites do not reach it as
    // modifications.
    RewriteStamps(kDwgName, nullptr);
    if (AcDbDatabase* db = acdbCurDwg()) {
        BusyScope busy;
        db->addReactor(&state.dbReactor);
    }
    if (state.splash.initDone != nullptr)
        state.splash.initDone(kProgramName);
    ads_defun("PSFIND", kPsFindCode);
    ads_regfunc(psFind, kPsFindCode);
    // Only the first drawing after start-up gets here. The function is defined and bound before
    // the expression calling it is queued, and that text must match kCheckFunction.
    if (state.checkPending) {
        state.checkPending = false;
        ads_defun(kCheckFunction, kCheckCode);
        ads_regfunc(checkHandler, kCheckCode);
        ads_queueexpr("(QELT_SHEETMARK_CHECKRX)");
    }
}

void unloadApplication() {
    PluginState& state = pluginState();
    if (state.splash.library != nullptr) {
        // The function lives in the library, so it has to be called before FreeLibrary.
        if (state.splash.deleteProgram != nullptr)
            state.splash.deleteProgram(kProgramName);
        FreeLibrary(state.splash.library);
        state.splash = SplashBinding();
    }
    if (AcDbDatabase* db = acdbCurDwg())
        db->removeReactor(&state.dbReactor);
    acedRegCmds->removeGroup(kCommandGroup);
    acedEditor->removeReactor(&state.editorReactor);
    unregisterStampClasses();
    WriteSetting("ObjectSettings", "TextSize", state.textSize);
    WriteSetting("ObjectSettings", "Rotation", state.rotation);
    closeSettings();
    forgetAutoLoadPaths();
}

} // namespace

} // namespace vistag

VISTAG_EXPORT int acrxEntryPoint(int msg, void* appId) {
    switch (msg) {
    case AcRx::kInitAppMsg:
        vistag::initApplication(appId);
        break;
    case AcRx::kLoadDwgMsg:
        vistag::loadDrawing();
        break;
    case AcRx::kUnloadDwgMsg:
        // loadDrawing defines PSFIND anew for each drawing, so it is undefined with each one.
        ads_undef("PSFIND", vistag::kPsFindCode);
        break;
    case AcRx::kUnloadAppMsg:
        vistag::unloadApplication();
        break;
    default:
        break;
    }
    return AcRx::kRetOK;
}

VISTAG_EXPORT long acrxGetApiVersion() {
    return ACRX_API_VERSION;
}

VISTAG_EXPORT void _SetacrxPtp(void*) {}
