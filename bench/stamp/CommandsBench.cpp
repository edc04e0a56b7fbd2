// The update engine's cost on ordinary work: MOVE of 100,000 entities and
// COPY of 10,000 in a drawing with a complete stamp dictionary and 100
// stamps, with the engine's reactors attached (argument 1) and without (0).
#include "StampBenchDrawing.h"

#include <benchmark/benchmark.h>

#include <chrono>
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

/// Both variants in one drawing, alternating every iteration, so that the
/// load of a shared machine weighs on them alike: the counters give the
/// mean milliseconds of each and their ratio.
template <typename Script>
void sideBySide(benchmark::State& state, int lines, Script script) {
    stamp_bench::BenchDrawing drawing;
    drawing.addStamps(100, vistag::kModTime);
    drawing.addLines(lines);
    double with = 0, without = 0;
    int round = 0;
    for (auto _ : state) {
        for (bool attached : {false, true}) {
            drawing.attachReactors(attached);
            const auto start = std::chrono::steady_clock::now();
            drawing.run(script(round++));
            const std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - start;
            (attached ? with : without) += took.count();
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["with_ms"] = with / n;
    state.counters["without_ms"] = without / n;
    state.counters["ratio"] = without > 0 ? with / without : 0;
}

void BM_Move100kSideBySide(benchmark::State& state) {
    sideBySide(state, 100000, [](int round) {
        return std::string(round % 2 == 0 ? "MOVE W -1,-1 2001,201\n\n0,0 0.5,0\n"
                                          : "MOVE W -1,-1 2001,201\n\n0.5,0 0,0\n");
    });
}
BENCHMARK(BM_Move100kSideBySide)->Iterations(6)->Unit(benchmark::kMillisecond);

void BM_Copy10kSideBySide(benchmark::State& state) {
    sideBySide(state, 10000, [](int round) {
        return "COPY W -1,-1 2001,21\n\n0,0 0," + std::to_string(-1000 * (round + 1)) + "\n";
    });
}
BENCHMARK(BM_Copy10kSideBySide)->Iterations(6)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
