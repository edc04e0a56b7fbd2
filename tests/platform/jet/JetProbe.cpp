// A second process for the database layer's tests. Commands:
//   jet_probe open-write PATH
//       opens the file for writing; prints "ok" or "error CODE DESCRIPTION"
//   jet_probe insert PATH VALUE TIMEOUT_MS
//       opens the file, prints "ready", inserts VALUE into table t (column v)
//       waiting up to TIMEOUT_MS for a lock, and prints "ok MS" with the
//       milliseconds the insert took, or "error CODE DESCRIPTION"
// Exits 0 on success, 1 on a database error, 2 on bad arguments.
#include "platform/jet/DaoException.h"
#include "platform/jet/Database.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int report(const jet::DaoException& error) {
    std::printf("error %ld %s\n", static_cast<long>(error.code()), error.description().c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    std::string command = argv[1];
    std::string path = argv[2];
    try {
        if (command == "open-write" && argc == 3) {
            jet::Database db;
            db.open(path);
            std::printf("ok\n");
            return 0;
        }
        if (command == "insert" && argc == 5) {
            jet::DatabaseOptions options;
            options.busyTimeout = std::chrono::milliseconds(std::atol(argv[4]));
            jet::Database db;
            db.open(path, jet::OpenMode::Shared, jet::Access::ReadWrite, options);
            std::printf("ready\n");
            std::fflush(stdout);
            auto start = std::chrono::steady_clock::now();
            db.execute("INSERT INTO t (v) VALUES (?)", {argv[3]});
            auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start);
            std::printf("ok %lld\n", static_cast<long long>(waited.count()));
            return 0;
        }
    } catch (const jet::DaoException& error) {
        return report(error);
    }
    return 2;
}
