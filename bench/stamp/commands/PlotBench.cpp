// PLOT of a drawing with 10,000 plot-time stamps, with the update engine's
// reactors attached (argument 1: the stamps are rewritten before the plot
// and the references of changed stamps redrawn after it) and without
// (argument 0: the plot alone, of stamps never plotted, whose texts are the
// bare prefix). Argument 2 plots without the engine the texts it would have
// written (the time of a plot after each prefix), so 1 less 2 is the
// engine's own work and 2 less 0 what drawing the longer texts costs. The
// second argument is the plot's format: 0 PNG (texts rasterised stroke by
// stroke), 1 PDF (texts written as text).
#include "bench/stamp/StampBenchDrawing.h"

#include "stamp/model/Clock.h"
#include "stamp/model/DateFormats.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

enum Case { kEngineOff = 0, kEngineOn = 1, kEngineOffSameTexts = 2 };

void BM_Plot10kStamps(benchmark::State& state) {
    char pattern[] = "/tmp/vistag-plot-XXXXXX";
    const std::filesystem::path dir = mkdtemp(pattern);
    stamp_bench::BenchDrawing drawing;
    drawing.addStamps(10000, vistag::kPlotTime);
    const auto which = static_cast<Case>(state.range(0));
    drawing.attachReactors(which == kEngineOn);
    const char* file = state.range(1) == 0 ? "bench.png" : "bench.pdf";
    const std::string plot = "PLOT\n" + (dir / file).string() + "\nYes\n";
    for (auto _ : state) {
        state.PauseTiming();
        // Every plot starts from a drawing that was never plotted, so that
        // each one changes every stamp; or, for the third case, from one
        // that shows a plot of now.
        vistag::RestorePlotted("",
                               which == kEngineOffSameTexts ? vistag::Now() : vistag::neverTime());
        vistag::RewriteStamps(vistag::kPlotTime, nullptr);
        state.ResumeTiming();
        drawing.run(plot);
    }
    state.counters["stamps"] = 10000;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_Plot10kStamps)
    ->ArgsProduct({{kEngineOff, kEngineOn, kEngineOffSameTexts}, {0, 1}})
    ->ArgNames({"case", "pdf"})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
