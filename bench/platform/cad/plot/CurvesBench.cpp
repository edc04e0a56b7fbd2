// Plot of a hatch-heavy and of a spline-heavy drawing to PNG and PDF:
// seconds per plot. 2,000 hatches (half solid with a round hole, half an
// ANSI31 pattern in loops of lines and an elliptical arc) and 5,000 cubic
// splines of 12 control points (a fifth rational, a fifth through fit
// points only), each drawing on an A1 sheet.
#include "platform/cad/plot/Plot.h"

#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbObjectPointer.h"
#include "platform/cad/db/entities/AcDbHatch.h"
#include "platform/cad/db/entities/AcDbSpline.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// Builds a drawing of hatches and one of splines in memory and times how long each takes to plot
// to a file. makeDrawing opens model space and hands it to a fill callback, which lays its
// entities out on a grid and passes each to append. The finished drawings sit in function-local
// statics, so the PNG and PDF runs of one kind share a database, and building it stays outside the
// timed loop. plotTo runs that loop and takes its counters from the last plot and the file it
// left.
constexpr int kHatches = 2000;
constexpr int kSplines = 5000;

// Settles who owns the entity: once appended it belongs to the database and is only closed, while
// a refused one is still the caller's and is deleted.
void append(AcDbBlockTableRecord& space, AcDbEntity* entity) {
    if (space.appendAcDbEntity(entity) == Acad::eOk)
        entity->close();
    else
        delete entity;
}

// Runs fill on the open model space of a new database. The object pointers close what they hold on
// every way out, before the caller receives the database.
template <class Fill>
std::unique_ptr<AcDbDatabase> makeDrawing(Fill fill) {
    auto db = std::make_unique<AcDbDatabase>();
    AcDbBlockTable* rawTable = nullptr;
    if (db->getBlockTable(rawTable, AcDb::kForRead) != Acad::eOk)
        return db; // an empty drawing: the plot then says so
    AcDbObjectPointer<AcDbBlockTable> table(rawTable);
    AcDbBlockTableRecord* rawSpace = nullptr;
    if (table->getAt(ACDB_MODEL_SPACE, rawSpace, AcDb::kForWrite) != Acad::eOk)
        return db;
    AcDbObjectPointer<AcDbBlockTableRecord> space(rawSpace);
    // Only the record is needed from here on, so the table is not held open while fill runs.
    table.close();
    fill(*space.object());
    return db;
}

std::unique_ptr<AcDbDatabase> hatchDrawing() {
    return makeDrawing([](AcDbBlockTableRecord& ms) {
        for (int i = 0; i < kHatches; ++i) {
            // Cells of 20 x 15 units, 50 to a row: hatch 51 starts at (20, 15), and the 2,000
            // hatches fill 40 rows.
            const double x = (i % 50) * 20.0, y = (i / 50) * 15.0;
            auto* hatch = new AcDbHatch();
            AcDbHatch::Loop outer;
            if (i % 2 == 0) {
                outer.type = AcDbHatch::kExternal | AcDbHatch::kPolyline;
                outer.vertices = {{AcGePoint2d(x, y), 0.0},
                                  {AcGePoint2d(x + 16, y), 0.0},
                                  {AcGePoint2d(x + 16, y + 12), 0.0},
                                  {AcGePoint2d(x, y + 12), 0.0}};
                hatch->appendLoop(outer);
                AcDbHatch::Loop hole;
                hole.type = AcDbHatch::kOutermost;
                AcDbHatch::Edge circle;
                circle.kind = AcDbHatch::EdgeKind::kCircularArc;
                circle.start = AcGePoint2d(x + 8, y + 6);
                circle.radius = 3.0;
                // A full turn in degrees; the circle of radius 3 lies in the middle of the 16 x 12
                // rectangle.
                circle.endAngle = 360.0;
                hole.edges = {circle};
                hatch->appendLoop(hole);
            } else {
                outer.type = AcDbHatch::kExternal;
                AcDbHatch::Edge a, b, c, d;
                a.start = AcGePoint2d(x, y);
                a.end = AcGePoint2d(x + 12, y);
                // For this edge start is the centre, end the major axis relative to it, and radius
                // the ratio of minor to major axis. From 180 to 360 degrees the arc runs from (x +
                // 12, y) to (x + 12, y + 12), joining a to c and bulging out to x + 15.6, within
                // the cell.
                b.kind = AcDbHatch::EdgeKind::kEllipticalArc;
                b.start = AcGePoint2d(x + 12, y + 6);
                b.end = AcGePoint2d(0, 6);
                b.radius = 0.6;
                b.startAngle = 180.0;
                b.endAngle = 360.0;
                c.start = AcGePoint2d(x + 12, y + 12);
                c.end = AcGePoint2d(x, y + 12);
                d.start = AcGePoint2d(x, y + 12);
                d.end = AcGePoint2d(x, y);
                outer.edges = {a, b, c, d};
                hatch->appendLoop(outer);
                hatch->setPatternScale(0.25);
                hatch->setPattern(AcDbHatch::kPreDefined, "ANSI31");
            }
            append(ms, hatch);
        }
    });
}

std::unique_ptr<AcDbDatabase> splineDrawing() {
    return makeDrawing([](AcDbBlockTableRecord& ms) {
        for (int i = 0; i < kSplines; ++i) {
            const double x = (i % 100) * 10.0, y = (i / 100) * 14.0;
            std::vector<AcGePoint3d> points;
            for (int k = 0; k < 12; ++k)
                points.emplace_back(x + k * 0.8, y + 4.0 * std::sin(k * 0.9 + i), 0.0);
            auto* spline = new AcDbSpline();
            // Of every five splines, three are plain, the one with remainder 3 is rational, and
            // the one with remainder 4 takes the same 12 points as fit points.
            if (i % 5 == 4) {
                spline->setFitData(points);
            } else {
                // Four zeros, 1 to 8 and four nines make 16 knots, as 12 control points of degree
                // 3 need (12 + 3 + 1). The fourfold end knots make the curve start and end on its
                // outer control points.
                std::vector<double> knots{0, 0, 0, 0};
                for (int k = 1; k <= 8; ++k)
                    knots.push_back(k);
                knots.insert(knots.end(), {9, 9, 9, 9});
                // Left empty for the plain splines; the rational ones alternate 1.0 and 0.7.
                std::vector<double> weights;
                if (i % 5 == 3)
                    for (int k = 0; k < 12; ++k)
                        weights.push_back(k % 2 ? 0.7 : 1.0);
                spline->setNurbsData(3, points, knots, weights);
            }
            append(ms, spline);
        }
    });
}

// Built on the first call, which happens while plotTo's arguments are evaluated, so before any
// timing.
const AcDbDatabase& hatches() {
    static std::unique_ptr<AcDbDatabase> db = hatchDrawing();
    return *db;
}

const AcDbDatabase& splines() {
    static std::unique_ptr<AcDbDatabase> db = splineDrawing();
    return *db;
}

void plotTo(benchmark::State& state, const AcDbDatabase& db, const char* extension) {
    // The process id keeps two runs at the same time from writing to one file.
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("bench_plot_curves-" + std::to_string(::getpid()) + extension);
    cad::plot::PlotSettings settings;
    settings.paper = cad::plot::PaperSize::A1;
    settings.pngDotsPerInch = 100;
    std::size_t drawn = 0;
    for (auto _ : state) {
        cad::plot::DrawingPlotResult result = cad::plot::plot(db, settings, path);
        if (!result.ok()) {
            state.SkipWithError(result.message.c_str());
            // SkipWithError does not leave a range-for loop by itself.
            break;
        }
        drawn = result.counts.drawn;
    }
    std::error_code ec;
    state.counters["entities"] = static_cast<double>(drawn);
    state.counters["file_MB"] =
        static_cast<double>(std::filesystem::file_size(path, ec)) / (1024.0 * 1024.0);
    // The count is of one plot, and the flag multiplies it by the iterations before dividing by
    // the time: 2,000 drawn in each of 3 plots over 6 seconds gives 1,000 per second.
    state.counters["entities_per_s"] = benchmark::Counter(
        static_cast<double>(drawn), benchmark::Counter::kIsIterationInvariantRate);
    // Must follow the size reading above; with ec, a file that is not there does not throw.
    std::filesystem::remove(path, ec);
}

void BM_PlotHatchesPng(benchmark::State& state) {
    plotTo(state, hatches(), ".png");
}
void BM_PlotHatchesPdf(benchmark::State& state) {
    plotTo(state, hatches(), ".pdf");
}
void BM_PlotSplinesPng(benchmark::State& state) {
    plotTo(state, splines(), ".png");
}
void BM_PlotSplinesPdf(benchmark::State& state) {
    plotTo(state, splines(), ".pdf");
}

} // namespace

// A fixed count of three plots keeps the library from choosing one by running time.
BENCHMARK(BM_PlotHatchesPng)->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(BM_PlotHatchesPdf)->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(BM_PlotSplinesPng)->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(BM_PlotSplinesPdf)->Unit(benchmark::kSecond)->Iterations(3);

BENCHMARK_MAIN();
