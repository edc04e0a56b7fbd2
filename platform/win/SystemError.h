// Translation of POSIX errno values into the Win32 result codes that the facade
// functions report, so callers see the codes they test for.
#pragma once

#include <cstdint>
#include <system_error>

namespace win {

/// The Win32 result code for a POSIX errno value; unknown values become a
/// generic read or write fault.
std::uint32_t win32ErrorFromErrno(int errnoValue);

/// The same for an error code of the standard library (generic or system
/// category); an empty code gives success.
std::uint32_t win32ErrorFrom(const std::error_code& error);

} // namespace win
