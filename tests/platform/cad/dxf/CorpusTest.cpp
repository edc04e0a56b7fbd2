// Real DXF files written by other programs (LibreCAD's libdxfrw, QCAD's
// dxflib, the test drawings of OpenSCAD), from Debian data packages that
// ./run installs: every file ezdxf reads opens here; each is exported, and
// the export reads back here and in ezdxf with no audit error and the same
// entities as the original; each is plotted, and a drawing with entities the
// plot can draw does not plot blank. The files are split into shards that
// CTest runs side by side.
#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbEntity.h"
#include "platform/cad/db/AcDbProxyObject.h"
#include "platform/cad/db/DbInternals.h"
#include "platform/cad/dxf/Dxf.h"
#include "platform/cad/plot/Plot.h"
#include "platform/cad/rx/AcRxClass.h"
#include "tests/platform/cad/dxf/DxfTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

using namespace cad::dxf;
using testing_support::TempDir;

namespace {

constexpr int kShards = 8;

/// Where the Debian packages put their drawings.
const char* const kCorpusFolders[] = {
    "/usr/share/librecad/library",
    "/usr/share/librecad/patterns",
    "/usr/share/openscad/testdata",
};

/// Files whose export ezdxf does not yet read as the original, and why; their
/// other checks still run. Remove an entry when its cause is mended.
/// (None at present.)
const std::vector<std::pair<std::string, std::string>> kKnownExportFaults = {};

const char* knownExportFault(const std::string& path) {
    for (const auto& fault : kKnownExportFaults) {
        if (std::filesystem::path(path).filename() == fault.first) {
            return fault.second.c_str();
        }
    }
    return nullptr;
}

std::vector<std::filesystem::path> corpusFiles() {
    std::vector<std::filesystem::path> files;
    for (const char* folder : kCorpusFolders) {
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec)) {
            continue;
        }
        for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            std::string ext = it->path().extension().string();
            std::transform(ext.begin(), ext.end(), ext.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (ext == ".dxf" && it->is_regular_file(ec)) {
                files.push_back(it->path());
            }
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

/// Entities by DXF name in every block (the layouts' included), as ezdxf
/// counts them: attributes and vertices are part of their owner.
std::string census(const AcDbDatabase& db, std::size_t& drawable) {
    std::map<std::string, std::size_t> counts;
    drawable = 0;
    const auto* table =
        AcDbBlockTable::cast(cad::DbInternals::peek(cad::DbInternals::rootIds(db).blockTable));
    if (!table) {
        return "";
    }
    for (AcDbObjectId rec : table->recordIds()) {
        const auto* block = AcDbBlockTableRecord::cast(cad::DbInternals::peek(rec));
        if (!block || rec.isErased()) {
            continue;
        }
        for (AcDbObjectId id : block->entityIds()) {
            const AcDbObject* obj = cad::DbInternals::peek(id);
            if (!obj || id.isErased()) {
                continue;
            }
            std::string name;
            if (const auto* proxy = AcDbProxyEntity::cast(obj)) {
                name = proxy->proxyData().dxfName;
            } else {
                name = obj->isA()->dxfName() ? obj->isA()->dxfName() : obj->isA()->name();
                if (rec == db.modelSpaceId()) {
                    ++drawable;
                }
            }
            ++counts[name];
        }
    }
    std::string out;
    for (const auto& [name, count] : counts) {
        out += name + ":" + std::to_string(count) + " ";
    }
    return out;
}

/// Reads each original and each export given as "original<TAB>export"
/// lines of a list file; prints per pair: whether ezdxf reads the
/// original (or only recovers it), its census after ezdxf's audit, the export's audit errors and
/// census after the audit.
const char* const kEzdxfSide = R"PY(
import sys, ezdxf, ezdxf.recover
def census(doc):
    counts = {}
    for block in doc.blocks:
        for e in block:
            counts[e.dxftype()] = counts.get(e.dxftype(), 0) + 1
    return " ".join("%s:%d" % kv for kv in sorted(counts.items()))
for line in open(sys.argv[1], encoding="utf-8"):
    original, export = line.rstrip("\n").split("\t")
    try:
        doc = ezdxf.readfile(original)
        # Audited as the export is: ezdxf's audit removes what it cannot
        # keep (a DIMENSION without a geometry block) from both alike.
        doc.audit()
        print("original\t%s\tread\t%s" % (original, census(doc)))
    except Exception as e:
        # A file ezdxf's strict reader refuses but its recovering reader
        # takes still gives the census the export must match.
        try:
            doc, auditor = ezdxf.recover.readfile(original)
            print("original\t%s\trecovered\t%s" % (original, census(doc)))
        except Exception:
            print("original\t%s\trefused\t%s" % (original, str(e).replace("\n", " ")[:200]))
    if export == "-":
        continue
    try:
        doc = ezdxf.readfile(export)
        auditor = doc.audit()
        errors = "|".join(str(err.message) for err in auditor.errors)[:300]
        print("export\t%s\t%d\t%s\t%s" % (original, len(auditor.errors), census(doc), errors))
    except Exception as e:
        print("export\t%s\t-1\t\t%s" % (original, str(e).replace("\n", " ")[:200]))
)PY";

struct FileResult {
    bool opened = false;
    std::string message;
    std::string ourCensus;
    std::filesystem::path exported;
    std::string ezdxfCensus; ///< of the original
};

class DxfCorpus : public testing::TestWithParam<int> {};

} // namespace

TEST_P(DxfCorpus, OpensExportsAndPlotsWhatOtherProgramsWrote) {
    std::vector<std::filesystem::path> all = corpusFiles();
    if (all.empty()) {
        GTEST_SKIP() << "no corpus: install librecad-data and openscad-testing-data (./run does)";
    }
    if (!dxf_test::haveEzdxf()) {
        GTEST_SKIP() << "/usr/bin/python3 has no ezdxf (Debian package python3-ezdxf)";
    }
    TempDir dir("dxf-corpus");
    std::map<std::string, FileResult> results;
    std::ostringstream list;
    std::size_t files = 0;
    std::size_t opened = 0;
    for (std::size_t i = static_cast<std::size_t>(GetParam()); i < all.size(); i += kShards) {
        const std::filesystem::path& file = all[i];
        ++files;
        FileResult& r = results[file.string()];
        DxfReport report;
        std::unique_ptr<AcDbDatabase> db = loadDxf(file, report);
        r.opened = db != nullptr;
        r.message = report.message;
        if (!db) {
            list << file.string() << "\t-\n";
            continue;
        }
        ++opened;
        std::size_t drawable = 0;
        r.ourCensus = census(*db, drawable);
        r.exported = dir / (std::to_string(i) + ".dxf");
        DxfReport written = writeDxf(*db, r.exported);
        EXPECT_TRUE(written.ok) << file << ": " << written.message;
        AcDbDatabase back(false);
        DxfReport reread = readDxf(r.exported, back);
        EXPECT_TRUE(reread.ok) << file << ": the export does not read back: " << reread.message;
        std::size_t drawableBack = 0;
        EXPECT_EQ(census(back, drawableBack), r.ourCensus) << file;

        cad::plot::PlotSettings settings;
        settings.pngDotsPerInch = 20.0;
        cad::plot::DrawingPlotResult plotted =
            cad::plot::plot(*db, settings, dir / (std::to_string(i) + ".png"));
        EXPECT_TRUE(plotted.ok()) << file << ": " << plotted.message;
        if (drawable > 0) {
            EXPECT_GT(plotted.counts.drawn, 0u) << file << ": plots blank";
        }
        list << file.string() << "\t" << r.exported.string() << "\n";
    }
    testing_support::writeFile(dir / "list.txt", list.str());
    int status = -1;
    std::string out = dxf_test::runPython(kEzdxfSide, (dir / "list.txt").string(), status);
    ASSERT_EQ(status, 0) << out.substr(0, 2000);

    std::size_t ezdxfReads = 0;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> f;
        std::istringstream fields(line);
        std::string field;
        while (std::getline(fields, field, '\t')) {
            f.push_back(field);
        }
        if (f.size() < 3 || !results.count(f[1])) {
            continue;
        }
        FileResult& r = results[f[1]];
        if (f[0] == "original" && f[2] == "read") {
            ++ezdxfReads;
            r.ezdxfCensus = f.size() > 3 ? f[3] : "";
            EXPECT_TRUE(r.opened) << f[1] << " is read by ezdxf but refused here: " << r.message;
        } else if (f[0] == "original" && f[2] == "recovered") {
            r.ezdxfCensus = f.size() > 3 ? f[3] : "";
        } else if (f[0] == "export" && knownExportFault(f[1])) {
            std::printf("known: %s: %s\n", f[1].c_str(), knownExportFault(f[1]));
        } else if (f[0] == "export" && f.size() >= 3) {
            EXPECT_EQ(f[2], "0") << f[1] << ": ezdxf finds audit errors in the export: "
                                 << (f.size() > 4 ? f[4] : "");
            EXPECT_EQ(f.size() > 3 ? f[3] : "", r.ezdxfCensus)
                << f[1] << ": ezdxf counts other entities in the export than in the original";
        }
    }
    std::printf("shard %d: %zu files, %zu opened, %zu read by ezdxf\n", GetParam(), files, opened,
                ezdxfReads);
}

INSTANTIATE_TEST_SUITE_P(Shards, DxfCorpus, testing::Range(0, kShards));
