// Figures of the drawing database at scale: appending a million texts (and
// the memory each one costs), and saving and loading a drawing of a million
// entities in the native format and, beside it, in DXF.
#include "platform/cad/db/db.h"
#include "platform/cad/db/entities/entities.h"
#include "platform/cad/dxf/Dxf.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kEntities = 1'000'000;

/// Resident memory of the process in bytes.
double residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

/// Appends n entities, alternating texts and lines, to model space.
void fill(AcDbDatabase& db, int n, bool textsOnly) {
    AcDbBlockTableRecord* model = nullptr;
    acdbOpenObject(model, db.modelSpaceId(), AcDb::kForWrite);
    for (int i = 0; i < n; ++i) {
        AcDbEntity* entity;
        if (textsOnly || i % 2 == 0)
            entity = new AcDbText(AcGePoint3d(i % 1000, i / 1000, 0), "PART-1234",
                                  AcDbObjectId::kNull, 2.5);
        else
            entity = new AcDbLine(AcGePoint3d(i, 0, 0), AcGePoint3d(i, 10, 0));
        model->appendAcDbEntity(entity);
        entity->close();
    }
    model->close();
}

std::filesystem::path scratchFile() {
    return std::filesystem::temp_directory_path() /
           ("bench-native-" + std::to_string(getpid()) + ".dwg");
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

void BM_NativeSave(benchmark::State& state) {
    AcDbDatabase db;
    fill(db, kEntities, false);
    auto path = scratchFile();
    for (auto _ : state) {
        if (db.saveAs(path.c_str()) != Acad::eOk)
            state.SkipWithError(db.lastFileError());
    }
    double size = static_cast<double>(std::filesystem::file_size(path));
    state.counters["MB"] = size / 1e6;
    state.counters["MB_per_s"] =
        benchmark::Counter(size * state.iterations() / 1e6, benchmark::Counter::kIsRate);
    std::filesystem::remove(path);
    std::filesystem::path bak = path;
    std::filesystem::remove(bak.replace_extension(".bak"));
}
BENCHMARK(BM_NativeSave)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NativeLoad(benchmark::State& state) {
    auto path = scratchFile();
    {
        AcDbDatabase db;
        fill(db, kEntities, false);
        db.saveAs(path.c_str());
    }
    double size = static_cast<double>(std::filesystem::file_size(path));
    for (auto _ : state) {
        auto db = std::make_unique<AcDbDatabase>(false);
        if (db->readDwgFile(path.c_str()) != Acad::eOk)
            state.SkipWithError(db->lastFileError());
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
    state.counters["MB"] = size / 1e6;
    state.counters["MB_per_s"] =
        benchmark::Counter(size * state.iterations() / 1e6, benchmark::Counter::kIsRate);
    std::filesystem::remove(path);
}
BENCHMARK(BM_NativeLoad)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same drawing through DXF, the format the native one must beat.
void BM_DxfSave(benchmark::State& state) {
    AcDbDatabase db;
    fill(db, kEntities, false);
    std::filesystem::path path = scratchFile().replace_extension(".dxf");
    for (auto _ : state) {
        cad::dxf::DxfReport report = cad::dxf::writeDxf(db, path);
        if (!report.ok)
            state.SkipWithError(report.message.c_str());
    }
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    std::filesystem::remove(path);
}
BENCHMARK(BM_DxfSave)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DxfLoad(benchmark::State& state) {
    std::filesystem::path path = scratchFile().replace_extension(".dxf");
    {
        AcDbDatabase db;
        fill(db, kEntities, false);
        (void)cad::dxf::writeDxf(db, path);
    }
    for (auto _ : state) {
        cad::dxf::DxfReport report;
        std::unique_ptr<AcDbDatabase> db = cad::dxf::loadDxf(path, report);
        if (!db)
            state.SkipWithError(report.message.c_str());
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    std::filesystem::remove(path);
}
BENCHMARK(BM_DxfLoad)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
