// What the four stamp classes share in their DWG and DXF filing: group codes
// as the filer's type, ids from the entity names that DXF input hands out,
// and the 32-bit time fields.
#pragma once

#include "host/acdb.h"
#include "host/acrx.h"

#include <cstdint>
#include <ctime>

namespace vistag {

constexpr AcDb::DxfCode dxfCode(int code) {
    return static_cast<AcDb::DxfCode>(code);
}

/// The id of an entity name read from DXF; null when it names nothing.
inline AcDbObjectId idFromDxf(const resbuf& rb) {
    AcDbObjectId id;
    if (acdbGetObjectId(id, rb.resval.rlname) != Acad::eOk)
        return AcDbObjectId();
    return id;
}

/// A stamp time as the files keep it: 32 bits read as unsigned seconds, so
/// times after January 2038 come back true. Every time up to then has the
/// same bits it always had.
inline std::uint32_t fileTime(std::time_t t) {
    return static_cast<std::uint32_t>(t);
}
inline std::time_t timeFromFile(std::uint32_t bits) {
    return static_cast<std::time_t>(bits);
}

} // namespace vistag
