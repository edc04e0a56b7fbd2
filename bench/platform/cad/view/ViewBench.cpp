// Figures of the drawing view on Qt's offscreen platform, 1280 by 800
// pixels: the first full draw of drawings of 10k, 100k and 1M entities
// (recording the display list and drawing the whole drawing), a frame of a
// zoom (drawn whole through the spatial index) and of a pan (the frame moved
// and the uncovered strip drawn), a whole frame at the extents; and the cost
// of keeping the display list current during MOVE of 100,000 entities, as a
// ratio against the same MOVE without a view.
#include "platform/cad/commands/BuiltinCommands.h"
#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbObjectPointer.h"
#include "platform/cad/db/entities/AcDbCircle.h"
#include "platform/cad/db/entities/AcDbLine.h"
#include "platform/cad/db/entities/AcDbPolyline.h"
#include "platform/cad/db/entities/AcDbText.h"
#include "platform/cad/ed/Editor.h"
#include "platform/cad/ed/HostCommands.h"
#include "platform/cad/ed/InputSource.h"
#include "platform/cad/plot/FontRegistry.h"
#include "platform/cad/view/DrawingScene.h"
#include "platform/cad/view/DrawingView.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;

// n entities on a square grid of 10-unit cells: half lines, a quarter
// circles, a tenth polylines of four vertices, the rest short texts.
void fill(AcDbDatabase& db, int n) {
    AcDbBlockTableRecord* raw = nullptr;
    AcDbBlockTable* table = nullptr;
    if (db.getBlockTable(table, AcDb::kForRead) != Acad::eOk)
        std::abort();
    if (table->getAt(ACDB_MODEL_SPACE, raw, AcDb::kForWrite) != Acad::eOk)
        std::abort();
    table->close();
    AcDbObjectPointer<AcDbBlockTableRecord> space(raw);
    const int side = static_cast<int>(std::ceil(std::sqrt(n)));
    for (int i = 0; i < n; ++i) {
        const double x = (i % side) * 10.0, y = (i / side) * 10.0;
        AcDbEntity* e = nullptr;
        switch (i % 20) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
            e = new AcDbCircle(AcGePoint3d(x + 5, y + 5, 0), AcGeVector3d::kZAxis, 1 + i % 4);
            break;
        case 5:
        case 6: {
            auto* p = new AcDbPolyline;
            p->addVertexAt(0, AcGePoint2d(x, y));
            p->addVertexAt(1, AcGePoint2d(x + 8, y));
            p->addVertexAt(2, AcGePoint2d(x + 8, y + 8), 0.5);
            p->addVertexAt(3, AcGePoint2d(x, y + 8));
            p->setClosed(true);
            e = p;
            break;
        }
        case 7:
        case 8:
        case 9:
            e = new AcDbText(AcGePoint3d(x + 1, y + 1, 0), "A-12", AcDbObjectId::kNull, 2.0, 0.0);
            break;
        default:
            e = new AcDbLine(AcGePoint3d(x, y + i % 7, 0), AcGePoint3d(x + 9, y + 9 - i % 5, 0));
            break;
        }
        e->setColorIndex(static_cast<Adesk::UInt16>(1 + i % 7));
        if (space->appendAcDbEntity(e) == Acad::eOk)
            e->close();
        else
            delete e;
    }
}

AcDbDatabase& drawingOf(int n) {
    static std::map<int, std::unique_ptr<AcDbDatabase>> drawings;
    auto& db = drawings[n];
    if (!db) {
        db = std::make_unique<AcDbDatabase>();
        fill(*db, n);
    }
    return *db;
}

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Recording the display list and the first whole frame of the extents.
void BM_FirstFullDraw(benchmark::State& state) {
    AcDbDatabase& db = drawingOf(static_cast<int>(state.range(0)));
    double recording = 0.0;
    for (auto _ : state) {
        cad::view::DrawingView view;
        view.resize(kWidth, kHeight);
        auto start = std::chrono::steady_clock::now();
        view.setDatabase(&db);
        recording += seconds(start);
        view.zoomExtents();
        benchmark::DoNotOptimize(view.frame().bits());
    }
    state.counters["record_ms"] = recording * 1e3 / state.iterations();
}

// The drawing shown at its extents; the first zoom in, which builds the
// spatial index, is timed apart.
struct Shown {
    explicit Shown(int n) {
        view.resize(kWidth, kHeight);
        view.setDatabase(&drawingOf(n));
        view.zoomExtents();
        view.frame();
        auto start = std::chrono::steady_clock::now();
        view.zoomScale(1.25);
        view.frame();
        firstZoom = seconds(start);
        view.zoomExtents();
        view.frame();
    }
    cad::view::DrawingView view;
    double firstZoom = 0.0;
};

// Zooming in and out about a point off the centre, a notch a frame, from
// the extents to four notches in; every frame drawn whole.
void BM_ZoomFrame(benchmark::State& state) {
    Shown shown(static_cast<int>(state.range(0)));
    int notch = 0, direction = 1;
    for (auto _ : state) {
        if (notch == 4)
            direction = -1;
        if (notch == 0)
            direction = 1;
        notch += direction;
        shown.view.zoomAbout(QPointF(kWidth * 0.4, kHeight * 0.6), direction > 0 ? 1.25 : 0.8);
        benchmark::DoNotOptimize(shown.view.frame().bits());
    }
    state.counters["first_zoom_ms"] = shown.firstZoom * 1e3;
}

// A middle-button drag: 12 pixels right and 5 down a frame, at the extents.
void BM_PanFrame(benchmark::State& state) {
    Shown shown(static_cast<int>(state.range(0)));
    int frame = 0;
    for (auto _ : state) {
        const double sign = (frame++ / 20) % 2 ? -1.0 : 1.0;
        const double upp = shown.view.unitsPerPixel();
        shown.view.panBy({sign * 12 * upp, -sign * 5 * upp, 0.0});
        benchmark::DoNotOptimize(shown.view.frame().bits());
    }
}

// The whole frame at the extents drawn again (REDRAW, or a pan that does
// not move by whole pixels).
void BM_WholeFrame(benchmark::State& state) {
    Shown shown(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        shown.view.redraw();
        benchmark::DoNotOptimize(shown.view.frame().bits());
    }
}

class Host {
public:
    Host() {
        editor.setOutput([](std::string_view) {});
        cad::ed::registerHostCommands();
        cad::commands::registerBuiltinCommands();
    }
    void run(std::string script) {
        editor.input().appendSource(std::make_unique<cad::ed::TextSource>(
            std::move(script), cad::ed::SourceKind::Script, cad::ed::Echo::None));
        editor.run();
    }
    cad::ed::Editor editor;
};

// MOVE ALL of 100,000 entities, with the view's display list kept current
// (its update after the command timed with it) and without.
void BM_MoveWithAndWithoutView(benchmark::State& state) {
    Host host;
    fill(*host.editor.database(), static_cast<int>(state.range(0)));
    double without = 0.0, with = 0.0;
    int round = 0;
    for (auto _ : state) {
        {
            auto start = std::chrono::steady_clock::now();
            host.run("MOVE ALL\n\n0,0 1,1\n");
            without += seconds(start);
        }
        {
            cad::view::DrawingScene scene(*host.editor.database(),
                                          cad::plot::FontRegistry::shared());
            auto start = std::chrono::steady_clock::now();
            host.run("MOVE ALL\n\n0,0 -1,-1\n");
            scene.update();
            with += seconds(start);
        }
        ++round;
    }
    state.counters["move_ms"] = without * 1e3 / round;
    state.counters["move_view_ms"] = with * 1e3 / round;
    state.counters["ratio"] = with / without;
}

} // namespace

BENCHMARK(BM_FirstFullDraw)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_ZoomFrame)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanFrame)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeFrame)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveWithAndWithoutView)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
