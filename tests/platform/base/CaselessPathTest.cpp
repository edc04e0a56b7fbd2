// Caseless lookup of paths and the one tie rule between several matches.
#include "platform/base/CaselessPath.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using testing_support::TempDir;
using testing_support::writeFile;

namespace {

namespace fs = std::filesystem;

class CaselessPathTest : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(m_dir / "Support" / "Fonts");
        writeFile(m_dir / "Support" / "Acad.RX", "C:\\TOOLS\\VISTAG13.ARX\n");
        writeFile(m_dir / "Twins.txt", "mixed");
        writeFile(m_dir / "TWINS.TXT", "upper");
        // A folder that sorts before the file of the same name: a lookup of
        // a file must not stop at it, nor a lookup of a folder at the file.
        fs::create_directories(m_dir / "HELP.HLP");
        writeFile(m_dir / "help.hlp", "help");
        writeFile(m_dir / "DATA", "a file");
        fs::create_directories(m_dir / "data");
        writeFile(m_dir / "data" / "notes.mdb", "notes");
    }
    fs::path at(const std::string& relative) const { return m_dir / relative; }

    TempDir m_dir{"caseless"};
};

TEST_F(CaselessPathTest, ResolvesEachComponentByTheTieRule) {
    struct Case {
        const char* asked;
        base::EntryKind kind;
        const char* found;
    };
    using base::EntryKind;
    const Case cases[] = {
        {"Support/Acad.RX", EntryKind::Any, "Support/Acad.RX"},
        {"SUPPORT/acad.rx", EntryKind::Any, "Support/Acad.RX"},
        {"support/fonts", EntryKind::Any, "Support/Fonts"},
        // A new name in a matched folder keeps its spelling: it can be created there.
        {"SUPPORT/acad_rx.bak", EntryKind::Any, "Support/acad_rx.bak"},
        // From the first component that matches nothing, the rest stays as asked.
        {"Nowhere/ACAD.RX", EntryKind::Any, "Nowhere/ACAD.RX"},
        // Several candidates: the exact name first, else the first in byte order.
        {"twins.txt", EntryKind::Any, "TWINS.TXT"},
        {"Twins.txt", EntryKind::Any, "Twins.txt"},
        {"Support/../support/ACAD.RX", EntryKind::Any, "Support/../Support/Acad.RX"},
        // Only entries of the wanted kind take part.
        {"Help.hlp", EntryKind::Any, "HELP.HLP"},
        {"Help.hlp", EntryKind::RegularFile, "help.hlp"},
        {"HELP.HLP", EntryKind::RegularFile, "help.hlp"},
        {"Data/NOTES.MDB", EntryKind::RegularFile, "data/notes.mdb"},
        {"DATA/notes.mdb", EntryKind::Any, "data/notes.mdb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(base::resolveCaseless(at(c.asked), c.kind), at(c.found)) << c.asked;
}

TEST_F(CaselessPathTest, FindsOneEntryOfAFolder) {
    using base::EntryKind;
    EXPECT_EQ(base::findCaseless(m_dir.path(), "TWINS.txt"), at("TWINS.TXT"));
    EXPECT_EQ(base::findCaseless(m_dir.path(), "help.HLP", EntryKind::RegularFile), at("help.hlp"));
    EXPECT_EQ(base::findCaseless(m_dir.path() / "Support", "FONTS", EntryKind::RegularFile),
              std::nullopt)
        << "a folder is not a file";
    EXPECT_EQ(base::findCaseless(m_dir.path(), "missing.txt"), std::nullopt);
    EXPECT_EQ(base::findCaseless(m_dir.path(), ""), std::nullopt);

    // The current folder when none is given, with the name as found.
    auto previous = fs::current_path();
    fs::current_path(m_dir.path() / "Support");
    auto found = base::findCaseless("", "ACAD.rx", EntryKind::RegularFile);
    fs::current_path(previous);
    EXPECT_EQ(found, fs::path("Acad.RX"));
}

} // namespace
