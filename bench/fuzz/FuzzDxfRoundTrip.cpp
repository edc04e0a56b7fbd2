// Fuzz target for the DXF round trip: whatever the reader accepts, the
// writer writes, and what it writes reads again losing no object (live
// objects counted by class); a second round trip then changes nothing, so
// a save never loses what was opened.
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

/// Reads our own DXF of `db` into `into`; aborts when either step fails.
void roundTrip(const AcDbDatabase& db, AcDbDatabase& into) {
    std::string written;
    cad::dxf::DxfReport out = cad::dxf::writeDxfText(db, written);
    if (!out.ok)
        std::abort(); // an accepted drawing always writes
    cad::dxf::DxfReport again = cad::dxf::readDxfText(written, into);
    if (!again.ok) {
        std::fprintf(stderr, "our own DXF is refused: %s\n", again.message.c_str());
        std::abort();
    }
}

/// Reports each class whose count differs (with `allowMore`, only those
/// that became fewer) and whether there was one.
bool differs(const std::map<std::string, std::size_t>& before,
             const std::map<std::string, std::size_t>& after, bool allowMore, const char* step) {
    bool found = false;
    for (const auto& [name, n] : before) {
        const auto at = after.find(name);
        const std::size_t m = at == after.end() ? 0 : at->second;
        if (m < n || (m > n && !allowMore)) {
            std::fprintf(stderr, "%s: %zu before %s, %zu after\n", name.c_str(), n, step, m);
            found = true;
        }
    }
    for (const auto& [name, m] : after) {
        if (!allowMore && before.count(name) == 0) {
            std::fprintf(stderr, "%s: 0 before %s, %zu after\n", name.c_str(), step, m);
            found = true;
        }
    }
    return found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    AcDbDatabase first(false);
    if (!cad::dxf::readDxfText(text, first).ok)
        return 0;
    // The first write adds the standard table records other readers need
    // (a file may have none), and they read back as records; nothing read
    // may be lost. From then on a round trip changes nothing.
    AcDbDatabase second(false);
    roundTrip(first, second);
    AcDbDatabase third(false);
    roundTrip(second, third);
    const auto read = census(first), once = census(second), twice = census(third);
    if (differs(read, once, true, "the first round trip") |
        differs(once, twice, false, "the second round trip"))
        std::abort();
    return 0;
}
