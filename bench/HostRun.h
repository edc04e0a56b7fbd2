// Whole-program benchmarks: a scratch folder that is the run's CADHOST_HOME
// and working folder, and the seconds (wall or processor) one cadhost run
// of a script takes (the cadhost built beside the benchmark program).
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <system_error>
#include <unistd.h>

namespace bench_support {

inline std::filesystem::path hostProgram() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "cadhost";
}

/// A fresh folder under /tmp, removed with everything in it at the end;
/// its "home" subfolder is CADHOST_HOME meanwhile.
struct Scratch {
    std::filesystem::path dir;
    Scratch() {
        char pattern[] = "/tmp/qelt-bench-XXXXXX";
        dir = mkdtemp(pattern);
        setenv("CADHOST_HOME", (dir / "home").c_str(), 1);
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
};

/// Seconds of one cadhost run of the script in the scratch folder; -1 when
/// the run fails.
/// Processor seconds (user and system) of one cadhost run of the script in
/// the scratch folder, with `args` after the script (a drawing to open);
/// -1 when the run fails. Steadier than wall time on a loaded machine.
inline double runCpuSeconds(const Scratch& scratch, const std::string& script,
                            const std::string& args = "") {
    const std::filesystem::path file = scratch.dir / "bench.scr";
    std::ofstream(file) << script;
    const std::string cmd = "cd '" + scratch.dir.string() + "' && '" + hostProgram().string() +
                            "' --ui text -b '" + file.string() + "' " + args + " >/dev/null 2>&1";
    auto cpu = [] {
        rusage usage{};
        getrusage(RUSAGE_CHILDREN, &usage);
        return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
               (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    };
    const double before = cpu();
    if (std::system(cmd.c_str()) != 0)
        return -1.0;
    return cpu() - before;
}

inline double runSeconds(const Scratch& scratch, const std::string& script) {
    const std::filesystem::path file = scratch.dir / "bench.scr";
    std::ofstream(file) << script;
    const std::string cmd = "cd '" + scratch.dir.string() + "' && '" + hostProgram().string() +
                            "' --ui text -b '" + file.string() + "' >/dev/null 2>&1";
    auto start = std::chrono::steady_clock::now();
    int rc = std::system(cmd.c_str());
    auto end = std::chrono::steady_clock::now();
    if (rc != 0)
        return -1.0;
    return std::chrono::duration<double>(end - start).count();
}

} // namespace bench_support
