// CDIB: a device-independent bitmap as .BMP files and "DIB" resources hold
// it. The information header and the colour table live in one block of
// 1064 bytes (40 plus room for 256 entries); the pixel rows are viewed where
// they lie (in the resource), not copied.
#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Dib.h"
#include "platform/win/Module.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

class CDIB {
public:
    static constexpr std::size_t kInfoHeaderSize = 40;
    static constexpr std::size_t kHeaderBlockSize = kInfoHeaderSize + 256 * 4;

    /// A 16 by 16, 8-bit picture with a grey-scale colour table (entry i is
    /// red, green and blue i) and every pixel 0.
    CDIB();
    /// The pixel view may point at this object's own rows.
    CDIB(const CDIB&) = delete;
    CDIB& operator=(const CDIB&) = delete;

    /// Takes the picture of a complete .BMP file image: file header,
    /// information header, colour table, pixel rows at the offset the file
    /// header gives. The bytes must outlive this object (the rows are not
    /// copied). False, and the picture unchanged, for anything that is not
    /// an uncompressed 1, 4, 8 or 24-bit BMP whose parts lie inside bytes.
    bool attach(std::span<const std::uint8_t> bmp);
    /// attach() of the module's resource of type "DIB" and that number;
    /// false, the picture unchanged, when there is none.
    bool loadResource(HMODULE module, int number);

    int width() const;
    /// Positive for bottom-up rows, negative for top-down.
    int height() const;
    int bitCount() const;
    /// 2, 16 or 256 for 1, 4 or 8 bits per pixel, or the header's used-colour
    /// count when it is given and smaller; 0 for other depths.
    int numColors() const;
    /// Entry i of the colour table; black beyond numColors().
    ui::Color color(int i) const;
    /// The picture as the painter draws it.
    ui::DibView view() const;

private:
    std::int32_t field32(std::size_t offset) const;
    std::uint16_t field16(std::size_t offset) const;
    void refreshPalette();

    std::array<std::uint8_t, kHeaderBlockSize> m_header{};
    std::span<const std::uint8_t> m_bits;
    std::vector<std::uint8_t> m_defaultBits;
    /// The colour table as painter colours, kept in step with m_header.
    std::vector<ui::Color> m_palette;
};
