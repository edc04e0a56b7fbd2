// PLOT of a drawing with 10,000 plot-time stamps, with the update engine's
// reactors attached (argument 1: the stamps are rewritten before the plot
// and the references of changed stamps redrawn after it) and without
// (argument 0: the plot alone). The difference of the two is the time the
// engine spends keeping the stamps current around a plot.
#include "bench/stamp/StampBenchDrawing.h"

#include "stamp/model/DateFormats.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

void BM_Plot10kStamps(benchmark::State& state) {
    char pattern[] = "/tmp/vistag-plot-XXXXXX";
    const std::filesystem::path dir = mkdtemp(pattern);
    stamp_bench::BenchDrawing drawing;
    drawing.addStamps(10000, vistag::kPlotTime);
    const bool engine = state.range(0) != 0;
    drawing.attachReactors(engine);
    const std::string plot = "PLOT\n" + (dir / "bench.png").string() + "\nYes\n";
    for (auto _ : state) {
        state.PauseTiming();
        // Every plot starts from a drawing that was never plotted, so that
        // each one changes every stamp.
        vistag::RestorePlotted("", vistag::neverTime());
        vistag::RewriteStamps(vistag::kPlotTime, nullptr);
        state.ResumeTiming();
        drawing.run(plot);
    }
    state.counters["stamps"] = 10000;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_Plot10kStamps)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
