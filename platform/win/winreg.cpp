// Registry handles and calls over win::RegistryStore.
#include "platform/win/winreg.h"

#include "platform/win/RegistryStore.h"
#include "platform/win/SystemError.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

/// An open key: its full path below the hive and the access it was opened
/// with. The store is read at each call, so a handle never holds stale data.
struct HKEY__ {
    // Empty for the hive's root.
    std::string path;
    // Stored as the caller asked for it; opening does not test it, the value calls do.
    REGSAM access = 0;
};

namespace {

/// Open handles, so that a closed or invented handle is refused instead of
/// being dereferenced.
class HandleTable {
public:
    // The address of the heap object is the handle, so it is unique while the key is open, though
    // a later key may get the address of a closed one. It is read before the move, which leaves
    // the pointer empty.
    HKEY add(std::string path, REGSAM access) {
        auto key = std::make_unique<HKEY__>(HKEY__{std::move(path), access});
        HKEY handle = key.get();
        std::lock_guard lock(m_mutex);
        m_open.emplace(handle, std::move(key));
        return handle;
    }

    // Erasing also frees the key object. A second close finds nothing and returns false.
    bool remove(HKEY handle) {
        std::lock_guard lock(m_mutex);
        return m_open.erase(handle) != 0;
    }

    /// The key's path and access; false for a handle that is not open.
    bool describe(HKEY handle, std::string& path, REGSAM& access) {
        // The root is a constant that is not in the table and points to no object, so it is
        // answered here with an empty path and full access.
        if (handle == HKEY_LOCAL_MACHINE) {
            path.clear();
            access = KEY_ALL_ACCESS;
            return true;
        }
        // The handle is only compared as a map key. Path and access are copied out under the lock,
        // so another thread may close the handle while the caller goes on working with them.
        std::lock_guard lock(m_mutex);
        auto it = m_open.find(handle);
        if (it == m_open.end())
            return false;
        path = it->second->path;
        access = it->second->access;
        return true;
    }

private:
    std::mutex m_mutex;
    std::unordered_map<HKEY, std::unique_ptr<HKEY__>> m_open;
};

// Never deleted, so keys can still be closed while static objects are being destroyed.
HandleTable& handles() {
    static HandleTable* table = new HandleTable;
    return *table;
}

// Pass the same store object that returned the status: for IoError the actual cause is read from
// its error code.
LONG toWin32(win::StoreStatus status, const win::RegistryStore& store) {
    switch (status) {
    case win::StoreStatus::Ok:
        return ERROR_SUCCESS;
    case win::StoreStatus::NotFound:
        return ERROR_FILE_NOT_FOUND;
    case win::StoreStatus::InvalidName:
        return ERROR_INVALID_PARAMETER;
    case win::StoreStatus::Damaged:
        return ERROR_BADDB;
    case win::StoreStatus::IoError:
        return static_cast<LONG>(win::win32ErrorFrom(store.errorCode()));
    }
    return ERROR_INVALID_PARAMETER;
}

// "SOFTWARE" below the root stays "SOFTWARE", since a leading backslash would otherwise appear;
// "Vistag" below "SOFTWARE" becomes "SOFTWARE\Vistag".
std::string joinPath(const std::string& parent, LPCSTR subKey) {
    if (!subKey || !*subKey)
        return parent;
    return parent.empty() ? std::string(subKey) : parent + '\\' + subKey;
}

bool isString(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ;
}

enum class Missing { Fail, Create };

// Shared body of RegCreateKeyEx and RegOpenKeyEx. The result is set to null before the other
// checks, so a failed call leaves no stale handle behind, and a handle is added only after the
// store has confirmed the key.
LONG openKey(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result,
             LPDWORD disposition, Missing missing) {
    const bool create = missing == Missing::Create;
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    // Only creation checks the options; opening ignores them.
    if (create && options != REG_OPTION_NON_VOLATILE)
        return ERROR_INVALID_PARAMETER;
    std::string parent;
    REGSAM parentAccess = 0;
    if (!handles().describe(key, parent, parentAccess))
        return ERROR_INVALID_HANDLE;
    std::string path = joinPath(parent, subKey);
    win::RegistryStore store = win::RegistryStore::machine();
    win::StoreStatus status;
    if (create) {
        win::KeyDisposition how = win::KeyDisposition::Existing;
        status = store.createKey(path, &how);
        // The disposition is written on success only, so after a failure the caller's variable
        // keeps its old value.
        if (status == win::StoreStatus::Ok && disposition)
            *disposition =
                how == win::KeyDisposition::Created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    } else {
        status = store.keyExists(path);
    }
    if (status != win::StoreStatus::Ok)
        return toWin32(status, store);
    *result = handles().add(std::move(path), access);
    return ERROR_SUCCESS;
}

} // namespace

// The reserved, keyClass and security arguments are accepted and ignored.
LONG RegCreateKeyEx(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options,
                    REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY result,
                    LPDWORD disposition) {
    return openKey(key, subKey, options, access, result, disposition, Missing::Create);
}

LONG RegOpenKeyEx(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result) {
    return openKey(key, subKey, options, access, result, nullptr, Missing::Fail);
}

LONG RegQueryValueEx(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                     LPDWORD dataSize) {
    std::string path;
    REGSAM access = 0;
    if (!handles().describe(key, path, access))
        return ERROR_INVALID_HANDLE;
    // KEY_READ (0x20019) contains the query bit 0x0001, but KEY_WRITE (0x20006) does not, so a
    // handle opened just for writing cannot read values back.
    if ((access & KEY_QUERY_VALUE) == 0)
        return ERROR_ACCESS_DENIED;
    if (data && !dataSize)
        return ERROR_INVALID_PARAMETER;
    // The root holds no values: reading one reports it as missing, while writing or deleting one
    // is denied.
    if (path.empty())
        return ERROR_FILE_NOT_FOUND;
    win::RegistryStore store = win::RegistryStore::machine();
    win::RegistryValue value;
    win::StoreStatus status = store.readValue(path, valueName ? valueName : "", value);
    if (status != win::StoreStatus::Ok)
        return toWin32(status, store);
    // Filled in before the size checks, so a caller that gets ERROR_MORE_DATA already knows the
    // type.
    if (type)
        *type = value.type;
    std::size_t needed = value.data.size() + (isString(value.type) ? 1 : 0);
    if (!dataSize)
        return ERROR_SUCCESS;
    // The caller's buffer size must be saved first, because the same variable is overwritten with
    // the size needed.
    DWORD room = *dataSize;
    *dataSize = static_cast<DWORD>(needed);
    if (!data)
        return ERROR_SUCCESS;
    if (room < needed)
        return ERROR_MORE_DATA;
    // The stored bytes carry no terminator. The room check above counted one for strings, so the
    // NUL written after the copy still fits.
    std::memcpy(data, value.data.data(), value.data.size());
    if (isString(value.type))
        data[value.data.size()] = 0;
    return ERROR_SUCCESS;
}

LONG RegSetValueEx(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                   DWORD dataSize) {
    std::string path;
    REGSAM access = 0;
    if (!handles().describe(key, path, access))
        return ERROR_INVALID_HANDLE;
    if ((access & KEY_SET_VALUE) == 0 || path.empty())
        return ERROR_ACCESS_DENIED;
    if (!data && dataSize > 0)
        return ERROR_INVALID_PARAMETER;
    // Null data with size 0 is allowed and stores an empty value.
    std::string bytes =
        data ? std::string(reinterpret_cast<const char*>(data), dataSize) : std::string();
    // Three bytes "No\0" are stored as "No", the same as two bytes "No". c_str() always ends in a
    // NUL, so the search stays within the string even when the caller sent no terminator;
    // RegQueryValueEx adds it again.
    if (isString(type))
        bytes.resize(std::strlen(bytes.c_str()));
    win::RegistryStore store = win::RegistryStore::machine();
    // The write finishes before toWin32 runs, so the error code it reads from the store is that of
    // this write.
    return toWin32(store.writeValue(path, valueName ? valueName : "", type, bytes), store);
}

LONG RegDeleteValue(HKEY key, LPCSTR valueName) {
    std::string path;
    REGSAM access = 0;
    if (!handles().describe(key, path, access))
        return ERROR_INVALID_HANDLE;
    // Deleting a value needs the same right as setting one.
    if ((access & KEY_SET_VALUE) == 0 || path.empty())
        return ERROR_ACCESS_DENIED;
    win::RegistryStore store = win::RegistryStore::machine();
    return toWin32(store.deleteValue(path, valueName ? valueName : ""), store);
}

LONG RegCloseKey(HKEY key) {
    // The root is not in the handle table, so without this test closing it would be reported as an
    // invalid handle.
    if (key == HKEY_LOCAL_MACHINE)
        return ERROR_SUCCESS;
    return handles().remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
