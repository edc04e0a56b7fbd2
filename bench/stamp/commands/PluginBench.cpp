// Whole-program figures of the plug-in, through cadhost with the real
// vistag13.arx: PSCREATE of 1,000 stamps from a script (stamps per second),
// and PLOT of a drawing with 10,000 stamps, split into the time spent
// rewriting the stamps and the time of the plot itself.
//
// Each figure is a difference of runs, so that starting the host, loading
// the plug-in and making the drawing are not counted:
//   create rate = 1,000 / (run with 1,000 PSCREATE - run with none)
//   rewrite     = (run ending in a PLOT cancelled at its last question - the
//                 same run without the PLOT) / 2: the cancelled PLOT rewrites
//                 the plot stamps when it starts and again when it is undone
//   plot        = (run ending in a PLOT to PNG - the run without it) - rewrite
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path hostProgram() {
    return fs::read_symlink("/proc/self/exe").parent_path() / "cadhost";
}

struct Scratch {
    fs::path dir;
    Scratch() {
        char pattern[] = "/tmp/vistag-bench-XXXXXX";
        dir = mkdtemp(pattern);
        setenv("CADHOST_HOME", (dir / "home").c_str(), 1);
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// Seconds of one cadhost run of the script.
double runSeconds(const Scratch& scratch, const std::string& script) {
    const fs::path file = scratch.dir / "bench.scr";
    std::ofstream(file) << script;
    const std::string cmd = "cd '" + scratch.dir.string() + "' && '" + hostProgram().string() +
                            "' --ui text -b '" + file.string() + "' >/dev/null 2>&1";
    auto start = std::chrono::steady_clock::now();
    int rc = std::system(cmd.c_str());
    auto end = std::chrono::steady_clock::now();
    if (rc != 0)
        return -1.0;
    return std::chrono::duration<double>(end - start).count();
}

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
    for (auto _ : state) {
        double without = runSeconds(scratch, base);
        double with = runSeconds(scratch, full);
        if (without < 0 || with < 0) {
            state.SkipWithError("cadhost failed");
            return;
        }
        created = with - without;
        state.SetIterationTime(created);
    }
    state.counters["stamps_per_s"] = 1000.0 / created;
}
BENCHMARK(BM_PsCreate1000)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_Plot10kStamps(benchmark::State& state) {
    Scratch scratch;
    const std::string drawing = kLoad + stamps(10000);
    double rewrite = 0.0;
    double plot = 0.0;
    for (auto _ : state) {
        double none = runSeconds(scratch, drawing);
        double cancelled = runSeconds(scratch, drawing + "PLOT\nbench.png\n^C\n");
        double plotted = runSeconds(scratch, drawing + "PLOT\nbench.png\nYes\n");
        if (none < 0 || cancelled < 0 || plotted < 0) {
            state.SkipWithError("cadhost failed");
            return;
        }
        rewrite = (cancelled - none) / 2.0;
        plot = (plotted - none) - rewrite;
        state.SetIterationTime(plotted - none);
    }
    state.counters["rewrite_ms"] = rewrite * 1000.0;
    state.counters["plot_ms"] = plot * 1000.0;
    state.counters["stamps"] = 10000;
}
BENCHMARK(BM_Plot10kStamps)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
