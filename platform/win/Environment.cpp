// Environment variables and user name behind the Win32-style calls.
#include "platform/win/Environment.h"

#include "platform/base/Ascii.h"
#include "platform/win/UserFolders.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

// Serves Win32-style environment and user name calls from the process environment and
// win::logonUserName. Variable reads and writes take one mutex, and a value is copied to a string
// under it, so filling the caller's buffer needs no lock. The two reading calls share a copy
// helper but report a short buffer differently: one returns the size needed, the other stores it
// through its size pointer and fails.
extern char** environ;

namespace {

// getenv and setenv are not safe against each other; the facade's own calls
// at least do not race among themselves.
std::mutex g_environmentMutex;

// Call with g_environmentMutex held. When several names differ only in case, the first in environ
// order wins.
std::optional<std::string> lookUp(std::string_view name) {
    if (const char* exact = std::getenv(std::string(name).c_str()))
        return std::string(exact);
    for (char** entry = environ; entry && *entry; ++entry) {
        const char* equals = std::strchr(*entry, '=');
        if (equals && base::equalsCaseless(std::string_view(*entry, equals - *entry), name))
            return std::string(equals + 1);
    }
    return std::nullopt;
}

/// Copies text and terminator when they fit; false when they do not.
bool copyOut(const std::string& text, LPSTR buffer, DWORD size) {
    // "abc" needs size 4; with 3 nothing is written.
    if (!buffer || text.size() + 1 > size)
        return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

} // namespace

DWORD GetEnvironmentVariable(LPCSTR name, LPSTR buffer, DWORD size) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::optional<std::string> value;
    {
        std::lock_guard lock(g_environmentMutex);
        value = lookUp(name);
    }
    if (!value) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    // A null buffer also lands here, which lets a caller ask for the size first: "abc" returns 4
    // now and 3 once copied.
    if (!copyOut(*value, buffer, size)) {
        if (buffer && size > 0)
            buffer[0] = '\0';
        return static_cast<DWORD>(value->size() + 1);
    }
    // An empty value also returns 0, so the error code is what tells it from a missing variable.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(value->size());
}

BOOL SetEnvironmentVariable(LPCSTR name, LPCSTR value) {
    if (!name || !*name || std::strchr(name, '=')) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard lock(g_environmentMutex);
    int result = value ? ::setenv(name, value, 1) : ::unsetenv(name);
    if (result != 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    return TRUE;
}

BOOL GetUserName(LPSTR buffer, LPDWORD size) {
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string name = win::logonUserName();
    DWORD needed = static_cast<DWORD>(name.size() + 1);
    if (!copyOut(name, buffer, *size)) {
        *size = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    *size = needed;
    return TRUE;
}
