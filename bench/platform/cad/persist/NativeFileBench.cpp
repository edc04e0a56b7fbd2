// Figures of the drawing database at scale: appending a million texts (and
// the memory each one costs), and saving and loading drawings in the native
// format and, beside it, in DXF: a million texts and lines, and the DXF
// benchmark's drawing (texts, lines, circles, block references with
// attributes, extended data on every entity; 235k entities and attributes).
// Each save and load prints the file's size and the peak memory it took
// above what the process held before (for a load, the drawing made
// included). The peak is measured in a fresh process of this program
// (--peak-of): in the benchmark's own process, memory the allocator kept
// from the runs before (on the reader's threads too) would be reused
// unseen.
#include "bench/Checked.h"
#include "bench/platform/cad/dxf/BenchDrawing.h"
#include "platform/cad/db/db.h"
#include "platform/cad/db/entities/entities.h"
#include "platform/cad/db/persist/NativeFile.h"
#include "platform/cad/dxf/Dxf.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int kEntities = 1'000'000;
/// The DXF benchmark's drawing: 100k entities of its own, their attributes.
constexpr std::size_t kBenchEntities = 100'000;

/// Resident memory of the process in bytes.
double residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

/// A figure of /proc/self/status in bytes (VmRSS, VmHWM).
double statusBytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
            return std::stod(line.substr(n + 1)) * 1024.0;
    }
    return 0.0;
}

void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

/// Measures the peak memory of what happens between its making and done().
class PeakMeter {
public:
    PeakMeter() {
        // What the heap freed before goes back to the system first, or a
        // load would reuse it unseen.
        malloc_trim(0);
        // The same counters as the peak, so the difference is the work's.
        m_before = statusBytes("VmRSS");
        resetPeak();
    }
    double doneMB() const { return (statusBytes("VmHWM") - m_before) / 1e6; }

private:
    double m_before = 0.0;
};

/// Appends n entities, alternating texts and lines, to model space.
void fill(AcDbDatabase& db, int n, bool textsOnly) {
    AcDbBlockTableRecord* model = nullptr;
    bench::checked(acdbOpenObject(model, db.modelSpaceId(), AcDb::kForWrite), "open model space");
    for (int i = 0; i < n; ++i) {
        AcDbEntity* entity;
        if (textsOnly || i % 2 == 0)
            entity = new AcDbText(AcGePoint3d(i % 1000, i / 1000, 0), "PART-1234",
                                  AcDbObjectId::kNull, 2.5);
        else
            entity = new AcDbLine(AcGePoint3d(i, 0, 0), AcGePoint3d(i, 10, 0));
        bench::checked(model->appendAcDbEntity(entity), "append");
        entity->close();
    }
    model->close();
}

std::filesystem::path scratchFile(const char* extension) {
    return std::filesystem::temp_directory_path() /
           ("bench-native-" + std::to_string(getpid()) + extension);
}

/// The drawings measured.
enum class Drawing { kMillion, kDxfBench };

std::unique_ptr<AcDbDatabase> makeDrawing(Drawing which) {
    if (which == Drawing::kMillion) {
        auto db = std::make_unique<AcDbDatabase>();
        fill(*db, kEntities, false);
        return db;
    }
    auto db = std::make_unique<AcDbDatabase>(false);
    cad::dxf::DxfReport report =
        cad::dxf::readDxfText(dxf_bench::makeBenchDrawing(kBenchEntities), *db);
    if (!report.ok)
        std::fprintf(stderr, "the benchmark drawing does not read: %s\n", report.message.c_str());
    return db;
}

void BM_AppendTexts(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        double before = residentBytes();
        auto db = std::make_unique<AcDbDatabase>();
        state.ResumeTiming();
        fill(*db, kEntities, true);
        state.PauseTiming();
        state.counters["bytes_per_text"] = (residentBytes() - before) / kEntities;
        db.reset();
        state.ResumeTiming();
    }
    state.counters["texts_per_s"] = benchmark::Counter(
        static_cast<double>(kEntities) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AppendTexts)->Iterations(1)->Unit(benchmark::kMillisecond);

enum class Format { kNative, kDxf };

bool save(const AcDbDatabase& db, Format format, const std::filesystem::path& path,
          std::string& error) {
    if (format == Format::kNative) {
        if (const_cast<AcDbDatabase&>(db).saveAs(path.c_str()) != Acad::eOk) {
            error = db.lastFileError();
            return false;
        }
        return true;
    }
    cad::dxf::DxfReport report = cad::dxf::writeDxf(db, path);
    error = report.message;
    return report.ok;
}

std::unique_ptr<AcDbDatabase> load(Format format, const std::filesystem::path& path,
                                   std::string& error) {
    if (format == Format::kNative) {
        auto db = std::make_unique<AcDbDatabase>(false);
        if (db->readDwgFile(path.c_str()) != Acad::eOk) {
            error = db->lastFileError();
            return nullptr;
        }
        return db;
    }
    cad::dxf::DxfReport report;
    std::unique_ptr<AcDbDatabase> db = cad::dxf::loadDxf(path, report);
    error = report.message;
    return db;
}

void removeScratch(const std::filesystem::path& path) {
    std::filesystem::remove(path);
    std::filesystem::path bak = path;
    std::filesystem::remove(bak.replace_extension(".bak"));
}

/// The peak memory of one load of path, or of one save of the drawing
/// loaded from it, in a fresh process; 0 when it cannot be measured.
double peakInFreshProcess(Format format, const char* work, const std::filesystem::path& path) {
    // The shell popen runs is /proc/self/exe of its own: name this program.
    const std::string command = "'" + std::filesystem::read_symlink("/proc/self/exe").string() +
                                "' --peak-of " +
                                std::string(format == Format::kNative ? "native " : "dxf ") + work +
                                " '" + path.string() + "'";
    FILE* child = ::popen(command.c_str(), "r");
    if (child == nullptr)
        return 0.0;
    double peak = 0.0;
    if (std::fscanf(child, "%lf", &peak) != 1)
        peak = 0.0;
    ::pclose(child);
    return peak;
}

/// --peak-of FORMAT load|save|save-one-thread PATH: prints the peak memory
/// in MB of that one load, or of saving the drawing loaded from PATH to a
/// scratch file (on the saving thread alone).
int peakOf(const char* formatName, const char* work, const char* pathText) {
    const Format format = std::strcmp(formatName, "native") == 0 ? Format::kNative : Format::kDxf;
    const std::filesystem::path path = pathText;
    std::string error;
    if (std::strcmp(work, "load") == 0) {
        PeakMeter meter;
        std::unique_ptr<AcDbDatabase> db = load(format, path, error);
        std::printf("%.3f\n", db ? meter.doneMB() : 0.0);
        return db ? 0 : 1;
    }
    std::unique_ptr<AcDbDatabase> db = load(format, path, error);
    if (!db)
        return 1;
    const auto copy = scratchFile(format == Format::kNative ? "-copy.dwg" : "-copy.dxf");
    if (std::strcmp(work, "save-one-thread") == 0)
        cad::persist::setNativeFileThreads(1);
    PeakMeter meter;
    const bool saved = save(*db, format, copy, error);
    std::printf("%.3f\n", saved ? meter.doneMB() : 0.0);
    removeScratch(copy);
    return saved ? 0 : 1;
}

/// Whether a native save may file on several threads, or files on the
/// saving thread alone, as it does on a machine whose cores are busy.
enum class Threads { kChosen, kOne };

/// Sets the native file's threads for one benchmark, as chosen after it.
class ThreadsFor {
public:
    explicit ThreadsFor(Threads threads) {
        cad::persist::setNativeFileThreads(threads == Threads::kOne ? 1 : 0);
    }
    ~ThreadsFor() { cad::persist::setNativeFileThreads(0); }
    ThreadsFor(const ThreadsFor&) = delete;
    ThreadsFor& operator=(const ThreadsFor&) = delete;
};

void saveBenchmark(benchmark::State& state, Drawing drawing, Format format,
                   Threads threads = Threads::kChosen) {
    std::unique_ptr<AcDbDatabase> db = makeDrawing(drawing);
    const ThreadsFor threadsFor(threads);
    const auto path = scratchFile(format == Format::kNative ? ".dwg" : ".dxf");
    for (auto _ : state) {
        state.PauseTiming();
        removeScratch(path);
        // Each run starts from a heap given back to the system, as the
        // peak's measure does.
        malloc_trim(0);
        state.ResumeTiming();
        std::string error;
        if (!save(*db, format, path, error))
            state.SkipWithError(error.c_str());
    }
    state.counters["objects"] = db->approxNumObjects();
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    state.counters["peak_MB"] =
        peakInFreshProcess(format, threads == Threads::kOne ? "save-one-thread" : "save", path);
    removeScratch(path);
}

void loadBenchmark(benchmark::State& state, Drawing drawing, Format format) {
    const auto path = scratchFile(format == Format::kNative ? ".dwg" : ".dxf");
    double objects = 0.0;
    {
        std::unique_ptr<AcDbDatabase> db = makeDrawing(drawing);
        std::string error;
        if (!save(*db, format, path, error))
            state.SkipWithError(error.c_str());
        objects = db->approxNumObjects();
    }
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        state.ResumeTiming();
        std::string error;
        std::unique_ptr<AcDbDatabase> db = load(format, path, error);
        if (!db)
            state.SkipWithError(error.c_str());
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = objects;
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    state.counters["peak_MB"] = peakInFreshProcess(format, "load", path);
    removeScratch(path);
}

/// Native beside DXF for each drawing: save, load.
const bool kRegistered = [] {
    struct Case {
        const char* name;
        Drawing drawing;
    };
    for (Case c :
         {Case{"1M_texts_lines", Drawing::kMillion}, Case{"dxf_bench_235k", Drawing::kDxfBench}}) {
        for (auto [format, formatName] :
             {std::pair{Format::kNative, "Native"}, std::pair{Format::kDxf, "Dxf"}}) {
            const std::string suffix = std::string("/") + c.name;
            benchmark::RegisterBenchmark(
                (std::string("BM_") + formatName + "Save" + suffix).c_str(),
                [c, format](benchmark::State& s) { saveBenchmark(s, c.drawing, format); })
                ->Iterations(3)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            if (format == Format::kNative)
                benchmark::RegisterBenchmark(
                    (std::string("BM_NativeSaveOneThread") + suffix).c_str(),
                    [c](benchmark::State& s) {
                        saveBenchmark(s, c.drawing, Format::kNative, Threads::kOne);
                    })
                    ->Iterations(3)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
            benchmark::RegisterBenchmark(
                (std::string("BM_") + formatName + "Load" + suffix).c_str(),
                [c, format](benchmark::State& s) { loadBenchmark(s, c.drawing, format); })
                ->Iterations(3)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
    return true;
}();

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--peak-of") == 0)
        return peakOf(argv[2], argv[3], argv[4]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
