// Interoperability with a DXF implementation nobody here wrote: Debian's
// ezdxf must load what we write without audit errors and see what we wrote;
// we must load what it writes (entities we do not model included) and write
// it back so that it loads cleanly again.
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbLayerTable.h"
#include "platform/cad/dxf/CodePageTables.h"
#include "platform/cad/dxf/Dxf.h"
#include "tests/platform/cad/dxf/DxfTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace cad::dxf;
using testing_support::TempDir;

namespace {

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

std::string describe(const std::filesystem::path& file) {
    int status = -1;
    std::string out = dxf_test::runPython(kDescribe, file.string(), status);
    EXPECT_EQ(status, 0) << out;
    return out;
}

bool has(const std::string& text, const std::string& line) {
    return ("\n" + text + "\n").find("\n" + line + "\n") != std::string::npos;
}

std::string lineStarting(const std::string& text, const std::string& prefix) {
    std::size_t at = ("\n" + text).find("\n" + prefix);
    if (at == std::string::npos) {
        return "";
    }
    return text.substr(at, text.find('\n', at) - at);
}

// Every cell of every code-page table against Python's own codec of that
// code page. Where Python leaves a byte undefined, ours must give the code
// point of the byte's own number (what Windows gives), so the byte survives.
TEST(CodePageTables, EveryCellMatchesPythonsCodecs) {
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
    std::string numbers;
    for (std::size_t t = 0; t < cad::dxf::detail::kCodePageTableCount; ++t)
        numbers += std::to_string(cad::dxf::detail::kCodePageTables[t].number) + " ";
    int status = -1;
    std::string out = dxf_test::runPython(script, numbers, status);
    ASSERT_EQ(status, 0) << out;
    std::istringstream lines(out);
    std::size_t tablesSeen = 0;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        int number = 0;
        words >> number;
        const cad::dxf::detail::CodePageTable* table = nullptr;
        for (std::size_t t = 0; t < cad::dxf::detail::kCodePageTableCount; ++t)
            if (cad::dxf::detail::kCodePageTables[t].number == number)
                table = &cad::dxf::detail::kCodePageTables[t];
        ASSERT_NE(table, nullptr) << line;
        ++tablesSeen;
        for (int byte = 0x80; byte < 0x100; ++byte) {
            std::string cell;
            ASSERT_TRUE(words >> cell) << "code page " << number;
            const unsigned ours = table->upper[byte - 0x80];
            const unsigned expected =
                cell == "----" ? static_cast<unsigned>(byte) : std::stoul(cell, nullptr, 16);
            EXPECT_EQ(ours, expected) << "code page " << number << " byte 0x" << std::hex << byte;
        }
    }
    EXPECT_EQ(tablesSeen, cad::dxf::detail::kCodePageTableCount);
}

} // namespace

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
    EXPECT_NE(lineStarting(facts, "layers ").find("|Ø-Layer"), std::string::npos) << facts;
    EXPECT_NE(lineStarting(facts, "appids ").find("QELT_PRG"), std::string::npos) << facts;
    EXPECT_NE(lineStarting(facts, "styles ").find("NOTES"), std::string::npos) << facts;
    EXPECT_NE(lineStarting(facts, "root ").find("QELT_TEST_DICT"), std::string::npos) << facts;
    EXPECT_TRUE(has(facts, "test dict 3 entries")) << facts;
    EXPECT_TRUE(has(facts, "note1 TESTNOTE")) << facts;
    EXPECT_TRUE(has(facts, "note1 xdata 1000=Ø first|1002={|1070=7|1040=2.5|1071=70000|1002=}"))
        << facts;
    EXPECT_TRUE(has(facts, "note1 xdict True")) << facts;
    EXPECT_TRUE(has(facts, "note1 reactors 1")) << facts;
    EXPECT_TRUE(has(facts, "groups QELT_NOTES")) << facts;
    EXPECT_TRUE(has(facts, "modelspace CIRCLE:1 INSERT:1 LINE:1 LWPOLYLINE:1 MTEXT:1 TEXT:1"))
        << facts;
    EXPECT_TRUE(has(facts, "paperspace TEXT")) << facts;
    EXPECT_TRUE(has(facts, "text Ø 12 ° ± 0.1 中")) << facts;
    EXPECT_TRUE(has(facts, "mtext first\\Psecond")) << facts;
    EXPECT_TRUE(has(facts, "insert TAG PART=P-100 Ø")) << facts;
    EXPECT_TRUE(has(facts, "line xdata 1000=hole Ø8|1040=8.5|1070=3")) << facts;
    EXPECT_TRUE(has(facts, "block TAG 2")) << facts;
}

/// ezdxf writes R2000 files as we do, and later releases (UTF-8 texts,
/// more object classes) by default; we read them all and write R2000.
class DxfEzdxfReleases : public testing::TestWithParam<const char*> {};

TEST_P(DxfEzdxfReleases, WeLoadWhatEzdxfWritesAndWriteItBackCleanly) {
    REQUIRE_EZDXF();
    TempDir dir;
    int status = -1;
    std::string made =
        dxf_test::runPython(kMake, (dir / "theirs.dxf").string() + " " + GetParam(), status);
    ASSERT_EQ(status, 0) << made;
    std::string before = describe(dir / "theirs.dxf");
    ASSERT_TRUE(has(before, "audit errors 0")) << before;

    AcDbDatabase db(false);
    DxfReport read = readDxf(dir / "theirs.dxf", db);
    ASSERT_TRUE(read.ok) << read.message;
    EXPECT_GT(read.objects, 20u);
    EXPECT_GT(read.proxies, 0u) << "XLINE at least is not modelled";
    bool named = false;
    for (const std::string& w : read.warnings) {
        named = named || w.find("XLINE") != std::string::npos;
    }
    EXPECT_TRUE(named) << "the report names what could not be understood";

    ASSERT_TRUE(writeDxf(db, dir / "back.dxf").ok);
    std::string after = describe(dir / "back.dxf");
    EXPECT_TRUE(has(after, "audit errors 0")) << after;
    EXPECT_GT(read.tableRecordsKept, 10u) << "linetypes and dimension styles";
    for (const char* prefix :
         {"layers ", "appids ", "modelspace ", "text ", "insert ", "line xdata ", "block TAG",
          "groups ", "linetypes ", "dimstyles ", "hidden layer "}) {
        EXPECT_EQ(lineStarting(after, prefix), lineStarting(before, prefix)) << prefix;
        EXPECT_NE(lineStarting(before, prefix), "") << prefix;
    }
    EXPECT_NE(lineStarting(after, "root ").find("QELT_DATA"), std::string::npos) << after;
    EXPECT_TRUE(has(after, "text Ø 12 ° ± 0.1 中")) << after;
    EXPECT_TRUE(has(after, "version AC1015")) << after;
}

INSTANTIATE_TEST_SUITE_P(Releases, DxfEzdxfReleases, testing::Values("R2000", "R2007", "R2018"));

TEST(DxfEzdxf, TextsGoOutInTheDrawingsCodePage) {
    REQUIRE_EZDXF();
    AcDbDatabase db;
    ASSERT_EQ(db.setDwgcodepage("ANSI_1251"), Acad::eOk);
    {
        AcDbLayerTable* layers = nullptr;
        ASSERT_EQ(db.getLayerTable(layers, AcDb::kForWrite), Acad::eOk);
        auto* layer = new AcDbLayerTableRecord();
        EXPECT_EQ(layer->setName("Жук ±"), Acad::eOk);
        ASSERT_EQ(layers->add(layer), Acad::eOk);
        layer->close();
        layers->close();
    }
    TempDir dir;
    ASSERT_TRUE(writeDxf(db, dir / "cyrillic.dxf").ok);
    std::string bytes = testing_support::readFile(dir / "cyrillic.dxf");
    EXPECT_NE(bytes.find("$DWGCODEPAGE\n  3\nANSI_1251\n"), std::string::npos);
    EXPECT_NE(bytes.find("\xC6\xF3\xEA \xB1"), std::string::npos) << "Жук ± in code page 1251";
    std::string facts = describe(dir / "cyrillic.dxf");
    EXPECT_TRUE(has(facts, "encoding cp1251")) << facts;
    EXPECT_NE(lineStarting(facts, "layers ").find("Жук ±"), std::string::npos) << facts;
    AcDbDatabase back(false);
    ASSERT_TRUE(readDxf(dir / "cyrillic.dxf", back).ok);
    EXPECT_STREQ(back.dwgcodepage(), "ANSI_1251");
    AcDbLayerTable* layers = nullptr;
    ASSERT_EQ(back.getLayerTable(layers, AcDb::kForRead), Acad::eOk);
    EXPECT_TRUE(layers->has("Жук ±"));
    layers->close();
}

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
