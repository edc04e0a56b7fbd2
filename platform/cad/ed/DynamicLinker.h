// Loading and unloading of applications (".arx" modules): the host's side of
// the entry-point protocol. A module is mapped with dlopen, its
// acrxGetApiVersion must answer the host's version 0xD0004, and its
// acrxEntryPoint receives kInitAppMsg and kLoadDwgMsg at load, kLoadDwgMsg
// and kUnloadDwgMsg at every drawing change, and kUnloadAppMsg before it is
// unmapped. A module is locked after init until it calls unlockApplication;
// a locked module refuses to unload.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cad::ed {

class Editor;

/// The application messages (AcRx::AppMsgCode).
enum class AppMessage : int {
    InitApp = 1,
    UnloadApp = 2,
    LoadDwg = 3,
    UnloadDwg = 4,
};

constexpr long kApiVersion = 0xD0004;

struct LoadedApp {
    /// The name it was loaded under, lower case with its extension
    /// ("vistag13.arx"), as ARX ? lists it.
    std::string name;
    std::filesystem::path path;
    void* handle = nullptr;
    int (*entryPoint)(int, void*) = nullptr;
    bool locked = true;
    /// A key the entry point receives as its packet (the application id).
    void* appId = nullptr;
};

enum class LoadStatus {
    Ok,
    AlreadyLoaded,
    NotFound,
    /// Found only outside the trusted folders; never mapped.
    Untrusted,
    LoadFailed,
    NoEntryPoint,
    WrongVersion,
    InitFailed
};
enum class UnloadStatus { Ok, NotLoaded, Locked };

class DynamicLinker {
public:
    explicit DynamicLinker(Editor& editor);
    /// Unloads every module that is still loaded, locked or not, last
    /// loaded first (the host is going away).
    ~DynamicLinker();

    /// Loads a module by name or path (the file search finds a bare name,
    /// ".arx" added when it has none). On failure the reason is written to
    /// the command line ("\nUnable to load <name>: ..."), the host goes on.
    LoadStatus load(std::string_view name);
    /// Unloads a loaded module (matched by name without regard to case,
    /// with or without ".arx", or by path).
    UnloadStatus unload(std::string_view name);
    /// Lets a module be unloaded (the packet its entry point received).
    bool unlockApplication(void* appId);
    bool lockApplication(void* appId);
    bool isApplicationLocked(std::string_view name) const;

    /// Sends a drawing message to every module in load order.
    void sendDrawingMessage(AppMessage message);

    const std::vector<std::unique_ptr<LoadedApp>>& applications() const { return m_apps; }
    const LoadedApp* find(std::string_view name) const;
    /// The reason of the last refusal, for callers that print it themselves.
    const std::string& lastError() const { return m_lastError; }

    /// Reads the start-up list ("acad.rx" in a trusted folder): one
    /// module per line, blank lines and lines starting with ";" skipped.
    /// Returns how many loaded.
    int loadStartupList(std::string_view listName = "acad.rx");

private:
    LoadedApp* findMutable(std::string_view name);
    void fail(std::string_view name, const std::string& reason);

    Editor& m_editor;
    std::vector<std::unique_ptr<LoadedApp>> m_apps;
    std::string m_lastError;
};

} // namespace cad::ed
