// Figures of the built-in commands run as a script runs them: LINE commands
// per second, a LINE's cost in drawings of growing size, and MOVE, COPY and U
// over selections of many entities (time per entity, the undo filing
// included).
#include "platform/cad/commands/BuiltinCommands.h"
#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbOpenObject.h"
#include "platform/cad/db/entities/AcDbLine.h"
#include "platform/cad/db/persist/UndoManager.h"
#include "platform/cad/ed/Editor.h"
#include "platform/cad/ed/HostCommands.h"
#include "platform/cad/ed/InputSource.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <malloc.h>
#include <memory>
#include <string>

namespace {

class Host {
public:
    // BM_LineCommands makes a Host for each iteration, so both registrations run many times in one
    // process and have to bear repetition.
    Host() {
        editor.setOutput([](std::string_view) {});
        cad::ed::registerHostCommands();
        cad::commands::registerBuiltinCommands();
    }
    // Each call adds one more source to the same editor, so successive scripts work on the drawing
    // the earlier ones left.
    void run(std::string script) {
        editor.input().appendSource(std::make_unique<cad::ed::TextSource>(
            std::move(script), cad::ed::SourceKind::Script, cad::ed::Echo::None));
        editor.run();
    }
    cad::ed::Editor editor;
};

std::string lines(int count) {
    std::string script;
    // The first line break ends the second point, and the empty line after it ends LINE, which
    // would otherwise ask for another point. So each command makes one entity: i = 2 draws from
    // 2,0 to 2,10.
    for (int i = 0; i < count; ++i)
        script += "LINE " + std::to_string(i) + ",0 " + std::to_string(i) + ",10\n\n";
    return script;
}

void BM_LineCommands(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::string script = lines(count);
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh Host, made with the timer stopped, starts each iteration from a new editor; with
        // a shared one the later iterations would draw into the lines of the earlier ones.
        Host host;
        state.ResumeTiming();
        host.run(script);
    }
    state.counters["commands/s"] = benchmark::Counter(
        static_cast<double>(count) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LineCommands)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// One LINE command in a drawing that already holds n entities: its cost
// (time, and heap kept for its undo) should not grow with the drawing.
void BM_LineInDrawing(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Host host;
    {
        AcDbDatabase* db = host.editor.database();
        AcDbBlockTableRecord* space = nullptr;
        if (acdbOpenObject(space, db->modelSpaceId(), AcDb::kForWrite) != Acad::eOk) {
            state.SkipWithError("model space cannot be opened");
            return;
        }
        // The lines go straight into the database, which spares running up to a million commands
        // for the setup.
        for (int i = 0; i < count; ++i) {
            auto line = std::make_unique<AcDbLine>(AcGePoint3d(i, 0, 0), AcGePoint3d(i, 10, 0));
            // On success the database owns the line, so the unique_ptr must let go of it before it
            // is closed; a refused line is deleted by the unique_ptr.
            if (space->appendAcDbEntity(line.get()) == Acad::eOk)
                line.release()->close();
        }
        // Model space has to be closed before the script runs, since LINE opens it for writing
        // itself. Clearing the undo records then keeps those of the fill out of the figures.
        space->close();
        if (cad::UndoManager* undo = cad::UndoManager::of(db))
            undo->clear();
    }
    constexpr int kCommands = 200;
    const std::string script = lines(kCommands);
    // Read after the fill and after the script is built, so the difference holds only what the
    // commands leave allocated: the new entities as well as their undo records.
    const std::size_t heapBefore = mallinfo2().uordblks;
    double seconds = 0.0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        host.run(script);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double commands = static_cast<double>(kCommands) * state.iterations();
    state.counters["us/LINE"] = seconds * 1e6 / commands;
    state.counters["bytes/LINE"] =
        static_cast<double>(mallinfo2().uordblks - heapBefore) / commands;
}
// The drawing is not reset between iterations, so the count is fixed at 3: 3 x 200 = 600 lines are
// added, taking the smallest drawing from 1000 to 1600 and hardly changing the largest.
BENCHMARK(BM_LineInDrawing)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Microseconds per entity of what `timed` runs over a drawing of n lines;
// `before` and `after` prepare and restore the drawing after each run, untimed.
void perEntity(benchmark::State& state, const std::string& timed, const std::string& before,
               const std::string& after) {
    const int count = static_cast<int>(state.range(0));
    Host host;
    host.run(lines(count));
    double seconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!before.empty())
            host.run(before);
        state.ResumeTiming();
        // This clock is read inside the running part of the library's timer, so us/entity leaves
        // out the cost of pausing and resuming, which would weigh on short runs.
        auto start = std::chrono::steady_clock::now();
        host.run(timed);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        if (!after.empty())
            host.run(after);
        state.ResumeTiming();
    }
    state.counters["us/entity"] = seconds * 1e6 / (static_cast<double>(count) * state.iterations());
}

void BM_MoveAll(benchmark::State& state) {
    // ALL answers the selection, the empty line ends it, and the two points give the displacement.
    // The untimed U then puts the lines back where they were for the next iteration.
    perEntity(state, "MOVE ALL\n\n0,0 1,1\n", "", "U\n");
}
BENCHMARK(BM_MoveAll)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_CopyAll(benchmark::State& state) {
    // Here U also keeps the size constant: without it ALL would take in the copies and the
    // selection would double each time, 10000, 20000, 40000. The lines reach from y = 0 to 10, so
    // copies moved up by 20 do not overlap them.
    perEntity(state, "COPY ALL\n\n0,0 0,20\n", "", "U\n");
}
BENCHMARK(BM_CopyAll)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_UndoMoveAll(benchmark::State& state) {
    // The roles are swapped: MOVE is the untimed preparation and U the timed part. U itself
    // restores the drawing, so nothing has to run afterwards.
    perEntity(state, "U\n", "MOVE ALL\n\n0,0 1,1\n", "");
}
// Two sizes show whether the time per entity stays level as the selection grows tenfold.
BENCHMARK(BM_UndoMoveAll)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_UndoCopyAll(benchmark::State& state) {
    perEntity(state, "U\n", "COPY ALL\n\n0,0 0,20\n", "");
}
BENCHMARK(BM_UndoCopyAll)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
