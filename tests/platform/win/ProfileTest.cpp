// The profile-string functions: the Windows reading rules, the return values
// when the buffer is too small, and writing that changes one line in place.
#include "platform/win/Profile.h"

#include "platform/base/AtomicFile.h"
#include "platform/win/SettingsReport.h"

#include "tests/platform/win/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

// The text holds one example of each reading rule: a line before the first section, a quoted value
// with a trailing blank, an empty value, blanks around key and value, and an unclosed quote. The
// remark that closes [DwgName] shows where a new key is inserted. Several tests compare the whole
// file byte for byte, so a change here must be repeated in them.
const char* const kSettings = "orphan=before any section\n"
                              "; settings of the plot stamps\n"
                              "[Preferences]\n"
                              "StartUp=TRUE\n"
                              "\n"
                              "[DwgName]\n"
                              "Prefix=\"DWG NAME: \"\n"
                              "Suffix=\n"
                              "  IncludeExt = true  \n"
                              "Label='single quoted'\n"
                              "Open=\"not closed\n"
                              "; closing remark of the section\n"
                              "[ModTime]\n"
                              "DateFormat=4x\n";

// Each test has its own folder, and the settings file does not exist until writeSettings is
// called. Tests of a missing or newly created file rely on that by leaving the call out.
class WinProfileTest : public testing::Test {
protected:
    // The full path keeps the lookup in the test's folder, since a bare name would be resolved in
    // the user folder.
    std::string file() const { return (m_dir / "Vistag.Ini").string(); }
    void writeSettings(const std::string& text = kSettings) const { writeFile(file(), text); }
    // The result is cut by the returned count and not at the first NUL, so lists of names with
    // NULs between them come back whole. A wrong count therefore shows up as a wrong string.
    std::string read(const char* section, const char* key, const char* fallback,
                     DWORD* returned = nullptr, DWORD size = 512) const {
        // The filler byte is not NUL, so a terminator or character that the call failed to write
        // does not pass unnoticed.
        std::string buffer(size, '\x7f');
        DWORD count =
            GetPrivateProfileString(section, key, fallback, buffer.data(), size, file().c_str());
        if (returned)
            *returned = count;
        return buffer.substr(0, count);
    }
    // The listing includes hidden files, so the lock file appears in it. Its leading dot sorts
    // before the letters.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir m_dir{"win-profile"};
};

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
// The fallback may be null, but expected may not, because a std::string is built from it.
struct ReadCase {
    const char* name;
    const char* section;
    const char* key;
    const char* fallback;
    const char* expected;
};

class WinProfileReadTest : public WinProfileTest, public testing::WithParamInterface<ReadCase> {};

// The count must equal the length of the value without its terminating NUL, after quotes and outer
// blanks have been removed.
TEST_P(WinProfileReadTest, ReadsByTheWindowsRules) {
    writeSettings();
    const ReadCase& c = GetParam();
    DWORD count = 0;
    std::string value = read(c.section, c.key, c.fallback, &count);
    EXPECT_EQ(value, c.expected);
    EXPECT_EQ(count, std::string(c.expected).size());
}

// The fallback "ERROR" in most rows separates the two ways of finding nothing: an empty value that
// is present gives "", a missing key gives "ERROR".
INSTANTIATE_TEST_SUITE_P(
    WinRules, WinProfileReadTest,
    testing::Values(
        // Quotes go, the blank inside them stays.
        ReadCase{"QuotesStripped", "DwgName", "Prefix", "ERROR", "DWG NAME: "},
        // Names ignore letter case.
        ReadCase{"NamesIgnoreCase", "dwgNAME", "PREFIX", "ERROR", "DWG NAME: "},
        // Blanks around the key, the "=" and the value are not part of them.
        ReadCase{"BlanksTrimmed", "DwgName", "IncludeExt", "ERROR", "true"},
        ReadCase{"SingleQuotes", "DwgName", "Label", "ERROR", "single quoted"},
        ReadCase{"UnmatchedQuoteKept", "DwgName", "Open", "ERROR", "\"not closed"},
        // A key that is present with an empty value is not missing.
        ReadCase{"EmptyValueIsPresent", "DwgName", "Suffix", "ERROR", ""},
        ReadCase{"MissingKeyGivesFallback", "DwgName", "Offset", "ERROR", "ERROR"},
        ReadCase{"MissingSectionGivesFallback", "Nowhere", "Prefix", "ERROR", "ERROR"},
        // Lines before the first section belong to none.
        ReadCase{"LinesBeforeSectionsIgnored", "", "orphan", "ERROR", "ERROR"},
        // The fallback loses its trailing blanks; a null one is empty.
        ReadCase{"FallbackLosesTrailingBlanks", "DwgName", "Offset", "0.5  ", "0.5"},
        ReadCase{"NullFallbackIsEmpty", "DwgName", "Offset", nullptr, ""},
        ReadCase{"ValueAsWritten", "ModTime", "DateFormat", "ERROR", "4x"}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST_F(WinProfileTest, MissingFileGivesTheFallback) {
    DWORD count = 0;
    EXPECT_EQ(read("DwgName", "Prefix", "ERROR", &count), "ERROR");
    EXPECT_EQ(count, 5u);
    // The integer function returns its default for a missing file too. Neither read may create the
    // file, as the next line checks.
    EXPECT_EQ(GetPrivateProfileInt("ModTime", "DateFormat", 7, file().c_str()), 7u);
    EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(WinProfileTest, ListsSectionAndKeyNamesEndedByTwoNuls) {
    writeSettings();
    DWORD count = 0;
    std::string sections = read(nullptr, nullptr, "unused", &count);
    // The length is given because the literal contains NULs: 11 + 7 + 7 letters and one NUL after
    // each of the three names make 28. The count covers these NULs but not the second one that
    // ends the list.
    EXPECT_EQ(sections, std::string("Preferences\0DwgName\0ModTime\0", 28));
    EXPECT_EQ(count, 28u);

    // This buffer is read directly because the helper cuts at the count and would drop the final
    // NUL. Five names with their NULs take 7 + 7 + 11 + 6 + 5 = 36 bytes, and the closing NUL
    // makes 37. Suffix is listed although its value is empty, and the comment line is not.
    std::string buffer(64, '\x7f');
    count =
        GetPrivateProfileString("DWGNAME", nullptr, "unused", buffer.data(), 64, file().c_str());
    EXPECT_EQ(buffer.substr(0, count + 1),
              std::string("Prefix\0Suffix\0IncludeExt\0Label\0Open\0\0", 37));

    count =
        GetPrivateProfileString("Nowhere", nullptr, "unused", buffer.data(), 64, file().c_str());
    // An unknown section gives an empty list, which is still two NULs. The fallback text is not
    // used when key names are asked for.
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(buffer.substr(0, 2), std::string("\0\0", 2));
}

TEST_F(WinProfileTest, CutsToTheBufferLikeWindows) {
    writeSettings();
    struct Case {
        const char* section;
        const char* key;
        DWORD size;
        std::string expected; // the bytes up to and including the last NUL written
        DWORD returned;
    };
    // A single value that is cut returns size - 1: with 5 bytes, "DWG " and a NUL, so 4. A list
    // that is cut returns size - 2, since two NULs must fit: with 10 bytes, "Preferen" and two
    // NULs, so 8. With 9 bytes the cut falls just after the NUL of "Prefix", so three NULs stand
    // in a row and 7 is returned. One byte has room for a single NUL only, and the result is 0.
    const Case cases[] = {
        {"DwgName", "Prefix", 5, std::string("DWG \0", 5), 4},
        {"DwgName", "Prefix", 11, std::string("DWG NAME: \0", 11), 10},
        {"DwgName", "Prefix", 1, std::string("\0", 1), 0},
        {"DwgName", "Missing", 3, std::string("no\0", 3), 2}, // the fallback is cut too
        {nullptr, nullptr, 10, std::string("Preferen\0\0", 10), 8},
        {"DwgName", nullptr, 9, std::string("Prefix\0\0\0", 9), 7},
        {nullptr, nullptr, 1, std::string("\0", 1), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section ? c.section : "(sections)") + " size " +
                     std::to_string(c.size));
        // Four extra filler bytes lie beyond the size passed in, so a write past the end is seen
        // without damaging other memory.
        std::string buffer(c.size + 4, '\x7f');
        DWORD count = GetPrivateProfileString(c.section, c.key, "none", buffer.data(), c.size,
                                              file().c_str());
        EXPECT_EQ(count, c.returned);
        EXPECT_EQ(buffer.substr(0, c.expected.size()), c.expected);
        EXPECT_EQ(buffer.substr(c.size), std::string(4, '\x7f')) << "wrote past the buffer";
    }
    // With size 0 not even a NUL may be written.
    char untouched = 'x';
    EXPECT_EQ(GetPrivateProfileString("DwgName", "Prefix", "", &untouched, 0, file().c_str()), 0u);
    EXPECT_EQ(untouched, 'x');
}

// The default is for a missing key only. Text without leading digits, such as "abc", and an empty
// value both give 0. Quotes are removed before the number is read, so "7" in quotes gives 7. The
// function returns an unsigned type, so -3 has to be cast back before it is compared.
TEST_F(WinProfileTest, ReadsIntegersAsLeadingDecimalDigits) {
    writeSettings("[N]\na=4x\nb=abc\nc=  12\nd=-3\ne=\"7\"\nf=\n");
    std::string path = file();
    EXPECT_EQ(GetPrivateProfileInt("N", "a", 99, path.c_str()), 4u);
    EXPECT_EQ(GetPrivateProfileInt("N", "b", 99, path.c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileInt("N", "c", 99, path.c_str()), 12u);
    EXPECT_EQ(static_cast<int>(GetPrivateProfileInt("N", "d", 99, path.c_str())), -3);
    EXPECT_EQ(GetPrivateProfileInt("N", "e", 99, path.c_str()), 7u);
    EXPECT_EQ(GetPrivateProfileInt("N", "f", 99, path.c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileInt("N", "missing", 99, path.c_str()), 99u);
}

TEST_F(WinProfileTest, WritesInPlaceKeepingEveryOtherLine) {
    writeSettings();
    // The names match without regard to case, and the line in the file keeps its own spelling:
    // "Suffix=]", not "SUFFIX=]".
    EXPECT_TRUE(WritePrivateProfileString("dwgname", "SUFFIX", "]", file().c_str()));
    // A new key goes after the last key of its section and before the closing remark. A section
    // that does not exist, such as ObjectSettings below, is added at the end of the file.
    EXPECT_TRUE(WritePrivateProfileString("DwgName", "Offset", "0.5", file().c_str()));
    EXPECT_TRUE(WritePrivateProfileString("ModTime", "TimeFormat", "1", file().c_str()));
    EXPECT_TRUE(
        WritePrivateProfileString("ObjectSettings", "TextSize", "2.500000", file().c_str()));
    EXPECT_TRUE(WritePrivateProfileString("Preferences", "StartUp", "FALSE", file().c_str()));
    EXPECT_EQ(readFile(file()), "orphan=before any section\n"
                                "; settings of the plot stamps\n"
                                "[Preferences]\n"
                                "StartUp=FALSE\n"
                                "\n"
                                "[DwgName]\n"
                                "Prefix=\"DWG NAME: \"\n"
                                "Suffix=]\n"
                                "  IncludeExt = true  \n"
                                "Label='single quoted'\n"
                                "Open=\"not closed\n"
                                "Offset=0.5\n"
                                "; closing remark of the section\n"
                                "[ModTime]\n"
                                "DateFormat=4x\n"
                                "TimeFormat=1\n"
                                "[ObjectSettings]\n"
                                "TextSize=2.500000\n");
    EXPECT_EQ(read("DwgName", "Suffix", "ERROR"), "]");
    // The lock file stays (see base::FileLock); no temporary does.
    EXPECT_EQ(entries(), (std::vector<std::string>{".Vistag.Ini.lock", "Vistag.Ini"}))
        << "a temporary file was left";
}

TEST_F(WinProfileTest, KeepsLineEndsAByteOrderMarkAndAFileWithoutFinalLineEnd) {
    // The file uses "\r\n" and its last line has no line end. Added lines take the same ending,
    // and "y=2" must first be completed, or the new key would be joined to its value as "y=2w=4".
    writeSettings("[A]\r\nx=1\r\n[B]\r\ny=2");
    EXPECT_TRUE(WritePrivateProfileString("A", "z", "3", file().c_str()));
    EXPECT_TRUE(WritePrivateProfileString("B", "w", "4", file().c_str()));
    EXPECT_EQ(readFile(file()), "[A]\r\nx=1\r\nz=3\r\n[B]\r\ny=2\r\nw=4\r\n");
    EXPECT_EQ(read("A", "x", "ERROR"), "1");

    // A last line that ends in a bare "\r" reads as every other line, and
    // keeps its value when a line is added after it.
    writeSettings("[A]\nx=1\r");
    EXPECT_EQ(read("A", "x", "ERROR"), "1");
    EXPECT_TRUE(WritePrivateProfileString("A", "y", "2", file().c_str()));
    // The bare "\r" is completed to "\r\n", so it neither becomes part of the value nor runs into
    // the new line. The added line ends in "\n".
    EXPECT_EQ(readFile(file()), "[A]\nx=1\r\ny=2\n");
    EXPECT_EQ(read("A", "x", "ERROR"), "1");

    // A byte-order mark before the first header is kept and not part of its name.
    writeSettings("\xEF\xBB\xBF[A]\nx=1\n");
    EXPECT_EQ(read("A", "x", "ERROR"), "1");
    EXPECT_TRUE(WritePrivateProfileString("a", "X", "2", file().c_str()));
    // The write named the section "a" and the key "X". The existing line was changed and not
    // doubled, which shows that the mark did not hide the header from the search.
    EXPECT_EQ(readFile(file()), "\xEF\xBB\xBF[A]\nx=2\n");
}

TEST_F(WinProfileTest, CreatesTheFileAndWritesQuotedLabels) {
    // The first write creates the file and its section. The second adds another section directly
    // after it, with no blank line between them.
    EXPECT_TRUE(WritePrivateProfileString("Preferences", "StartUp", "TRUE", file().c_str()));
    EXPECT_TRUE(WritePrivateProfileString("DwgName", "Prefix", "\"DWG NAME: \"", file().c_str()));
    EXPECT_EQ(readFile(file()), "[Preferences]\nStartUp=TRUE\n[DwgName]\nPrefix=\"DWG NAME: \"\n");
    EXPECT_EQ(read("DwgName", "Prefix", "ERROR"), "DWG NAME: ");
    // Written without quotes, the trailing blank is lost on reading.
    EXPECT_TRUE(WritePrivateProfileString("DwgName", "Prefix", "DWG NAME: ", file().c_str()));
    EXPECT_EQ(read("DwgName", "Prefix", "ERROR"), "DWG NAME:");
}

TEST_F(WinProfileTest, RemovesKeysAndSections) {
    writeSettings();
    // A null value removes the key's line, and a null key removes the whole section, here
    // including the blank line that ended [Preferences]. What stands before that header is kept,
    // even the remark directly above it.
    EXPECT_TRUE(WritePrivateProfileString("DwgName", "Label", nullptr, file().c_str()));
    EXPECT_TRUE(WritePrivateProfileString("preferences", nullptr, nullptr, file().c_str()));
    EXPECT_EQ(readFile(file()), "orphan=before any section\n"
                                "; settings of the plot stamps\n"
                                "[DwgName]\n"
                                "Prefix=\"DWG NAME: \"\n"
                                "Suffix=\n"
                                "  IncludeExt = true  \n"
                                "Open=\"not closed\n"
                                "; closing remark of the section\n"
                                "[ModTime]\n"
                                "DateFormat=4x\n");
    std::string before = readFile(file());
    // Removing something that is already gone counts as success and must leave the file's bytes as
    // they were.
    EXPECT_TRUE(WritePrivateProfileString("DwgName", "Label", nullptr, file().c_str()));
    EXPECT_TRUE(WritePrivateProfileString("Nowhere", nullptr, nullptr, file().c_str()));
    EXPECT_EQ(readFile(file()), before);
    std::string absent = (m_dir / "absent.ini").string();
    EXPECT_TRUE(WritePrivateProfileString("A", "b", nullptr, absent.c_str()));
    EXPECT_FALSE(std::filesystem::exists(absent)) << "removing from no file created one";
}

TEST_F(WinProfileTest, RefusesWritesThatWouldChangeOtherLines) {
    writeSettings();
    const std::string before = readFile(file());
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    // Each row would break the line structure if it were written. A line end in the value starts
    // new lines, here even a forged StartUp entry. "Pre=fix" would read back as the key "Pre", a
    // leading "[" or ";" would turn the line into a header or a remark, and a key of blanks is
    // empty once trimmed.
    const Case cases[] = {
        {"DwgName", "Prefix", "x\n[Preferences]\nStartUp=FALSE"},
        {"DwgName", "Prefix", "x\ry"},
        {"Dwg]Name", "Prefix", "x"},
        {"DwgName", "Pre=fix", "x"},
        {"DwgName", "[Prefix", "x"},
        {"DwgName", ";Prefix", "x"},
        {"DwgName", "  ", "x"},
        {nullptr, "Prefix", "x"},
    };
    for (const Case& c : cases) {
        // All rows expect the same error code, so it is cleared each time. Otherwise the first
        // refusal would satisfy the later checks.
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, file().c_str()))
            << (c.key ? c.key : "") << " = " << c.value;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    EXPECT_EQ(readFile(file()), before);
}

TEST_F(WinProfileTest, FailsOnAReadOnlyFileOrAMissingFolder) {
    writeSettings();
    const std::string before = readFile(file());
    // Replacing a file by renaming another over it needs write permission on the folder, not on
    // the file. The file's own mode therefore has to be respected explicitly for this write to
    // fail.
    ASSERT_EQ(chmod(file().c_str(), 0444), 0);
    EXPECT_FALSE(WritePrivateProfileString("DwgName", "Prefix", "x", file().c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(readFile(file()), before);
    EXPECT_EQ(read("DwgName", "Prefix", "ERROR"), "DWG NAME: ") << "read-only files stay readable";

    std::string nowhere = (m_dir / "missing" / "Vistag.Ini").string();
    // A write creates a missing file but not a missing folder, and the error names the path as the
    // cause.
    EXPECT_FALSE(WritePrivateProfileString("A", "b", "c", nowhere.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(WinProfileTest, BareNamesLiveInTheUserFolderAndIgnoreLetterCase) {
    TempDir home("win-profile-home");
    TempDir elsewhere("win-profile-cwd");
    testing_support::ScopedEnvironment environment;
    // The user folder and the current folder are two different directories, so a file written to
    // the wrong one is noticed.
    environment.set("CADHOST_HOME", home.path().c_str());
    auto previous = std::filesystem::current_path();
    std::filesystem::current_path(elsewhere.path());

    EXPECT_TRUE(WritePrivateProfileString("Preferences", "StartUp", "TRUE", "Vistag.Ini"));
    EXPECT_TRUE(std::filesystem::exists(home / "Vistag.Ini"));
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path())) << "wrote into the current folder";

    char buffer[16];
    // Section, key and file name are all spelled differently from what was written. The result 4
    // is the length of "TRUE".
    EXPECT_EQ(
        GetPrivateProfileString("PREFERENCES", "startup", "", buffer, sizeof buffer, "VISTAG.INI"),
        4u);
    EXPECT_STREQ(buffer, "TRUE");
    // Writing through another spelling changes the existing file.
    EXPECT_TRUE(WritePrivateProfileString("Preferences", "StartUp", "FALSE",
                                          (home / "vistag.ini").c_str()));
    EXPECT_EQ(readFile(home / "Vistag.Ini"), "[Preferences]\nStartUp=FALSE\n");
    EXPECT_FALSE(std::filesystem::exists(home / "vistag.ini"));

    // A file that exists only in the current folder is not found by a bare name.
    writeFile(elsewhere / "Local.ini", "[A]\nb=here\n");
    // The 6 is the length of the fallback "absent". The value "here" would have given 4.
    EXPECT_EQ(GetPrivateProfileString("A", "b", "absent", buffer, sizeof buffer, "Local.ini"), 6u);
    EXPECT_STREQ(buffer, "absent");
    // The current folder belongs to the whole process, so it is put back for the tests that
    // follow.
    std::filesystem::current_path(previous);
}

// Each writer reads, changes and replaces the file under the lock; without
// it four writers writing 300 keys each kept about 360 of their 1,200.
TEST_F(WinProfileTest, ProcessesWritingAtOnceLoseNoValue) {
    constexpr int kWriters = 4;
    constexpr int kKeysEach = 50;
    // The pipe is a starting gate. Nothing is ever written to it: the children block in read until
    // its write end is closed everywhere, and then they all see end of file and begin together.
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<pid_t> children;
    for (int writer = 0; writer < kWriters; ++writer) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Each child inherits a copy of the write end. If it kept that copy open, end of file
            // would not arrive and the child would wait for itself.
            close(gate[1]);
            // The read below is written with "::" because the fixture's own member function read
            // would hide the system call.
            char go;
            (void)!::read(gate[0], &go, 1);
            int failures = 0;
            for (int i = 0; i < kKeysEach; ++i) {
                // The number of the writer is part of the key, as in "W2K7", so no two processes
                // write the same key and a missing one is a lost update.
                std::string key = "W" + std::to_string(writer) + "K" + std::to_string(i);
                // Writers 0 and 2 share one section, 1 and 3 the other, so processes collide both
                // within a section and across sections.
                failures += !WritePrivateProfileString(writer % 2 ? "Odd" : "Even", key.c_str(),
                                                       std::to_string(i).c_str(), file().c_str());
            }
            // _exit skips the destructors and exit handlers that the child inherited by fork, so
            // it does not run the parent's test cleanup. The child can report to the parent only
            // through its exit status.
            _exit(failures == 0 ? 0 : 1);
        }
        children.push_back(child);
    }
    // This opens the gate, and it must come before waitpid. With the parent's write end still
    // open, the children would not start and the wait would not end.
    close(gate[0]);
    close(gate[1]);
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Counting starts after every child has ended, so the file no longer changes.
    int kept = 0;
    for (int writer = 0; writer < kWriters; ++writer)
        for (int i = 0; i < kKeysEach; ++i) {
            std::string key = "W" + std::to_string(writer) + "K" + std::to_string(i);
            // The comparison adds 1 for each key that holds its own index. The fallback "lost"
            // equals no number, so a missing key adds 0, and a full result is 4 * 50 = 200.
            kept += read(writer % 2 ? "Odd" : "Even", key.c_str(), "lost") == std::to_string(i);
        }
    EXPECT_EQ(kept, kWriters * kKeysEach);
}

// A settings file that cannot be written is said once per cause, however
// many values fail, and every failing call still returns FALSE.
TEST_F(WinProfileTest, UnsavedSettingsAreSaidOncePerCause) {
    // The text in what selects the obstacle set up in the loop, so it must match the strings
    // compared there. The reason is the expected end of the message.
    struct Case {
        const char* what;
        const char* reason;
    };
    const Case cases[] = {
        {"read-only file", "File is read-only"},
        {"full disk", "No space left on device"},
        {"home that is a file", "Not a directory"},
    };
    for (const Case& c : cases) {
        TempDir dir("win-profile-unsaved");
        std::filesystem::path ini = dir / "Vistag.Ini";
        writeFile(ini, "[DwgName]\nPrefix=old\n");
        // The fault is built only for the full disk case. As a local of the loop body it ends with
        // its iteration and does not reach the next case.
        std::optional<base::ScopedFileFault> fault;
        if (std::string(c.what) == "read-only file") {
            ASSERT_EQ(chmod(ini.c_str(), 0444), 0);
        } else if (std::string(c.what) == "full disk") {
            // A non-zero result is the errno with which that step fails, and 0 lets it proceed.
            // Only writing fails here, so the old file can still be read.
            fault.emplace([](base::FileStep step, const std::filesystem::path&) {
                return step == base::FileStep::Write ? ENOSPC : 0;
            });
        } else {
            // Vistag.Ini is an ordinary file, so using it as a folder in a longer path fails with
            // "Not a directory".
            ini = dir / "Vistag.Ini" / "home" / "Vistag.Ini";
        }
        std::vector<std::string> said;
        // The callback refers to said, so said is declared first and outlives the reporter.
        win::ScopedSettingsReporter reporter(
            [&said](std::string_view message) { said.emplace_back(message); });
        // Prefix exists in the file and the other two keys do not. Changing and adding must both
        // fail, yet the three failures together give one message.
        for (const char* key : {"Prefix", "Suffix", "Label"})
            EXPECT_FALSE(WritePrivateProfileString("DwgName", key, "new", ini.c_str())) << c.what;
        // This is an ASSERT because said[0] is read next and would be out of range if nothing had
        // been reported.
        ASSERT_EQ(said.size(), 1u) << c.what;
        EXPECT_EQ(said[0], "Settings cannot be saved to " + ini.string() + ": " + c.reason + ".");
        // The path is spelled out here because ini points below this file in the last case. In all
        // three cases the old content must survive the failed writes.
        EXPECT_EQ(readFile(dir / "Vistag.Ini"), "[DwgName]\nPrefix=old\n") << c.what;
    }
}

} // namespace
