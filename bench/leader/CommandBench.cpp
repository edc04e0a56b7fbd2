// Whole-program figure of BRQLDR, through cadhost with the real
// brqldr13.arx: 200 leaders from a script, each picked in empty space and
// given the general note offered first by the general dialog, whose lists
// come from a GeneralLdr of 10,000 notes (100 categories of 100). The
// figure is a difference of runs, so that starting the host and loading
// the plug-in are not counted:
//   leader rate = 200 / (run with 200 BRQLDR - run with none)
#include "bench/HostRun.h"

#include "platform/jet/Database.h"
#include "platform/jet/TableDef.h"
#include "platform/jet/Transaction.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kLeaders = 200;
constexpr int kNotes = 10000;

using bench_support::hostProgram;
using bench_support::runSeconds;
using bench_support::Scratch;

void makeNotes(const fs::path& file) {
    jet::Database db;
    db.create(file.string());
    jet::TableDef table(db);
    table.create("GeneralLdr");
    table.createField("Category", jet::FieldType::Text, 50,
                      jet::kVariableField | jet::kUpdatableField);
    table.createField("Desc", jet::FieldType::Text, 254,
                      jet::kVariableField | jet::kUpdatableField);
    table.createField("Note", jet::FieldType::Memo, 0, jet::kUpdatableField);
    table.append();
    jet::Transaction transaction(db);
    for (int row = 0; row < kNotes; ++row)
        db.execute("INSERT INTO GeneralLdr ([Category], [Desc], [Note]) VALUES (?, ?, ?)",
                   {"Category " + std::to_string(row % 100), "Note " + std::to_string(row),
                    "BREAK ALL SHARP EDGES\nNOTE " + std::to_string(row)});
    transaction.commit();
}

std::string leaders(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        const std::string y = std::to_string(3 * i);
        s += "BRQLDR\n0," + y + "\n4," + y + ".5\n\nDLG CLICK 1\n";
    }
    return s;
}

void BM_Brqldr200GeneralNotes(benchmark::State& state) {
    Scratch scratch;
    makeNotes(scratch.dir / "BRQLDR.MDB");
    const std::string load =
        "(setq QELT_BRQDIR \"" + scratch.dir.string() + "\")\n(arxload \"brqldr13\")\n";
    const std::string full = load + leaders(kLeaders);
    double spent = 0.0;
    int rounds = 0;
    for (auto _ : state) {
        double without = runSeconds(scratch, load);
        double with = runSeconds(scratch, full);
        if (without < 0 || with < 0) {
            state.SkipWithError("cadhost failed");
            return;
        }
        spent += with - without;
        ++rounds;
        state.SetIterationTime(with - without);
    }
    state.counters["notes"] = kNotes;
    state.counters["leaders_per_s"] = kLeaders * rounds / spent;
}
BENCHMARK(BM_Brqldr200GeneralNotes)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
