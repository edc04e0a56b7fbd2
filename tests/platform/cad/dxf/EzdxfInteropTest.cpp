// Interoperability with a DXF implementation nobody here wrote: Debian's
// ezdxf must load what we write without audit errors and see what we wrote;
// we must load what it writes (entities we do not model included) and write
// it back so that it loads cleanly again.
#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbEntity.h"
#include "platform/cad/db/AcDbLayerTable.h"
#include "platform/cad/db/AcDbObjectPointer.h"
#include "platform/cad/db/entities/AcDbBlockReference.h"
#include "platform/cad/db/entities/AcDbLine.h"
#include "platform/cad/dxf/CodePageTables.h"
#include "platform/cad/dxf/Dxf.h"
#include "platform/cad/rx/AcRxClass.h"
#include "tests/platform/cad/dxf/DxfTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

using namespace cad::dxf;
using testing_support::TempDir;

namespace {

// A macro and not a function because GTEST_SKIP returns from the function it stands in; from
// inside a helper it would leave only the helper and the test would run on. The bare `if` takes
// its semicolon from the caller.
#define REQUIRE_EZDXF()                                                                            \
    if (!dxf_test::haveEzdxf())                                                                    \
    GTEST_SKIP() << "/usr/bin/python3 has no ezdxf (Debian package python3-ezdxf)"

/// Loads a file, audits it and prints one fact per line, sorted, so tests
/// compare plain text.
const char* const kDescribe = R"PY(
import re, sys, ezdxf
def text(s):
    # ezdxf leaves \U+XXXX escapes in texts (and writes them in lower case).
    return re.sub(r"\\U\+([0-9A-Fa-f]{4})", lambda m: chr(int(m.group(1), 16)), s)
doc = ezdxf.readfile(sys.argv[1])
out = []
groups = doc.rootdict.get("ACAD_GROUP")
if groups is not None:
    out.append("groups " + "|".join(sorted(groups.keys())))
auditor = doc.audit()
out.append("version %s" % doc.dxfversion)
out.append("encoding %s" % doc.encoding)
out.append("audit errors %d" % len(auditor.errors))
for e in auditor.errors:
    out.append("audit error %s" % e.message)
out.append("layers " + "|".join(sorted(l.dxf.name for l in doc.layers)))
out.append("appids " + "|".join(sorted(a.dxf.name for a in doc.appids)))
out.append("styles " + "|".join(sorted(s.dxf.name for s in doc.styles)))
out.append("linetypes " + "|".join(sorted(l.dxf.name for l in doc.linetypes)))
out.append("dimstyles " + "|".join(sorted(d.dxf.name for d in doc.dimstyles)))
out.append("hidden layer linetype %s" % doc.layers.get("HIDDEN").dxf.linetype if doc.layers.has_entry("HIDDEN") else "no hidden layer")
out.append("root " + "|".join(sorted(doc.rootdict.keys())))
if "QELT_TEST_DICT" in doc.rootdict:
    d = doc.rootdict["QELT_TEST_DICT"]
    out.append("test dict %d entries" % len(d))
    note = d["Note1"]
    out.append("note1 %s" % note.dxftype())
    if note.has_xdata("QELT_PRG"):
        out.append("note1 xdata " + "|".join("%d=%s" % (t.code, t.value) for t in note.get_xdata("QELT_PRG")))
    out.append("note1 xdict %s" % note.has_extension_dict)
    out.append("note1 reactors %d" % len(note.get_reactors()))
msp = doc.modelspace()
counts = {}
for e in msp:
    counts[e.dxftype()] = counts.get(e.dxftype(), 0) + 1
out.append("modelspace " + " ".join("%s:%d" % kv for kv in sorted(counts.items())))
for e in msp.query("TEXT"):
    out.append("text %s" % text(e.dxf.text))
for e in msp.query("INSERT"):
    out.append("insert %s " % e.dxf.name + "|".join("%s=%s" % (a.dxf.tag, text(a.dxf.text)) for a in e.attribs))
for e in msp.query("LINE"):
    if e.has_xdata("QELT_PRG"):
        out.append("line xdata " + "|".join("%d=%s" % (t.code, t.value) for t in e.get_xdata("QELT_PRG")))
paper = doc.layouts.get("Layout1")
if paper is not None:
    out.append("paperspace " + " ".join(sorted(e.dxftype() for e in paper)))
for e in msp.query("MTEXT"):
    out.append("mtext %s" % e.text)
for b in doc.blocks:
    if not b.name.startswith("*"):
        out.append("block %s %d" % (b.name, len(b)))
print("\n".join(out))
)PY";

/// Writes an R2000 drawing with entities we model and entities we do not.
const char* const kMake = R"PY(
import sys, ezdxf
doc = ezdxf.new(sys.argv[2], setup=["linetypes", "dimstyles"])
doc.appids.new("QELT_PRG")
doc.layers.add("HIDDEN", linetype="DASHED")
doc.layers.add("Ø°±", color=2)
msp = doc.modelspace()
line = msp.add_line((0, 0), (10, 5), dxfattribs={"layer": "Ø°±"})
line.set_xdata("QELT_PRG", [(1000, "hole Ø8"), (1040, 8.5), (1070, 3)])
msp.add_circle((5, 5), 2.5)
msp.add_text("Ø 12 ° ± 0.1 中", dxfattribs={"height": 2.5})
msp.add_lwpolyline([(0, 0), (1, 0), (1, 1)])
msp.add_mtext("multi\\Pline")
hatch = msp.add_hatch(color=3)
hatch.paths.add_polyline_path([(0, 0), (1, 0), (1, 1)], is_closed=True)
msp.add_ellipse((0, 0), major_axis=(2, 0), ratio=0.5)
msp.add_xline((0, 0), (1, 1))
blk = doc.blocks.new("TAG")
blk.add_line((0, 0), (1, 0))
blk.add_attdef("PART", (0, 0), dxfattribs={"height": 1.0})
ref = msp.add_blockref("TAG", (3, 3))
ref.add_attrib("PART", "P-100 Ø", (3, 3))
xrec_dict = doc.rootdict.add_new_dict("QELT_DATA")
xrec = xrec_dict.add_xrecord("REC")
xrec.reset([(1, "kept"), (40, 1.25)])
doc.groups.new("QELT_G1").extend([line])
doc.saveas(sys.argv[1])
)PY";

// Runs kDescribe on a file. The status check is EXPECT because ASSERT needs a void function, so
// after a failure the caller still gets whatever was printed and its own checks go on with that.
std::string describe(const std::filesystem::path& file) {
    int status = -1;
    std::string out = dxf_test::runPython(kDescribe, file.string(), status);
    EXPECT_EQ(status, 0) << out;
    return out;
}

// True when `line` is a whole line of `text`. The newlines put around both let the first and last
// lines match and stop partial hits: "audit errors 1" is not found in "audit errors 10".
bool has(const std::string& text, const std::string& line) {
    return ("\n" + text + "\n").find("\n" + line + "\n") != std::string::npos;
}

// Gives the first line that begins with `prefix`, without its newline, or "" when there is none.
std::string lineStarting(const std::string& text, const std::string& prefix) {
    // The added newline shifts positions by one, and the match starts on the newline before the
    // prefix, so the two cancel out and `at` is the prefix's index in `text`. For "a\nlayers x"
    // and "layers " the match is at 2, where 'l' stands.
    std::size_t at = ("\n" + text).find("\n" + prefix);
    if (at == std::string::npos) {
        return "";
    }
    // On a last line without a newline, find gives npos; the count is then huge and substr cuts it
    // to the end of the text.
    return text.substr(at, text.find('\n', at) - at);
}

// Every cell of every code-page table against Python's own codec of that
// code page. Where Python leaves a byte undefined, ours must give the code
// point of the byte's own number (what Windows gives), so the byte survives.
TEST(CodePageTables, EveryCellMatchesPythonsCodecs) {
    // Prints one line per code page: its number, then 128 cells for bytes 0x80 to 0xFF, each a
    // code point in hex or "----" where Python cannot decode the byte. It needs only Python's own
    // codecs, hence no REQUIRE_EZDXF here.
    const char* const script = R"PY(
import sys
for number in sys.argv[1:]:
    cells = []
    for byte in range(0x80, 0x100):
        try:
            cells.append("%04X" % ord(bytes([byte]).decode("cp" + number)))
        except UnicodeDecodeError:
            cells.append("----")
    print(number, " ".join(cells))
)PY";
    // All the code-page numbers go to a single run of the script, which answers with one line for
    // each.
    std::string numbers;
    for (std::size_t t = 0; t < cad::dxf::detail::kCodePageTableCount; ++t)
        numbers += std::to_string(cad::dxf::detail::kCodePageTables[t].number) + " ";
    int status = -1;
    std::string out = dxf_test::runPython(script, numbers, status);
    ASSERT_EQ(status, 0) << out;
    std::istringstream lines(out);
    // Counted so that a script printing too few lines fails at the end; otherwise the tables it
    // left out would pass without having been compared.
    std::size_t tablesSeen = 0;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        int number = 0;
        words >> number;
        // The table is looked up by the number printed on the line, so the order of the output
        // does not matter. The assertion after the search stops the test before a null table is
        // used.
        const cad::dxf::detail::CodePageTable* table = nullptr;
        for (std::size_t t = 0; t < cad::dxf::detail::kCodePageTableCount; ++t)
            if (cad::dxf::detail::kCodePageTables[t].number == number)
                table = &cad::dxf::detail::kCodePageTables[t];
        ASSERT_NE(table, nullptr) << line;
        ++tablesSeen;
        for (int byte = 0x80; byte < 0x100; ++byte) {
            std::string cell;
            // A line with too few cells ends the test here; an empty cell would make std::stoul
            // throw.
            ASSERT_TRUE(words >> cell) << "code page " << number;
            // `upper` holds only the bytes from 0x80 on, so byte 0xC6 is at index 0x46.
            const unsigned ours = table->upper[byte - 0x80];
            // Python's cp1252, for example, has no character for byte 0x81, so for that cell the
            // table must hold 0x0081.
            const unsigned expected =
                cell == "----" ? static_cast<unsigned>(byte) : std::stoul(cell, nullptr, 16);
            EXPECT_EQ(ours, expected) << "code page " << number << " byte 0x" << std::hex << byte;
        }
    }
    EXPECT_EQ(tablesSeen, cad::dxf::detail::kCodePageTableCount);
}

} // namespace

// Builds the sample, writes it with writeDxf and lets ezdxf list what it finds. The expected lines
// repeat the contents made by buildSampleDrawing, so a change to the sample has to be made here as
// well.
TEST(DxfEzdxf, LoadsWhatWeWriteWithoutAuditErrorsAndSeesItAll) {
    REQUIRE_EZDXF();
    AcDbDatabase db;
    dxf_test::buildSampleDrawing(db);
    TempDir dir;
    ASSERT_TRUE(writeDxf(db, dir / "ours.dxf").ok);
    std::string facts = describe(dir / "ours.dxf");
    EXPECT_TRUE(has(facts, "version AC1015")) << facts;
    EXPECT_TRUE(has(facts, "encoding cp1252")) << facts;
    EXPECT_TRUE(has(facts, "audit errors 0")) << facts;
    // The script joins the sorted names with "|", so the leading bar shows that the name starts
    // right there. It relies on another layer sorting before it, as those with ASCII names do.
    EXPECT_NE(lineStarting(facts, "layers ").find("|Ø-Layer"), std::string::npos) << facts;
    EXPECT_NE(lineStarting(facts, "appids ").find("QELT_PRG"), std::string::npos) << facts;
    EXPECT_NE(lineStarting(facts, "styles ").find("NOTES"), std::string::npos) << facts;
    EXPECT_NE(lineStarting(facts, "root ").find("QELT_TEST_DICT"), std::string::npos) << facts;
    EXPECT_TRUE(has(facts, "test dict 3 entries")) << facts;
    EXPECT_TRUE(has(facts, "note1 TESTNOTE")) << facts;
    // The whole list is compared, so order, group codes and the pair of 1002 braces count too.
    // 70000 does not fit the 16-bit integer of code 1070 and therefore needs the 32-bit code 1071.
    EXPECT_TRUE(has(facts, "note1 xdata 1000=Ø first|1002={|1070=7|1040=2.5|1071=70000|1002=}"))
        << facts;
    EXPECT_TRUE(has(facts, "note1 xdict True")) << facts;
    EXPECT_TRUE(has(facts, "note1 reactors 1")) << facts;
    EXPECT_TRUE(has(facts, "groups QELT_NOTES")) << facts;
    // Exact counts also catch entities written into the wrong space: the paper space text landing
    // here would give TEXT:2, the line of block TAG would give LINE:2.
    EXPECT_TRUE(has(facts, "modelspace CIRCLE:1 INSERT:1 LINE:1 LWPOLYLINE:1 MTEXT:1 TEXT:1"))
        << facts;
    EXPECT_TRUE(has(facts, "paperspace TEXT")) << facts;
    // Code page 1252 has no byte for the last character, so it can only travel as the escape
    // \U+4E2D, which the script turns back into the character before printing.
    EXPECT_TRUE(has(facts, "text Ø 12 ° ± 0.1 中")) << facts;
    EXPECT_TRUE(has(facts, "mtext first\\Psecond")) << facts;
    EXPECT_TRUE(has(facts, "insert TAG PART=P-100 Ø")) << facts;
    EXPECT_TRUE(has(facts, "line xdata 1000=hole Ø8|1040=8.5|1070=3")) << facts;
    // The two entities are the line and the attribute definition.
    EXPECT_TRUE(has(facts, "block TAG 2")) << facts;
}

/// ezdxf writes R2000 files as we do, and later releases (UTF-8 texts,
/// more object classes) by default; we read them all and write R2000.
class DxfEzdxfReleases : public testing::TestWithParam<const char*> {};

// ezdxf makes a drawing, we read it and write it again, and kDescribe is run on both files so that
// the facts before and after can be compared.
TEST_P(DxfEzdxfReleases, WeLoadWhatEzdxfWritesAndWriteItBackCleanly) {
    REQUIRE_EZDXF();
    TempDir dir;
    int status = -1;
    // The release name becomes the script's second argument, which kMake hands to ezdxf.new.
    std::string made =
        dxf_test::runPython(kMake, (dir / "theirs.dxf").string() + " " + GetParam(), status);
    ASSERT_EQ(status, 0) << made;
    std::string before = describe(dir / "theirs.dxf");
    // The input has to be free of audit errors first, so that an error found later must come from
    // our reading or writing.
    ASSERT_TRUE(has(before, "audit errors 0")) << before;

    // As in ObjectARX, false leaves out the default drawing, so that what is in the database
    // afterwards comes from the file.
    AcDbDatabase db(false);
    DxfReport read = readDxf(dir / "theirs.dxf", db);
    ASSERT_TRUE(read.ok) << read.message;
    // A lower bound only, since ezdxf adds objects of its own besides those the script asks for.
    EXPECT_GT(read.objects, 20u);
    EXPECT_GT(read.proxies, 0u) << "XLINE at least is not modelled";
    // One warning naming XLINE is enough; warnings about other things are allowed.
    bool named = false;
    for (const std::string& w : read.warnings) {
        named = named || w.find("XLINE") != std::string::npos;
    }
    EXPECT_TRUE(named) << "the report names what could not be understood";

    ASSERT_TRUE(writeDxf(db, dir / "back.dxf").ok);
    std::string after = describe(dir / "back.dxf");
    EXPECT_TRUE(has(after, "audit errors 0")) << after;
    EXPECT_GT(read.tableRecordsKept, 10u) << "linetypes and dimension styles";
    // Version and encoding are not in this list, because R2007 and R2018 input comes back as R2000
    // and these facts change by design.
    for (const char* prefix :
         {"layers ", "appids ", "modelspace ", "text ", "insert ", "line xdata ", "block TAG",
          "groups ", "linetypes ", "dimstyles ", "hidden layer "}) {
        EXPECT_EQ(lineStarting(after, prefix), lineStarting(before, prefix)) << prefix;
        // Without this check a fact missing from both files would pass, as lineStarting gives ""
        // for each and the two are equal. It also fails when the script prints "no hidden layer",
        // which does not begin with the prefix.
        EXPECT_NE(lineStarting(before, prefix), "") << prefix;
    }
    // The root dictionary is searched for one name and not compared whole, so its other entries
    // may differ between the two files.
    EXPECT_NE(lineStarting(after, "root ").find("QELT_DATA"), std::string::npos) << after;
    EXPECT_TRUE(has(after, "text Ø 12 ° ± 0.1 中")) << after;
    EXPECT_TRUE(has(after, "version AC1015")) << after;
}

// R2000 is the release we write ourselves; DXF files are UTF-8 from R2007 on, so the other two
// take the reader through that encoding.
INSTANTIATE_TEST_SUITE_P(Releases, DxfEzdxfReleases, testing::Values("R2000", "R2007", "R2018"));

// Checks the code page from three sides: the raw bytes of the file, what ezdxf reads from it, and
// what our own reader gets back.
TEST(DxfEzdxf, TextsGoOutInTheDrawingsCodePage) {
    REQUIRE_EZDXF();
    AcDbDatabase db;
    ASSERT_EQ(db.setDwgcodepage("ANSI_1251"), Acad::eOk);
    {
        AcDbLayerTable* layers = nullptr;
        ASSERT_EQ(db.getLayerTable(layers, AcDb::kForWrite), Acad::eOk);
        auto* layer = new AcDbLayerTableRecord();
        // Every character of this name exists in code page 1251, so it can be written as plain
        // bytes with no escape.
        EXPECT_EQ(layer->setName("Жук ±"), Acad::eOk);
        // Once added, the record belongs to the database: it is closed below and must not be
        // deleted. Record and table are both closed before the export, as an object open for write
        // cannot be opened again.
        ASSERT_EQ(layers->add(layer), Acad::eOk);
        layer->close();
        layers->close();
    }
    TempDir dir;
    ASSERT_TRUE(writeDxf(db, dir / "cyrillic.dxf").ok);
    std::string bytes = testing_support::readFile(dir / "cyrillic.dxf");
    // This looks at the file's text itself: the header variable, its group code 3 padded to three
    // columns, and the value on the next line.
    EXPECT_NE(bytes.find("$DWGCODEPAGE\n  3\nANSI_1251\n"), std::string::npos);
    // The bytes C6 F3 EA are the three letters and B1 is the sign. Finding them in this form rules
    // out UTF-8 or \U+ escapes for this name.
    EXPECT_NE(bytes.find("\xC6\xF3\xEA \xB1"), std::string::npos) << "Жук ± in code page 1251";
    std::string facts = describe(dir / "cyrillic.dxf");
    EXPECT_TRUE(has(facts, "encoding cp1251")) << facts;
    EXPECT_NE(lineStarting(facts, "layers ").find("Жук ±"), std::string::npos) << facts;
    // The code page is never set on this database, so the value checked below has to come from the
    // file.
    AcDbDatabase back(false);
    ASSERT_TRUE(readDxf(dir / "cyrillic.dxf", back).ok);
    EXPECT_STREQ(back.dwgcodepage(), "ANSI_1251");
    AcDbLayerTable* layers = nullptr;
    ASSERT_EQ(back.getLayerTable(layers, AcDb::kForRead), Acad::eOk);
    EXPECT_TRUE(layers->has("Жук ±"));
    layers->close();
}

// The comparison goes by handle, so it relies on ezdxf keeping the handles it read. The script in
// between only loads and saves.
TEST(DxfEzdxf, OurDrawingSurvivesARoundTripThroughEzdxf) {
    REQUIRE_EZDXF();
    AcDbDatabase original;
    dxf_test::buildSampleDrawing(original);
    TempDir dir;
    ASSERT_TRUE(writeDxf(original, dir / "ours.dxf").ok);
    int status = -1;
    std::string out = dxf_test::runPython(
        "import sys, ezdxf\ndoc = ezdxf.readfile(sys.argv[1])\ndoc.saveas(sys.argv[2])\n",
        (dir / "ours.dxf").string() + " " + (dir / "via.dxf").string(), status);
    ASSERT_EQ(status, 0) << out;
    AcDbDatabase back(false);
    DxfReport read = readDxf(dir / "via.dxf", back);
    ASSERT_TRUE(read.ok) << read.message;
    // ezdxf adds objects of its own (layouts, styles); ours must all be there.
    // It does not keep the order of a group's entities.
    EXPECT_EQ(dxf_test::compareDrawings(original, back, dxf_test::GroupOrder::kAny), "");
}

namespace {

/// Entities with linetypes and linetype scales of their own, a ByBlock one
/// inside a block, and the current linetype and scale in the header.
const char* const kMakeLinetypes = R"PY(
import sys, ezdxf
doc = ezdxf.new(sys.argv[2], setup=["linetypes"])
doc.header["$CELTYPE"] = "HIDDEN"
doc.header["$CELTSCALE"] = 0.75
msp = doc.modelspace()
msp.add_line((0, 0), (10, 0), dxfattribs={"linetype": "DASHED", "ltscale": 2.0})
msp.add_circle((5, 5), 2.5, dxfattribs={"linetype": "CENTER"})
msp.add_line((0, 2), (10, 2))
blk = doc.blocks.new("B")
blk.add_line((0, 0), (4, 0), dxfattribs={"linetype": "BYBLOCK", "ltscale": 3.0})
msp.add_blockref("B", (0, 5), dxfattribs={"linetype": "DASHDOT", "ltscale": 0.5})
doc.saveas(sys.argv[1])
)PY";

/// One line per entity of model space and block B: type, linetype, scale.
const char* const kListLinetypes = R"PY(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
out = ["audit errors %d" % len(doc.audit().errors)]
out.append("celtype %s %g" % (doc.header.get("$CELTYPE", "-"), doc.header.get("$CELTSCALE", 1.0)))
for space in (doc.modelspace(), doc.blocks.get("B")):
    for e in space:
        lt = e.dxf.linetype
        lt = lt.upper() if lt.upper() in ("BYLAYER", "BYBLOCK") else lt
        out.append("%s %s %s %g" % (space.name, e.dxftype(), lt, e.dxf.ltscale))
        if lt.upper() not in ("BYLAYER", "BYBLOCK") and lt not in doc.linetypes:
            out.append("undefined %s" % lt)
print("\n".join(out))
)PY";

/// The same list from our side (upper-case block names, as ezdxf gives).
std::string ourLinetypes(AcDbDatabase& db) {
    std::string out;
    char scale[32];
    // %g prints like Python's %g in kListLinetypes, so a scale of 2.0 reads "2" on both sides.
    std::snprintf(scale, sizeof scale, "%g", db.celtscale());
    out += std::string("celtype ") + db.celtype() + " " + scale + "\n";
    AcDbBlockTable* raw = nullptr;
    // The checks in this function are EXPECT because ASSERT cannot be used where a string is
    // returned.
    EXPECT_EQ(db.getBlockTable(raw, AcDb::kForRead), Acad::eOk);
    // The smart pointer takes over the opened table and closes it at the end of the function, so
    // no explicit close is needed; the block and entity wrappers below do the same.
    AcDbObjectPointer<AcDbBlockTable> table(raw);
    // Each pair is the name to look up and the name to print, which keeps the output independent
    // of how ACDB_MODEL_SPACE is spelled.
    const std::pair<const char*, const char*> blocks[] = {{ACDB_MODEL_SPACE, "*Model_Space"},
                                                          {"B", "B"}};
    for (auto [blockName, name] : blocks) {
        AcDbObjectId blockId;
        EXPECT_EQ(table->getAt(blockName, blockId), Acad::eOk) << name;
        AcDbObjectPointer<AcDbBlockTableRecord> block(blockId, AcDb::kForRead);
        AcDbBlockTableRecordIterator* rawIt = nullptr;
        EXPECT_EQ(block->newIterator(rawIt), Acad::eOk);
        // newIterator hands over an iterator that the caller must delete.
        std::unique_ptr<AcDbBlockTableRecordIterator> it(rawIt);
        for (; !it->done(); it->step()) {
            AcDbEntity* ent = nullptr;
            EXPECT_EQ(it->getEntity(ent, AcDb::kForRead), Acad::eOk);
            AcDbObjectPointer<AcDbEntity> entity(ent);
            // linetype() returns a string the caller has to free. It is released with
            // acutDelString only after its text has been copied into `out`.
            char* linetype = entity->linetype();
            std::snprintf(scale, sizeof scale, "%g", entity->linetypeScale());
            out += std::string(name) + " " + entity->isA()->dxfName() + " " + linetype + " " +
                   scale + "\n";
            acutDelString(linetype);
        }
    }
    return out;
}

class DxfEzdxfLinetypes : public testing::TestWithParam<const char*> {};

// What ezdxf writes of entity linetypes is read, kept through the native
// file, and written back so that ezdxf sees the same, audit-clean.
TEST_P(DxfEzdxfLinetypes, EntityLinetypesAndScalesSurviveBothFormats) {
    REQUIRE_EZDXF();
    TempDir dir;
    int status = -1;
    std::string made = dxf_test::runPython(
        kMakeLinetypes, (dir / "theirs.dxf").string() + " " + GetParam(), status);
    ASSERT_EQ(status, 0) << made;
    // ezdxf's own listing of its own file is the baseline for the last comparison of the test.
    std::string before = dxf_test::runPython(kListLinetypes, (dir / "theirs.dxf").string(), status);
    ASSERT_EQ(status, 0) << before;

    AcDbDatabase db(false);
    DxfReport read = readDxf(dir / "theirs.dxf", db);
    ASSERT_TRUE(read.ok) << read.message;
    const std::string ours = ourLinetypes(db);
    // The second line was made with neither linetype nor scale, so it reads ByLayer and 1; the
    // circle has a linetype only and gets scale 1. Entities come in the order the script added
    // them.
    EXPECT_EQ(ours, "celtype HIDDEN 0.75\n"
                    "*Model_Space LINE DASHED 2\n"
                    "*Model_Space CIRCLE CENTER 1\n"
                    "*Model_Space LINE ByLayer 1\n"
                    "*Model_Space INSERT DASHDOT 0.5\n"
                    "B LINE ByBlock 3\n");

    // The drawing goes through the native file into a second database, and the DXF below is
    // written from that one, so a value lost in either format shows up.
    ASSERT_EQ(db.saveAs((dir / "native.dwg").c_str()), Acad::eOk);
    AcDbDatabase native(false);
    ASSERT_EQ(native.readDwgFile((dir / "native.dwg").c_str()), Acad::eOk);
    EXPECT_EQ(ourLinetypes(native), ours);

    ASSERT_TRUE(writeDxf(native, dir / "back.dxf").ok);
    std::string after = dxf_test::runPython(kListLinetypes, (dir / "back.dxf").string(), status);
    ASSERT_EQ(status, 0) << after;
    EXPECT_TRUE(has(after, "audit errors 0")) << after;
    // Both listings are cut at their first newline, which drops the audit line and compares the
    // current linetype and all entities. The audit of our file is checked on its own above.
    EXPECT_EQ(after.substr(after.find('\n')), before.substr(before.find('\n')));
}

INSTANTIATE_TEST_SUITE_P(Releases, DxfEzdxfLinetypes, testing::Values("R2000", "R2018"));

// A drawing of our own naming standard linetypes it has no records of
// (layer, entity, CELTYPE): the export defines them, so ezdxf finds every
// name and its audit is clean.
TEST(DxfEzdxf, StandardLinetypesInUseAreDefinedInTheExport) {
    REQUIRE_EZDXF();
    AcDbDatabase db;
    // First of three linetypes named without a record: PHANTOM as the current one, CENTER through
    // a layer and HIDDEN through an entity. Each reaches the export by a different route.
    ASSERT_EQ(db.setCeltype("PHANTOM"), Acad::eOk);
    {
        AcDbLayerTable* raw = nullptr;
        ASSERT_EQ(db.getLayerTable(raw, AcDb::kForWrite), Acad::eOk);
        AcDbObjectPointer<AcDbLayerTable> layers(raw);
        auto* layer = new AcDbLayerTableRecord();
        ASSERT_EQ(layer->setName("AXES"), Acad::eOk);
        ASSERT_EQ(layer->setLinetypeName("CENTER"), Acad::eOk);
        ASSERT_EQ(layers->add(layer), Acad::eOk);
        layer->close();
    }
    {
        AcDbBlockTable* raw = nullptr;
        ASSERT_EQ(db.getBlockTable(raw, AcDb::kForRead), Acad::eOk);
        AcDbObjectPointer<AcDbBlockTable> table(raw);
        AcDbObjectId modelId;
        ASSERT_EQ(table->getAt(ACDB_MODEL_SPACE, modelId), Acad::eOk);
        // Opened for write because an entity is appended; the wrapper closes it at the end of this
        // block, before the export reads model space.
        AcDbObjectPointer<AcDbBlockTableRecord> model(modelId, AcDb::kForWrite);
        auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(5, 0, 0));
        // Given in lower case on purpose to be found as HIDDEN below, where the script prints the
        // names in upper case.
        ASSERT_EQ(line->setLinetype("hidden"), Acad::eOk);
        AcDbObjectId id;
        // The database owns the line from here on, but it stays open until it is closed.
        ASSERT_EQ(model->appendAcDbEntity(id, line), Acad::eOk);
        line->close();
    }
    TempDir dir;
    ASSERT_TRUE(writeDxf(db, dir / "ours.dxf").ok);
    int status = -1;
    std::string out = dxf_test::runPython(
        "import sys, ezdxf\ndoc = ezdxf.readfile(sys.argv[1])\n"
        "print('audit errors %d' % len(doc.audit().errors))\n"
        "print(' '.join(sorted(l.dxf.name.upper() for l in doc.linetypes)))\n"
        "print(' '.join(str(t.value) for t in doc.linetypes.get('CENTER').pattern_tags.tags))\n",
        (dir / "ours.dxf").string(), status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_TRUE(has(out, "audit errors 0")) << out;
    // The full list is compared, so a linetype defined twice, or one that nothing uses, would fail
    // as well.
    EXPECT_TRUE(has(out, "BYBLOCK BYLAYER CENTER CONTINUOUS HIDDEN PHANTOM")) << out;
    // Four elements with a total length of 2.0: dash 1.25, gap 0.25, dash 0.25, gap 0.25. Gaps are
    // negative, and the 0 after each element marks it as a plain one without text or shape.
    EXPECT_TRUE(has(out, "65 4 2.0 1.25 0 -0.25 0 0.25 0 -0.25 0")) << out;
}

// WBLOCK does not bring the linetype records of a drawing (they are kept
// as the file had them, not modelled): an entity whose linetype the new
// drawing lacks keeps its name, and the export still defines it, so ezdxf
// keeps the name instead of resetting it.
TEST(DxfEzdxf, ALinetypeLeftWithoutItsRecordIsStillDefinedInTheExport) {
    REQUIRE_EZDXF();
    TempDir dir;
    int status = -1;
    // MYDASH is not a standard name, so its pattern cannot come from a set of known ones. Block B
    // is there because kListLinetypes also lists a block of that name.
    std::string made = dxf_test::runPython(R"PY(
import sys, ezdxf
doc = ezdxf.new("R2000")
doc.linetypes.add("MYDASH", pattern=[1.5, 1.0, -0.5], description="mine")
blk = doc.blocks.new("B")
blk.add_line((0, 0), (1, 0))
msp = doc.modelspace()
msp.add_line((0, 0), (10, 0), dxfattribs={"linetype": "MYDASH"})
msp.add_blockref("B", (0, 0))
doc.saveas(sys.argv[1])
)PY",
                                           (dir / "theirs.dxf").string(), status);
    ASSERT_EQ(status, 0) << made;
    AcDbDatabase db(false);
    ASSERT_TRUE(readDxf(dir / "theirs.dxf", db).ok);
    AcDbDatabase* raw = nullptr;
    ASSERT_EQ(db.wblock(raw), Acad::eOk);
    // wblock creates the new database and the caller owns it, so it is put under a unique_ptr as
    // soon as the call has succeeded.
    std::unique_ptr<AcDbDatabase> copy(raw);
    ASSERT_TRUE(writeDxf(*copy, dir / "copy.dxf").ok);
    std::string out = dxf_test::runPython(kListLinetypes, (dir / "copy.dxf").string(), status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_TRUE(has(out, "audit errors 0")) << out;
    // ezdxf calls the layout "Model", whereas ourLinetypes prints "*Model_Space" for the same
    // space.
    EXPECT_TRUE(has(out, "Model LINE MYDASH 1")) << out;
    // The script prints an "undefined" line for each entity linetype the file has no record of, so
    // none may appear.
    EXPECT_EQ(out.find("undefined"), std::string::npos) << out;
}

// Each dimension goes back as the type it came as (aligned stays aligned,
// measured between its points), and a leader's direction as a whole vector.
TEST(DxfEzdxf, DimensionsKeepTheirTypeAndLeadersTheirDirection) {
    REQUIRE_EZDXF();
    TempDir dir;
    int status = -1;
    // Both dimensions use the points (0, 0) and (6, 8) but measure differently: aligned gives the
    // distance, 10, and linear at angle 0 gives the horizontal part, 6. A dimension that changed
    // type would therefore change its number too.
    std::string made = dxf_test::runPython(R"PY(
import sys, ezdxf
doc = ezdxf.new("R2000", setup=["dimstyles"])
msp = doc.modelspace()
aligned = msp.add_aligned_dim(p1=(0, 0), p2=(6, 8), distance=2)
aligned.render()
# ezdxf files its own aligned dimensions as rotated ones; type 1 as other
# programs write it:
aligned.dimension.dxf.dimtype = 33
msp.add_linear_dim(base=(0, -3), p1=(0, 0), p2=(6, 8), angle=0).render()
msp.add_leader([(0, 0), (5, 5), (9, 5)])
doc.saveas(sys.argv[1])
)PY",
                                           (dir / "theirs.dxf").string(), status);
    ASSERT_EQ(status, 0) << made;
    AcDbDatabase db(false);
    DxfReport read = readDxf(dir / "theirs.dxf", db);
    ASSERT_TRUE(read.ok) << read.message;
    ASSERT_TRUE(writeDxf(db, dir / "back.dxf").ok);
    // Only the low four bits of the type are printed, without the flags above them: 33 is 32 + 1
    // and reads as 1. Six digits keep rounding noise out of the comparison.
    const char* const list = R"PY(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
print("audit errors %d" % len(doc.audit().errors))
for e in doc.modelspace():
    if e.dxftype() == "DIMENSION":
        print("DIMENSION %d %.6g" % (e.dimtype & 15, e.get_measurement()))
    else:
        print(e.dxftype())
)PY";
    std::string before = dxf_test::runPython(list, (dir / "theirs.dxf").string(), status);
    ASSERT_EQ(status, 0) << before;
    std::string after = dxf_test::runPython(list, (dir / "back.dxf").string(), status);
    ASSERT_EQ(status, 0) << after;
    // Equal listings mean the same entities in the same order with the same types and
    // measurements. The fixed values below make sure that the input had them in the first place.
    EXPECT_EQ(after, before);
    EXPECT_TRUE(has(after, "audit errors 0")) << after;
    EXPECT_TRUE(has(after, "DIMENSION 1 10")) << after;
    EXPECT_TRUE(has(after, "DIMENSION 0 6")) << after;
    EXPECT_TRUE(has(after, "LEADER")) << after;
}

} // namespace
