// The CRC-32 of zip, PNG and the native drawing file (polynomial 0xEDB88320,
// initial and final value 0xFFFFFFFF), computed by zlib.
#pragma once

#include <cstddef>
#include <cstdint>

namespace base {

/// The CRC-32 of the bytes; `previous` continues a CRC over bytes given in
/// pieces (the CRC of the bytes so far; 0 before the first piece).
std::uint32_t crc32(const void* data, std::size_t length, std::uint32_t previous = 0);

/// The CRC-32 of bytes A followed by bytes B from the CRC of each and B's
/// length, so pieces counted apart (on several threads) join without being
/// read again.
std::uint32_t crc32Combine(std::uint32_t first, std::uint32_t second, std::uint64_t secondLength);

} // namespace base
