// Whole-program figures of the plug-in, through cadhost with the real
// vistag13.arx: PSCREATE of 1,000 stamps from a script, in stamps per second,
// a difference of runs so that starting the host and loading the plug-in are
// not counted (create rate = 1,000 / (run with 1,000 PSCREATE - run with
// none)); MOVE of 100,000 and COPY of 10,000 entities with the plug-in
// loaded and without, in processor time and in instructions; and batch
// plotting of stamped drawings, in drawings an hour.
#include "bench/HostRun.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using bench_support::hostProgram;
using bench_support::runCpuSeconds;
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

// A DXF file of `count` unit lines in rows of 1,000, two units apart.
void writeLines(const fs::path& file, int count) {
    std::string text = "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < count; ++i) {
        const int x = (i % 1000) * 2, y = (i / 1000) * 2;
        text += "0\nLINE\n8\n0\n10\n" + std::to_string(x) + "\n20\n" + std::to_string(y) +
                "\n11\n" + std::to_string(x + 1) + "\n21\n" + std::to_string(y + 1) + "\n";
    }
    text += "0\nENDSEC\n0\nEOF\n";
    std::ofstream(file, std::ios::binary) << text;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The plug-in's cost on an editing command, whole program: cadhost opens a
// drawing of `lines` lines and runs `command`, with vistag13 loaded and
// without, and the same two runs without the command. Processor time of the
// runs (wall time on a loaded machine measures the neighbours). The four
// runs take turns within each round, the first rotating, so that a burst of
// a neighbour's work falls on all of them; the figures are the medians over
// the rounds (the plug-in's effect is a few percent, a single run's noise on
// a shared machine more). Counters: the whole runs' ratio, and the ratio of
// the command alone (each run less the same run without the command).
void pluginCost(benchmark::State& state, int lines, const std::string& command) {
    Scratch scratch;
    writeLines(scratch.dir / "lines.dxf", lines);
    const std::string drawing = "lines.dxf";
    const std::string scripts[4] = {"", kLoad, command, kLoad + command};
    std::vector<double> times[4];
    int rounds = 0;
    for (auto _ : state) {
        double round = 0;
        for (int k = 0; k < 4; ++k) {
            const int which = (rounds + k) % 4;
            const double t = runCpuSeconds(scratch, scripts[which], drawing);
            if (t < 0) {
                state.SkipWithError("cadhost failed");
                return;
            }
            times[which].push_back(t);
            round += t;
        }
        ++rounds;
        state.SetIterationTime(round);
    }
    const double open = median(times[0]), openLoaded = median(times[1]);
    const double without = median(times[2]), with = median(times[3]);
    state.counters["without_s"] = without;
    state.counters["with_s"] = with;
    state.counters["whole_ratio"] = with / without;
    state.counters["command_ratio"] = (with - openLoaded) / (without - open);
}

void BM_Move100kWithPlugin(benchmark::State& state) {
    pluginCost(state, 100000, "MOVE W -1,-1 2001,201\n\n0,0 0.5,0\n");
}
BENCHMARK(BM_Move100kWithPlugin)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

void BM_Copy10kWithPlugin(benchmark::State& state) {
    pluginCost(state, 10000, "COPY W -1,-1 2001,21\n\n0,0 0,-1000\n");
}
BENCHMARK(BM_Copy10kWithPlugin)->UseManualTime()->Iterations(25)->Unit(benchmark::kMillisecond);

// The same four runs counted in instructions under callgrind (one round:
// the counts hardly move from run to run), for a figure that a loaded
// machine cannot blur: processor time on a shared machine moves by more than
// the plug-in costs. Skipped when valgrind is not installed.
double runInstructions(const Scratch& scratch, const std::string& script, const std::string& args) {
    const fs::path file = scratch.dir / "bench.scr";
    const fs::path log = scratch.dir / "callgrind.log";
    std::ofstream(file) << script;
    const std::string cmd = "cd '" + scratch.dir.string() +
                            "' && valgrind --tool=callgrind --callgrind-out-file=/dev/null '" +
                            hostProgram().string() + "' --ui text -b '" + file.string() + "' " +
                            args + " >/dev/null 2>'" + log.string() + "'";
    if (std::system(cmd.c_str()) != 0)
        return -1.0;
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t at = line.find("Collected :");
        if (at != std::string::npos)
            return std::stod(line.substr(at + 11));
    }
    return -1.0;
}

void pluginInstructions(benchmark::State& state, int lines, const std::string& command) {
    if (std::system("valgrind --version >/dev/null 2>&1") != 0) {
        state.SkipWithError("valgrind is not installed");
        return;
    }
    Scratch scratch;
    writeLines(scratch.dir / "lines.dxf", lines);
    const std::string scripts[4] = {"", kLoad, command, kLoad + command};
    double counts[4] = {};
    for (auto _ : state) {
        for (int k = 0; k < 4; ++k) {
            counts[k] = runInstructions(scratch, scripts[k], "lines.dxf");
            if (counts[k] < 0) {
                state.SkipWithError("cadhost failed under callgrind");
                return;
            }
        }
        state.SetIterationTime(1.0);
    }
    state.counters["without_Minstr"] = counts[2] / 1e6;
    state.counters["with_Minstr"] = counts[3] / 1e6;
    state.counters["load_Minstr"] = (counts[1] - counts[0]) / 1e6;
    state.counters["whole_ratio"] = counts[3] / counts[2];
    state.counters["command_ratio"] = (counts[3] - counts[1]) / (counts[2] - counts[0]);
}

void BM_Move100kInstructions(benchmark::State& state) {
    pluginInstructions(state, 100000, "MOVE W -1,-1 2001,201\n\n0,0 0.5,0\n");
}
BENCHMARK(BM_Move100kInstructions)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void BM_Copy10kInstructions(benchmark::State& state) {
    pluginInstructions(state, 10000, "COPY W -1,-1 2001,21\n\n0,0 0,-1000\n");
}
BENCHMARK(BM_Copy10kInstructions)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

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
