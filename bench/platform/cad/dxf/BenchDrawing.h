// The drawing of the DXF benchmark, written straight as DXF groups so that it
// does not depend on which entity classes exist: texts, lines, circles and
// block references with two attributes, every entity with extended data.
#pragma once

#include <cstddef>
#include <string>

namespace dxf_bench {

/// An R2000 DXF text of `entities` entities (a quarter of each kind).
std::string makeBenchDrawing(std::size_t entities);

} // namespace dxf_bench
