// Figures of undo and cloning at scale: what undo recording costs while a
// drawing is filled, undo and redo of a group that added many entities, and
// deep clone (COPY) and whole-drawing wblock of many entities.
#include "bench/Checked.h"
#include "platform/cad/db/db.h"
#include "platform/cad/db/entities/entities.h"
#include "platform/cad/db/persist/UndoManager.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kAppended = 1'000'000;
constexpr int kCloned = 100'000;

double residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

AcDbObjectIdArray fillLines(AcDbDatabase& db, int n) {
    AcDbObjectIdArray ids;
    AcDbBlockTableRecord* model = nullptr;
    bench::checked(acdbOpenObject(model, db.modelSpaceId(), AcDb::kForWrite), "open model space");
    for (int i = 0; i < n; ++i) {
        auto* line = new AcDbLine(AcGePoint3d(i, 0, 0), AcGePoint3d(i, 10, 0));
        AcDbObjectId id;
        bench::checked(model->appendAcDbEntity(id, line), "append");
        line->close();
        ids.append(id);
    }
    model->close();
    return ids;
}

/// Appending a million lines with undo recording on (arg 1) or off (0).
/// The memory figure is of the first run in the process only (later runs
/// reuse the heap the first one freed): run each argument alone with
/// --benchmark_filter to compare bytes per line.
void BM_AppendLines(benchmark::State& state) {
    static bool first = true;
    const bool recording = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double before = residentBytes();
        auto db = std::make_unique<AcDbDatabase>();
        db->disableUndoRecording(!recording);
        state.ResumeTiming();
        fillLines(*db, kAppended);
        state.PauseTiming();
        if (first)
            state.counters["bytes_per_line"] = (residentBytes() - before) / kAppended;
        first = false;
        db.reset();
        state.ResumeTiming();
    }
    state.counters["lines_per_s"] = benchmark::Counter(
        static_cast<double>(kAppended) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AppendLines)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

/// Undo then redo of one group that added 100,000 lines.
void BM_UndoRedoGroup(benchmark::State& state) {
    AcDbDatabase db;
    cad::UndoManager* undo = cad::UndoManager::of(&db);
    undo->beginGroup("ADD");
    fillLines(db, kCloned);
    undo->endGroup();
    for (auto _ : state) {
        if (undo->undo() != Acad::eOk || undo->redo() != Acad::eOk)
            state.SkipWithError("undo or redo failed");
    }
    state.counters["entities_per_s"] = benchmark::Counter(
        2.0 * kCloned * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UndoRedoGroup)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

/// COPY of 100,000 lines within the drawing (deep clone and translation).
void BM_DeepClone(benchmark::State& state) {
    AcDbDatabase db;
    db.disableUndoRecording(true);
    AcDbObjectIdArray ids = fillLines(db, kCloned);
    for (auto _ : state) {
        AcDbIdMapping map;
        AcDbObjectId owner = db.modelSpaceId();
        if (db.deepCloneObjects(ids, owner, map) != Acad::eOk)
            state.SkipWithError("deep clone failed");
    }
    state.counters["entities_per_s"] = benchmark::Counter(
        static_cast<double>(kCloned) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DeepClone)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

/// WBLOCK of a whole drawing of 100,000 lines into a new one.
void BM_WblockWhole(benchmark::State& state) {
    AcDbDatabase db;
    fillLines(db, kCloned);
    for (auto _ : state) {
        AcDbDatabase* out = nullptr;
        if (db.wblock(out) != Acad::eOk)
            state.SkipWithError("wblock failed");
        state.PauseTiming();
        delete out;
        state.ResumeTiming();
    }
    state.counters["entities_per_s"] = benchmark::Counter(
        static_cast<double>(kCloned) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WblockWhole)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
