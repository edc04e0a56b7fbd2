// jetscript: builds a database from SQL scripts, as the sample databases are
// built from the examples' .sql files, with the layer's rules (declared text
// sizes enforced, all of a script or none of it).
//
//   jetscript [--replace] DATABASE SCRIPT...
//
// A missing DATABASE is created (general locale, Jet 3.0 version); with
// --replace an existing one is removed first. Each script runs as one
// transaction. When a script fails, the message (naming the script) goes to
// standard error, a database this run created is removed again, and the exit
// status is 1; bad arguments give 2.
#include "platform/jet/DaoException.h"
#include "platform/jet/Database.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

int usage() {
    std::fprintf(stderr, "usage: jetscript [--replace] DATABASE SCRIPT...\n");
    return 2;
}

void removeDatabase(const std::string& path) {
    std::error_code ignored;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        std::filesystem::remove(path + suffix, ignored);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    bool replace = !args.empty() && args.front() == "--replace";
    if (replace)
        args.erase(args.begin());
    if (args.size() < 2)
        return usage();
    const std::string path = args.front();

    bool created = false;
    jet::Database db;
    // The script being run, so a failure says which of several it was.
    std::string running;
    try {
        if (replace)
            removeDatabase(path);
        if (std::filesystem::exists(path)) {
            db.open(path);
        } else {
            db.create(path);
            created = true;
        }
        for (std::size_t i = 1; i < args.size(); ++i) {
            std::ifstream in(args[i], std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "jetscript: cannot read the script '%s'\n", args[i].c_str());
                db.close();
                if (created)
                    removeDatabase(path);
                return 1;
            }
            std::ostringstream text;
            text << in.rdbuf();
            running = args[i];
            db.executeScript(text.str());
            running.clear();
        }
    } catch (const jet::DaoException& error) {
        if (running.empty())
            std::fprintf(stderr, "jetscript: %s\n", error.description().c_str());
        else
            std::fprintf(stderr, "jetscript: %s: %s\n", running.c_str(),
                         error.description().c_str());
        db.close();
        if (created)
            removeDatabase(path);
        return 1;
    }
    return 0;
}
