// DXF read and write speed and memory on a 100,000-entity drawing, beside
// the floors (a bare split of the file into groups, a bare formatting of the
// same groups) and beside ezdxf reading and writing the same file in the
// same run, and cadhost opening it as a whole program. Prints a table of
// figures after the Google Benchmark runs.
#include "BenchDrawing.h"

#include "bench/HostRun.h"

#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/dxf/Dxf.h"
#include "platform/cad/dxf/TagReader.h"
#include "platform/cad/dxf/TagWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Sets the size of the generated drawing and is printed in the summary's heading.
constexpr std::size_t kEntities = 100000;

// Figures for the summary, filled from two sides: the benchmark functions store sizes, memory,
// counts and the ezdxf and cadhost results, while Collector stores the four throughputs. A figure
// whose benchmark did not run stays 0.
struct Figures {
    double fileMB = 0;
    double splitMBs = 0;
    double formatMBs = 0;
    double readMBs = 0;
    double writeMBs = 0;
    double readPeakMB = 0;
    double writePeakMB = 0;
    double ezdxfReadMBs = 0;
    double ezdxfWriteMBs = 0;
    double ezdxfPeakMB = 0;
    std::size_t proxies = 0;
    std::size_t objects = 0;
    double hostOpenSeconds = 0;
    double hostOpenCpuSeconds = 0;
    double hostBareSeconds = 0;
};
Figures g_figures;

// Created on first use, with the process id in the name so that runs at the same time do not share
// files. main removes it at the end.
std::filesystem::path workDir() {
    static std::filesystem::path dir = [] {
        std::filesystem::path d =
            std::filesystem::temp_directory_path() / ("qelt-bench-dxf-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// Generated once and kept for the whole process, so the floors and the file work on the same
// bytes.
const std::string& drawingText() {
    static std::string text = dxf_bench::makeBenchDrawing(kEntities);
    return text;
}

// Writes the file on the first call only. The temporary stream closes at the end of its statement,
// so the file is complete before its path is returned.
std::filesystem::path drawingFile() {
    static std::filesystem::path path = [] {
        std::filesystem::path p = workDir() / "bench.dxf";
        std::ofstream(p, std::ios::binary) << drawingText();
        return p;
    }();
    return path;
}

/// Peak resident memory since the last reset, in bytes (VmHWM).
std::size_t peakRss() {
    // The kernel gives the value in kB after the label, hence the skip of 6 characters and the
    // factor 1024: "VmHWM: 2048 kB" becomes 2,097,152 bytes.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::strtoull(line.c_str() + 6, nullptr, 10) * 1024;
        }
    }
    return 0;
}
// Resident memory at this moment, parsed like the peak. It is the baseline that the benchmarks
// subtract from the peak, so what was already resident, such as the generated text, is not charged
// to a read or write.
std::size_t currentRss() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtoull(line.c_str() + 6, nullptr, 10) * 1024;
        }
    }
    return 0;
}
// On Linux, writing 5 here sets VmHWM back to the current resident size. Without it the peak of an
// earlier benchmark would show up in a later one.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Decimal megabytes, as in the rates, so sizes and speeds can be divided by each other.
double mb(std::size_t bytes) {
    return static_cast<double>(bytes) / 1e6;
}

/// The floor of reading: find the line ends and pair code and value lines,
/// with the group code as an integer, nothing more.
void BM_BareSplit(benchmark::State& state) {
    const std::string& text = drawingText();
    for (auto _ : state) {
        const char* p = text.data();
        const char* end = p + text.size();
        std::size_t pairs = 0;
        long sum = 0;
        while (p < end) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', end - p));
            // A last line without a newline ends at the end of the text.
            const char* codeEnd = nl ? nl : end;
            // Codes are padded with blanks on the left, and from_chars does not skip leading
            // blanks.
            while (p < codeEnd && *p == ' ') {
                ++p;
            }
            int code = 0;
            std::from_chars(p, codeEnd, code);
            p = nl ? nl + 1 : end;
            nl = static_cast<const char*>(std::memchr(p, '\n', end - p));
            // Adds the code and the length of the value, so the result depends on both lines of
            // every pair and the compiler cannot drop the work.
            sum += code + (nl ? nl - p : end - p);
            p = nl ? nl + 1 : end;
            ++pairs;
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(pairs);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    // BM_Ezdxf and the summary divide by this size, so this benchmark has to run before them.
    g_figures.fileMB = mb(text.size());
}

/// The floor of writing: the same groups, already split, formatted back into
/// one buffer (code right-aligned, value copied).
void BM_BareFormat(benchmark::State& state) {
    const std::string& text = drawingText();
    std::vector<std::pair<int, std::string_view>> tags;
    // The split is done before the timed loop, which leaves only the formatting to be measured.
    cad::dxf::TagReader reader(text);
    cad::dxf::Tag tag;
    while (reader.next(tag)) {
        tags.emplace_back(tag.code, tag.value);
    }
    std::string out;
    // Reserved once; clear keeps the capacity, so the passes do not pay for growing the buffer.
    out.reserve(text.size() + 1024);
    for (auto _ : state) {
        out.clear();
        for (const auto& [code, value] : tags) {
            char buf[8];
            char* b = buf;
            // Pads the code to three places: 5 becomes two blanks and 5, 62 one blank and 62,
            // while 330 and 1071 stay as they are.
            if (code < 10) {
                *b++ = ' ';
                *b++ = ' ';
            } else if (code < 100) {
                *b++ = ' ';
            }
            b = std::to_chars(b, buf + sizeof buf, code).ptr;
            *b++ = '\n';
            out.append(buf, b);
            out.append(value);
            out.push_back('\n');
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size()));
}

// Times readDxf alone: making the database, the memory readings and freeing the database happen
// while the clock is paused.
void BM_ReadDxf(benchmark::State& state) {
    std::filesystem::path file = drawingFile();
    std::size_t bytes = std::filesystem::file_size(file);
    for (auto _ : state) {
        state.PauseTiming();
        auto db = std::make_unique<AcDbDatabase>(false);
        // The order matters: the database exists first, then the peak is reset, then the baseline
        // is taken, so the difference after the read is what reading added.
        resetPeak();
        std::size_t before = currentRss();
        state.ResumeTiming();
        cad::dxf::DxfReport report = cad::dxf::readDxf(file, *db);
        state.PauseTiming();
        if (!report.ok) {
            state.SkipWithError(report.message.c_str());
            break;
        }
        // Keeps the highest peak of the iterations, while the counts below are those of the last
        // one.
        g_figures.readPeakMB = std::max(g_figures.readPeakMB, mb(peakRss() - before));
        g_figures.proxies = report.proxies;
        g_figures.objects = report.objects;
        // Freed before the next iteration, so two drawings are never held at once.
        db.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// Reads the drawing once, untimed, and then writes that same database to the same file in each
// iteration.
void BM_WriteDxf(benchmark::State& state) {
    auto db = std::make_unique<AcDbDatabase>(false);
    cad::dxf::DxfReport read = cad::dxf::readDxf(drawingFile(), *db);
    if (!read.ok) {
        state.SkipWithError(read.message.c_str());
        return;
    }
    std::filesystem::path out = workDir() / "ours.dxf";
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeak();
        std::size_t before = currentRss();
        state.ResumeTiming();
        cad::dxf::DxfReport report = cad::dxf::writeDxf(*db, out);
        state.PauseTiming();
        if (!report.ok) {
            state.SkipWithError(report.message.c_str());
            break;
        }
        g_figures.writePeakMB = std::max(g_figures.writePeakMB, mb(peakRss() - before));
        // The rate is based on the size of the file written here, which need not equal that of the
        // drawing read.
        bytes = std::filesystem::file_size(out);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_Ezdxf(benchmark::State& state) {
    std::filesystem::path file = drawingFile();
    // The command gets the drawing to read and the path to write; QELT_EZDXF_SIDE is a macro set
    // outside this source.
    std::string command = std::string("/usr/bin/python3 ") + QELT_EZDXF_SIDE + " " + file.string() +
                          " " + (workDir() / "ezdxf.dxf").string();
    for (auto _ : state) {
        FILE* pipe = popen(command.c_str(), "r");
        char line[256] = {};
        // One line of output is expected, with three numbers: seconds to read, seconds to write
        // and the peak memory in bytes.
        bool got = pipe && fgets(line, sizeof line, pipe);
        // pclose waits for the process and returns its status; -1 stands for a pipe that could not
        // be opened. A missing line, a non-zero status or fewer than three numbers skips the
        // benchmark.
        int status = pipe ? pclose(pipe) : -1;
        double readSeconds = 0, writeSeconds = 0, peak = 0;
        if (!got || status != 0 ||
            std::sscanf(line, "%lf %lf %lf", &readSeconds, &writeSeconds, &peak) != 3) {
            state.SkipWithError("ezdxf could not be run with /usr/bin/python3");
            break;
        }
        g_figures.ezdxfReadMBs = g_figures.fileMB / readSeconds;
        // The write rate uses the size of ezdxf's own output, the read rate that of the shared
        // drawing.
        g_figures.ezdxfWriteMBs =
            mb(std::filesystem::file_size(workDir() / "ezdxf.dxf")) / writeSeconds;
        g_figures.ezdxfPeakMB = peak / 1e6;
        state.counters["read_MB/s"] = g_figures.ezdxfReadMBs;
        state.counters["write_MB/s"] = g_figures.ezdxfWriteMBs;
        state.counters["peak_MB"] = g_figures.ezdxfPeakMB;
    }
}

/// The whole program: cadhost opening the file and ending (reading, then
/// leaving the drawing to the process end), the best of the runs, beside
/// cadhost starting and ending without a drawing.
void BM_HostOpen(benchmark::State& state) {
    bench_support::Scratch scratch;
    const std::string file = "'" + drawingFile().string() + "'";
    // Start values far above a real run, so the first run replaces them.
    double best = 1e9, bestCpu = 1e9, bare = 1e9;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpu = bench_support::runCpuSeconds(scratch, "", file);
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
        const double none = bench_support::runSeconds(scratch, "");
        // A negative time marks a failed run. Returning here leaves the three host figures at 0.
        if (cpu < 0 || none < 0) {
            state.SkipWithError("cadhost failed");
            return;
        }
        best = std::min(best, wall.count());
        bestCpu = std::min(bestCpu, cpu);
        bare = std::min(bare, none);
        // Reports only the run with the drawing; the bare start in the same iteration stays out,
        // which needs UseManualTime at the registration.
        state.SetIterationTime(wall.count());
    }
    g_figures.hostOpenSeconds = best;
    g_figures.hostOpenCpuSeconds = bestCpu;
    g_figures.hostBareSeconds = bare;
}

/// Collects the throughput of each run for the summary.
class Collector : public benchmark::ConsoleReporter {
public:
    // Picks the rate by the start of the name, because the library appends settings to it, such as
    // "/iterations:3". The rate exists only for benchmarks that call SetBytesProcessed.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            auto found = run.counters.find("bytes_per_second");
            double rate = found != run.counters.end() ? found->second.value / 1e6 : 0;
            std::string name = run.benchmark_name();
            if (name.rfind("BM_BareSplit", 0) == 0) {
                g_figures.splitMBs = rate;
            } else if (name.rfind("BM_BareFormat", 0) == 0) {
                g_figures.formatMBs = rate;
            } else if (name.rfind("BM_ReadDxf", 0) == 0) {
                g_figures.readMBs = rate;
            } else if (name.rfind("BM_WriteDxf", 0) == 0) {
                g_figures.writeMBs = rate;
            }
        }
        // Keeps the usual console table, which this override would otherwise replace.
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

// The order of registration is the order of running, and BM_BareSplit has to stay ahead of
// BM_Ezdxf because it sets the file size.
BENCHMARK(BM_BareSplit)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_BareFormat)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ReadDxf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriteDxf)->Unit(benchmark::kMillisecond)->Iterations(3);
// The summary prints "best of 5" as fixed text, so a change of this count has to be made there
// too.
BENCHMARK(BM_HostOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Ezdxf)->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Generates the drawing and writes the file before the first benchmark, so that this work
    // falls into no measurement.
    drawingFile();
    Collector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const Figures& f = g_figures;
    // Gives 0 when the divisor is missing, as after a filtered run, rather than dividing by zero.
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf("\nDXF figures (%zu entities, %.1f MB file, %zu objects read, %zu proxies)\n",
                kEntities, f.fileMB, f.objects, f.proxies);
    std::printf("  bare split     %8.1f MB/s\n", f.splitMBs);
    std::printf("  bare format    %8.1f MB/s\n", f.formatMBs);
    // The first ratio is floor over ours, the second ours over ezdxf: a split of 800 MB/s and a
    // read of 200 MB/s print as 4.00x below the floor.
    std::printf(
        "  our read       %8.1f MB/s  (%.2fx below the split floor, %.0fx ezdxf)  peak +%.0f MB\n",
        f.readMBs, ratio(f.splitMBs, f.readMBs), ratio(f.readMBs, f.ezdxfReadMBs), f.readPeakMB);
    std::printf(
        "  our write      %8.1f MB/s  (%.2fx below the format floor, %.0fx ezdxf)  peak +%.0f MB\n",
        f.writeMBs, ratio(f.formatMBs, f.writeMBs), ratio(f.writeMBs, f.ezdxfWriteMBs),
        f.writePeakMB);
    // The last figure compares times: 20 MB at a split rate of 1000 MB/s take 0.02 s, so an open
    // of 0.5 s prints as 25.0x.
    std::printf("  cadhost open   %8.2f s wall, %.2f s processor (best of 5; %.2f s without a "
                "drawing): %.1f MB/s, %.1fx the split floor's time\n",
                f.hostOpenSeconds, f.hostOpenCpuSeconds, f.hostBareSeconds,
                f.fileMB / f.hostOpenSeconds,
                f.splitMBs > 0 ? f.hostOpenSeconds / (f.fileMB / f.splitMBs) : 0.0);
    std::printf("  ezdxf          read %.1f MB/s, write %.1f MB/s, peak %.0f MB (%.1fx the file)\n",
                f.ezdxfReadMBs, f.ezdxfWriteMBs, f.ezdxfPeakMB, ratio(f.ezdxfPeakMB, f.fileMB));
    std::printf("  memory         our read peak is %.2f of ezdxf's\n",
                ratio(f.readPeakMB, f.ezdxfPeakMB));
    // Done after all benchmarks, which share the folder; with the error code a failed removal does
    // not throw.
    std::error_code ec;
    std::filesystem::remove_all(workDir(), ec);
    benchmark::Shutdown();
    return 0;
}
