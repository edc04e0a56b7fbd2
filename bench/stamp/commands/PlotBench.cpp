// PLOT of a drawing with 10,000 plot-time stamps in three cases: without
// the update engine's reactors, of stamps never plotted, whose texts are the
// bare prefix ("off"); with the reactors, so that the stamps are rewritten
// before the plot and the references of changed stamps redrawn after it
// ("on"); and without the reactors, of the very texts the engine would have
// written ("same", the plot of a drawing plotted before). on less same is
// the engine's own work, same less off what drawing the longer texts costs.
// The argument is the plot's format: 0 PNG (texts rasterised), 1 PDF (texts
// written as text).
//
// The cases take turns within each round, the first of a round rotating, so
// that a neighbour's burst of work on a shared machine falls on all three;
// the figures are the medians of the rounds' wall times (a PNG plot draws
// on several threads), and the counters give the ratios the goal is set in.
#include "bench/stamp/StampBenchDrawing.h"

#include "stamp/model/Clock.h"
#include "stamp/model/DateFormats.h"
#include "stamp/model/UpdateEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace {

enum Case { kEngineOff = 0, kEngineOn = 1, kEngineOffSameTexts = 2 };
constexpr int kRounds = 15;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_Plot10kStamps(benchmark::State& state) {
    char pattern[] = "/tmp/vistag-plot-XXXXXX";
    const std::filesystem::path dir = mkdtemp(pattern);
    stamp_bench::BenchDrawing drawing;
    drawing.addStamps(10000, vistag::kPlotTime);
    const char* file = state.range(0) == 0 ? "bench.png" : "bench.pdf";
    const std::string plot = "PLOT\n" + (dir / file).string() + "\nYes\n";
    auto plotOnce = [&](Case which) {
        drawing.attachReactors(which == kEngineOn);
        // Every plot starts from a drawing that was never plotted, so that
        // each one changes every stamp; or, for the third case, from one
        // that shows a plot of now.
        vistag::RestorePlotted("",
                               which == kEngineOffSameTexts ? vistag::Now() : vistag::neverTime());
        vistag::RewriteStamps(vistag::kPlotTime, nullptr);
        // That rewrite ran outside a command, so no command's end has
        // redrawn its texts yet: the plot measured must not inherit them
        // (nor those of the rounds run without the engine's reactors).
        vistag::DrainRefreshList();
        const auto start = std::chrono::steady_clock::now();
        drawing.run(plot);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    };
    std::array<std::vector<double>, 3> times;
    for (auto _ : state) {
        double total = 0;
        for (int round = 0; round < kRounds; ++round) {
            for (int k = 0; k < 3; ++k) {
                const auto which = static_cast<Case>((round + k) % 3);
                const double ms = plotOnce(which);
                times[which].push_back(ms);
                total += ms;
            }
        }
        state.SetIterationTime(total / 1000.0);
    }
    const double off = median(times[kEngineOff]);
    const double on = median(times[kEngineOn]);
    const double same = median(times[kEngineOffSameTexts]);
    state.counters["off_ms"] = off;
    state.counters["on_ms"] = on;
    state.counters["same_ms"] = same;
    state.counters["on/off"] = on / off;
    state.counters["same/off"] = same / off;
    state.counters["engine_ms"] = on - same;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_Plot10kStamps)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("pdf")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
