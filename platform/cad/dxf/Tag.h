// One group of a DXF file: a group code and its value, as the file spells it.
#pragma once

#include <cstdint>
#include <string_view>

namespace cad::dxf {

struct Tag {
    int code = 0;
    /// The value line without its line end (CR LF or LF). Not trimmed: leading
    /// and trailing blanks belong to a text. Points into the buffer being read.
    std::string_view value;
    /// 1-based line number of the group code line, for messages.
    std::uint32_t line = 0;
};

} // namespace cad::dxf
