// Loading and unloading application modules.
//
// Load: find the file, dlopen it (RTLD_NOW, so a missing symbol is found
// now and not in the middle of a command), check acrxGetApiVersion, call
// acrxEntryPoint(kInitAppMsg, appId), then acrxEntryPoint(kLoadDwgMsg,
// appId) for the current drawing. A refused kInitAppMsg gets kUnloadAppMsg
// (so the module can take back what it registered) and the module is
// unmapped.
// Unload: refused while locked; acrxEntryPoint(kUnloadAppMsg, appId); then
// whatever the module left behind is dropped (its commands, its AutoLISP
// functions, its editor reactors) so no call can reach unmapped code; then
// dlclose.
#include "platform/cad/ed/DynamicLinker.h"

#include "platform/base/Ascii.h"

#include "platform/cad/ed/AcEditorReactor.h"
#include "platform/cad/ed/CommandStack.h"
#include "platform/cad/ed/Editor.h"
#include "platform/cad/ed/FileSearch.h"
#include "platform/cad/lisp/ExternalFunctions.h"
#include "platform/cad/lisp/Interpreter.h"

#include <algorithm>
#include <cctype>
#include <dlfcn.h>
#include <exception>
#include <fstream>
#include <system_error>

namespace cad::ed {

namespace fs = std::filesystem;

namespace {

std::string withArx(std::string_view name) {
    std::string n = base::lowerAscii(fs::path(std::string(name)).filename().string());
    if (fs::path(n).extension().empty())
        n += ".arx";
    return n;
}

// Calls the entry point; an exception from a module is a failed call, never
// a dead host.
int callEntry(const LoadedApp& app, AppMessage message) {
    try {
        return app.entryPoint(static_cast<int>(message), app.appId);
    } catch (...) {
        return -1;
    }
}

} // namespace

DynamicLinker::DynamicLinker(Editor& editor) : m_editor(editor) {}

DynamicLinker::~DynamicLinker() {
    while (!m_apps.empty()) {
        LoadedApp& app = *m_apps.back();
        app.locked = false;
        unload(app.name);
    }
}

void DynamicLinker::fail(std::string_view name, const std::string& reason) {
    m_lastError = reason;
    m_editor.write("\nUnable to load " + std::string(name) + ": " + reason);
}

LoadedApp* DynamicLinker::findMutable(std::string_view name) {
    std::string wanted = withArx(name);
    for (auto& app : m_apps)
        if (app->name == wanted || app->path == fs::path(std::string(name)))
            return app.get();
    return nullptr;
}

const LoadedApp* DynamicLinker::find(std::string_view name) const {
    return const_cast<DynamicLinker*>(this)->findMutable(name);
}

LoadStatus DynamicLinker::load(std::string_view name) {
    m_lastError.clear();
    if (name.empty()) {
        fail(name, "no file name");
        return LoadStatus::NotFound;
    }
    if (findMutable(name)) {
        m_lastError = "already loaded";
        m_editor.write("\n" + withArx(name) + " is already loaded.");
        return LoadStatus::AlreadyLoaded;
    }
    // Only a file in a trusted folder is mapped: dlopen runs a module's
    // constructors before any entry point could be checked.
    FileSearch::CodeLookup lookup = m_editor.fileSearch().findCode(name, ".arx");
    if (lookup.refused) {
        m_lastError = "not in a trusted folder";
        m_editor.write(refusedCodeMessage(*lookup.refused));
        return LoadStatus::Untrusted;
    }
    std::optional<fs::path> path = lookup.path;
    if (!path) {
        fail(name, "file not found on the search path");
        return LoadStatus::NotFound;
    }
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(*path, ec);
    if (ec)
        canonical = *path;
    if (!m_editor.fileSearch().isTrusted(canonical)) {
        // A link in a trusted folder that leads out of it.
        m_lastError = "not in a trusted folder";
        m_editor.write(refusedCodeMessage(canonical));
        return LoadStatus::Untrusted;
    }
    for (auto& app : m_apps)
        if (app->path == canonical) {
            m_lastError = "already loaded";
            m_editor.write("\n" + app->name + " is already loaded.");
            return LoadStatus::AlreadyLoaded;
        }
    dlerror();
    void* handle = dlopen(canonical.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        fail(name, why ? why : "the module could not be mapped");
        return LoadStatus::LoadFailed;
    }
    auto entry = reinterpret_cast<int (*)(int, void*)>(dlsym(handle, "acrxEntryPoint"));
    if (!entry) {
        dlclose(handle);
        fail(name, "the module has no entry point acrxEntryPoint");
        return LoadStatus::NoEntryPoint;
    }
    auto version = reinterpret_cast<long (*)()>(dlsym(handle, "acrxGetApiVersion"));
    if (!version) {
        dlclose(handle);
        fail(name, "the module has no acrxGetApiVersion");
        return LoadStatus::WrongVersion;
    }
    long v = 0;
    try {
        v = version();
    } catch (...) {
        v = -1;
    }
    if (v != kApiVersion) {
        dlclose(handle);
        char text[96];
        std::snprintf(text, sizeof text, "interface version 0x%lX, the host needs 0x%lX", v,
                      kApiVersion);
        fail(name, text);
        return LoadStatus::WrongVersion;
    }
    auto app = std::make_unique<LoadedApp>();
    app->name = base::lowerAscii(canonical.filename().string());
    app->path = canonical;
    app->handle = handle;
    app->entryPoint = entry;
    app->locked = true;
    app->appId = app.get();
    LoadedApp& loaded = *app;
    m_apps.push_back(std::move(app));
    if (callEntry(loaded, AppMessage::InitApp) != 0) {
        callEntry(loaded, AppMessage::UnloadApp);
        std::string shown = loaded.name;
        loaded.locked = false;
        m_lastError.clear();
        unload(shown);
        fail(shown, "its initialisation failed");
        return LoadStatus::InitFailed;
    }
    callEntry(loaded, AppMessage::LoadDwg);
    return LoadStatus::Ok;
}

UnloadStatus DynamicLinker::unload(std::string_view name) {
    LoadedApp* app = findMutable(name);
    if (!app) {
        m_lastError = "not loaded";
        m_editor.write("\n" + withArx(name) + " is not loaded.");
        return UnloadStatus::NotLoaded;
    }
    if (app->locked) {
        m_lastError = "locked";
        m_editor.write("\nUnable to unload " + app->name + ": the application is locked.");
        return UnloadStatus::Locked;
    }
    callEntry(*app, AppMessage::UnloadApp);
    const void* module = lisp::applicationOf(reinterpret_cast<const void*>(app->entryPoint));
    CommandStack::instance().removeModule(module);
    if (lisp::Interpreter* lisp = lisp::Interpreter::active())
        lisp->forgetApplication(module);
    // Reactors that live in the module's data would dangle once it is
    // unmapped.
    std::vector<AcEditorReactor*> stale;
    m_editor.reactors().forEachReactor([&](AcEditorReactor* r) {
        if (lisp::applicationOf(r) == module)
            stale.push_back(r);
    });
    for (AcEditorReactor* r : stale)
        m_editor.reactors().removeReactor(r);
    void* handle = app->handle;
    m_apps.erase(
        std::find_if(m_apps.begin(), m_apps.end(), [&](const auto& a) { return a.get() == app; }));
    dlclose(handle);
    return UnloadStatus::Ok;
}

bool DynamicLinker::unlockApplication(void* appId) {
    for (auto& app : m_apps)
        if (app->appId == appId) {
            app->locked = false;
            return true;
        }
    return false;
}

bool DynamicLinker::lockApplication(void* appId) {
    for (auto& app : m_apps)
        if (app->appId == appId) {
            app->locked = true;
            return true;
        }
    return false;
}

bool DynamicLinker::isApplicationLocked(std::string_view name) const {
    const LoadedApp* app = find(name);
    return app && app->locked;
}

void DynamicLinker::sendDrawingMessage(AppMessage message) {
    // A module may unload another from its handler; walk a copy of the ids.
    std::vector<void*> ids;
    for (auto& app : m_apps)
        ids.push_back(app->appId);
    for (void* id : ids)
        for (auto& app : m_apps)
            if (app->appId == id) {
                callEntry(*app, message);
                break;
            }
}

int DynamicLinker::loadStartupList(std::string_view listName) {
    FileSearch::CodeLookup lookup = m_editor.fileSearch().findCode(listName);
    if (lookup.refused)
        m_editor.write(refusedCodeMessage(*lookup.refused));
    std::optional<fs::path> list = lookup.path;
    if (!list)
        return 0;
    std::ifstream in(*list);
    int loaded = 0;
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == ';')
            continue;
        if (load(line.substr(start)) == LoadStatus::Ok)
            ++loaded;
    }
    return loaded;
}

} // namespace cad::ed
