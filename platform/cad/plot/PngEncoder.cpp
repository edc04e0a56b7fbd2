// PNG encoding with zlib.
//
// File layout: the 8-byte signature, then chunks of
//   length (4 bytes, big-endian, of the data only), type (4 letters),
//   data, CRC-32 (over type and data)
// here IHDR (width, height, bit depth 8, colour type 2 = RGB, compression
// 0, filter method 0, no interlace), IDAT chunks carrying one zlib stream of
// the rows (each row: a filter byte, then R G B per pixel), and IEND.
#include "platform/cad/plot/PngEncoder.h"

#include <cstring>
#include <vector>
#include <zlib.h>

namespace cad::plot {

namespace {

constexpr std::size_t kChunkSize = 1 << 16;
// The "Sub" filter turns every run of one colour into zeros, which the
// run-length strategy stores in a few bytes.
constexpr unsigned char kFilterSub = 1;

void putBigEndian(unsigned char* out, std::uint32_t v) {
    out[0] = static_cast<unsigned char>(v >> 24);
    out[1] = static_cast<unsigned char>(v >> 16);
    out[2] = static_cast<unsigned char>(v >> 8);
    out[3] = static_cast<unsigned char>(v);
}

bool writeChunk(const ByteSink& sink, const char type[4], const unsigned char* data,
                std::size_t size) {
    unsigned char head[8];
    putBigEndian(head, static_cast<std::uint32_t>(size));
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(type), 4);
    if (size > 0)
        crc = crc32(crc, data, static_cast<uInt>(size));
    unsigned char tail[4];
    putBigEndian(tail, static_cast<std::uint32_t>(crc));
    return sink(head, 8) && (size == 0 || sink(data, size)) && sink(tail, 4);
}

} // namespace

bool encodePng(const unsigned char* pixels, int width, int height, int stride, const ByteSink& sink,
               std::string& error) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    unsigned char header[13];
    putBigEndian(header, static_cast<std::uint32_t>(width));
    putBigEndian(header + 4, static_cast<std::uint32_t>(height));
    header[8] = 8;  // bits per channel
    header[9] = 2;  // RGB
    header[10] = 0; // deflate
    header[11] = 0; // adaptive filters, chosen per row
    header[12] = 0; // not interlaced
    if (!sink(kSignature, sizeof kSignature) || !writeChunk(sink, "IHDR", header, sizeof header)) {
        error = "write failed";
        return false;
    }

    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK) {
        error = "compression failed";
        return false;
    }
    std::vector<unsigned char> row(1 + 3 * static_cast<std::size_t>(width));
    std::vector<unsigned char> out(kChunkSize);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    bool ok = true;
    // Runs deflate until it has taken all input (or, finishing, has ended
    // the stream), sending each full output buffer as an IDAT chunk.
    auto drain = [&](int flush) {
        for (;;) {
            int rc = deflate(&z, flush);
            if (rc == Z_STREAM_ERROR) {
                error = "compression failed";
                return false;
            }
            const bool full = z.avail_out == 0;
            if (full || rc == Z_STREAM_END) {
                std::size_t used = out.size() - z.avail_out;
                if (used > 0 && !writeChunk(sink, "IDAT", out.data(), used)) {
                    error = "write failed";
                    return false;
                }
                z.next_out = out.data();
                z.avail_out = static_cast<uInt>(out.size());
            }
            if (rc == Z_STREAM_END || (flush == Z_NO_FLUSH && z.avail_in == 0 && !full))
                return true;
        }
    };
    for (int y = 0; ok && y < height; ++y) {
        const unsigned char* src = pixels + static_cast<std::size_t>(y) * stride;
        row[0] = kFilterSub;
        unsigned char previous[3] = {0, 0, 0};
        for (int x = 0; x < width; ++x) {
            std::uint32_t p;
            std::memcpy(&p, src + 4 * x, 4);
            unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16),
                                    static_cast<unsigned char>(p >> 8),
                                    static_cast<unsigned char>(p)};
            for (int c = 0; c < 3; ++c) {
                row[1 + 3 * x + c] = static_cast<unsigned char>(rgb[c] - previous[c]);
                previous[c] = rgb[c];
            }
        }
        z.next_in = row.data();
        z.avail_in = static_cast<uInt>(row.size());
        ok = drain(Z_NO_FLUSH);
    }
    if (ok) {
        z.next_in = nullptr;
        z.avail_in = 0;
        ok = drain(Z_FINISH);
    }
    deflateEnd(&z);
    if (ok && !writeChunk(sink, "IEND", nullptr, 0)) {
        error = "write failed";
        ok = false;
    }
    return ok;
}

} // namespace cad::plot
