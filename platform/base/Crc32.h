// The CRC-32 of zip, PNG and the native drawing file (polynomial 0xEDB88320,
// initial and final value 0xFFFFFFFF), computed by zlib.
#pragma once

#include <cstddef>
#include <cstdint>

namespace base {

/// The CRC-32 of the bytes; `previous` continues a CRC over bytes given in
/// pieces (the CRC of the bytes so far; 0 before the first piece).
std::uint32_t crc32(const void* data, std::size_t length, std::uint32_t previous = 0);

} // namespace base
