// Expanding a note of 20 placeholders (attributes, extended data and
// size-table columns, a third each) on a block reference of a drawing in
// this process, the size table in a master database on disk.
#include "leader/NoteTemplate.h"

#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbObjectPointer.h"
#include "platform/cad/db/AcDbRegAppTable.h"
#include "platform/cad/db/entities/AcDbAttribute.h"
#include "platform/cad/db/entities/AcDbAttributeDefinition.h"
#include "platform/cad/db/entities/AcDbBlockReference.h"
#include "platform/cad/ed/Editor.h"
#include "platform/jet/afxdao.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Scratch {
    fs::path dir;
    Scratch() {
        char pattern[] = "/tmp/leader-bench-XXXXXX";
        dir = mkdtemp(pattern);
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

AcDbObjectId append(AcDbObjectId record, AcDbEntity* entity) {
    // The pointer object keeps the record open for writing until the function returns, so the
    // record must not be open elsewhere when this is called.
    AcDbObjectPointer<AcDbBlockTableRecord> space(record, AcDb::kForWrite);
    AcDbObjectId id;
    // Once the record accepts the entity the database owns it and it is only closed; a refused
    // entity still belongs to the caller and is deleted.
    if (space->appendAcDbEntity(id, entity) == Acad::eOk)
        entity->close();
    else
        delete entity;
    return id;
}

void BM_Expand20Placeholders(benchmark::State& state) {
    Scratch scratch;
    const fs::path& folder = scratch.dir;
    cad::ed::Editor editor;
    editor.setOutput([](std::string_view) {});
    AcDbDatabase& db = *editor.database();
    brqldr::leaderState().UserDatabasePath = (folder / "BRQ3CUST.MDB").string();
    {
        // The inner block ends this handle's life before anything is expanded, so the timed loop
        // does not share the file with the connection that filled it.
        CDaoDatabase master;
        master.Create((folder / "BRQ3.MDB").string());
        // The table name and the _siz values S0 to S999 have to fit the HoleContext below, which
        // carries "BENCH", "ENG" and "S500"; that size is the 501st of the 1000 rows.
        master.Execute("CREATE TABLE BENCH_ENG (_siz TEXT(10), DRILL DOUBLE, DEPTH SINGLE, "
                       "SCREW TEXT(20), TPI SMALLINT)");
        for (int i = 0; i < 1000; ++i)
            master.Execute("INSERT INTO BENCH_ENG VALUES (?, 0.266, 0.25, '1/4-20', 20)",
                           {COleVariant(std::string("S").append(std::to_string(i)))});
    }
    AcDbObjectId def;
    {
        AcDbObjectPointer<AcDbBlockTable> table(db.blockTableId(), AcDb::kForWrite);
        auto* record = new AcDbBlockTableRecord();
        // Both steps must succeed before the table owns the record; if either fails it is deleted
        // here. On success def holds the block's id, which the definitions and the reference below
        // need.
        if (record->setName("TAGGED") == Acad::eOk && table->add(def, record) == Acad::eOk)
            record->close();
        else
            delete record;
    }
    for (const char* tag : {"A", "B", "C", "D"})
        append(def, new AcDbAttributeDefinition(AcGePoint3d(0, 0, 0), "", tag, "?"));
    const AcDbObjectId ref = append(db.modelSpaceId(), new AcDbBlockReference({0, 0, 0}, def));
    {
        // A new block reference does not take attributes from its definition, so one is appended
        // for each tag. The block closes the reference again before the expansion gets its id.
        AcDbObjectPointer<AcDbBlockReference> open(ref, AcDb::kForWrite);
        for (const char* tag : {"A", "B", "C", "D"}) {
            auto* attribute = new AcDbAttribute(AcGePoint3d(0, 0, 0), "value", tag);
            if (open->appendAttribute(attribute) == Acad::eOk)
                attribute->close();
            else
                delete attribute;
        }
        (void)acdbRegApp(&db, "QELT_DPT");
        // The application name must be registered before setXData accepts data under it. The final
        // 0 ends the argument list of acutBuildList, and the list remains the caller's to free
        // with acutRelRb.
        resbuf* data = acutBuildList(1001, "QELT_DPT", 1070, 1, 1040, 0.375, 0);
        (void)open->setXData(data);
        acutRelRb(data);
    }
    std::string note;
    // Seven attributes (A B C D A B C), seven extended data fields and six columns make the 20
    // that the counter below states as a literal; change the loops and the counter together.
    for (int i = 0; i < 7; ++i)
        note += "{at_" + std::string(1, static_cast<char>('A' + i % 4)) + "} ";
    for (int i = 0; i < 7; ++i)
        note += "{xd_QELT_DPT 2 3} ";
    const char* columns[] = {"DRILL 2 3", "DEPTH", "SCREW", "TPI", "DRILL", "DEPTH 2 2"};
    for (int i = 0; i < 6; ++i)
        note += "{td_" + std::string(columns[i]) + "}\n";
    const brqldr::HoleContext hole{"BENCH", "", "ENG", "S500"};
    for (auto _ : state) {
        // ExpandPlaceholders replaces the text in place, so each pass needs a new copy of the
        // note; a second pass over the same string would find nothing left to expand. The copy is
        // part of the measured time.
        std::string text = note;
        if (brqldr::ExpandPlaceholders(text, ref, hole) != brqldr::ExpandOutcome::Complete)
            state.SkipWithError("the note did not expand");
        benchmark::DoNotOptimize(text);
    }
    state.counters["placeholders"] = 20;
    state.counters["notes_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // These databases live in leaderState, not in locals, so returning would leave them open. They
    // are closed before scratch, declared first and so destroyed last, removes the folder; the
    // library may call this function again with a new one.
    brqldr::leaderState().MasterDatabase.Close();
    brqldr::leaderState().UserDatabase.Close();
}
BENCHMARK(BM_Expand20Placeholders)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
