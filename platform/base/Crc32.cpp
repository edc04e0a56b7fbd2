// CRC-32 through zlib, in pieces zlib's length type can hold.
#include "platform/base/Crc32.h"

#include <limits>
#include <zlib.h>

namespace base {

// Feeds the bytes to zlib in pieces, each continuing from the CRC so far, and joins finished CRCs
// without their bytes.
std::uint32_t crc32(const void* data, std::size_t length, std::uint32_t previous) {
    const auto* bytes = static_cast<const Bytef*>(data);
    uLong crc = previous;
    // With a 32-bit uInt, 5,000,000,000 bytes go as 4,294,967,295 and then 705,032,705.
    constexpr std::size_t kPiece = std::numeric_limits<uInt>::max();
    // With no bytes the loop is skipped and previous comes back unchanged.
    while (length > 0) {
        std::size_t piece = length < kPiece ? length : kPiece;
        crc = ::crc32(crc, bytes, static_cast<uInt>(piece));
        bytes += piece;
        length -= piece;
    }
    return static_cast<std::uint32_t>(crc);
}

std::uint32_t crc32Combine(std::uint32_t first, std::uint32_t second, std::uint64_t secondLength) {
    return static_cast<std::uint32_t>(
        ::crc32_combine64(first, second, static_cast<z_off64_t>(secondLength)));
}

} // namespace base
