// Win32-style module loading over the dynamic loader. A Windows module name is
// mapped to its Linux file ("qeltdll.dll" is libqeltdll.so, win::
// linuxModuleName) and looked for in the requesting module's own folder, then
// in the host's library folders (win::addLibraryFolder); never in the current
// folder or the system's library path. One mapped copy serves every loader.
#pragma once

#include "platform/win/ModuleSearch.h"
#include "platform/win/windef.h"

struct HINSTANCE__;
typedef HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;

/// The generic entry-point type; cast it with reinterpret_cast to the entry's
/// own function type before calling. (void (*)() is the type that such casts
/// accept without a warning.)
typedef void (*FARPROC)();

inline constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT = 0x2;
inline constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS = 0x4;

/// Loads a module, or counts one more use of it when it is loaded already,
/// and returns its handle (the same handle for every loader of the file).
/// A name with a folder is looked for in that folder only when the folder is
/// absolute, else below each searched folder. In each folder the mapped name
/// is tried before the name as given, each matched without regard to letter
/// case when the exact file is missing. Null with ERROR_MOD_NOT_FOUND when no
/// such file exists or the loader refuses it (win::lastLoadError says why),
/// ERROR_INVALID_PARAMETER for a null or empty name.
HMODULE LoadLibrary(LPCSTR fileName);

/// The address of an exported function or object; null with
/// ERROR_PROC_NOT_FOUND when the module has no such name (ordinals are not
/// supported), ERROR_INVALID_HANDLE when the handle names no loaded module.
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);

/// Ends one use counted by LoadLibrary or GetModuleHandleEx; the module is
/// unmapped when the last use ends and nothing else holds it. FALSE with
/// ERROR_INVALID_HANDLE for a handle with no counted use.
BOOL FreeLibrary(HMODULE module);

/// Copies the full path of a loaded module's file (null: the program's own
/// file) and returns its length. When it does not fit, the path is cut to
/// size - 1 bytes and terminated, size is returned and the last error is
/// ERROR_INSUFFICIENT_BUFFER. 0 with ERROR_INVALID_HANDLE for a handle that
/// names no loaded module.
DWORD GetModuleFileName(HMODULE module, LPSTR fileName, DWORD size);

/// The handle of a module already mapped into the process, found by file
/// name as win::isModuleLoaded compares it (null name: the program). Does
/// not count a use. Null with ERROR_MOD_NOT_FOUND when no such module is
/// mapped.
HMODULE GetModuleHandle(LPCSTR moduleName);

/// With GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, moduleName is an address
/// inside a module (a function or variable of it) and *module receives that
/// module's handle; without it, the module is found by name as
/// GetModuleHandle does. A use is counted (end it with FreeLibrary) unless
/// GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT is given. FALSE with
/// ERROR_MOD_NOT_FOUND when no module matches.
BOOL GetModuleHandleEx(DWORD flags, LPCSTR moduleName, HMODULE* module);
