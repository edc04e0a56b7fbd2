// Whole-program PLOT of the 10,000-entity benchmark drawing (texts, lines,
// circles and block references with two attributes, as the DXF benchmark
// writes it) through cadhost: OPEN then PLOT to PDF and to PNG (A3 at
// 150 dots per inch, PLOT's defaults). The figure is the run with the plot
// minus the run that only opens the drawing, so start-up and reading the
// file are not counted; file_MB is the plot's size.
#include "bench/HostRun.h"
#include "bench/platform/cad/dxf/BenchDrawing.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

using bench_support::runSeconds;
using bench_support::Scratch;

void plotThroughHost(benchmark::State& state, const char* extension) {
    Scratch scratch;
    std::ofstream(scratch.dir / "sheet.dxf") << dxf_bench::makeBenchDrawing(10000);
    const std::string open = "OPEN sheet.dxf\n";
    const std::string out = std::string("sheet") + extension;
    const std::string plot = open + "PLOT " + out + "\n\n";
    double total = 0.0;
    int rounds = 0;
    for (auto _ : state) {
        double without = runSeconds(scratch, open);
        double with = runSeconds(scratch, plot);
        if (without < 0 || with < 0 || !fs::exists(scratch.dir / out)) {
            state.SkipWithError("cadhost failed");
            return;
        }
        total += with - without;
        ++rounds;
        state.SetIterationTime(with - without);
    }
    std::error_code ec;
    state.counters["plot_s"] = total / rounds;
    state.counters["file_MB"] =
        static_cast<double>(fs::file_size(scratch.dir / out, ec)) / (1024.0 * 1024.0);
}

void BM_HostPlot10kPdf(benchmark::State& state) {
    plotThroughHost(state, ".pdf");
}
void BM_HostPlot10kPng(benchmark::State& state) {
    plotThroughHost(state, ".png");
}

} // namespace

BENCHMARK(BM_HostPlot10kPdf)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostPlot10kPng)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
