// Fuzz target for the native drawing reader: any bytes in a .dwg file must
// give a drawing or a refusal that says why, never a crash, a hang or a
// leak; a drawing it accepts must also write out as DXF.
#include "bench/fuzz/FuzzFiles.h"

#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/persist/NativeFile.h"
#include "platform/cad/dxf/Dxf.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path file = fuzz_support::scratchFile("drawing.dwg", data, size);
    AcDbDatabase db(false);
    std::string error;
    if (cad::persist::readNativeFile(db, file, error) != Acad::eOk) {
        if (error.empty())
            std::abort(); // a refusal always says why
        return 0;
    }
    std::string out;
    cad::dxf::writeDxfText(db, out);
    return 0;
}
