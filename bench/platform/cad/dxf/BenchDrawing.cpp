// Generator of the benchmark drawing.
#include "BenchDrawing.h"

#include "platform/cad/dxf/TagWriter.h"

namespace dxf_bench {

namespace {

using cad::dxf::TagWriter;

// Writes only the head of a symbol table. The caller adds the records and then the ENDTAB group,
// and passes as count the number of records it will write, which goes into group 70.
void table(TagWriter& w, const char* name, std::uint64_t handle, int count) {
    w.writeString(0, "TABLE");
    w.writeString(2, name);
    w.writeHandle(5, handle);
    w.writeHandle(330, 0);
    w.writeString(100, "AcDbSymbolTable");
    w.writeInteger(70, count);
}

// Writes the groups that records of each table share. Groups special to one kind, such as colour
// 62 and linetype 6 of a layer, must be written right after this call, because a group belongs to
// the last group 0 before it.
void record(TagWriter& w, const char* type, const char* subclass, const char* name,
            std::uint64_t handle, std::uint64_t owner) {
    w.writeString(0, type);
    w.writeHandle(5, handle);
    w.writeHandle(330, owner);
    w.writeString(100, "AcDbSymbolTableRecord");
    w.writeString(100, subclass);
    w.writeString(2, name);
    w.writeInteger(70, 0);
}

// Starts an entity with its group 0 and stops after the layer, so the caller goes on with the
// subclass marker and the geometry. The owner is a block record's handle, or the INSERT's handle
// for an attribute.
void entityHead(TagWriter& w, const char* type, std::uint64_t handle, std::uint64_t owner,
                const char* layer) {
    w.writeString(0, type);
    w.writeHandle(5, handle);
    w.writeHandle(330, owner);
    w.writeString(100, "AcDbEntity");
    w.writeString(8, layer);
}

// Writes extended data, which has to come after the ordinary groups of its entity and before the
// next group 0. Values follow from i alone, so each run gives the same text: i = 1234 gives
// "PRG-70 feature 1234", a hole of Ø5 and 2.0 for group 1040.
void xdata(TagWriter& w, std::size_t i) {
    const double x = static_cast<double>(i % 1000) * 12.5;
    w.writeString(1001, "QELT_PRG");
    w.writeString(1000, "PRG-" + std::to_string(i % 97) + " feature " + std::to_string(i));
    w.writeString(1002, "{");
    w.writeString(1000, "drilled Ø" + std::to_string(4 + i % 9) + " ±0.05 through");
    w.writeReal(1040, 0.5 + static_cast<double>(i % 13) * 0.125);
    w.writeReal(1041, x / 3.0);
    w.writeInteger(1070, static_cast<int>(i % 7));
    // The product fits a 32-bit int up to an i of about 58 million; the last of 100,000 entities
    // gives 3,699,963.
    w.writeInteger(1071, static_cast<int>(i * 37));
    w.writePoint(1010, x, x / 7.0, 0.0);
    w.writeString(1002, "}");
}

} // namespace

std::string makeBenchDrawing(std::size_t entities) {
    TagWriter w;
    // Fixed handles all lie below 0x100 and must stay distinct: tables and records here and below,
    // 0xC and 0xD for the dictionaries, and the block contents from 0x40.
    const std::uint64_t kBlockTable = 1, kLayerTable = 2, kStyleTable = 3, kAppTable = 9;
    const std::uint64_t kModel = 0x1F, kPaper = 0x1B, kTag = 0x20;
    w.writeString(0, "SECTION");
    w.writeString(2, "HEADER");
    w.writeString(9, "$ACADVER");
    w.writeString(1, "AC1015");
    w.writeString(9, "$DWGCODEPAGE");
    w.writeString(3, "ANSI_1252");
    w.writeString(9, "$HANDSEED");
    // The seed must lie above every handle in use. Four entities take seven handles (one each for
    // text, line and circle, four for the block reference), so 4 per entity is more than enough:
    // 100,000 entities use 175,000 of the 400,016 left above 0x100.
    w.writeHandle(5, 0x100 + 4 * entities + 16);
    w.writeString(0, "ENDSEC");

    w.writeString(0, "SECTION");
    w.writeString(2, "TABLES");
    table(w, "LAYER", kLayerTable, 3);
    // These are the layers the entities name in group 8, so a new layer name there needs a record
    // here and a higher count in the table head.
    for (auto [name, handle] : {std::pair{"0", 0x10}, {"NOTES", 0x11}, {"GEOMETRY", 0x12}}) {
        record(w, "LAYER", "AcDbLayerTableRecord", name, handle, kLayerTable);
        w.writeInteger(62, 7);
        w.writeString(6, "Continuous");
    }
    w.writeString(0, "ENDTAB");
    table(w, "STYLE", kStyleTable, 1);
    record(w, "STYLE", "AcDbTextStyleTableRecord", "STANDARD", 0x13, kStyleTable);
    // A fixed height of 0 leaves the height to group 40 of each text.
    w.writeReal(40, 0.0);
    w.writeReal(41, 1.0);
    w.writeReal(50, 0.0);
    w.writeInteger(71, 0);
    w.writeReal(42, 2.5);
    w.writeString(3, "txt");
    w.writeString(4, "");
    w.writeString(0, "ENDTAB");
    table(w, "APPID", kAppTable, 2);
    record(w, "APPID", "AcDbRegAppTableRecord", "ACAD", 0x14, kAppTable);
    // Extended data may only name a registered application, so this record must match the 1001
    // group that xdata writes.
    record(w, "APPID", "AcDbRegAppTableRecord", "QELT_PRG", 0x15, kAppTable);
    w.writeString(0, "ENDTAB");
    table(w, "BLOCK_RECORD", kBlockTable, 3);
    record(w, "BLOCK_RECORD", "AcDbBlockTableRecord", "*MODEL_SPACE", kModel, kBlockTable);
    record(w, "BLOCK_RECORD", "AcDbBlockTableRecord", "*PAPER_SPACE", kPaper, kBlockTable);
    record(w, "BLOCK_RECORD", "AcDbBlockTableRecord", "TAG", kTag, kBlockTable);
    w.writeString(0, "ENDTAB");
    w.writeString(0, "ENDSEC");

    w.writeString(0, "SECTION");
    w.writeString(2, "BLOCKS");
    // The three blocks take nine handles, 0x40 to 0x48: two each for model and paper space, five
    // for TAG.
    std::uint64_t h = 0x40;
    for (auto [name, owner] :
         {std::pair{"*MODEL_SPACE", kModel}, {"*PAPER_SPACE", kPaper}, {"TAG", kTag}}) {
        entityHead(w, "BLOCK", h++, owner, "0");
        w.writeString(100, "AcDbBlockBegin");
        w.writeString(2, name);
        // Flag 2 says that the block holds attribute definitions, which is true of TAG alone.
        w.writeInteger(70, owner == kTag ? 2 : 0);
        w.writePoint(10, 0.0, 0.0, 0.0);
        w.writeString(3, name);
        w.writeString(1, "");
        if (owner == kTag) {
            entityHead(w, "LINE", h++, owner, "0");
            w.writeString(100, "AcDbLine");
            w.writePoint(10, 0.0, 0.0, 0.0);
            w.writePoint(11, 10.0, 0.0, 0.0);
            for (const char* tag : {"PART", "SIZE"}) {
                entityHead(w, "ATTDEF", h++, owner, "0");
                w.writeString(100, "AcDbText");
                // The first letter tells the two tags apart: PART sits above the line, SIZE below
                // it.
                w.writePoint(10, 0.0, tag[0] == 'P' ? 1.0 : -1.0, 0.0);
                w.writeReal(40, 1.0);
                w.writeString(1, "");
                w.writeString(100, "AcDbAttributeDefinition");
                w.writeString(3, tag);
                w.writeString(2, tag);
                w.writeInteger(70, 0);
            }
        }
        entityHead(w, "ENDBLK", h++, owner, "0");
        w.writeString(100, "AcDbBlockEnd");
    }
    w.writeString(0, "ENDSEC");

    w.writeString(0, "SECTION");
    w.writeString(2, "ENTITIES");
    h = 0x100;
    for (std::size_t i = 0; i < entities; ++i) {
        // Entities lie on a grid of 1000 columns: i = 2345 gives x = 345 * 12.5 = 4312.5 and y = 2
        // * 7.25 = 14.5.
        const double x = static_cast<double>(i % 1000) * 12.5;
        const double y = static_cast<double>(i / 1000) * 7.25;
        switch (i % 4) {
        case 0:
            entityHead(w, "TEXT", h++, kModel, "NOTES");
            w.writeString(100, "AcDbText");
            w.writePoint(10, x, y, 0.0);
            w.writeReal(40, 2.5);
            w.writeString(1, "Note " + std::to_string(i) + " Ø12 ±0.1 at 45° for the plate");
            w.writeReal(50, static_cast<double>(i % 360));
            w.writeReal(41, 0.8);
            w.writeString(7, "STANDARD");
            w.writeInteger(72, 1);
            // A third has no finite decimal form, unlike the grid coordinates, so the drawing
            // holds long reals as well as short ones.
            w.writePoint(11, x + 1.0 / 3.0, y + 1.25, 0.0);
            // A TEXT carries this marker twice; the vertical alignment in group 73 belongs after
            // the second.
            w.writeString(100, "AcDbText");
            w.writeInteger(73, 2);
            break;
        case 1:
            entityHead(w, "LINE", h++, kModel, "GEOMETRY");
            w.writeString(100, "AcDbLine");
            w.writePoint(10, x, y, 0.0);
            w.writePoint(11, x + 10.0 / 3.0, y + 2.0 / 7.0, 0.0);
            break;
        case 2:
            entityHead(w, "CIRCLE", h++, kModel, "GEOMETRY");
            w.writeString(100, "AcDbCircle");
            w.writePoint(10, x, y, 0.0);
            w.writeReal(40, 1.0 + static_cast<double>(i % 17) / 3.0);
            break;
        default: {
            // The handle is kept because the attributes and the SEQEND name the INSERT as their
            // owner.
            const std::uint64_t insert = h++;
            entityHead(w, "INSERT", insert, kModel, "0");
            w.writeString(100, "AcDbBlockReference");
            // Says that ATTRIB entities follow, up to the SEQEND.
            w.writeInteger(66, 1);
            w.writeString(2, "TAG");
            w.writePoint(10, x, y, 0.0);
            w.writeReal(41, 1.5);
            w.writeReal(42, 1.5);
            w.writeReal(43, 1.5);
            w.writeReal(50, static_cast<double>(i % 90) + 0.5);
            // Must come before the first ATTRIB, or the data would belong to the attribute and not
            // to the block reference.
            xdata(w, i);
            for (const char* tag : {"PART", "SIZE"}) {
                entityHead(w, "ATTRIB", h++, insert, "0");
                w.writeString(100, "AcDbText");
                w.writePoint(10, x, y + (tag[0] == 'P' ? 1.0 : -1.0), 0.0);
                w.writeReal(40, 1.0);
                w.writeString(1, std::string(tag) + "-" + std::to_string(i));
                w.writeString(100, "AcDbAttribute");
                w.writeString(2, tag);
                w.writeInteger(70, 0);
            }
            entityHead(w, "SEQEND", h++, insert, "0");
            // Goes on with the loop, past the shared xdata call below, which would otherwise
            // attach a second set to the SEQEND.
            continue;
        }
        }
        xdata(w, i);
    }
    w.writeString(0, "ENDSEC");
    w.writeString(0, "SECTION");
    w.writeString(2, "OBJECTS");
    // The first dictionary of the section is the root, so it has owner 0; its one entry points to
    // the empty group dictionary 0xD, which names 0xC as owner.
    w.writeString(0, "DICTIONARY");
    w.writeHandle(5, 0xC);
    w.writeHandle(330, 0);
    w.writeString(100, "AcDbDictionary");
    w.writeString(3, "ACAD_GROUP");
    w.writeHandle(350, 0xD);
    w.writeString(0, "DICTIONARY");
    w.writeHandle(5, 0xD);
    w.writeHandle(330, 0xC);
    w.writeString(100, "AcDbDictionary");
    w.writeString(0, "ENDSEC");
    w.writeString(0, "EOF");
    return w.takeBuffer();
}

} // namespace dxf_bench
