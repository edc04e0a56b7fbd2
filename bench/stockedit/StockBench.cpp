// Stock editor figures: loading and writing out a user database of 100,000
// lengths over 1,000 programs of 10 sizes (seconds, and the share of the
// write-out spent inside its transaction), and drawing 10,000 rows of the
// editable list on the recording painter.
#include "stockedit/StockStore.h"

#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Transaction.h"
#include "platform/ui/EditableList.h"
#include "platform/ui/text/RecordingPainter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

// Times the stock store on a pair of temporary databases, and the painting of a long list. The
// master database gets the programs and their sizes but no lengths, and the user database gets all
// the lengths, so a load can be checked to have used the user's. These constants set the number of
// rows: 1,000 x 10 x 10 gives 100,000 lengths.
constexpr int kPrograms = 1000;
constexpr int kSizes = 10;
constexpr int kLengthsPerSize = 10;

// A temporary folder that lasts as long as the object. It must outlive any store opened on its
// files, since the destructor deletes the whole folder.
class Scratch {
public:
    Scratch() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "rodtab-bench-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs a writable buffer, and pattern holds the
        // real folder name afterwards.
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        m_folder = pattern;
    }
    ~Scratch() {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    std::string file(const std::string& name) const { return (m_folder / name).string(); }

private:
    std::filesystem::path m_folder;
};

std::string programCode(int p) {
    std::string code = std::to_string(p);
    code.insert(code.begin(), 'P');
    return code;
}
// The fraction is not reduced: s = 1 gives 2/16. Sizes and lengths are matched by this text, so
// both tables must take it from here.
std::string sizeName(int s) {
    return std::to_string(s + 1) + "/16";
}

void makeDatabases(const std::string& master, const std::string& user) {
    jet::Database m;
    m.create(master);
    m.executeScript("CREATE TABLE stock_descr (program TEXT(10), description TEXT(50));"
                    "CREATE TABLE stock_sizes (program TEXT(10), sort_number INTEGER, size TEXT(10));"
                    "CREATE TABLE stock_lengths (program TEXT(10), size TEXT(10), length DOUBLE);");
    // One transaction spans all 11,000 master rows (1,000 descriptions and 10,000 sizes) instead
    // of one for each insert.
    jet::Transaction masterRows(m);
    for (int p = 0; p < kPrograms; ++p) {
        m.execute("INSERT INTO stock_descr VALUES (?, ?)",
                  {jet::Variant(programCode(p)), jet::Variant("Bar stock " + std::to_string(p))});
        for (int s = 0; s < kSizes; ++s)
            m.execute("INSERT INTO stock_sizes VALUES (?, ?, ?)",
                      {jet::Variant(programCode(p)), jet::Variant(std::int32_t{s}),
                       jet::Variant(sizeName(s))});
    }
    masterRows.commit();
    jet::Database u;
    u.create(user);
    u.executeScript("CREATE TABLE stock_lengths (program TEXT(10), size TEXT(10), length DOUBLE);");
    jet::Transaction userRows(u);
    // Every size gets the same ten lengths, 12 to 120 in steps of 12.
    for (int p = 0; p < kPrograms; ++p)
        for (int s = 0; s < kSizes; ++s)
            for (int l = 0; l < kLengthsPerSize; ++l)
                u.execute("INSERT INTO stock_lengths VALUES (?, ?, ?)",
                          {jet::Variant(programCode(p)), jet::Variant(sizeName(s)),
                           jet::Variant(12.0 * (l + 1))});
    userRows.commit();
}

void BM_LoadAndWriteOut(benchmark::State& state) {
    Scratch scratch;
    std::string master = scratch.file("BRQ3.MDB");
    std::string user = scratch.file("USER.MDB");
    makeDatabases(master, user);
    double load = 0, write = 0, inTransaction = 0;
    for (auto _ : state) {
        // A new store for each iteration makes load() start from nothing. The databases are built
        // once, before the loop, and their cost is in none of the counters.
        stockedit::StockStore store(master, user);
        auto started = std::chrono::steady_clock::now();
        stockedit::Outcome loaded = store.load();
        auto loadedAt = std::chrono::steady_clock::now();
        // A load that succeeded without the user's lengths is refused too, because it would not
        // have read the 100,000 rows being measured.
        if (!loaded.ok || !store.lengthsFromUser()) {
            state.SkipWithError(loaded.message.c_str());
            return;
        }
        stockedit::Outcome written = store.writeOut();
        if (!written.ok) {
            state.SkipWithError(written.message.c_str());
            return;
        }
        load += std::chrono::duration<double>(loadedAt - started).count();
        // The write times come from the store's own clock, which can tell the part inside the
        // transaction from the total. Only iterations where both steps succeeded are added.
        write += std::chrono::duration<double>(store.lastWriteTimes().total).count();
        inTransaction += std::chrono::duration<double>(store.lastWriteTimes().inTransaction).count();
    }
    double n = static_cast<double>(state.iterations());
    state.counters["load_s"] = load / n;
    state.counters["write_s"] = write / n;
    // A share of the summed times, not a mean of shares: 1.5 s inside the transaction out of 2 s
    // gives 75.
    state.counters["in_transaction_%"] = write > 0 ? 100.0 * inTransaction / write : 0;
    state.counters["lengths"] = kPrograms * kSizes * kLengthsPerSize;
}
BENCHMARK(BM_LoadAndWriteOut)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_DrawRows(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    ui::ControlTemplate t;
    t.kind = ui::ControlKind::ListView;
    t.styles = {ui::ControlStyle::OwnerDrawn, ui::ControlStyle::SingleSelection};
    ui::EditableList list(t);
    list.setRowHeight(16);
    // The height grows by 16 for each row, the same as the row height set above, so the control
    // has room for all the rows: 160,023 for 10,000.
    list.setRect(ui::Rect::fromSize(0, 0, 109, 19 + 16 * rows + 4));
    list.SetupColumns("Empty", "Lengths", 0, 101);
    for (int r = 0; r < rows; ++r)
        list.AddNumber("", 0.5 * r + 0.125);
    // Selecting the middle row, 5,000 of 10,000, puts one selected row among the plain ones.
    list.setSelectedRow(rows / 2);
    std::size_t ops = 0;
    for (auto _ : state) {
        // The painter is new each time, so ops counts a single paint and the recording does not
        // grow from one iteration to the next.
        ui::text::RecordingPainter painter;
        list.paint(painter);
        ops = painter.ops().size();
        benchmark::DoNotOptimize(ops);
    }
    // The library multiplies this by the iterations and divides by the time: 10,000 rows painted
    // 50 times in 2 s give 250,000 rows per second.
    state.counters["rows_per_s"] =
        benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["ops"] = static_cast<double>(ops);
}
BENCHMARK(BM_DrawRows)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
