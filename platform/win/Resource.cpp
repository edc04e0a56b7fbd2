// Resources by module: a process-wide table filled by the modules' own
// registrations, looked up by the module's file.
#include "platform/win/Resource.h"

#include "platform/base/Ascii.h"

#include <dlfcn.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#ifndef ERROR_RESOURCE_TYPE_NOT_FOUND
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813
#endif
#ifndef ERROR_RESOURCE_NAME_NOT_FOUND
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814
#endif

// One registered resource; an HRSRC is a pointer to it. The module path and type are held as
// strings of its own, but data still points into the registering module.
struct HRSRC__ {
    std::string modulePath;
    std::string type;
    int number;
    const void* data;
    std::size_t size;
};

namespace {

/// Entries stay at fixed addresses (their handles are pointers to them).
std::vector<std::unique_ptr<HRSRC__>>& table() {
    // Built at first use, because registrations are static objects in other source files and their
    // constructors may run before this file's statics. Its construction ends before the first
    // registration's does, so it is destroyed after it.
    static std::vector<std::unique_ptr<HRSRC__>> entries;
    return entries;
}

// Gives the file of the loaded image that contains the address, or an empty string when the
// address lies in none.
std::string moduleOfAddress(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr)
        return {};
    return info.dli_fname;
}

std::string modulePath(HMODULE module) {
    char path[4096];
    DWORD length = GetModuleFileName(module, path, sizeof path);
    return length == 0 ? std::string() : std::string(path, length);
}

/// Two spellings of one module file: dladdr and the loader may give the
/// path as it was opened or resolved.
bool sameFile(const std::string& a, const std::string& b) {
    if (a == b)
        return true;
    // With the error code, a path that cannot be examined compares as different instead of
    // throwing.
    std::error_code ec;
    return !a.empty() && !b.empty() && std::filesystem::equivalent(a, b, ec);
}

} // namespace

HRSRC FindResource(HMODULE module, LPCSTR name, LPCSTR type) {
    // A name that is a real string is refused, since entries are known by number only. A null name
    // passes this test and is looked up as number 0.
    if (!IS_INTRESOURCE(name) || type == nullptr) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    int number = static_cast<int>(reinterpret_cast<std::uintptr_t>(name));
    std::string path = modulePath(module);
    // Chooses between the two errors: with only "DIB" 5 registered in the module, asking for "DIB"
    // 7 reports the name as missing, and asking for another type reports the type.
    bool typeSeen = false;
    for (const auto& entry : table()) {
        if (!base::equalsCaseless(entry->type, type) || !sameFile(entry->modulePath, path))
            continue;
        typeSeen = true;
        if (entry->number == number)
            return entry.get();
    }
    SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
}

// The entry itself serves as the data handle, which is why LockResource can cast it back.
HGLOBAL LoadResource(HMODULE, HRSRC resource) {
    return resource;
}

LPVOID LockResource(HGLOBAL data) {
    return data ? const_cast<void*>(static_cast<HRSRC>(data)->data) : nullptr;
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
    return resource ? static_cast<DWORD>(resource->size) : 0;
}

namespace win {

ResourceRegistration::ResourceRegistration(const char* type, int number, const void* data,
                                           std::size_t size) {
    // The owning module is derived from the address of the bytes, so data must lie in the module's
    // image and not on the heap.
    table().push_back(
        std::unique_ptr<HRSRC__>(new HRSRC__{moduleOfAddress(data), type, number, data, size}));
    m_entry = table().back().get();
}

ResourceRegistration::~ResourceRegistration() {
    auto& entries = table();
    // Matches by address rather than by type and number, so a second entry with the same pair
    // stays. Handles to the removed entry end here.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [this](const auto& e) { return e.get() == m_entry; }),
                  entries.end());
}

} // namespace win
