// Fuzz target for the DXF reader: any bytes must give a drawing or a refusal
// with a line number, never a crash, a hang or a leak.
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/dxf/Dxf.h"
#include "platform/cad/dxf/CodePage.h"
#include "platform/cad/dxf/GroupCode.h"
#include "platform/cad/dxf/TagReader.h"
#include "platform/cad/dxf/TagValue.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    cad::dxf::TagReader reader(text);
    cad::dxf::Tag tag;
    cad::dxf::CodePage codePage;
    std::string scratch;
    while (reader.next(tag)) {
        switch (cad::dxf::groupType(tag.code)) {
        case cad::dxf::GroupType::kReal: {
            double d = 0;
            cad::dxf::parseReal(tag.value, d);
            break;
        }
        case cad::dxf::GroupType::kHandle: {
            std::uint64_t h = 0;
            cad::dxf::parseHandle(tag.value, h);
            break;
        }
        case cad::dxf::GroupType::kString:
            scratch.clear();
            codePage.decode(tag.value, scratch);
            if (tag.code == 3) {
                cad::dxf::CodePage::fromName(tag.value, codePage);
            }
            break;
        default: {
            std::int64_t i = 0;
            cad::dxf::parseInteger(tag.value, i);
            break;
        }
        }
    }
    if (reader.failed() && reader.error().line == 0) {
        std::abort(); // every refusal of the tag layer names its line
    }
    // The whole reader, and the writer on whatever it accepted.
    AcDbDatabase db(false);
    cad::dxf::DxfReport report = cad::dxf::readDxfText(text, db);
    if (report.ok) {
        std::string out;
        cad::dxf::writeDxfText(db, out);
    } else if (report.message.empty()) {
        std::abort(); // a refusal always says why
    }
    return 0;
}
