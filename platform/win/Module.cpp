// Module loading, lookup and counting over dlopen, dladdr and dl_iterate_phdr.
#include "platform/win/Module.h"

#include "platform/base/Ascii.h"
#include "platform/base/CaselessPath.h"
#include "platform/win/FileLookup.h"

#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace {

/// Folders and counted uses. Recursive, because loading a module runs its
/// initialisers, which may themselves load a module.
std::recursive_mutex& loaderMutex() {
    static std::recursive_mutex* mutex = new std::recursive_mutex;
    return *mutex;
}

std::vector<std::filesystem::path>& folders() {
    static auto* list = new std::vector<std::filesystem::path>;
    return *list;
}

/// Uses counted through this facade, by native handle. The dynamic loader
/// keeps its own count too (one dlopen per counted use); this table is what
/// tells a handle with counted uses from any other.
struct CountedModule {
    std::filesystem::path file;
    int uses = 0;
};

std::map<void*, CountedModule>& counted() {
    static auto* table = new std::map<void*, CountedModule>;
    return *table;
}

thread_local std::string t_lastLoadError;

HMODULE toHandle(void* native) {
    return reinterpret_cast<HMODULE>(native);
}
void* toNative(HMODULE module) {
    return reinterpret_cast<void*>(module);
}

std::filesystem::path programFile() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec);
}

/// File names of every object mapped into the process; the program itself
/// appears with an empty name, as the loader reports it.
std::vector<std::string> mappedObjects() {
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            static_cast<std::vector<std::string>*>(data)->emplace_back(
                info->dlpi_name ? info->dlpi_name : "");
            return 0;
        },
        &names);
    return names;
}

/// The loader's handle of a mapped object without counting a use: a
/// no-load open finds it, and closing at once gives the reference back.
void* handleOfMapped(const std::string& name) {
    void* native = dlopen(name.empty() ? nullptr : name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (native)
        dlclose(native);
    return native;
}

/// Whether the handle belongs to an object that is mapped now; a handle
/// from nowhere must never reach dlsym or dlinfo.
bool isLive(void* native) {
    if (!native)
        return false;
    if (counted().count(native))
        return true;
    for (const std::string& name : mappedObjects())
        if (handleOfMapped(name) == native)
            return true;
    return false;
}

std::string fileNameOf(std::string_view name) {
    std::size_t slash = name.rfind('/');
    return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

bool endsWithCaseless(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() &&
           base::equalsCaseless(text.substr(text.size() - tail.size()), tail);
}

/// Whether a mapped object's path answers to a requested module name.
bool answersTo(const std::string& mappedPath, std::string_view requested) {
    std::string mapped = mappedPath.empty() ? programFile().string() : mappedPath;
    if (!requested.empty() && requested.front() == '/') {
        std::error_code ec;
        if (std::filesystem::equivalent(mapped, std::string(requested), ec))
            return true;
    }
    std::string wanted = fileNameOf(requested);
    std::string file = fileNameOf(mapped);
    return base::equalsCaseless(file, wanted) ||
           base::equalsCaseless(file, win::linuxModuleName(wanted));
}

void* findMapped(std::string_view requested) {
    for (const std::string& name : mappedObjects())
        if (answersTo(name, requested))
            if (void* native = handleOfMapped(name))
                return native;
    return nullptr;
}

/// The folder of the module that holds an address (the program's folder for
/// the program); empty when the address is in no module.
std::filesystem::path folderOfModuleAt(const void* address) {
    Dl_info info{};
    link_map* map = nullptr;
    if (!dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) || !map)
        return {};
    std::filesystem::path file =
        map->l_name && *map->l_name ? std::filesystem::path(map->l_name) : programFile();
    // A module opened by a relative name carries no trustworthy folder.
    return file.is_absolute() ? file.parent_path() : std::filesystem::path();
}

/// The files a module name may be in one folder, in the order tried.
std::vector<std::string> candidateNames(const std::string& fileName) {
    std::string mapped = win::linuxModuleName(fileName);
    std::vector<std::string> names{mapped};
    if (fileName.find('.') == std::string::npos)
        names.push_back(fileName + ".dll");
    else if (mapped != fileName)
        names.push_back(fileName);
    return names;
}

std::optional<std::filesystem::path> findModuleFile(const std::string& requested,
                                                    const std::filesystem::path& callerFolder) {
    std::filesystem::path asGiven(requested);
    std::vector<std::filesystem::path> searched;
    std::filesystem::path below;
    if (asGiven.is_absolute()) {
        searched.push_back(asGiven.parent_path());
    } else {
        below = asGiven.parent_path();
        if (!callerFolder.empty())
            searched.push_back(callerFolder);
        for (const auto& folder : folders())
            searched.push_back(folder);
    }
    std::string lookedIn;
    for (const auto& folder : searched) {
        for (const std::string& name : candidateNames(asGiven.filename().string())) {
            std::filesystem::path candidate = base::resolveCaseless(folder / below / name);
            std::error_code ec;
            if (std::filesystem::is_regular_file(candidate, ec))
                return candidate;
        }
        lookedIn += (lookedIn.empty() ? "" : ", ") + folder.string();
    }
    t_lastLoadError =
        "module \"" + requested + "\" not found in " +
        (lookedIn.empty() ? std::string("any folder (no folder is searched)") : lookedIn);
    return std::nullopt;
}

/// Opens the file and counts the use.
void* openCounted(const std::filesystem::path& file) {
    void* native = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!native) {
        const char* reason = dlerror();
        t_lastLoadError = reason ? reason : ("cannot load " + file.string());
        return nullptr;
    }
    CountedModule& entry = counted()[native];
    if (entry.file.empty())
        entry.file = file;
    ++entry.uses;
    return native;
}

HMODULE loadFor(LPCSTR fileName, const void* callerAddress) {
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard lock(loaderMutex());
    auto file = findModuleFile(fileName, folderOfModuleAt(callerAddress));
    void* native = file ? openCounted(*file) : nullptr;
    if (!native)
        SetLastError(ERROR_MOD_NOT_FOUND);
    return toHandle(native);
}

void addFolderLocked(const std::filesystem::path& folder) {
    if (folder.empty())
        return;
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(folder, ec).lexically_normal();
    if (ec)
        return;
    for (const auto& known : folders())
        if (known == absolute)
            return;
    folders().push_back(absolute);
}

} // namespace

namespace win {

void addLibraryFolder(const std::filesystem::path& folder) {
    std::lock_guard lock(loaderMutex());
    addFolderLocked(folder);
}

void setLibraryFolders(const std::vector<std::filesystem::path>& list) {
    std::lock_guard lock(loaderMutex());
    folders().clear();
    for (const auto& folder : list)
        addFolderLocked(folder);
}

std::vector<std::filesystem::path> libraryFolders() {
    std::lock_guard lock(loaderMutex());
    return folders();
}

std::string linuxModuleName(std::string_view windowsName) {
    std::size_t slash = windowsName.rfind('/');
    std::string_view folder =
        slash == std::string_view::npos ? std::string_view() : windowsName.substr(0, slash + 1);
    std::string_view file =
        slash == std::string_view::npos ? windowsName : windowsName.substr(slash + 1);
    if (file.empty())
        return std::string(windowsName);
    if (file.find('.') == std::string_view::npos)
        return std::string(folder) + "lib" + std::string(file) + ".so";
    if (endsWithCaseless(file, ".dll") && file.size() > 4)
        return std::string(folder) + "lib" + std::string(file.substr(0, file.size() - 4)) + ".so";
    return std::string(windowsName);
}

bool isModuleLoaded(std::string_view fileName) {
    if (fileName.empty())
        return false;
    std::string wanted = fileNameOf(fileName);
    for (const std::string& name : mappedObjects())
        if (answersTo(name, wanted))
            return true;
    return false;
}

std::string lastLoadError() {
    return t_lastLoadError;
}

} // namespace win

// Not inlined, so that the return address is in the module that asked.
__attribute__((noinline)) HMODULE LoadLibrary(LPCSTR fileName) {
    return loadFor(fileName, __builtin_return_address(0));
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
    void* native = toNative(module);
    std::lock_guard lock(loaderMutex());
    if (!isLive(native)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Windows passes ordinals as small integers in place of a name.
    if (reinterpret_cast<UINT_PTR>(procName) <= 0xFFFF) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    dlerror();
    void* symbol = dlsym(native, procName);
    if (!symbol) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

BOOL FreeLibrary(HMODULE module) {
    void* native = toNative(module);
    std::lock_guard lock(loaderMutex());
    auto it = counted().find(native);
    if (it == counted().end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (--it->second.uses == 0)
        counted().erase(it);
    // The table entry goes first: the module's finalisers may load or free
    // modules themselves.
    if (dlclose(native) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

DWORD GetModuleFileName(HMODULE module, LPSTR fileName, DWORD size) {
    std::string path;
    if (!module) {
        path = programFile().string();
    } else {
        void* native = toNative(module);
        std::lock_guard lock(loaderMutex());
        link_map* map = nullptr;
        if (!isLive(native) || dlinfo(native, RTLD_DI_LINKMAP, &map) != 0 || !map) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        path = map->l_name && *map->l_name ? map->l_name : programFile().string();
    }
    if (!fileName || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (path.size() + 1 > size) {
        std::memcpy(fileName, path.data(), size - 1);
        fileName[size - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(fileName, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

HMODULE GetModuleHandle(LPCSTR moduleName) {
    std::lock_guard lock(loaderMutex());
    void* native = moduleName ? findMapped(moduleName) : handleOfMapped("");
    if (!native)
        SetLastError(ERROR_MOD_NOT_FOUND);
    return toHandle(native);
}

BOOL GetModuleHandleEx(DWORD flags, LPCSTR moduleName, HMODULE* module) {
    if (!module) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *module = nullptr;
    std::lock_guard lock(loaderMutex());
    std::optional<std::string> mappedName;
    if (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) {
        Dl_info info{};
        link_map* map = nullptr;
        if (dladdr1(moduleName, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) && map)
            mappedName = map->l_name ? map->l_name : "";
    } else if (!moduleName) {
        mappedName = "";
    } else {
        for (const std::string& name : mappedObjects())
            if (answersTo(name, moduleName)) {
                mappedName = name;
                break;
            }
    }
    void* native = mappedName ? handleOfMapped(*mappedName) : nullptr;
    if (!native) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    if (!(flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT)) {
        std::filesystem::path file =
            mappedName->empty() ? programFile() : std::filesystem::path(*mappedName);
        // The program itself is opened by its null name; its path would load
        // a second copy.
        void* again = dlopen(mappedName->empty() ? nullptr : mappedName->c_str(), RTLD_LAZY);
        if (again != native) {
            if (again)
                dlclose(again);
            SetLastError(ERROR_MOD_NOT_FOUND);
            return FALSE;
        }
        CountedModule& entry = counted()[native];
        if (entry.file.empty())
            entry.file = file;
        ++entry.uses;
    }
    *module = toHandle(native);
    return TRUE;
}
