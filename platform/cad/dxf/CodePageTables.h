// Tables behind CodePage: the upper halves of the single-byte code pages.
#pragma once

#include <cstddef>

namespace cad::dxf::detail {

struct CodePageTable {
    int number;            ///< the Windows code page number, 1252 for ANSI_1252
    const char16_t* upper; ///< code points of the bytes 0x80..0xFF, 128 entries
};

extern const CodePageTable kCodePageTables[];
extern const std::size_t kCodePageTableCount;

} // namespace cad::dxf::detail
