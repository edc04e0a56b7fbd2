// The plug-in's entry point: what "brqldr13.arx" does for each application
// and drawing message of the host, in order.
#include "leader/LeaderCommand.h"
#include "leader/LeaderData.h"
#include "leader/LeaderSettings.h"
#include "leader/LeaderState.h"
#include "leader/NoteDatabase.h"

#include "host/aced.h"
#include "host/windows.h"

#define BRQLDR_EXPORT extern "C" __attribute__((visibility("default")))

namespace brqldr {

namespace {

constexpr short kLeaderCode = 0;
constexpr short kDataCode = 1;

void bindSplash(LeaderState& state) {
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
    if (state.splash.addProgram != nullptr)
        state.splash.addProgram(kProgramName, state.mainWindow);
}

/// The user database's path and name, the databases opened and the banner.
/// False when the location cannot be found; the rest of loading is skipped.
bool openDatabases(LeaderState& state) {
    state.UserDatabaseName =
        GetModuleHandle("brq3_13.arx") != nullptr ? kCustomerDatabaseName : kLeaderDatabaseName;
    state.UserDatabasePath = ReadDataPath();
    if (state.UserDatabasePath.find_first_not_of(' ') == std::string::npos) {
        std::optional<std::string> located = LocateUserDatabase(state.UserDatabaseName);
        if (!located)
            return false;
        // Kept as located: Linux file names are case-sensitive, so the path
        // is not upper-cased and file names are compared caselessly.
        state.UserDatabasePath = *located;
        WriteDataPath(state.UserDatabasePath);
    }
    if (!OpenNoteDatabase(state.UserDatabasePath, CreateMode::CreateIfMissing))
        ads_printf("\nThe database \"%s\" could not be opened.", state.UserDatabasePath.c_str());
    if (state.UserDatabaseName == kCustomerDatabaseName) {
        const std::string master = MasterPathBeside(state.UserDatabasePath);
        if (!OpenNoteDatabase(master, CreateMode::OpenOnly))
            ads_printf("\nThe database \"%s\" could not be opened.", master.c_str());
    }
    return true;
}

void initApplication(void* appId) {
    LeaderState& state = leaderState();
    state.mainWindow = adsw_acadMainWnd();
    GetModuleHandleEx(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                          GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                      reinterpret_cast<LPCSTR>(&leaderState), &state.module);
    bindSplash(state);
    ReadLeaderSettings();
    if (openDatabases(state))
        ads_printf("\nBRQ Enhanced Leader Program 1.3 Loaded!\nCommands: BRQLDR, BRQLDR_DATA.");
    // Unlocked even when the database was not found, so that the user can
    // unload the plug-in, set QELT_BRQDIR and load it again.
    if (acrxDynamicLinker != nullptr)
        acrxDynamicLinker->unlockApplication(appId);
}

int leaderCommand() {
    return LeaderCommand();
}

int dataCommand() {
    return LeaderDataCommand();
}

void loadDrawing() {
    LeaderState& state = leaderState();
    if (state.splash.initDone != nullptr)
        state.splash.initDone(kProgramName);
    ads_defun("C:BRQLDR", kLeaderCode);
    ads_regfunc(leaderCommand, kLeaderCode);
    ads_defun("C:BRQLDR_DATA", kDataCode);
    ads_regfunc(dataCommand, kDataCode);
}

void unloadDrawing() {
    ads_undef("C:BRQLDR", kLeaderCode);
    ads_undef("C:BRQLDR_DATA", kDataCode);
}

void unloadApplication() {
    LeaderState& state = leaderState();
    if (state.splash.library != nullptr) {
        if (state.splash.deleteProgram != nullptr)
            state.splash.deleteProgram(kProgramName);
        FreeLibrary(state.splash.library);
        state.splash = SplashBinding();
    }
    WriteLeaderSettings();
    CloseNoteDatabases();
}

} // namespace

} // namespace brqldr

BRQLDR_EXPORT int acrxEntryPoint(int msg, void* appId) {
    switch (msg) {
    case AcRx::kInitAppMsg:
        brqldr::initApplication(appId);
        break;
    case AcRx::kLoadDwgMsg:
        brqldr::loadDrawing();
        break;
    case AcRx::kUnloadDwgMsg:
        brqldr::unloadDrawing();
        break;
    case AcRx::kUnloadAppMsg:
        brqldr::unloadApplication();
        break;
    default:
        break;
    }
    return AcRx::kRetOK;
}

BRQLDR_EXPORT long acrxGetApiVersion() {
    return ACRX_API_VERSION;
}

BRQLDR_EXPORT void _SetacrxPtp(void*) {}
