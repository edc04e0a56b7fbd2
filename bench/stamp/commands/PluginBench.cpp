// Whole-program figure of the plug-in, through cadhost with the real
// vistag13.arx: PSCREATE of 1,000 stamps from a script, in stamps per
// second. The figure is a difference of runs, so that starting the host and
// loading the plug-in are not counted:
//   create rate = 1,000 / (run with 1,000 PSCREATE - run with none)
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

} // namespace

BENCHMARK_MAIN();
