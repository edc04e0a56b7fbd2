// The update engine's cost on ordinary work: MOVE of 100,000 entities and
// COPY of 10,000 in a drawing with a complete stamp dictionary and 100
// stamps, with the engine's reactors attached (argument 1) and without (0).
#include "StampBenchDrawing.h"

#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK_MAIN();
