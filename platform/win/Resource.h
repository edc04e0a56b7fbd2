// Resources compiled into a module (pictures, templates): the Win32 calls
// that find and lock them, and the registration a module makes of its own
// resources when it is loaded. A resource is bytes with a type name and a
// number, owned by the module that holds it.
#pragma once

#include "platform/win/Module.h"
#include "platform/win/windef.h"

#include <cstddef>
#include <cstdint>

struct HRSRC__;
typedef HRSRC__* HRSRC;
typedef void* HGLOBAL;

/// A resource number in the place of a name, as resource calls take it.
#define MAKEINTRESOURCE(i) (reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(i)))
#define IS_INTRESOURCE(p) ((reinterpret_cast<std::uintptr_t>(p) >> 16) == 0)

/// The resource of that number (MAKEINTRESOURCE) and type name in the module
/// (null: the program), or null with ERROR_RESOURCE_NAME_NOT_FOUND /
/// ERROR_RESOURCE_TYPE_NOT_FOUND. Type names compare without regard to case.
HRSRC FindResource(HMODULE module, LPCSTR name, LPCSTR type);
/// The handle whose lock gives the bytes; null for a null resource.
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
/// The bytes of the resource; they stay valid while the module is loaded.
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);

namespace win {

/// Made by a module for each of its resources, as a static object beside
/// the bytes: the resource belongs to the module whose image holds `data`,
/// and is withdrawn when the module is unloaded.
class ResourceRegistration {
public:
    ResourceRegistration(const char* type, int number, const void* data, std::size_t size);
    ~ResourceRegistration();
    ResourceRegistration(const ResourceRegistration&) = delete;
    ResourceRegistration& operator=(const ResourceRegistration&) = delete;

private:
    HRSRC__* m_entry;
};

} // namespace win
