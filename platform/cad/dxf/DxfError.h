// A refusal of a DXF file: the line where reading stopped and what the reader
// expected to find there.
#pragma once

#include <cstdint>
#include <string>

namespace cad::dxf {

struct DxfError {
    std::uint32_t line =
        0; ///< 1-based; 0 when the failure concerns no line (a file that cannot be opened)
    std::string message; ///< "expected a group code, found \"xyz\""

    /// "line 12: expected ..." or the message alone when there is no line.
    std::string text() const {
        return line ? "line " + std::to_string(line) + ": " + message : message;
    }
};

} // namespace cad::dxf
