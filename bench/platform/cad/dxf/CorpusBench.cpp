// Read rate of the corpus of DXF files other programs wrote (the Debian
// packages librecad-data and openscad-testing-data, which ./run installs):
// every file read into a fresh database, in files and megabytes per second.
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/dxf/Dxf.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

// The files to read and the sum of their sizes, filled together so that the byte rate matches the
// list.
struct Corpus {
    std::vector<std::filesystem::path> files;
    std::uintmax_t bytes = 0;
};

// Walks the folders once, on the first call, which BM_ReadCorpus makes before its timed loop.
const Corpus& corpus() {
    static const Corpus c = [] {
        Corpus out;
        for (const char* folder : {"/usr/share/librecad/library", "/usr/share/librecad/patterns",
                                   "/usr/share/openscad/testdata"}) {
            std::error_code ec;
            // With the error code a missing folder throws nothing; it ends this inner loop and the
            // next folder is tried.
            for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
                 !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
                std::string ext = it->path().extension().string();
                // Taken as unsigned char because tolower is undefined for negative values.
                std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) {
                    return static_cast<char>(std::tolower(ch));
                });
                if (ext == ".dxf" && it->is_regular_file(ec)) {
                    out.files.push_back(it->path());
                    out.bytes += it->file_size(ec);
                }
            }
        }
        // Directory order is unspecified; sorting keeps the reading order the same between runs.
        std::sort(out.files.begin(), out.files.end());
        return out;
    }();
    return c;
}

void BM_ReadCorpus(benchmark::State& state) {
    const Corpus& c = corpus();
    if (c.files.empty()) {
        state.SkipWithError("no corpus: install librecad-data and openscad-testing-data");
        return;
    }
    std::size_t opened = 0;
    for (auto _ : state) {
        // Reset for each pass, so the counter tells the files read in one pass.
        opened = 0;
        for (const auto& file : c.files) {
            // Building and destroying the database are part of the measured time.
            AcDbDatabase db(false);
            if (cad::dxf::readDxf(file, db).ok) {
                ++opened;
            }
        }
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["files"] = static_cast<double>(c.files.size());
    state.counters["opened"] = static_cast<double>(opened);
    // kIsRate divides by the elapsed time, so the count covers all passes: 200 files in 3 passes
    // of 4 seconds altogether give 150 files/s. Files that fail to read count too.
    state.counters["files/s"] =
        benchmark::Counter(static_cast<double>(c.files.size()) * runs, benchmark::Counter::kIsRate);
    state.counters["MB/s"] =
        benchmark::Counter(static_cast<double>(c.bytes) * runs / 1e6, benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_ReadCorpus)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
