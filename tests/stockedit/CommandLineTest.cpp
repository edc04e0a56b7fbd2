// The stock editor's command line: arguments joined, paths cut at the first
// ".mdb", quotes dropped, the messages for missing paths.
#include "stockedit/CommandLine.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    std::vector<std::string> arguments;
    const char* master;
    const char* user;
    const char* error;
};

const Case kCases[] = {
    {{"/data/BRQ3.MDB", "/home/ann/BRQ3CUST.MDB"}, "/data/BRQ3.MDB", "/home/ann/BRQ3CUST.MDB", ""},
    {{"\"/shop data/BRQ3.mdb\"", "\"/home/ann/my stock.mdb\""},
     "/shop data/BRQ3.mdb",
     "/home/ann/my stock.mdb",
     ""},
    // Blanks in paths given as separate words come back as single blanks.
    {{"/shop", "data/BRQ3.mdb", "/home/ann/my", "stock.mdb"},
     "/shop data/BRQ3.mdb",
     "/home/ann/my stock.mdb",
     ""},
    {{"/data/brq3.Mdb", "  /u/x.MDB  "}, "/data/brq3.Mdb", "/u/x.MDB", ""},
    {{"--ui", "text", "/data/BRQ3.MDB", "/u/c.mdb"}, "/data/BRQ3.MDB", "/u/c.mdb", ""},
    {{"--ui=qt", "a.mdb", "b.mdb"}, "a.mdb", "b.mdb", ""},
    // The first ".mdb" ends the master, whatever follows it.
    {{"/x.mdb.old/a.mdb", "b.mdb"}, "/x.mdb", "old/a.mdb b.mdb", ""},
    {{}, "", "", "Invalid Master Database Argument\n"},
    {{"--ui", "text"}, "", "", "Invalid Master Database Argument\n"},
    {{"/data/BRQ3"}, "", "", "Invalid Master Database Argument\n"},
    {{"/data/BRQ3.MDB"}, "/data/BRQ3.MDB", "", "Invalid User Database Argument\n"},
    {{"\"/data/BRQ3.MDB\"", "\"\""}, "/data/BRQ3.MDB", "", "Invalid User Database Argument\n"},
};

TEST(CommandLine, PathsAreCutFromTheJoinedArguments) {
    for (const Case& c : kCases) {
        std::string joined = stockedit::joinArguments(c.arguments);
        stockedit::CommandLine line = stockedit::parseCommandLine(joined);
        EXPECT_EQ(line.master, c.master) << joined;
        EXPECT_EQ(line.user, c.user) << joined;
        EXPECT_EQ(line.error, c.error) << joined;
    }
}

} // namespace
