// The user database's location.
#include "leader/LeaderData.h"

#include "leader/LeaderSettings.h"
#include "leader/LeaderState.h"
#include "leader/NoteDatabase.h"

#include "host/SupportFiles.h"
#include "host/aced.h"
#include "host/acrx.h"
#include "host/dialogs.h"
#include "host/windows.h"

#include <array>
#include <cstddef>

namespace brqldr {

namespace {

/// The folder of a found file: the path up to its last separator.
std::string folderOf(const std::string& path) {
    const std::size_t at = path.find_last_of("/\\");
    return at == std::string::npos ? std::string() : path.substr(0, at);
}

std::string modulePath() {
    std::array<char, 4096> buffer{};
    const DWORD length =
        GetModuleFileName(leaderState().module, buffer.data(), static_cast<DWORD>(buffer.size()));
    return std::string(buffer.data(), length);
}

/// The folder where the file search, the module's own folder or the host's
/// support folder put the database; empty after a failure was written.
std::optional<std::string> searchedFolder(const std::string& fileName) {
    char found[kMaxFindFilePath + 1] = {};
    if (ads_findfile(fileName.c_str(), found) == RTNORM)
        return folderOf(found);
    // Beside the module: "brqldr13.arx" gives "brqldr.MDB", found without
    // regard to letter case.
    const std::string module = modulePath();
    if (module.size() > 6) {
        const std::string besideModule = module.substr(0, module.size() - 6) + ".MDB";
        if (win::fileExists(besideModule))
            return folderOf(base::resolveCaseless(besideModule).string());
    }
    // The host answers "acad.exe" in its per-user support folder, which is
    // writable, unlike the folder of the program itself.
    if (ads_findfile("acad.exe", found) == RTNORM)
        return folderOf(found);
    ads_printf("\nBRQ Leader: Unable to locate acad.exe for path information.");
    return std::nullopt;
}

} // namespace

std::optional<std::string> LocateUserDatabase(const std::string& fileName) {
    std::string folder;
    resbuf* value = nullptr;
    const bool hasValue = ads_getsym("QELT_BRQDIR", &value) == RTNORM && value != nullptr &&
                          value->restype != RTNIL;
    if (hasValue && value->restype == RTSTR && value->resval.rstring != nullptr)
        folder = value->resval.rstring;
    ads_relrb(value);
    if (!hasValue) {
        std::optional<std::string> searched = searchedFolder(fileName);
        if (!searched)
            return std::nullopt;
        folder = *searched;
    }
    if (folder.find_first_not_of(' ') == std::string::npos) {
        ads_printf("\nUnable to locate path to %s from QELT_BRQDIR variable.", fileName.c_str());
        return std::nullopt;
    }
    if (folder.back() != '/' && folder.back() != '\\')
        folder += folder.find('\\') != std::string::npos ? "\\" : "/";
    return folder + fileName;
}

int LeaderDataCommand() {
    LeaderState& state = leaderState();
    ads_printf("\nCurrent BRQ Leader Database location is %s.\n", state.UserDatabasePath.c_str());
    ui::FileDialogRequest request;
    request.title = "Locate BRQ Leader Database";
    request.defaultExtension = "MDB";
    (void)ui::parseFilterPairs("BRQ3.mdb|BRQ3.mdb|BrqLdr.mdb|BrqLdr.mdb|", request.filters);
    request.flags = {ui::FileDialogFlag::FileMustExist, ui::FileDialogFlag::NoChangeDir};
    const ui::FileDialogResult chosen = ui::openFileDialog(state.mainWindow, request);
    switch (chosen.outcome) {
    case ui::FileDialogOutcome::Ok: {
        std::string path = chosen.path;
        // Choosing the master means the customer database beside it, made
        // at first use if it is not there yet.
        if (IsFileNamed(path, kMasterDatabaseName))
            path = path.substr(0, path.find_last_of("/\\") + 1) + kCustomerDatabaseName;
        state.UserDatabasePath = path;
        WriteDataPath(path);
        if (SetUserDatabaseName(path))
            ads_printf("\nBRQ Leader Database location updated.");
        else
            ads_printf("\nFailed to update BRQ Leader Database location.");
        break;
    }
    case ui::FileDialogOutcome::Cancel:
        ads_printf("*Cancel*\n");
        break;
    case ui::FileDialogOutcome::Failed:
        ads_printf("\nFailed to update BRQ Enhanced Leader Database location.");
        break;
    }
    ads_retvoid();
    return RTNORM;
}

} // namespace brqldr
