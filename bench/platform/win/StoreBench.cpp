// Cost of the settings stores: a registry value and a profile key read and
// written, on a small store like a plug-in's and on a large one. Every write
// is a locked read-modify-write with fsync and rename, so writes measure the
// disk's flush time as much as the code.
#include "platform/win/Profile.h"
#include "platform/win/winreg.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "bench-win-XXXXXX").string();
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

void writeValue(const std::string& keyPath, const std::string& name, const std::string& value) {
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                       KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueEx(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.data()),
                  static_cast<DWORD>(value.size()));
    RegCloseKey(key);
}

/// A store with range(0) keys of four values each, beside the plug-in's key.
void fillStore(const ScratchFolder& folder, int keys) {
    setenv("CADHOST_REGISTRY", (folder.path() / "registry").c_str(), 1);
    for (int i = 0; i < keys; ++i)
        for (const char* name : {"DataPath", "Include Leader", "Category", "Description"})
            writeValue("SOFTWARE\\Bench\\Key" + std::to_string(i), name, "a typical setting value");
    writeValue("SOFTWARE\\QELT, Inc.\\QeltLdr", "Category", "HOLES");
}

void BM_RegistryRead(benchmark::State& state) {
    ScratchFolder folder;
    fillStore(folder, static_cast<int>(state.range(0)));
    BYTE buffer[255];
    for (auto _ : state) {
        HKEY key = nullptr;
        RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\QELT, Inc.\\QeltLdr", 0, KEY_READ, &key);
        DWORD size = 254;
        LONG status = RegQueryValueEx(key, "Category", nullptr, nullptr, buffer, &size);
        RegCloseKey(key);
        benchmark::DoNotOptimize(status);
    }
    state.counters["keys"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_RegistryRead)->Arg(2)->Arg(1000);

void BM_RegistryWrite(benchmark::State& state) {
    ScratchFolder folder;
    fillStore(folder, static_cast<int>(state.range(0)));
    int round = 0;
    for (auto _ : state)
        writeValue("SOFTWARE\\QELT, Inc.\\QeltLdr", "Category", std::to_string(round++));
    state.counters["keys"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_RegistryWrite)->Arg(2)->Arg(1000)->Unit(benchmark::kMicrosecond);

/// A profile file of range(0) sections of five keys, the key read last.
std::string fillProfile(const ScratchFolder& folder, int sections) {
    std::string file = (folder.path() / "Vistag.Ini").string();
    std::ofstream out(file);
    for (int i = 0; i < sections; ++i) {
        out << "; section " << i << "\n[Section" << i << "]\n";
        for (const char* key : {"Prefix", "Suffix", "IncludeExt", "IncludePath", "Offset"})
            out << key << "=\"value of " << key << "\"\n";
    }
    out << "[ObjectSettings]\nTextSize=2.500000\n";
    return file;
}

void BM_ProfileRead(benchmark::State& state) {
    ScratchFolder folder;
    std::string file = fillProfile(folder, static_cast<int>(state.range(0)));
    char buffer[512];
    for (auto _ : state)
        benchmark::DoNotOptimize(GetPrivateProfileString("objectsettings", "textsize", "ERROR",
                                                         buffer, sizeof buffer, file.c_str()));
    state.counters["sections"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ProfileRead)->Arg(7)->Arg(1000);

void BM_ProfileWrite(benchmark::State& state) {
    ScratchFolder folder;
    std::string file = fillProfile(folder, static_cast<int>(state.range(0)));
    int round = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(WritePrivateProfileString(
            "ObjectSettings", "TextSize", std::to_string(round++).c_str(), file.c_str()));
    state.counters["sections"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ProfileWrite)->Arg(7)->Arg(1000)->Unit(benchmark::kMicrosecond);

/// Four processes writing range(0) distinct keys each into one profile file
/// at once; "kept" counts the values found afterwards (all of them, since
/// every write holds the file's lock).
// Built by appending: GCC 12 warns falsely (-Wrestrict) on a chain of
// string concatenations that starts with a literal.
std::string keyOf(int writer, int i) {
    std::string key = "W";
    key += std::to_string(writer);
    key += 'K';
    key += std::to_string(i);
    return key;
}

void BM_ProfileFourWriters(benchmark::State& state) {
    constexpr int kWriters = 4;
    const int keysEach = static_cast<int>(state.range(0));
    double kept = 0;
    for (auto _ : state) {
        ScratchFolder folder;
        std::string file = (folder.path() / "Vistag.Ini").string();
        std::vector<pid_t> children;
        for (int writer = 0; writer < kWriters; ++writer) {
            pid_t child = fork();
            if (child == 0) {
                for (int i = 0; i < keysEach; ++i) {
                    std::string key = keyOf(writer, i);
                    WritePrivateProfileString("Keys", key.c_str(), "1", file.c_str());
                }
                _exit(0);
            }
            children.push_back(child);
        }
        for (pid_t child : children)
            waitpid(child, nullptr, 0);
        kept = 0;
        for (int writer = 0; writer < kWriters; ++writer)
            for (int i = 0; i < keysEach; ++i) {
                std::string key = keyOf(writer, i);
                kept += GetPrivateProfileInt("Keys", key.c_str(), 0, file.c_str());
            }
    }
    state.counters["kept"] = kept;
    state.counters["written"] = kWriters * keysEach;
}
BENCHMARK(BM_ProfileFourWriters)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
