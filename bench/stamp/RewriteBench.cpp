// RewriteStamps of 10,000 stamps of one kind, as a PLOT of a drawing that
// holds them rewrites its plot-time stamps, against opening and closing the
// same texts without rewriting them.
#include "StampBenchDrawing.h"

#include "platform/cad/db/persist/UndoManager.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kStamps = 10000;

// Each rewrite is a command of its own, as at a PLOT: every text it changes
// is filed for undo.
void BM_RewriteStamps(benchmark::State& state) {
    stamp_bench::BenchDrawing drawing;
    drawing.addStamps(kStamps, vistag::kPlotTime);
    cad::UndoManager* undo = cad::UndoManager::of(drawing.editor.database());
    std::time_t t = 1700000000;
    for (auto _ : state) {
        {
            vistag::BusyScope busy;
            vistag::SetVistagDictVal("PlotTime", t += 61);
        }
        undo->beginGroup("PLOT");
        vistag::RewriteStamps(vistag::kPlotTime, nullptr);
        state.PauseTiming();
        (void)undo->endGroup();
        // The undo stack of thousands of rewrites would measure memory.
        undo->clear();
        if (vistag::engineState().refreshList.size() != kStamps)
            state.SkipWithError("not every stamp was rewritten");
        vistag::engineState().refreshList.clear();
        state.ResumeTiming();
    }
    state.counters["stamps"] = kStamps;
}
BENCHMARK(BM_RewriteStamps)->Unit(benchmark::kMillisecond);

void BM_RewriteStampsUnchanged(benchmark::State& state) {
    stamp_bench::BenchDrawing drawing;
    drawing.addStamps(kStamps, vistag::kPlotTime);
    vistag::RewriteStamps(vistag::kPlotTime, nullptr);
    vistag::engineState().refreshList.clear();
    for (auto _ : state)
        vistag::RewriteStamps(vistag::kPlotTime, nullptr);
}
BENCHMARK(BM_RewriteStampsUnchanged)->Unit(benchmark::kMillisecond);

void BM_OpenCloseTexts(benchmark::State& state) {
    stamp_bench::BenchDrawing drawing;
    const std::vector<AcDbObjectId> ids = drawing.addStamps(kStamps, vistag::kPlotTime);
    for (auto _ : state) {
        for (AcDbObjectId id : ids) {
            AcDbEntity* entity = nullptr;
            if (acdbOpenAcDbEntity(entity, id, AcDb::kForWrite) == Acad::eOk)
                entity->close();
        }
    }
}
BENCHMARK(BM_OpenCloseTexts)->Unit(benchmark::kMillisecond);

/// The redraw at the end of the command: the block references of model
/// space that hold any of the changed stamps.
void BM_DrainRefreshList(benchmark::State& state) {
    stamp_bench::BenchDrawing drawing;
    const std::vector<AcDbObjectId> ids =
        drawing.addStamps(static_cast<int>(state.range(0)), vistag::kPlotTime);
    for (auto _ : state) {
        vistag::engineState().refreshList = ids;
        vistag::DrainRefreshList();
    }
}
BENCHMARK(BM_DrainRefreshList)->Arg(1000)->Arg(kStamps)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
