// Figures of the editor: commands per second through the whole command loop
// (script reading, lookup, notifications, prompts), the microseconds of a
// pick and of a small window selection in a drawing of a million entities,
// and of an object snap and a pick over a reference to a block of many
// lines.
#include "bench/Checked.h"
#include "platform/cad/db/AcDbBlockTable.h"
#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/AcDbObjectPointer.h"
#include "platform/cad/db/entities/AcDbBlockReference.h"
#include "platform/cad/db/entities/AcDbLine.h"
#include "platform/cad/ed/CommandStack.h"
#include "platform/cad/ed/Editor.h"
#include "platform/cad/ed/HostCommands.h"
#include "platform/cad/ed/InputSource.h"
#include "platform/cad/ed/ObjectSnap.h"
#include "platform/cad/ed/Prompts.h"
#include "platform/cad/ed/Selection.h"
#include "platform/cad/ed/ads.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace {

using cad::ed::Editor;

void pointCommand() {
    AcGePoint3d p;
    Editor::current().prompts().initget(0, "Justify Attach");
    Editor::current().prompts().getPoint(nullptr, "\nStart point: ", p);
}

// 100,000 commands of a script: a point request each, half of them a
// system variable typed as a command.
void BM_Script100kCommands(benchmark::State& state) {
    constexpr int kCommands = 100000;
    std::string script;
    for (int i = 0; i < kCommands / 2; ++i)
        script +=
            "BPOINT " + std::to_string(i % 100) + ",5\nLUPREC " + std::to_string(i % 8) + "\n";
    for (auto _ : state) {
        Editor editor;
        editor.setOutput([](std::string_view) {});
        cad::ed::registerHostCommands();
        cad::ed::CommandStack::instance().add("BENCH", "BPOINT", "BPOINT", 0, pointCommand);
        editor.input().appendSource(
            std::make_unique<cad::ed::TextSource>(script, cad::ed::SourceKind::Script));
        editor.run();
        benchmark::DoNotOptimize(editor.commandCount());
        if (editor.commandCount() != kCommands)
            state.SkipWithError("not every command ran");
    }
    state.counters["commands/s"] =
        benchmark::Counter(static_cast<double>(kCommands) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Script100kCommands)->Unit(benchmark::kMillisecond)->Iterations(3);

// A drawing of 1000 x 1000 short lines, one unit apart, built once.
struct MillionLines {
    MillionLines() {
        editor.setOutput([](std::string_view) {});
        AcDbDatabase& db = *editor.database();
        AcDbObjectPointer<AcDbBlockTableRecord> space(db.modelSpaceId(), AcDb::kForWrite);
        for (int x = 0; x < 1000; ++x)
            for (int y = 0; y < 1000; ++y) {
                auto* line = new AcDbLine(AcGePoint3d(x, y, 0), AcGePoint3d(x + 0.5, y + 0.25, 0));
                bench::checked(space->appendAcDbEntity(line), "append");
                line->close();
            }
        space.close();
        // The first query builds the index.
        editor.selection().pick(AcGePoint3d(0, 0, 0), 0.01);
    }
    Editor editor;
};

MillionLines& drawing() {
    static MillionLines lines;
    return lines;
}

void BM_PickIn1MEntities(benchmark::State& state) {
    cad::ed::Selection& sel = drawing().editor.selection();
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> cell(0, 999);
    double aperture = sel.aperture();
    std::size_t hits = 0;
    for (auto _ : state) {
        int x = cell(rng), y = cell(rng);
        AcDbObjectId id = sel.pick(AcGePoint3d(x + 0.25, y + 0.125, 0), aperture);
        hits += id.isNull() ? 0 : 1;
        benchmark::DoNotOptimize(id);
    }
    // The time per iteration is the time of one pick.
    if (hits != static_cast<std::size_t>(state.iterations()))
        state.SkipWithError("a pick on a line missed");
}
BENCHMARK(BM_PickIn1MEntities)->Unit(benchmark::kMicrosecond);

void BM_WindowIn1MEntities(benchmark::State& state) {
    cad::ed::Selection& sel = drawing().editor.selection();
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> cell(0, 989);
    std::size_t found = 0;
    for (auto _ : state) {
        int x = cell(rng), y = cell(rng);
        // A 10 x 10 window: about a hundred lines wholly inside.
        auto ids = sel.window(AcGePoint3d(x - 0.1, y - 0.1, 0), AcGePoint3d(x + 9.9, y + 9.9, 0),
                              cad::ed::WindowMode::Window);
        found += ids.size();
        benchmark::DoNotOptimize(ids.data());
    }
    state.counters["entities/window"] =
        static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WindowIn1MEntities)->Unit(benchmark::kMicrosecond);

// A walk over the whole drawing with ads_entnext, as a program lists it.
void BM_EntnextWalk1MEntities(benchmark::State& state) {
    drawing();
    std::size_t steps = 0;
    for (auto _ : state) {
        ads_name at, next;
        int rc = ads_entnext(nullptr, at);
        while (rc == RTNORM) {
            ++steps;
            rc = ads_entnext(at, next);
            at[0] = next[0];
            at[1] = next[1];
        }
    }
    if (steps != 1000000 * static_cast<std::size_t>(state.iterations()))
        state.SkipWithError("the walk did not visit every entity once");
    state.counters["ns/step"] = benchmark::Counter(
        static_cast<double>(steps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EntnextWalk1MEntities)->Unit(benchmark::kMillisecond)->Iterations(3);

// A block of n short lines on a square grid one unit apart, and one
// reference to it, turned and scaled, as the only entity of model space.
struct LargeBlock {
    explicit LargeBlock(int lines) {
        editor.setOutput([](std::string_view) {});
        AcDbDatabase& db = *editor.database();
        side = static_cast<int>(std::ceil(std::sqrt(lines)));
        auto* block = new AcDbBlockTableRecord;
        bench::checked(block->setName("GRID"), "block name");
        AcDbObjectId blockId;
        {
            AcDbObjectPointer<AcDbBlockTable> table(db.blockTableId(), AcDb::kForWrite);
            bench::checked(table->add(blockId, block), "add block");
        }
        for (int i = 0; i < lines; ++i) {
            int x = i % side, y = i / side;
            auto* line = new AcDbLine(AcGePoint3d(x, y, 0), AcGePoint3d(x + 0.5, y + 0.25, 0));
            bench::checked(block->appendAcDbEntity(line), "append to block");
            line->close();
        }
        block->close();
        auto* ref = new AcDbBlockReference(AcGePoint3d(100, 50, 0), blockId);
        ref->setRotation(0.5);
        ref->setScaleFactors(AcGeScale3d(2.0));
        AcDbObjectPointer<AcDbBlockTableRecord> space(db.modelSpaceId(), AcDb::kForWrite);
        bench::checked(space->appendAcDbEntity(ref), "append reference");
        ref->close();
        space.close();
        toWorld = AcGeMatrix3d::translation(AcGeVector3d(100, 50, 0)) *
                  AcGeMatrix3d::rotation(0.5, AcGeVector3d::kZAxis) * AcGeMatrix3d::scaling(2.0);
        editor.selection().pick(AcGePoint3d(0, 0, 0), 0.01);
    }
    Editor editor;
    int side = 0;
    AcGeMatrix3d toWorld;
};

// One drawing per size, shared by the benchmarks of that size.
LargeBlock& largeBlock(int lines) {
    static std::map<int, std::unique_ptr<LargeBlock>> drawings;
    std::unique_ptr<LargeBlock>& made = drawings[lines];
    if (!made)
        made = std::make_unique<LargeBlock>(lines);
    return *made;
}

// A point beside line i of the block, in the world.
AcGePoint3d besideLine(const LargeBlock& block, int i, double dx, double dy) {
    return block.toWorld * AcGePoint3d(i % block.side + dx, i / block.side + dy, 0);
}

// One snap (END, MID, CEN, INT and NEA) near the start of a random line of
// the block: the pointer resting over a reference to a large block.
void BM_SnapInLargeBlock(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    LargeBlock& block = largeBlock(lines);
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> line(0, lines - 1);
    const int modes = cad::ed::kSnapEnd | cad::ed::kSnapMid | cad::ed::kSnapCen |
                      cad::ed::kSnapInt | cad::ed::kSnapNea;
    std::size_t hits = 0;
    for (auto _ : state) {
        auto hit = cad::ed::snapPoint(block.editor.selection(),
                                      besideLine(block, line(rng), 0.02, 0.01), modes, 0.1);
        hits += hit ? 1 : 0;
        benchmark::DoNotOptimize(hit);
    }
    if (hits != static_cast<std::size_t>(state.iterations()))
        state.SkipWithError("a snap beside a line's end found nothing");
}
BENCHMARK(BM_SnapInLargeBlock)
    ->Arg(1000)
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.5);

// A pick near a random line of the block (the reference is what it finds).
void BM_PickInLargeBlock(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    LargeBlock& block = largeBlock(lines);
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> line(0, lines - 1);
    std::size_t hits = 0;
    for (auto _ : state) {
        AcDbObjectId id =
            block.editor.selection().pick(besideLine(block, line(rng), 0.25, 0.13), 0.05);
        hits += id.isNull() ? 0 : 1;
        benchmark::DoNotOptimize(id);
    }
    if (hits != static_cast<std::size_t>(state.iterations()))
        state.SkipWithError("a pick on a line of the block missed");
}
BENCHMARK(BM_PickInLargeBlock)
    ->Arg(1000)
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.5);

} // namespace

BENCHMARK_MAIN();
