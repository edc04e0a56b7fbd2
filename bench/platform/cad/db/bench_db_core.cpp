// Figures of the database core: opening and closing, dictionary lookups in a
// large dictionary, appending a million entities, and the memory each costs.
#include "bench/Checked.h"
#include "platform/cad/db/db.h"
#include "platform/cad/db/entities/AcDbLine.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

/// The smallest useful entity: a point, as a plain line end would be.
class BenchPoint : public AcDbEntity {
    ACRX_DECLARE_MEMBERS(BenchPoint);

public:
    double x = 0.0, y = 0.0, z = 0.0;
};
ACRX_DXF_DEFINE_MEMBERS(BenchPoint, AcDbEntity, 0, BENCHPOINT, "Bench")

std::size_t heapInUse() {
    return mallinfo2().uordblks;
}

void BM_OpenCloseForRead(benchmark::State& state) {
    AcDbDatabase db;
    AcDbBlockTableRecord* ms = nullptr;
    bench::checked(acdbOpenObject(ms, db.modelSpaceId(), AcDb::kForWrite), "open model space");
    auto* ent = new BenchPoint();
    AcDbObjectId id;
    bench::checked(ms->appendAcDbEntity(id, ent), "append");
    ent->close();
    ms->close();
    for (auto _ : state) {
        AcDbObject* obj = nullptr;
        bench::checked(acdbOpenAcDbObject(obj, id, AcDb::kForRead), "open for read");
        benchmark::DoNotOptimize(obj);
        obj->close();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OpenCloseForRead);

void BM_OpenCloseForWriteWithoutChange(benchmark::State& state) {
    AcDbDatabase db;
    const AcDbObjectId id = db.namedObjectsDictionaryId();
    for (auto _ : state) {
        AcDbObject* obj = nullptr;
        bench::checked(acdbOpenAcDbObject(obj, id, AcDb::kForWrite), "open for write");
        obj->close();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OpenCloseForWriteWithoutChange);

std::string keyOf(int i) {
    char buf[32];
    std::snprintf(buf, sizeof(buf), "Entry%06d", i);
    return buf;
}

void BM_DictionaryLookup(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    AcDbDatabase db;
    AcDbDictionary* nod = nullptr;
    bench::checked(db.getNamedObjectsDictionary(nod, AcDb::kForWrite), "open named objects");
    auto* dict = new AcDbDictionary();
    AcDbObjectId dictId;
    bench::checked(nod->setAt("BENCH", dict, dictId), "add dictionary");
    nod->close();
    for (int i = 0; i < n; ++i) {
        auto* entry = new AcDbDictionary();
        AcDbObjectId id;
        bench::checked(dict->setAt(keyOf(i).c_str(), entry, id), "add entry");
        entry->close();
    }
    dict->close();
    std::vector<std::string> keys;
    std::mt19937 rng(42);
    for (int i = 0; i < 4096; ++i)
        keys.push_back(keyOf(static_cast<int>(rng() % static_cast<unsigned>(n))));
    bench::checked(acdbOpenObject(dict, dictId, AcDb::kForRead), "open dictionary");
    std::size_t k = 0;
    for (auto _ : state) {
        AcDbObjectId id;
        bench::checked(dict->getAt(keys[k++ & 4095].c_str(), id), "look up");
        benchmark::DoNotOptimize(id);
    }
    dict->close();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DictionaryLookup)->Arg(100000);

void BM_DictionaryAnonymousAppend(benchmark::State& state) {
    for (auto _ : state) {
        AcDbDatabase db;
        AcDbDictionary* nod = nullptr;
        bench::checked(db.getNamedObjectsDictionary(nod, AcDb::kForWrite), "open named objects");
        for (int i = 0; i < state.range(0); ++i) {
            auto* entry = new AcDbDictionary();
            AcDbObjectId id;
            bench::checked(nod->setAt("*", entry, id), "add anonymous entry");
            entry->close();
        }
        nod->close();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DictionaryAnonymousAppend)->Arg(100000)->Unit(benchmark::kMillisecond);

// One iteration appends a million entities to model space, each opened,
// appended and closed as a command would; the heap it took, divided by the
// count, is the memory per entity (object, id stub, handle index, the
// block's id list).
void BM_AppendMillionEntities(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    double bytesPerEntity = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto db = std::make_unique<AcDbDatabase>();
        // The core's own cost: what an undo engine keeps per append is its
        // figure, not this one.
        db->disableUndoRecording(true);
        const std::size_t before = heapInUse();
        state.ResumeTiming();
        AcDbBlockTableRecord* ms = nullptr;
        bench::checked(acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForWrite), "open model space");
        for (int i = 0; i < n; ++i) {
            auto* ent = new BenchPoint();
            ent->x = i;
            bench::checked(ms->appendAcDbEntity(ent), "append");
            ent->close();
        }
        ms->close();
        state.PauseTiming();
        bytesPerEntity = static_cast<double>(heapInUse() - before) / n;
        db.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["bytes/entity"] = bytesPerEntity;
    state.counters["sizeof(entity)"] = static_cast<double>(sizeof(BenchPoint));
}
BENCHMARK(BM_AppendMillionEntities)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same with the drawing's own line entity.
void BM_AppendMillionLines(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    double bytesPerEntity = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto db = std::make_unique<AcDbDatabase>();
        // The core's own cost: what an undo engine keeps per append is its
        // figure, not this one.
        db->disableUndoRecording(true);
        const std::size_t before = heapInUse();
        state.ResumeTiming();
        AcDbBlockTableRecord* ms = nullptr;
        bench::checked(acdbOpenObject(ms, db->modelSpaceId(), AcDb::kForWrite), "open model space");
        for (int i = 0; i < n; ++i) {
            auto* line = new AcDbLine(AcGePoint3d(i, 0, 0), AcGePoint3d(i, 1, 0));
            bench::checked(ms->appendAcDbEntity(line), "append");
            line->close();
        }
        ms->close();
        state.PauseTiming();
        bytesPerEntity = static_cast<double>(heapInUse() - before) / n;
        db.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["bytes/entity"] = bytesPerEntity;
    state.counters["sizeof(entity)"] = static_cast<double>(sizeof(AcDbLine));
}
BENCHMARK(BM_AppendMillionLines)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
