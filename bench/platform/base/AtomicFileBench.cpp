// Cost of one crash-safe save: temporary file, fsync, rename, fsync of the
// folder, and the look for stale temporaries, by the size of the file and
// the number of entries in its folder (the look reads the whole folder).
#include "platform/base/AtomicFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace {

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "bench-base-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

/// range(0) bytes saved into a folder holding range(1) other files, with a
/// backup kept each time.
void BM_Save(benchmark::State& state) {
    ScratchFolder folder;
    for (int i = 0; i < state.range(1); ++i)
        std::ofstream(folder.path() / ("drawing" + std::to_string(i) + ".dwg")) << "x";
    const std::string content(static_cast<std::size_t>(state.range(0)), 'd');
    const std::filesystem::path target = folder.path() / "plan.dwg";
    for (auto _ : state) {
        base::AtomicFile file(target);
        file.setBackup(folder.path() / "plan.bak");
        file.write(content);
        if (file.commit())
            state.SkipWithError("the save failed");
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
    state.counters["entries"] = static_cast<double>(state.range(1));
}
BENCHMARK(BM_Save)
    ->Args({1 << 10, 0})
    ->Args({1 << 10, 10000})
    ->Args({16 << 20, 0})
    ->Unit(benchmark::kMicrosecond);

/// The look for stale temporaries alone, in a folder of range(0) entries.
void BM_StaleLook(benchmark::State& state) {
    ScratchFolder folder;
    for (int i = 0; i < state.range(0); ++i)
        std::ofstream(folder.path() / ("drawing" + std::to_string(i) + ".dwg")) << "x";
    for (auto _ : state)
        benchmark::DoNotOptimize(base::removeStaleTemporaries(folder.path()));
    state.counters["entries"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_StaleLook)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
