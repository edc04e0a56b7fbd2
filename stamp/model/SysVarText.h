// Reading the host's system variables the stamp code consults (CMDNAMES,
// DWGNAME, LOGINNAME, DBMOD, DIASTAT) through ads_getvar, with the failed
// read told apart from a value.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>

namespace vistag {

/// The value of a string variable; nothing when it cannot be read or is
/// not a string.
std::optional<std::string> stringVar(const char* name);

/// The value of an integer variable (16 or 32 bits); nothing otherwise.
std::optional<long> integerVar(const char* name);

/// The value only when the host gives it as a 16-bit number.
std::optional<int> shortVar(const char* name);

/// Whether CMDNAMES reads and equals one of the names (exactly).
bool commandNamesAre(std::initializer_list<const char*> names);

} // namespace vistag
