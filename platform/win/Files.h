// Win32-style file status and copy. Names are looked up without regard to
// letter case when the exact name is missing (base::resolveCaseless), because
// the callers' file names were written for a case-insensitive file system.
#pragma once

#include "platform/win/FileLookup.h"
#include "platform/win/windef.h"

inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

/// FILE_ATTRIBUTE_DIRECTORY for a folder, FILE_ATTRIBUTE_READONLY when the
/// entry is read-only for this process (win::isReadOnly), FILE_ATTRIBUTE_NORMAL
/// when neither applies. INVALID_FILE_ATTRIBUTES with ERROR_FILE_NOT_FOUND
/// (or ERROR_PATH_NOT_FOUND) when nothing of that name exists, and with
/// ERROR_INVALID_PARAMETER for a null or empty name.
DWORD GetFileAttributes(LPCSTR fileName);

/// Copies a file's bytes and permission bits. The copy is written beside the
/// destination and renamed over it, so an existing destination is replaced
/// whole or not at all. An existing destination of another letter case is
/// the one replaced. Fails (FALSE and the reason in GetLastError) with
/// ERROR_FILE_NOT_FOUND when the source is missing, ERROR_ACCESS_DENIED when
/// the source is a folder or the destination is a folder or read-only,
/// ERROR_FILE_EXISTS when failIfExists is set and the destination exists
/// (decided atomically), ERROR_PATH_NOT_FOUND when the destination's folder
/// is missing.
BOOL CopyFile(LPCSTR existingFileName, LPCSTR newFileName, BOOL failIfExists);
