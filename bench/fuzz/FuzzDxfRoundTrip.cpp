// Fuzz target for the DXF round trip: whatever the reader accepts, the
// writer writes, and what it writes must read again with the same census
// (live objects counted by class), so a save never loses what was opened.
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbObject.h"
#include "platform/cad/db/DbInternals.h"
#include "platform/cad/dxf/Dxf.h"
#include "platform/cad/rx/AcRxClass.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

namespace {

std::map<std::string, std::size_t> census(const AcDbDatabase& db) {
    std::map<std::string, std::size_t> counts;
    cad::DbInternals::forEachObject(db, [&](AcDbObjectId id) {
        const AcDbObject* obj = cad::DbInternals::peek(id);
        if (obj && !obj->isErased())
            ++counts[obj->isA()->name()];
    });
    return counts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    AcDbDatabase first(false);
    if (!cad::dxf::readDxfText(text, first).ok)
        return 0;
    std::string written;
    cad::dxf::DxfReport out = cad::dxf::writeDxfText(first, written);
    if (!out.ok)
        std::abort(); // an accepted drawing always writes
    AcDbDatabase second(false);
    cad::dxf::DxfReport again = cad::dxf::readDxfText(written, second);
    if (!again.ok) {
        std::fprintf(stderr, "our own DXF is refused: %s\n", again.message.c_str());
        std::abort();
    }
    std::map<std::string, std::size_t> before = census(first), after = census(second);
    if (before != after) {
        for (const auto& [name, n] : before)
            if (after[name] != n)
                std::fprintf(stderr, "%s: %zu read, %zu after the round trip\n", name.c_str(), n,
                             after[name]);
        for (const auto& [name, n] : after)
            if (!before.count(name))
                std::fprintf(stderr, "%s: 0 read, %zu after the round trip\n", name.c_str(), n);
        std::abort();
    }
    return 0;
}
