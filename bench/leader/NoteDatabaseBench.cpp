// The note queries the general note dialog and Add run, against a user
// database of 100,000 general notes in 100 categories, made by the plug-in's
// own table creation: the category list, the descriptions of one category
// (1,000 each), and the duplicate check of Add for a note that exists and
// one that does not.
#include "leader/LeaderState.h"
#include "leader/NoteDatabase.h"

#include "platform/cad/ed/Editor.h"
#include "platform/jet/Database.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// kRows has to stay a multiple of kCategories: the fill deals notes out by i % kCategories, so
// each category gets 100000 / 100 = 1000 of them, the exact size BM_ListDescriptions checks for.
constexpr int kRows = 100000;
constexpr int kCategories = 100;

class Scratch {
public:
    Scratch() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "leader-bench-XXXXXX").string();
        // mkdtemp writes the real name over the X's in place, so it needs a writable buffer, and
        // the pattern names a folder only after the call.
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        m_folder = pattern;
    }
    ~Scratch() {
        std::error_code ignored;
        // The error_code overload reports a failed removal there instead of throwing out of a
        // destructor.
        std::filesystem::remove_all(m_folder, ignored);
    }
    std::string file(const std::string& name) const { return (m_folder / name).string(); }

private:
    std::filesystem::path m_folder;
};

/// The editor the messages go to, the notes made once per process and the
/// user database opened on them.
struct Notes {
    // The table is made through the connection held in leaderState, the rows through a second one
    // to the same file that closes when the constructor ends. If a step throws, ~Notes does not
    // run, but the members already built are destroyed, so the folder still goes.
    Notes() {
        editor.setOutput([](std::string_view) {});
        brqldr::LeaderState& state = brqldr::leaderState();
        state.UserDatabasePath = scratch.file("BRQ3CUST.MDB");
        state.UserDatabaseName = brqldr::kCustomerDatabaseName;
        if (!brqldr::OpenNoteDatabase(state.UserDatabasePath,
                                      brqldr::CreateMode::CreateIfMissing) ||
            !brqldr::EnsureNoteTable(state.UserDatabase, brqldr::kGeneralTable,
                                     brqldr::CreateMode::CreateIfMissing))
            throw std::runtime_error("cannot make the note table");
        jet::Database db;
        db.open(state.UserDatabasePath);
        // The recursion starts at 0 and adds 1 while i < kRows - 1, so i runs from 0 to 99999 and
        // exactly kRows rows go in. Row 250, for instance, becomes 'Category 50' with 'Description
        // of note 250'; the benchmarks rebuild these strings, so the wording must match theirs.
        db.executeScript("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE "
                         "i < " +
                         std::to_string(kRows - 1) +
                         ") INSERT INTO GeneralLdr (Category, [Desc], Note) SELECT 'Category ' "
                         "|| (i % " +
                         std::to_string(kCategories) +
                         "), 'Description of note ' || i, 'DRILL {at_DIA} THRU, ' || i || ' "
                         "PLACES. DEBURR ALL EDGES. SEE NOTE XXX.' FROM n;");
    }
    // A destructor's body runs before its members are destroyed, so the databases are closed
    // before scratch removes the folder they lie in.
    ~Notes() { brqldr::CloseNoteDatabases(); }

    cad::ed::Editor editor;
    Scratch scratch;
};

// The static is built on the first call and kept until the process ends. Each benchmark calls this
// before its loop, so the fill is not timed, and repeated calls by the library to settle the
// iteration count do not make the rows again.
Notes& notes() {
    static Notes made;
    return made;
}

void BM_ListCategories(benchmark::State& state) {
    notes();
    for (auto _ : state) {
        std::vector<std::string> list;
        benchmark::DoNotOptimize(brqldr::ListCategories(list));
        if (list.size() != kCategories)
            state.SkipWithError("wrong number of categories");
    }
    state.counters["lists/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ListCategories)->Unit(benchmark::kMillisecond);

void BM_ListDescriptions(benchmark::State& state) {
    notes();
    int category = 0;
    for (auto _ : state) {
        std::vector<std::string> list;
        benchmark::DoNotOptimize(
            brqldr::ListDescriptions("Category " + std::to_string(category), list));
        // 37 shares no factor with 100, so the walk 0, 37, 74, 11, ... visits each category once
        // before it repeats; a step such as 20 would keep to five of them.
        category = (category + 37) % kCategories;
        if (list.size() != kRows / kCategories)
            state.SkipWithError("wrong number of descriptions");
    }
    state.counters["lists/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ListDescriptions)->Unit(benchmark::kMillisecond);

void BM_NoteExists(benchmark::State& state) {
    notes();
    const bool present = state.range(0) != 0;
    int row = 0;
    for (auto _ : state) {
        // A missing note still names a category that exists, so only the description decides the
        // answer. For a present one the category must follow the fill's rule: row 7919 lies in
        // 'Category 19'.
        const std::string description =
            (present ? "Description of note " : "Missing note ") + std::to_string(row);
        const bool found = brqldr::NoteExists(
            brqldr::kGeneralTable, "Category " + std::to_string(row % kCategories), description);
        if (found != present)
            state.SkipWithError("wrong answer");
        // 7919 is a prime that does not divide kRows, so all rows are visited before one comes
        // again, in strides that keep neighbouring rows out of successive checks.
        row = (row + 7919) % kRows;
    }
    state.SetLabel(present ? "note exists" : "note missing");
    state.counters["checks/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_NoteExists)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
