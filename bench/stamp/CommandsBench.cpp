// The update engine's cost on ordinary work: MOVE of 100,000 entities and
// COPY of 10,000 in a drawing with a complete stamp dictionary and 100
// stamps, with the engine's reactors attached (argument 1) and without (0).
#include "StampBenchDrawing.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <string>

namespace {

void BM_Move100k(benchmark::State& state) {
    stamp_bench::BenchDrawing drawing;
    drawing.addStamps(100, vistag::kModTime);
    drawing.addLines(100000);
    drawing.attachReactors(state.range(0) != 0);
    bool forth = true;
    for (auto _ : state) {
        drawing.run(forth ? "MOVE W -1,-1 2001,201\n\n0,0 0.5,0\n"
                          : "MOVE W -1,-1 2001,201\n\n0.5,0 0,0\n");
        forth = !forth;
    }
    state.counters["entities"] = 100000;
}
BENCHMARK(BM_Move100k)->Arg(0)->Arg(1)->Iterations(6)->Unit(benchmark::kMillisecond);

void BM_Copy10k(benchmark::State& state) {
    stamp_bench::BenchDrawing drawing;
    drawing.addStamps(100, vistag::kModTime);
    drawing.addLines(10000);
    drawing.attachReactors(state.range(0) != 0);
    int round = 0;
    for (auto _ : state) {
        // The copies go far below the originals, so the window picks the
        // same 10,000 entities every time.
        ++round;
        drawing.run("COPY W -1,-1 2001,21\n\n0,0 0," + std::to_string(-1000 * round) + "\n");
    }
    state.counters["entities"] = 10000;
}
BENCHMARK(BM_Copy10k)->Arg(0)->Arg(1)->Iterations(6)->Unit(benchmark::kMillisecond);

/// The processor time of this thread, in milliseconds: on a machine shared
/// with other work, wall time measures the neighbours as much as the code.
double threadMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/// Both variants in one drawing, alternating every iteration (and which of
/// them goes first), so that the load of a shared machine and the state of
/// the drawing weigh on them alike: the counters give the mean processor
/// milliseconds of each and their ratio. `after` runs untimed after each
/// command (an undo that keeps the drawing the same for the next one).
template <typename Script>
void sideBySide(benchmark::State& state, int lines, Script script, const std::string& after) {
    stamp_bench::BenchDrawing drawing;
    drawing.addStamps(100, vistag::kModTime);
    drawing.addLines(lines);
    double with = 0, without = 0;
    int round = 0;
    for (auto _ : state) {
        const bool withFirst = round % 2 == 1;
        for (bool attached : {withFirst, !withFirst}) {
            drawing.attachReactors(attached);
            const double start = threadMilliseconds();
            drawing.run(script(round));
            (attached ? with : without) += threadMilliseconds() - start;
            if (!after.empty())
                drawing.run(after);
        }
        ++round;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["with_ms"] = with / n;
    state.counters["without_ms"] = without / n;
    state.counters["ratio"] = without > 0 ? with / without : 0;
}

void BM_Move100kSideBySide(benchmark::State& state) {
    sideBySide(
        state, 100000,
        [](int round) {
            return std::string(round % 2 == 0 ? "MOVE W -1,-1 2001,201\n\n0,0 0.5,0\n"
                                              : "MOVE W -1,-1 2001,201\n\n0.5,0 0,0\n");
        },
        "");
}
BENCHMARK(BM_Move100kSideBySide)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_Copy10kSideBySide(benchmark::State& state) {
    // Each copy is undone, so every one copies the same 10,000 into a
    // drawing of the same size.
    sideBySide(
        state, 10000, [](int) { return std::string("COPY W -1,-1 2001,21\n\n0,0 0,-1000\n"); },
        "U\n");
}
BENCHMARK(BM_Copy10kSideBySide)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
