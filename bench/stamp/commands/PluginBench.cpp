// Whole-program figures of the plug-in, through cadhost with the real
// vistag13.arx: PSCREATE of 1,000 stamps from a script, in stamps per second,
// a difference of runs so that starting the host and loading the plug-in are
// not counted (create rate = 1,000 / (run with 1,000 PSCREATE - run with
// none)); and batch plotting of stamped drawings, in drawings an hour.
#include "bench/HostRun.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using bench_support::hostProgram;
using bench_support::runSeconds;
using bench_support::Scratch;

const std::string kLoad = "(arxload \"vistag13\")\nDLG CLICK 2\n";

// n plot-time stamps in a column, each from its own PSCREATE.
std::string stamps(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "PSCREATE PlotTime\n\n0," + std::to_string(-2 * i) + "\n1\n0\n";
    return s;
}

void BM_PsCreate1000(benchmark::State& state) {
    Scratch scratch;
    const std::string base = kLoad;
    const std::string full = kLoad + stamps(1000);
    double created = 0.0;
    int rounds = 0;
    for (auto _ : state) {
        double without = runSeconds(scratch, base);
        double with = runSeconds(scratch, full);
        if (without < 0 || with < 0) {
            state.SkipWithError("cadhost failed");
            return;
        }
        created += with - without;
        ++rounds;
        state.SetIterationTime(with - without);
    }
    state.counters["stamps_per_s"] = 1000.0 * rounds / created;
}
BENCHMARK(BM_PsCreate1000)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

// Batch plotting: `cadhost --publish` of 200 copies of a drawing of 1,000
// lines and 3 stamps, with the plug-in in the start-up list, in drawings an
// hour (worker processes: one per core).
void BM_Publish200(benchmark::State& state) {
    Scratch scratch;
    std::string make = kLoad;
    for (int i = 0; i < 1000; ++i)
        make += "LINE " + std::to_string(i % 100) + "," + std::to_string(i / 100) + " @1,1\n\n";
    make += "PSCREATE Drawing\n\n0,-5\n1\n0\nPSCREATE PlotBy\n\nAttach\nL\n1\n"
            "PSCREATE PlotTime\n\nAttach\nL\n1\nSAVEAS sheet.dwg\n";
    if (runSeconds(scratch, make) < 0) {
        state.SkipWithError("cadhost could not make the drawing");
        return;
    }
    const fs::path drawings = scratch.dir / "drawings";
    fs::create_directories(drawings);
    std::string list;
    constexpr int kDrawings = 200;
    for (int i = 0; i < kDrawings; ++i) {
        const fs::path copy = drawings / ("sheet" + std::to_string(i) + ".dwg");
        fs::copy_file(scratch.dir / "sheet.dwg", copy, fs::copy_options::overwrite_existing);
        list += " '" + copy.string() + "'";
    }
    fs::create_directories(scratch.dir / "home");
    std::ofstream(scratch.dir / "home" / "acad.rx") << "vistag13\n";
    const std::string cmd = "'" + hostProgram().string() + "' --publish '" +
                            (scratch.dir / "plots").string() + "'" + list + " >/dev/null 2>&1";
    double seconds = 0.0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        int rc = std::system(cmd.c_str());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (rc != 0) {
            state.SkipWithError("cadhost --publish failed");
            return;
        }
    }
    state.counters["drawings_per_h"] = kDrawings * 3600.0 * state.iterations() / seconds;
}
BENCHMARK(BM_Publish200)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
