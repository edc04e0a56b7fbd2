// Fuzz target for the native drawing reader: any bytes in a .dwg file must
// give a drawing or a refusal that says why, never a crash, a hang or a
// leak; a drawing it accepts must also write out as DXF. Recovery reads
// past a wrong checksum, so the same bytes go through it too: that is
// where mutated data meets the object reader.
#include "bench/fuzz/FuzzFiles.h"

#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/Audit.h"
#include "platform/cad/db/persist/NativeFile.h"
#include "platform/cad/dxf/Dxf.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path file = fuzz_support::scratchFile("drawing.dwg", data, size);
    {
        AcDbDatabase db(false);
        std::string error;
        if (cad::persist::readNativeFile(db, file, error) == Acad::eOk) {
            std::string out;
            cad::dxf::writeDxfText(db, out);
        } else if (error.empty()) {
            std::abort(); // a refusal always says why
        }
    }
    AcDbDatabase db(false);
    std::string error;
    std::vector<std::string> losses;
    if (cad::persist::recoverNativeFile(db, file, error, losses) != Acad::eOk) {
        if (error.empty())
            std::abort();
        return 0;
    }
    // As RECOVER does: what was kept is audited before anything uses it.
    (void)cad::auditDatabase(db, cad::AuditFix::Yes);
    std::string out;
    cad::dxf::writeDxfText(db, out);
    return 0;
}
