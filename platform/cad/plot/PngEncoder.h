// Writes an image as PNG quickly: plots are mostly white paper with thin
// lines, which run-length deflate squeezes about as well as the default
// compression does, in a fraction of the time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace cad::plot {

/// Receives the encoded bytes; returns false to stop the encoding.
using ByteSink = std::function<bool(const void* data, std::size_t size)>;

/// Encodes `height` rows of `width` pixels as an 8-bit RGB PNG. A row is
/// `stride` bytes apart from the next and holds each pixel as a native
/// 32-bit 0xXXRRGGBB word (cairo's RGB24 layout). Returns false when the
/// sink refuses bytes or compression fails; `error` then says which.
bool encodePng(const unsigned char* pixels, int width, int height, int stride, const ByteSink& sink,
               std::string& error);

} // namespace cad::plot
