// Plot of a drawing of 10,000 entities (lines, circles, arcs, polylines,
// texts, multiline texts, leaders and block references with attributes) to
// PDF and to PNG: seconds per plot.
#include "platform/cad/plot/Plot.h"

#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbObjectPointer.h"
#include "platform/cad/db/entities/AcDbArc.h"
#include "platform/cad/db/entities/AcDbAttribute.h"
#include "platform/cad/db/entities/AcDbAttributeDefinition.h"
#include "platform/cad/db/entities/AcDbBlockReference.h"
#include "platform/cad/db/entities/AcDbCircle.h"
#include "platform/cad/db/entities/AcDbLeader.h"
#include "platform/cad/db/entities/AcDbLine.h"
#include "platform/cad/db/entities/AcDbMText.h"
#include "platform/cad/db/entities/AcDbPolyline.h"
#include "platform/cad/db/entities/AcDbText.h"

#include "bench/Checked.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// The grid in makeDrawing is 100 columns wide, so this count sets the number of rows: 10,000 gives
// 100 rows of 7 units, the 700 of the sheet's height. A larger count grows the sheet upward only.
constexpr int kEntities = 10000;

// Takes over the entity either way: once appended it belongs to the block and only has to be
// closed, and if refused it is still the caller's and is deleted here. Callers must not touch the
// pointer afterwards.
void append(AcDbBlockTableRecord& space, AcDbEntity* entity) {
    if (space.appendAcDbEntity(entity) == Acad::eOk)
        entity->close();
    else
        delete entity;
}

// A drawing of kEntities top-level entities on a 1000 x 700 sheet, in the
// proportions of an annotated part drawing.
std::unique_ptr<AcDbDatabase> makeDrawing() {
    auto db = std::make_unique<AcDbDatabase>();
    AcDbBlockTable* rawTable = nullptr;
    bench::checked(db->getBlockTable(rawTable, AcDb::kForWrite), "open the block table");
    // The pointer object takes charge of the opened table, so it is closed even if a later step
    // leaves the function early.
    AcDbObjectPointer<AcDbBlockTable> table(rawTable);

    // A block of a hole: a circle, a cross and a tag attribute.
    auto* hole = new AcDbBlockTableRecord;
    bench::checked(hole->setName("HOLE"), "name the block");
    AcDbObjectId holeId;
    // Fills in holeId, which the block references below need to name this block. The record stays
    // open after the add, so its entities can still be appended.
    bench::checked(table->add(holeId, hole), "add the block");
    append(*hole, new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 2.0));
    append(*hole, new AcDbLine(AcGePoint3d(-3, 0, 0), AcGePoint3d(3, 0, 0)));
    append(*hole, new AcDbLine(AcGePoint3d(0, -3, 0), AcGePoint3d(0, 3, 0)));
    // The tag "TAG" is the one the attributes of the references carry below; the two must stay the
    // same.
    append(*hole, new AcDbAttributeDefinition(AcGePoint3d(3, 3, 0), "H1", "TAG", "Tag"));
    hole->close();

    AcDbBlockTableRecord* rawSpace = nullptr;
    bench::checked(table->getAt(ACDB_MODEL_SPACE, rawSpace, AcDb::kForWrite), "open model space");
    AcDbObjectPointer<AcDbBlockTableRecord> space(rawSpace);
    // Valid only while `space` holds model space open, which it does to the end of the function.
    AcDbBlockTableRecord& ms = *space.object();
    table.close();

    for (int i = 0; i < kEntities; ++i) {
        // Cells are 10 by 7 units, filled row by row: entity 1234 falls in column 34 of row 12, at
        // (340, 84).
        double x = (i % 100) * 10.0;
        double y = (i / 100) * 7.0;
        // Each run of 20 entities holds 8 lines, 3 circles, 2 arcs, 1 polyline, 3 texts, 1
        // multiline text, 1 leader and 1 block reference. As 20 divides the 100 columns, a column
        // holds one kind from bottom to top.
        switch (i % 20) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
            append(ms, new AcDbLine(AcGePoint3d(x, y, 0), AcGePoint3d(x + 8, y + 5, 0)));
            break;
        case 8:
        case 9:
        case 10:
            append(ms, new AcDbCircle(AcGePoint3d(x + 4, y + 3, 0), AcGeVector3d::kZAxis, 2.5));
            break;
        case 11:
        case 12:
            // The angles are in radians, about 17 to 160 degrees.
            append(ms, new AcDbArc(AcGePoint3d(x + 4, y + 3, 0), 3.0, 0.3, 2.8));
            break;
        case 13: {
            auto* pline = new AcDbPolyline;
            pline->addVertexAt(0, AcGePoint2d(x, y), 0.0);
            // The bulge belongs to the segment that starts here, so the right side is an arc. A
            // bulge is the tangent of a quarter of the arc's angle: 0.4 gives about 87 degrees,
            // and on a chord of 4 the arc stands out by 0.8.
            pline->addVertexAt(1, AcGePoint2d(x + 6, y), 0.4);
            pline->addVertexAt(2, AcGePoint2d(x + 6, y + 4), 0.0);
            pline->addVertexAt(3, AcGePoint2d(x, y + 4), 0.0);
            pline->setClosed(true);
            append(ms, pline);
            break;
        }
        case 14:
        case 15:
        case 16: {
            // The number makes each string different, and %%c is the code for the diameter sign,
            // so the plot also has to handle a special character.
            std::string s = "PART-" + std::to_string(i) + " %%c12";
            append(ms, new AcDbText(AcGePoint3d(x, y, 0), s.c_str(), AcDbObjectId::kNull, 1.5));
            break;
        }
        case 17: {
            auto* mtext = new AcDbMText;
            mtext->setLocation(AcGePoint3d(x, y + 5, 0));
            mtext->setTextHeight(1.0);
            mtext->setWidth(9.0);
            // \P is the paragraph break of multiline text, so this note has at least two lines.
            mtext->setContents("DRILL 4 HOLES\\PDEPTH 12 THRU");
            append(ms, mtext);
            break;
        }
        case 18: {
            auto* leader = new AcDbLeader;
            leader->appendVertex(AcGePoint3d(x, y, 0));
            leader->appendVertex(AcGePoint3d(x + 4, y + 4, 0));
            leader->appendVertex(AcGePoint3d(x + 8, y + 4, 0));
            append(ms, leader);
            break;
        }
        default: {
            // Only remainder 19 gets here. append() is not used because it would close the
            // reference, which has to stay open until its attribute is attached.
            auto* ref = new AcDbBlockReference(AcGePoint3d(x + 4, y + 3, 0), holeId);
            AcDbObjectId refId;
            if (ms.appendAcDbEntity(refId, ref) != Acad::eOk) {
                delete ref;
                break;
            }
            // Offset by (3, 3) from the insertion point, which is where the attribute definition
            // sits inside the block.
            auto* att = new AcDbAttribute(AcGePoint3d(x + 7, y + 6, 0), "H", "TAG");
            if (ref->appendAttribute(att) == Acad::eOk)
                att->close();
            else
                delete att;
            ref->close();
            break;
        }
        }
    }
    return db;
}

// Built on the first call and then shared by the three benchmarks, so they plot the same entities;
// const keeps a plot from changing what the next one sees.
const AcDbDatabase& drawing() {
    static std::unique_ptr<AcDbDatabase> db = makeDrawing();
    return *db;
}

// The process id keeps two runs at the same time from writing to one file.
std::filesystem::path outputPath(const char* extension) {
    return std::filesystem::temp_directory_path() /
           ("bench_plot-" + std::to_string(::getpid()) + extension);
}

// The settings are the same for each format, so only the extension of the path tells plot() what
// to write. The drawing is fetched before the loop, which keeps building it out of the timing.
void plotTo(benchmark::State& state, const char* extension) {
    const AcDbDatabase& db = drawing();
    std::filesystem::path path = outputPath(extension);
    cad::plot::PlotSettings settings;
    settings.paper = cad::plot::PaperSize::A1;
    // A1 is 841 by 594 mm, so at this resolution the image is about 3311 by 2339 pixels.
    settings.pngDotsPerInch = 100;
    std::size_t drawn = 0;
    for (auto _ : state) {
        cad::plot::DrawingPlotResult result = cad::plot::plot(db, settings, path);
        if (!result.ok()) {
            state.SkipWithError(result.message.c_str());
            break;
        }
        // Overwritten rather than summed, as each pass plots the same drawing; the rate counter
        // below multiplies it by the number of iterations.
        drawn = result.counts.drawn;
    }
    // With an error code, a missing file does not throw here or in the removal below.
    std::error_code ec;
    state.counters["entities"] = static_cast<double>(drawn);
    state.counters["file_MB"] =
        static_cast<double>(std::filesystem::file_size(path, ec)) / (1024.0 * 1024.0);
    state.counters["entities_per_s"] = benchmark::Counter(
        static_cast<double>(drawn), benchmark::Counter::kIsIterationInvariantRate);
    std::filesystem::remove(path, ec);
}

void BM_PlotPdf(benchmark::State& state) {
    plotTo(state, ".pdf");
}
void BM_PlotPng(benchmark::State& state) {
    plotTo(state, ".png");
}
void BM_PlotSvg(benchmark::State& state) {
    plotTo(state, ".svg");
}

} // namespace

BENCHMARK(BM_PlotPdf)->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(BM_PlotPng)->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(BM_PlotSvg)->Unit(benchmark::kSecond)->Iterations(3);

BENCHMARK_MAIN();
