// Note-table figures: how fast 100,000 general notes (Category, Desc, Note,
// as the leader plug-in keeps them) go in, are found by category and
// description with and without an index on those columns, and are read in
// a full scan. Rates are by wall-clock time, since inserts wait for the disk.
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/TableDef.h"
#include "platform/jet/Transaction.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

namespace {

constexpr int kRows = 100000;
// Must divide kRows for categories of equal size: 100,000 rows over 100 categories make 1,000
// each.
constexpr int kCategories = 100;

// A folder for the benchmark's files, removed when the program ends.
class Scratch {
public:
    Scratch() {
        // mkdtemp writes the folder's real name over the X characters, so it needs a writable
        // string, and that string is the path afterwards.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "jet-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        m_folder = pattern;
    }
    ~Scratch() {
        // The error code form is used because an exception must not leave a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    std::string file(const std::string& name) const { return (m_folder / name).string(); }

private:
    std::filesystem::path m_folder;
};

// Created on first use, so that the benchmarks share one folder and it lasts until the program
// ends.
Scratch& scratch() {
    static Scratch folder;
    return folder;
}

// Row 1234 gives "Category 34", as do rows 34, 134, 234 and so on.
std::string category(int row) {
    return "Category " + std::to_string(row % kCategories);
}
// Different for each row, so category and description together pick out exactly one note.
std::string description(int row) {
    return "Description of note " + std::to_string(row);
}
std::string note(int row) {
    return "DRILL {at_DIA} THRU, " + std::to_string(row) + " PLACES. DEBURR ALL EDGES. SEE NOTE " +
           std::to_string(row % 17) + ".";
}

// The fields are defined first and append() comes last, adding the finished definition to the
// database. The names must match those in kInsert and in the queries.
void createNoteTable(jet::Database& db) {
    jet::TableDef table(db);
    table.create("GeneralLdr");
    table.createField("Category", jet::FieldType::Text, 50,
                      jet::kVariableField | jet::kUpdatableField);
    table.createField("Desc", jet::FieldType::Text, 254,
                      jet::kVariableField | jet::kUpdatableField);
    table.createField("Note", jet::FieldType::Memo, 0, jet::kUpdatableField);
    table.append();
}

// Desc is a reserved word in SQL, hence the brackets. The values are bound by position, so fill()
// must pass them in this column order.
const char* const kInsert = "INSERT INTO GeneralLdr ([Category], [Desc], [Note]) VALUES (?, ?, ?)";

// Writes rows first to first + count - 1. It opens no transaction itself: the caller decides
// whether the rows share one or each insert stands alone.
void fill(jet::Database& db, int first, int count) {
    for (int row = first; row < first + count; ++row)
        db.execute(kInsert, {category(row), description(row), note(row)});
}

// The note table with all rows, built once per process; `indexed` adds an
// index on (Category, Desc).
jet::Database& notes(bool indexed) {
    // Slot 0 holds the plain database and slot 1 the indexed one. Each is built on first request,
    // so a benchmark must call this before its timed loop.
    static std::unique_ptr<jet::Database> databases[2];
    std::unique_ptr<jet::Database>& db = databases[indexed ? 1 : 0];
    if (!db) {
        db = std::make_unique<jet::Database>();
        db->create(scratch().file(indexed ? "INDEXED.MDB" : "PLAIN.MDB"));
        createNoteTable(*db);
        // One transaction around the whole load saves waiting for the disk on each of the 100,000
        // inserts.
        jet::Transaction transaction(*db);
        fill(*db, 0, kRows);
        transaction.commit();
        // Created after the load, so the index is built once from the finished table instead of
        // being kept up to date row by row.
        if (indexed)
            db->execute("CREATE INDEX GeneralLdr_CategoryDesc ON GeneralLdr ([Category], [Desc])");
    }
    return *db;
}

// Each iteration fills a new file, numbered by `run`, so it starts from an empty table. Creating
// the file and table and closing the database are inside the timed loop and count in the rate.
void BM_InsertInOneTransaction(benchmark::State& state) {
    int run = 0;
    for (auto _ : state) {
        jet::Database db;
        db.create(scratch().file("INSERT" + std::to_string(run++) + ".MDB"));
        createNoteTable(db);
        jet::Transaction transaction(db);
        fill(db, 0, kRows);
        transaction.commit();
    }
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(kRows) * state.iterations(),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InsertInOneTransaction)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The same rows as BM_InsertInOneTransaction, also in one transaction, but added through a table
// recordset instead of an SQL statement, so the two rates can be compared.
void BM_InsertThroughTableRecordset(benchmark::State& state) {
    int run = 0;
    for (auto _ : state) {
        jet::Database db;
        db.create(scratch().file("RECORDSET" + std::to_string(run++) + ".MDB"));
        createNoteTable(db);
        jet::Recordset rs;
        rs.open(db, jet::RecordsetType::Table, "GeneralLdr");
        jet::Transaction transaction(db);
        for (int row = 0; row < kRows; ++row) {
            rs.addNew();
            rs.setFieldValue("Category", category(row));
            rs.setFieldValue("Desc", description(row));
            rs.setFieldValue("Note", note(row));
            // Completes the row begun by addNew(); the field values have to be set between the two
            // calls.
            rs.update();
        }
        transaction.commit();
    }
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(kRows) * state.iterations(),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InsertThroughTableRecordset)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// Every insert its own transaction, as a caller without one gets: each
// waits for the file to reach the disk.
void BM_InsertEachOnItsOwn(benchmark::State& state) {
    // Far fewer rows than kRows, because here the disk is waited for on each one.
    constexpr int kBatch = 500;
    jet::Database db;
    db.create(scratch().file("AUTOCOMMIT.MDB"));
    createNoteTable(db);
    // Carries on across iterations, so three of them insert rows 0 to 1499 into the same growing
    // table without repeating a description.
    int next = 0;
    for (auto _ : state) {
        fill(db, next, kBatch);
        next += kBatch;
    }
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(kBatch) * state.iterations(),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InsertEachOnItsOwn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The lookup of one general note by its category and description.
void BM_LookupByCategoryAndDescription(benchmark::State& state) {
    // Argument 0 takes the plain database and 1 the indexed one. A first call builds it here,
    // outside the timing.
    jet::Database& db = notes(state.range(0) != 0);
    // The fixed seed makes both variants look up the same sequence of rows.
    std::mt19937 random(42);
    std::uniform_int_distribution<int> pick(0, kRows - 1);
    for (auto _ : state) {
        int row = pick(random);
        jet::Recordset rs;
        // Row 1234 asks for "Category 34" and "Description of note 1234", which matches one note.
        // Building these strings and opening the recordset are part of the time measured.
        rs.open(db, jet::RecordsetType::Snapshot,
                "SELECT Category, [Desc], Note FROM GeneralLdr WHERE (Category=?) And ([Desc]=?)",
                {category(row), description(row)});
        if (rs.isEOF())
            state.SkipWithError("a note was not found");
        benchmark::DoNotOptimize(rs.getFieldValue("Note"));
    }
    state.counters["lookups/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LookupByCategoryAndDescription)
    ->ArgName("indexed")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The description list of one category (1,000 rows each), sorted.
void BM_ListDescriptionsOfACategory(benchmark::State& state) {
    jet::Database& db = notes(state.range(0) != 0);
    // Runs past kCategories without harm, since category() takes the remainder: 100 is "Category
    // 0" again.
    int next = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        jet::Recordset rs;
        // The descriptions sort as text, not by number: note 1034 comes before note 134. An index
        // on (Category, Desc) can serve both the filter and this order.
        rs.open(db, jet::RecordsetType::Snapshot,
                "SELECT [Desc] FROM GeneralLdr WHERE Category=? ORDER BY [Desc]",
                {category(next++)});
        for (; !rs.isEOF(); rs.moveNext()) {
            benchmark::DoNotOptimize(rs.getFieldValue("Desc"));
            // Counted over all iterations, so the rate below uses it as it is, without multiplying
            // by the iteration count.
            ++rows;
        }
    }
    state.counters["lists/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ListDescriptionsOfACategory)
    ->ArgName("indexed")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

void BM_FullScan(benchmark::State& state) {
    // The plain table is enough, since a query without a condition or an order has no use for the
    // index.
    jet::Database& db = notes(false);
    std::size_t rows = 0;
    for (auto _ : state) {
        jet::Recordset rs;
        rs.open(db, jet::RecordsetType::Snapshot, "SELECT * FROM GeneralLdr");
        for (; !rs.isEOF(); rs.moveNext()) {
            // All three fields are read from each row, so the scan includes fetching the memo text
            // as well as stepping through the rows.
            benchmark::DoNotOptimize(rs.getFieldValue("Category"));
            benchmark::DoNotOptimize(rs.getFieldValue("Desc"));
            benchmark::DoNotOptimize(rs.getFieldValue("Note"));
            ++rows;
        }
    }
    state.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FullScan)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
