// Win32-style environment variables and the logon user name, with the
// buffer-size protocol of the Windows calls: a caller asks with a buffer,
// learns the size needed when it is too small, and asks again.
#pragma once

#include "platform/win/windef.h"

/// Longest user name the callers reserve room for, terminator not counted.
inline constexpr DWORD UNLEN = 256;

/// Copies the value of a variable. Returns its length without the terminator
/// when value and terminator fit in size bytes; when they do not, returns the
/// size needed including the terminator and leaves only an empty string in
/// the buffer (when size is at least 1). Returns 0 with ERROR_ENVVAR_NOT_FOUND
/// when the variable is missing, and 0 with ERROR_SUCCESS for an empty value.
/// The exact name is looked up first; when it is missing, a variable whose
/// name differs only in ASCII letter case is taken, because the callers'
/// variable names were written for an environment that ignores case.
DWORD GetEnvironmentVariable(LPCSTR name, LPSTR buffer, DWORD size);

/// Sets a variable, or removes it when value is null. Fails with
/// ERROR_INVALID_PARAMETER for a null or empty name or one holding "=".
BOOL SetEnvironmentVariable(LPCSTR name, LPCSTR value);

/// Copies the logon name of the user running the process (win::logonUserName)
/// into a buffer of *size bytes. On success *size becomes the bytes copied
/// including the terminator. When the name and terminator do not fit, fails
/// with ERROR_INSUFFICIENT_BUFFER and sets *size to the bytes needed,
/// terminator included; the buffer is not changed.
BOOL GetUserName(LPSTR buffer, LPDWORD size);
