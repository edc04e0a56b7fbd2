// The start-up list: finding it, reading it, rewriting it safely, and the
// automatic-load question.
#include "stamp/commands/AutoLoad.h"

#include "stamp/commands/PluginState.h"

#include "host/SupportFiles.h"
#include "host/aced.h"
#include "host/dialogs.h"
#include "host/windows.h"

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace vistag {

namespace {

constexpr const char* kEntryPattern = "*[Vv][Ii][Ss][Tt][Aa][Gg]13*";
constexpr const char* kRegistryKey = "SOFTWARE\\QELT, Inc.\\Vistag";
constexpr const char* kAskValue = "AskAutoLoad";
constexpr int kDoNotAskAgain = 1027;

struct Paths {
    bool settled = false;
    std::filesystem::path list;
    std::filesystem::path backup;
};

Paths& paths() {
    static Paths p;
    return p;
}

std::optional<std::string> findOnSearchPath(const char* name) {
    char found[kMaxFindFilePath + 1] = {0};
    if (ads_findfile(name, found) != RTNORM || found[0] == '\0')
        return std::nullopt;
    return std::string(found);
}

// Folders are cut at the last "/": a backslash is an ordinary character of
// a Linux file name.
std::string folderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

void settlePaths() {
    Paths& p = paths();
    if (p.settled)
        return;
    p.settled = true;
    std::string list;
    if (std::optional<std::string> rx = findOnSearchPath("acad.rx")) {
        list = *rx;
    } else if (std::optional<std::string> lsp = findOnSearchPath("acadr13.lsp")) {
        list = folderOf(*lsp) + "/acad.rx";
    } else {
        // The host reads its start-up list from the first folder of its
        // search path, the per-user support folder; without a list anywhere
        // that is where a new one belongs (never the current folder).
        list = (UserSupportFolder() / "acad.rx").string();
    }
    p.list = list;
    p.backup = folderOf(list) + "/acad_rx.bak";
}

bool isEntry(const std::string& line) {
    return acutWcMatch(line.c_str(), kEntryPattern) == RTNORM;
}

struct StartupList {
    std::vector<std::string> lines;
    bool listed = false;
};

// The list in file order; nothing when the file exists but cannot be read.
std::optional<StartupList> readList() {
    settlePaths();
    StartupList result;
    const std::string path = paths().list.string();
    if (GetFileAttributes(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return result;
    std::error_code ec;
    if (std::filesystem::is_directory(paths().list, ec))
        return std::nullopt;
    std::ifstream in(paths().list);
    if (!in)
        return std::nullopt;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        result.listed = result.listed || isEntry(line);
        result.lines.push_back(std::move(line));
    }
    return result;
}

// The old file goes to the backup, then the new list replaces it through a
// temporary file beside it, so a crash or a full disk never leaves the host
// with a half-written start-up list. A read-only list stays as it is.
void writeList(const std::vector<std::string>& lines) {
    const std::string path = paths().list.string();
    DWORD attributes = GetFileAttributes(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0)
        return;
    if (attributes != INVALID_FILE_ATTRIBUTES)
        CopyFile(path.c_str(), paths().backup.string().c_str(), FALSE);
    std::string content;
    for (const std::string& line : lines)
        content += line + "\n";
    (void)ReplaceFileContents(paths().list, content);
}

std::string ownModulePath() {
    HMODULE self = nullptr;
    if (!GetModuleHandleEx(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCSTR>(&ownModulePath), &self))
        return {};
    char name[261] = {0};
    DWORD n = GetModuleFileName(self, name, sizeof name);
    return std::string(name, n < sizeof name ? n : sizeof name - 1);
}

bool questionSuppressed() {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kRegistryKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    char value[255] = {0};
    DWORD size = sizeof value - 1;
    DWORD type = 0;
    bool no = false;
    if (RegQueryValueEx(key, kAskValue, nullptr, &type, reinterpret_cast<LPBYTE>(value), &size) ==
        ERROR_SUCCESS)
        no = std::string(value) == "No";
    RegCloseKey(key);
    return no;
}

void suppressQuestion() {
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, kRegistryKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                       KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueEx(key, kAskValue, 0, REG_SZ, reinterpret_cast<const BYTE*>("No"), 2);
    RegCloseKey(key);
}

} // namespace

const std::filesystem::path& acadRxPath() {
    settlePaths();
    return paths().list;
}

const std::filesystem::path& rxBackupPath() {
    settlePaths();
    return paths().backup;
}

void forgetAutoLoadPaths() {
    paths() = Paths();
}

bool IsAutoLoadListed() {
    std::optional<StartupList> list = readList();
    return list && list->listed;
}

bool IsAutoLoadReadOnly() {
    DWORD attributes = GetFileAttributes(acadRxPath().string().c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

void SetAutoLoad(AutoLoad wanted) {
    std::optional<StartupList> list = readList();
    if (!list)
        return;
    if (wanted == AutoLoad::Off && list->listed) {
        std::vector<std::string> kept;
        for (std::string& line : list->lines)
            if (!isEntry(line))
                kept.push_back(std::move(line));
        writeList(kept);
    } else if (wanted == AutoLoad::On && !list->listed) {
        list->lines.push_back(ownModulePath());
        writeList(list->lines);
    }
}

void CheckAutoLoad() {
    std::optional<StartupList> list = readList();
    if (!list)
        return;
    if (list->listed || questionSuppressed())
        return;
    ui::Dialog dialog("vistag13", 140);
    int answer = dialog.doModal(pluginState().mainWindow);
    if (answer != ui::kIdOk && answer != ui::kIdCancel)
        return;
    if (dialog.control<ui::CheckBox>(kDoNotAskAgain).isChecked())
        suppressQuestion();
    if (answer == ui::kIdOk) {
        list->lines.push_back(ownModulePath());
        writeList(list->lines);
    }
}

} // namespace vistag
