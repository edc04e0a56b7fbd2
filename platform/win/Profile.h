// Win32-style profile-string functions on initialisation files, with the
// Windows rules (see win::IniFile for how lines are read): names ignore
// letter case, quotes around a value are dropped on reading, a missing key
// gives the caller's fallback, and writing changes one line in place.
//
// File names: a full path is used as given; any other name is taken inside
// the host's per-user folder (win::cadhostHome()), never in the current
// folder. When the exact name does not exist, an existing file whose name
// differs only in letter case is used (base::resolveCaseless).
#pragma once

#include "platform/win/windef.h"

/// Copies into buffer (size bytes) one of:
/// - section and key given: the key's value, quotes removed; when the file,
///   the section or the key is missing, defaultValue (null counts as "")
///   without its trailing blanks;
/// - key null: the names of the section's keys, each followed by a NUL, and
///   one more NUL at the end (an empty list is two NULs);
/// - section null: the section names in the same form.
/// Returns the bytes copied without the final NUL. A value or fallback that
/// does not fit is cut to size - 1 bytes and terminated, and size - 1 is
/// returned. A list that does not fit is cut to size - 2 bytes and ended by
/// two NULs, and size - 2 is returned. Returns 0 with nothing written when
/// buffer is null or size is 0.
DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                              DWORD size, LPCSTR fileName);

/// The key's value read as a decimal number: leading blanks, an optional
/// "-", then digits up to the first other character; 0 when there are no
/// digits; defaultValue when the file, section or key is missing. A
/// negative number comes back as its two's-complement UINT.
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);

/// Writes "key=value" into the section: in place of the key's line when it
/// exists, else after the section's last key, else with a new section at the
/// end of the file; the file is created when missing (its folder must
/// exist). value null removes the key's line; key null removes the section
/// with all its lines. Removing what is not there succeeds without writing.
/// The file is replaced atomically. Returns TRUE on success; FALSE with
/// GetLastError set when section is null, when a name or the value holds a
/// line break (or a name a character that would change other lines' meaning:
/// "]" in a section name, "=" in a key name), when the file is read-only or
/// cannot be read or written.
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);
