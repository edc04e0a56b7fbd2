// File names resolved without regard to letter case, file attributes, and
// copying with replace.
#include "platform/win/Files.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

// GoogleTest builds a new fixture object for each test, so the files that SetUp writes and the
// modes or copies a test adds stay within its own m_dir. The names on disk mix upper and lower
// case, while the tests mostly ask for them in another spelling, which makes a plain
// case-sensitive lookup fail.
class WinFilesTest : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(m_dir / "Support" / "Fonts");
        writeFile(m_dir / "Support" / "Acad.RX", "C:\\TOOLS\\VISTAG13.ARX\n");
        // Two files whose names differ only in case need a case-sensitive file system. Their
        // contents tell them apart, so a test can see which one was opened.
        writeFile(m_dir / "Twins.txt", "mixed");
        writeFile(m_dir / "TWINS.TXT", "upper");
    }
    std::string at(const std::string& relative) const { return (m_dir / relative).string(); }
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    // The order is by byte value: "Fonts" comes before "acad_rx.bak" because capitals precede
    // small letters.
    std::vector<std::string> entries(const std::string& folder = "") const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir / folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir m_dir{"win-files"};
};

TEST_F(WinFilesTest, FileExistsWithoutRegardToCase) {
    EXPECT_TRUE(win::fileExists(at("support/ACAD.RX")));
    EXPECT_FALSE(win::fileExists(at("support/fonts"))) << "a folder is not a file";
    EXPECT_FALSE(win::fileExists(at("support/missing.rx")));
}

TEST_F(WinFilesTest, SearchesFoldersInOrderForAFileOfAnyCase) {
    std::filesystem::create_directories(m_dir / "First");
    writeFile(m_dir / "First" / "acadr13.lsp", "first");
    // The missing folder and the empty entry must be passed over without ending the search. The
    // root of the tree stands last, so "support/acad.rx" resolves there through its own folder
    // part.
    const std::vector<std::filesystem::path> path{m_dir / "Missing", m_dir / "First", "",
                                                  m_dir / "Support", m_dir.path()};
    EXPECT_EQ(win::findOnSearchPath("ACAD.rx", path), m_dir / "Support" / "Acad.RX");
    EXPECT_EQ(win::findOnSearchPath("ACADR13.LSP", path), m_dir / "First" / "acadr13.lsp");
    EXPECT_EQ(win::findOnSearchPath("support/acad.rx", path), m_dir / "Support" / "Acad.RX");
    EXPECT_EQ(win::findOnSearchPath("Fonts", path), std::nullopt) << "a folder is not a file";
    EXPECT_EQ(win::findOnSearchPath("acad.exe", path), std::nullopt);
    // A full path needs no list at all, and the result carries the spelling on disk, not the one
    // asked for.
    EXPECT_EQ(win::findOnSearchPath(at("SUPPORT/ACAD.RX"), {}), m_dir / "Support" / "Acad.RX");

    // The current folder counts only when the list names it.
    auto previous = std::filesystem::current_path();
    std::filesystem::current_path(m_dir / "First");
    EXPECT_EQ(win::findOnSearchPath("acadr13.lsp", {m_dir / "Support"}), std::nullopt);
    std::filesystem::current_path(previous);
}

TEST_F(WinFilesTest, AttributesTellFoldersReadOnlyAndMissingEntries) {
    EXPECT_EQ(GetFileAttributes(at("support/acad.rx").c_str()), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(GetFileAttributes(at("SUPPORT").c_str()), FILE_ATTRIBUTE_DIRECTORY);
    // Mode 0444 takes away the write permission, which turns the earlier FILE_ATTRIBUTE_NORMAL
    // into FILE_ATTRIBUTE_READONLY.
    ASSERT_EQ(chmod(at("Support/Acad.RX").c_str(), 0444), 0);
    EXPECT_EQ(GetFileAttributes(at("Support/Acad.RX").c_str()), FILE_ATTRIBUTE_READONLY);

    // The return value is the same for both misses. Only the last error tells a missing file in an
    // existing folder from a missing folder.
    EXPECT_EQ(GetFileAttributes(at("Support/missing.rx").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GetFileAttributes(at("Missing/acad.rx").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(GetFileAttributes(""), INVALID_FILE_ATTRIBUTES);
}

TEST_F(WinFilesTest, CopiesReplacingTheDestinationWhole) {
    // The old text has 40 bytes and the new one 22, so a copy that overwrote without truncating
    // would leave 18 old bytes at the end.
    writeFile(at("Support/acad_rx.bak"), "old backup, longer than the new content\n");
    ASSERT_EQ(chmod(at("Support/Acad.RX").c_str(), 0640), 0);
    // The destination is named in another case; the existing file is the one replaced.
    EXPECT_TRUE(CopyFile(at("support/acad.rx").c_str(), at("Support/ACAD_RX.BAK").c_str(), FALSE));
    EXPECT_EQ(readFile(at("Support/acad_rx.bak")), "C:\\TOOLS\\VISTAG13.ARX\n");
    struct stat info {};
    ASSERT_EQ(stat(at("Support/acad_rx.bak").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u) << "the copy takes the source's permission bits";
    EXPECT_EQ(entries("Support"), (std::vector<std::string>{"Acad.RX", "Fonts", "acad_rx.bak"}));

    // With TRUE the copy is refused only when the destination exists, and new.txt does not.
    // Reading "mixed" shows that the exact spelling wins over TWINS.TXT.
    EXPECT_TRUE(CopyFile(at("Twins.txt").c_str(), at("Support/new.txt").c_str(), TRUE));
    EXPECT_EQ(readFile(at("Support/new.txt")), "mixed");
}

TEST_F(WinFilesTest, CopyRefusalsLeaveTheDestinationAlone) {
    writeFile(at("Support/kept.txt"), "kept");
    struct Case {
        std::string from;
        std::string to;
        BOOL failIfExists;
        LONG error;
    };
    const Case cases[] = {
        {at("Twins.txt"), at("Support/kept.txt"), TRUE, ERROR_FILE_EXISTS},
        {at("Missing.txt"), at("Support/kept.txt"), FALSE, ERROR_FILE_NOT_FOUND},
        {at("Support"), at("Support/kept.txt"), FALSE, ERROR_ACCESS_DENIED},
        {at("Twins.txt"), at("Support/Fonts"), FALSE, ERROR_ACCESS_DENIED},
        {at("Twins.txt"), at("Missing/kept.txt"), FALSE, ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        // Two neighbouring rows expect ERROR_ACCESS_DENIED. Without the reset, the code left by
        // the first could satisfy the second.
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(CopyFile(c.from.c_str(), c.to.c_str(), c.failIfExists))
            << c.from << " " << c.to;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.error)) << c.from << " " << c.to;
    }
    // This comes after the loop so that the rows above are refused for their own reasons and not
    // because kept.txt is read-only.
    ASSERT_EQ(chmod(at("Support/kept.txt").c_str(), 0444), 0);
    EXPECT_FALSE(CopyFile(at("Twins.txt").c_str(), at("Support/kept.txt").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(readFile(at("Support/kept.txt")), "kept");
    EXPECT_EQ(entries("Support"), (std::vector<std::string>{"Acad.RX", "Fonts", "kept.txt"}))
        << "a refused copy left a file behind";
}

} // namespace
