// Device-independent bitmaps from .BMP images.
#include "splash/CDib.h"

#include "platform/win/Resource.h"

#include <cstring>

// .BMP layout, little-endian:
//   file header (14 bytes): 0 "BM", 2 file size, 6 reserved, 10 offset of
//     the pixel rows from the start of the file
//   information header (40 bytes, at 14): 0 header size (40), 4 width,
//     8 height (positive: bottom-up), 12 planes (1), 14 bits per pixel,
//     16 compression (0: none), 20 image size, 24/28 resolution,
//     32 colours used (0: all of the depth), 36 important colours
//   colour table (at 54): per entry blue, green, red, reserved
namespace {

// m_header starts after this file header, so its offsets are 14 less than those in the file: the
// width is at 18 in the file and at 4 in m_header.
constexpr std::size_t kFileHeaderSize = 14;

// The top byte is widened to unsigned before its shift, since 0x80 << 24 does not fit a signed
// int.
std::uint32_t read32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void write32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A count of 0 or one above the depth's maximum means the full table: 300 at 8 bits gives 256. At
// 24 bits the result is 0 whatever the count says.
int colorsOfDepth(int bitCount, std::uint32_t used) {
    int full = bitCount == 1 ? 2 : bitCount == 4 ? 16 : bitCount == 8 ? 256 : 0;
    if (used != 0 && used < static_cast<std::uint32_t>(full))
        return static_cast<int>(used);
    return full;
}

} // namespace

// Starts as a valid 16 by 16 picture at 8 bits with a grey ramp as colour table; its pixels are
// all index 0, which is black. Rows of 16 bytes are already a multiple of four and need no
// padding.
CDIB::CDIB() {
    write32(&m_header[0], kInfoHeaderSize);
    write32(&m_header[4], 16);
    write32(&m_header[8], 16);
    m_header[12] = 1;
    m_header[14] = 8;
    for (int i = 0; i < 256; ++i) {
        std::uint8_t* entry = &m_header[kInfoHeaderSize + 4 * i];
        entry[0] = entry[1] = entry[2] = static_cast<std::uint8_t>(i);
    }
    m_defaultBits.assign(16 * 16, 0);
    // Assigned after the buffer is filled, because m_bits only refers to it and filling may move
    // it.
    m_bits = m_defaultBits;
    refreshPalette();
}

std::int32_t CDIB::field32(std::size_t offset) const {
    return static_cast<std::int32_t>(read32(&m_header[offset]));
}

std::uint16_t CDIB::field16(std::size_t offset) const {
    return static_cast<std::uint16_t>(m_header[offset] | (m_header[offset + 1] << 8));
}

int CDIB::width() const {
    return field32(4);
}
int CDIB::height() const {
    return field32(8);
}
int CDIB::bitCount() const {
    return field16(14);
}

int CDIB::numColors() const {
    return colorsOfDepth(bitCount(), static_cast<std::uint32_t>(field32(32)));
}

// The table stores blue first, so the bytes are taken in reverse. An index outside the table gives
// black.
ui::Color CDIB::color(int i) const {
    if (i < 0 || i >= numColors())
        return ui::Color::rgb(0, 0, 0);
    const std::uint8_t* entry = &m_header[kInfoHeaderSize + 4 * i];
    return ui::Color::rgb(entry[2], entry[1], entry[0]);
}

// Must run after each change to the header or colour table, because view() hands out this list and
// not the table.
void CDIB::refreshPalette() {
    m_palette.clear();
    for (int i = 0; i < numColors(); ++i)
        m_palette.push_back(color(i));
}

// All checks come before the first change, so a refused image leaves the current picture as it
// was. The pixels are not copied: the caller must keep bmp alive as long as this object uses them.
bool CDIB::attach(std::span<const std::uint8_t> bmp) {
    if (bmp.size() < kFileHeaderSize + kInfoHeaderSize || bmp[0] != 'B' || bmp[1] != 'M')
        return false;
    const std::uint8_t* info = bmp.data() + kFileHeaderSize;
    std::uint32_t bitsOffset = read32(bmp.data() + 10);
    std::int32_t w = static_cast<std::int32_t>(read32(info + 4));
    std::int32_t h = static_cast<std::int32_t>(read32(info + 8));
    int planes = info[12] | (info[13] << 8);
    int depth = info[14] | (info[15] << 8);
    std::uint32_t compression = read32(info + 16);
    // A negative height marks rows stored top-down. The lower limit also keeps -h below from
    // overflowing.
    if (read32(info) != kInfoHeaderSize || w <= 0 || w > 65536 || h == 0 || h < -65536 ||
        h > 65536 || planes != 1 || compression != 0 ||
        (depth != 1 && depth != 4 && depth != 8 && depth != 24))
        return false;
    int colors = colorsOfDepth(depth, read32(info + 32));
    std::size_t tableEnd = kFileHeaderSize + kInfoHeaderSize + 4 * static_cast<std::size_t>(colors);
    // Rows are padded to whole 32-bit units: 10 pixels at 24 bits are 240 bits, (240 + 31) / 32 =
    // 8 units, so 32 bytes.
    std::size_t stride = ((static_cast<std::size_t>(w) * depth + 31) / 32) * 4;
    std::size_t rows = static_cast<std::size_t>(h < 0 ? -h : h);
    // The offset is compared with the size before the subtraction, which would otherwise wrap
    // around to a huge number.
    if (tableEnd > bmp.size() || bitsOffset < tableEnd || bitsOffset > bmp.size() ||
        stride * rows > bmp.size() - bitsOffset)
        return false;
    // Cleared first so that a shorter colour table leaves no entries of the previous picture. With
    // 256 colours the copy is 40 + 1024 = 1064 bytes.
    m_header.fill(0);
    std::memcpy(m_header.data(), info, tableEnd - kFileHeaderSize);
    // Pointed at the new pixels before the default buffer is emptied, so m_bits does not refer to
    // discarded bytes.
    m_bits = bmp.subspan(bitsOffset, stride * rows);
    m_defaultBits.clear();
    refreshPalette();
    return true;
}

// The picture keeps pointing into the module's own bytes, so the module must stay loaded while it
// is used.
bool CDIB::loadResource(HMODULE module, int number) {
    HRSRC resource = FindResource(module, MAKEINTRESOURCE(number), "DIB");
    if (resource == nullptr)
        return false;
    const void* data = LockResource(LoadResource(module, resource));
    if (data == nullptr)
        return false;
    return attach({static_cast<const std::uint8_t*>(data), SizeofResource(module, resource)});
}

// The height keeps its sign, so whoever draws the view must handle top-down rows as well.
ui::DibView CDIB::view() const {
    ui::DibView view;
    view.width = width();
    view.height = height();
    view.bitsPerPixel = bitCount();
    view.pixels = m_bits;
    view.palette = m_palette;
    return view;
}
