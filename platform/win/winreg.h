// Win32-style registry calls over the per-user hive file (win::RegistryStore):
// keys of the local-machine hive, created, opened and closed through handles,
// and their values read and written. Key paths are backslash-separated
// ("SOFTWARE\\QELT, Inc.\\Vistag") and, like value names, ignore letter case.
#pragma once

#include "platform/win/windef.h"

struct HKEY__;
typedef HKEY__* HKEY;
typedef HKEY* PHKEY;
typedef DWORD REGSAM;
struct SECURITY_ATTRIBUTES;
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

/// The one predefined root. It needs no opening and closing it does nothing.
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<UINT_PTR>(0x80000002u)))

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

/// The only option: every key is kept in the store file.
inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;

inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;

/// Opens a key, creating it and its missing parents first. subKey is relative
/// to key; null or empty opens key itself again. The handle gets the access
/// asked for. disposition (may be null) receives REG_CREATED_NEW_KEY or
/// REG_OPENED_EXISTING_KEY. Fails with ERROR_INVALID_PARAMETER for options
/// other than REG_OPTION_NON_VOLATILE, a null result or a key name component
/// longer than 255 bytes; ERROR_INVALID_HANDLE for an unknown key handle;
/// ERROR_BADDB when the store file is damaged; ERROR_ACCESS_DENIED (or
/// another file error) when the store cannot be written.
LONG RegCreateKeyEx(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options,
                    REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY result,
                    LPDWORD disposition);

/// Opens an existing key; ERROR_FILE_NOT_FOUND when it does not exist.
/// Other failures as for RegCreateKeyEx.
LONG RegOpenKeyEx(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);

/// Reads a value (null or empty valueName is the key's default value).
/// type (may be null) receives the value's type. For REG_SZ and
/// REG_EXPAND_SZ the size counts a terminating NUL, which is always written:
/// a value stored as the two bytes "No" reads with size 3 as "No\0". With
/// data null, *dataSize receives the size needed and the call succeeds. When
/// *dataSize is smaller than needed: ERROR_MORE_DATA, *dataSize set to the
/// size needed, the buffer untouched. ERROR_FILE_NOT_FOUND for a missing
/// value or key, ERROR_ACCESS_DENIED for a handle opened without
/// KEY_QUERY_VALUE, ERROR_INVALID_PARAMETER for data without dataSize.
LONG RegQueryValueEx(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                     LPDWORD dataSize);

/// Writes a value of dataSize bytes. A REG_SZ or REG_EXPAND_SZ value is
/// stored up to its first NUL, so callers may count the terminator or not.
/// ERROR_ACCESS_DENIED for a handle opened without KEY_SET_VALUE and for the
/// root itself; ERROR_INVALID_PARAMETER for null data with a size.
LONG RegSetValueEx(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                   DWORD dataSize);

/// Removes a value; ERROR_FILE_NOT_FOUND when it does not exist.
LONG RegDeleteValue(HKEY key, LPCSTR valueName);

/// Releases a handle. ERROR_INVALID_HANDLE for a handle that is not open
/// (closing one twice is reported, never a crash).
LONG RegCloseKey(HKEY key);
