// The registry facade and its file store: key and value names, the size
// protocol of string reads, access rights, the file format, atomic replace
// and two processes writing at once.
#include "platform/win/RegistryStore.h"
#include "platform/win/SettingsReport.h"
#include "platform/win/winreg.h"

#include "tests/platform/win/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

// Drives the Windows-style registry calls against a store file in a temporary folder of the test's
// own. The fixture points CADHOST_REGISTRY at that file before the test body runs; write() and
// read() then open a key, touch one value and close the key again, all through the facade, while
// several tests also read the file itself to check what was really stored. A few tests set the
// same variable again, and the next registry call already follows it, so from there on store() may
// name a file that is no longer the one in use.
constexpr const char* kVistagKey = "SOFTWARE\\QELT, Inc.\\Vistag";

class WinRegistryTest : public testing::Test {
protected:
    // Only names the file and does not create it. The first successful write does that, which lets
    // a test check that a failed read leaves no store behind.
    void SetUp() override { m_environment.set("CADHOST_REGISTRY", store().c_str()); }

    std::string store() const { return (m_dir / "registry").string(); }

    // Passes the length without a terminator, so the facade has to cope with unterminated text. An
    // access error comes back as the status, which the rights tests use.
    static LONG setString(HKEY key, const char* name, const std::string& value) {
        return RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.data()),
                             static_cast<DWORD>(value.size()));
    }

    /// Writes one string value under a key, creating the key.
    static LONG write(const char* keyPath, const char* name, const std::string& value) {
        HKEY key = nullptr;
        LONG status = RegCreateKeyEx(HKEY_LOCAL_MACHINE, keyPath, 0, nullptr,
                                     REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr);
        // A failed create gives no key, so there is nothing to close on this path.
        if (status != ERROR_SUCCESS)
            return status;
        // The status of the set is what the caller gets; the key is closed whether or not the set
        // worked.
        status = setString(key, name, value);
        RegCloseKey(key);
        return status;
    }

    /// Reads a string value the way the plug-ins do: a 255-byte buffer, a
    /// size limit of 254, the text cut to the size the registry reports.
    static LONG read(const char* keyPath, const char* name, std::string& value) {
        HKEY key = nullptr;
        LONG status = RegOpenKeyEx(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ, &key);
        if (status != ERROR_SUCCESS)
            return status;
        // The limit is one less than the buffer so that a byte is left for the zero added below.
        // The longest value that fits has 253 characters and reports 254, which puts that zero at
        // buffer[254], the last element.
        BYTE buffer[255];
        DWORD size = 254;
        DWORD type = REG_NONE;
        status = RegQueryValueEx(key, name, nullptr, &type, buffer, &size);
        RegCloseKey(key);
        if (status == ERROR_SUCCESS) {
            // EXPECT rather than ASSERT, because a fatal assertion returns without a value and
            // cannot be used in a function that returns LONG.
            EXPECT_EQ(type, REG_SZ);
            // The reported size counts the terminator, so for "No" it is 3 and this writes
            // buffer[3]. The assignment below stops at the first zero, here buffer[2], and the
            // extra zero guards against a value stored without one.
            buffer[size] = 0;
            value = reinterpret_cast<char*>(buffer);
        }
        return status;
    }

    // Names everything in the temporary folder, so a leftover file shows up as an extra entry. The
    // names are sorted because directory_iterator gives no fixed order.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Declared before m_environment and therefore destroyed after it, so the folder outlives the
    // environment object that was given a path inside it.
    TempDir m_dir{"win-registry"};
    testing_support::ScopedEnvironment m_environment;
};

// Creates a key, then finds the same key and value again under names that differ only in letter
// case, and at last through a handle to the parent key.
TEST_F(WinRegistryTest, CreatesOpensAndReadsBackIgnoringLetterCase) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kVistagKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    // "No" is written as two bytes, without a terminator.
    EXPECT_EQ(RegSetValueEx(key, "AskAutoLoad", 0, REG_SZ, reinterpret_cast<const BYTE*>("No"), 2),
              ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // The handle is passed by value, so key still holds the old one and can be offered a second
    // time.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE) << "a closed handle stays closed";

    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "software\\qelt, INC.\\vistag", 0, nullptr,
                             REG_OPTION_NON_VOLATILE, KEY_READ, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    BYTE buffer[255];
    // Filled with a letter so that the zero expected at buffer[2] can only have come from the
    // call.
    std::memset(buffer, 'x', sizeof buffer);
    DWORD size = 254;
    DWORD type = REG_NONE;
    ASSERT_EQ(RegQueryValueEx(key, "ASKAUTOLOAD", nullptr, &type, buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 3u) << "the size counts the terminator";
    // The explicit length 3 keeps the zero in the expected string; built from the bare literal it
    // would end after "No" and never match.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), size), std::string("No\0", 3));
    RegCloseKey(key);

    // A parent opens as a key of its own, relative names work below it.
    HKEY parent = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\QELT, Inc.", 0, KEY_READ, &parent),
              ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyEx(parent, "VISTAG", 0, KEY_READ, &key), ERROR_SUCCESS);
    // The size goes in as the room and comes out as the length, so the 3 left by the last read is
    // replaced before the next one.
    size = sizeof buffer;
    EXPECT_EQ(RegQueryValueEx(key, "AskAutoLoad", nullptr, nullptr, buffer, &size), ERROR_SUCCESS);
    RegCloseKey(key);
    RegCloseKey(parent);
}

// The rule under test is that a text needs its length plus one byte, and a read works only if the
// caller's room is at least that. Either way the needed size is reported, so a caller can retry
// with a larger buffer.
TEST_F(WinRegistryTest, StringReadsReportTheSizeAndRefuseShortBuffers) {
    struct Case {
        std::size_t length; // bytes of the stored text
        DWORD room;         // the caller's size limit
        LONG status;
        DWORD reported;
    };
    // The pairs sit on both sides of the limit: 253 characters need 254 bytes and fit a room of
    // 254, while 254 need 255 and are refused. The empty text still needs one byte for its
    // terminator.
    const Case cases[] = {
        {0, 254, ERROR_SUCCESS, 1},       {253, 254, ERROR_SUCCESS, 254},
        {254, 254, ERROR_MORE_DATA, 255}, {300, 254, ERROR_MORE_DATA, 301},
        {2, 2, ERROR_MORE_DATA, 3},       {2, 3, ERROR_SUCCESS, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("length " + std::to_string(c.length) + " room " + std::to_string(c.room));
        std::string text(c.length, 'v');
        // Each round stores over the same value, so a longer text from an earlier round must not
        // show through a shorter one.
        ASSERT_EQ(write("SOFTWARE\\QELT, Inc.\\QeltLdr", "Category", text), ERROR_SUCCESS);
        HKEY key = nullptr;
        ASSERT_EQ(
            RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\QELT, Inc.\\QeltLdr", 0, KEY_READ, &key),
            ERROR_SUCCESS);
        // Eight marker bytes lie behind the room the call is told about, so a write past the limit
        // lands in memory the test owns and can be seen.
        std::vector<BYTE> buffer(c.room + 8, '#');
        DWORD size = c.room;
        EXPECT_EQ(RegQueryValueEx(key, "Category", nullptr, nullptr, buffer.data(), &size),
                  c.status);
        EXPECT_EQ(size, c.reported);
        if (c.status == ERROR_SUCCESS) {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.data()), c.length), text);
            EXPECT_EQ(buffer[c.length], 0);
        } else {
            // A refused read leaves the whole buffer as it was and does not fill in a cut-off
            // text.
            EXPECT_EQ(buffer, std::vector<BYTE>(c.room + 8, '#')) << "a refused read wrote";
        }
        // Index c.room is the first marker byte. With a room of 3 and the text "vv" the call may
        // fill bytes 0 to 2, and byte 3 has to stay '#'.
        EXPECT_EQ(buffer[c.room], '#') << "wrote past the size limit";
        // Without a buffer the call only reports the size.
        size = 0;
        // With a null buffer the incoming size of 0 does not count as a short buffer, so the
        // status is success and not ERROR_MORE_DATA.
        EXPECT_EQ(RegQueryValueEx(key, "Category", nullptr, nullptr, nullptr, &size),
                  ERROR_SUCCESS);
        EXPECT_EQ(size, c.length + 1);
        RegCloseKey(key);
    }
}

// Here the length of 3 takes in the literal's own zero. The store has to drop it, or the value
// would differ from the same text written with a length of 2.
TEST_F(WinRegistryTest, ATerminatorCountedInTheLengthIsNotPartOfTheValue) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kVistagKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueEx(key, "AskAutoLoad", 0, REG_SZ, reinterpret_cast<const BYTE*>("No"), 3),
              ERROR_SUCCESS);
    RegCloseKey(key);
    std::string value;
    ASSERT_EQ(read(kVistagKey, "AskAutoLoad", value), ERROR_SUCCESS);
    EXPECT_EQ(value, "No");
    // The record is checked in the file too, because read() stops at the first zero and could not
    // tell a stored terminator from an added one. The 1 is the number of REG_SZ.
    EXPECT_NE(readFile(store()).find("value\tAskAutoLoad\t1\tNo\n"), std::string::npos);
}

// Goes through the failures in order: no store, no such value, a handle without the needed right,
// a null result pointer, an unknown handle, a value at the root and a key name that is too long.
TEST_F(WinRegistryTest, MissingKeysValuesAndRightsAreReported) {
    std::string value;
    EXPECT_EQ(read(kVistagKey, "AskAutoLoad", value), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(std::filesystem::exists(store())) << "opening for reading created the store";
    ASSERT_EQ(write(kVistagKey, "Other", "x"), ERROR_SUCCESS);
    // Same code as above but by another way: now the store and the key exist and only the value is
    // missing.
    EXPECT_EQ(read(kVistagKey, "AskAutoLoad", value), ERROR_FILE_NOT_FOUND);

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kVistagKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(setString(key, "AskAutoLoad", "No"), ERROR_ACCESS_DENIED);
    RegCloseKey(key);
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kVistagKey, 0, KEY_WRITE, &key), ERROR_SUCCESS);
    DWORD size = 10;
    BYTE buffer[10];
    // The value "Other" does exist, so the refusal comes from the handle, which was opened for
    // writing only. The same handle may delete the value below.
    EXPECT_EQ(RegQueryValueEx(key, "Other", nullptr, nullptr, buffer, &size), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValue(key, "OTHER"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValue(key, "Other"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);

    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, kVistagKey, 0, KEY_READ, nullptr),
              ERROR_INVALID_PARAMETER);
    // The address of a local variable is a non-null pointer that no registry call handed out, so
    // it stands for a handle that was never opened.
    HKEY invented = reinterpret_cast<HKEY>(&size);
    EXPECT_EQ(RegOpenKeyEx(invented, "x", 0, KEY_READ, &key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(setString(HKEY_LOCAL_MACHINE, "AtTheRoot", "x"), ERROR_ACCESS_DENIED);
    // Windows limits one key name to 255 characters, so 256 is the shortest that is too long.
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, (std::string(256, 'k')).c_str(), 0, nullptr,
                             REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_INVALID_PARAMETER);
}

// Compares the whole file, so a change in record order, separators or escapes fails here. Each
// parent key has a record of its own ahead of its children, and values follow the key they belong
// to.
TEST_F(WinRegistryTest, StoreFileFollowsItsDocumentedFormat) {
    ASSERT_EQ(write("SOFTWARE\\QELT, Inc.\\QeltLdr", "DataPath", "/DATA/BRQ3CUST.MDB"),
              ERROR_SUCCESS);
    // A tab separates fields and a newline ends a record, so both are escaped inside a value, and
    // so is the percent sign that starts an escape: 50%, tab and newline become 50%25, %09 and
    // %0A.
    ASSERT_EQ(write("SOFTWARE\\QELT, Inc.\\QeltLdr", "Description", "50%\ttab\nline"),
              ERROR_SUCCESS);
    // The two existing parents keep the spelling they were created with, while the new last part
    // is stored as given here, in lower case.
    ASSERT_EQ(write("software\\qelt, inc.\\vistag", "AskAutoLoad", "No"), ERROR_SUCCESS);
    EXPECT_EQ(readFile(store()), "cadhost registry 1\n"
                                 "key\tSOFTWARE\n"
                                 "key\tSOFTWARE\\QELT, Inc.\n"
                                 "key\tSOFTWARE\\QELT, Inc.\\QeltLdr\n"
                                 "value\tDataPath\t1\t/DATA/BRQ3CUST.MDB\n"
                                 "value\tDescription\t1\t50%25%09tab%0Aline\n"
                                 "key\tSOFTWARE\\QELT, Inc.\\vistag\n"
                                 "value\tAskAutoLoad\t1\tNo\n");
    std::string value;
    ASSERT_EQ(read("SOFTWARE\\QELT, Inc.\\QeltLdr", "Description", value), ERROR_SUCCESS);
    EXPECT_EQ(value, "50%\ttab\nline");
}

TEST_F(WinRegistryTest, EveryWriteReplacesTheStoreWholeAndLeavesNoTemporaryFile) {
    // Twenty writes go round seven names, Value0 to Value6. Value5 is written at 5, 12 and 19, so
    // 19 is what has to remain.
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(write(kVistagKey, ("Value" + std::to_string(i % 7)).c_str(), std::to_string(i)),
                  ERROR_SUCCESS);
    // The lock file stays beside the store after the writes; a temporary file left by a replace
    // would be a third entry.
    EXPECT_EQ(entries(), (std::vector<std::string>{"registry", "registry.lock"}));
    std::string value;
    ASSERT_EQ(read(kVistagKey, "Value5", value), ERROR_SUCCESS);
    EXPECT_EQ(value, "19");
    // A store the writer could not finish (here: its folder is gone) keeps
    // the caller informed and touches nothing.
    m_environment.set("CADHOST_REGISTRY", (m_dir / "gone" / "registry").c_str());
    EXPECT_NE(write(kVistagKey, "AskAutoLoad", "No"), ERROR_SUCCESS);
    EXPECT_FALSE(std::filesystem::exists(m_dir / "gone"));
}

TEST_F(WinRegistryTest, DamagedStoreIsRefusedAndLeftAsItWas) {
    // The header and the first key are good and only the third line is not, so the reader gets
    // well into the file before it has to refuse.
    const std::string damaged = "cadhost registry 1\nkey\tSOFTWARE\nvalue\tbroken line\n";
    writeFile(store(), damaged);
    HKEY key = nullptr;
    // Even a key whose own record is intact cannot be opened: one bad line refuses the whole
    // store.
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, &key), ERROR_BADDB);
    // A write has to fail as well, since replacing the file would lose whatever the damaged one
    // still holds.
    EXPECT_EQ(write(kVistagKey, "AskAutoLoad", "No"), ERROR_BADDB);
    EXPECT_EQ(readFile(store()), damaged);
    writeFile(store(), "not a registry\n");
    EXPECT_EQ(write(kVistagKey, "AskAutoLoad", "No"), ERROR_BADDB);
    EXPECT_EQ(readFile(store()), "not a registry\n");
}

// Said where the user looks (the host installs the reporter), once, not at
// every value a program tries to read or write.
TEST_F(WinRegistryTest, ADamagedStoreIsSaidOnce) {
    writeFile(store(), "cadhost registry 1\nkey\tSOFTWARE\nvalue\tbroken line\n");
    // The messages are copied into strings, because a string_view need not stay valid after the
    // reporter returns.
    std::vector<std::string> said;
    win::ScopedSettingsReporter reporter(
        [&said](std::string_view message) { said.emplace_back(message); });
    std::string value;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(write(kVistagKey, "AskAutoLoad", "No"), ERROR_BADDB);
        EXPECT_EQ(read(kVistagKey, "AskAutoLoad", value), ERROR_BADDB);
    }
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "The registry store " + store() +
                           " is damaged at line 3 (the line is not a key or value record); "
                           "it is left as it is and no setting is read from or written to it.");
}

// The store is replaced as every file is: a read-only one is refused and
// said once, a linked one is written through its link.
TEST_F(WinRegistryTest, AReadOnlyStoreIsRefusedAndALinkedOneFollowed) {
    ASSERT_EQ(write(kVistagKey, "AskAutoLoad", "Yes"), ERROR_SUCCESS);
    const std::string before = readFile(store());
    ASSERT_EQ(chmod(store().c_str(), 0444), 0);
    std::vector<std::string> said;
    {
        // The reporter lives only in this block, so the list it fills is complete when it is
        // compared below.
        win::ScopedSettingsReporter reporter(
            [&said](std::string_view message) { said.emplace_back(message); });
        EXPECT_EQ(write(kVistagKey, "AskAutoLoad", "No"), ERROR_ACCESS_DENIED);
        EXPECT_EQ(write(kVistagKey, "Other", "x"), ERROR_ACCESS_DENIED);
    }
    EXPECT_EQ(readFile(store()), before);
    EXPECT_EQ(said, std::vector<std::string>{"Settings cannot be saved to " + store() +
                                             ": File is read-only."});

    ASSERT_EQ(chmod(store().c_str(), 0644), 0);
    // The link leads to the real store by its full path, and the variable then names the link, so
    // the facade sees only the link.
    std::filesystem::create_symlink(store(), m_dir / "linked");
    m_environment.set("CADHOST_REGISTRY", (m_dir / "linked").c_str());
    ASSERT_EQ(write(kVistagKey, "AskAutoLoad", "No"), ERROR_SUCCESS);
    // Renaming a new file over the link would turn it into a plain file and leave the old store
    // unchanged. The link still being a link, together with the changed target, shows the write
    // went through.
    EXPECT_TRUE(std::filesystem::is_symlink(m_dir / "linked"));
    EXPECT_NE(readFile(store()).find("AskAutoLoad"), std::string::npos);
    EXPECT_NE(readFile(store()), before);
}

// With no redirection the store is the file "registry" in the folder named by CADHOST_HOME. The
// location is worked out again at each use, so machine() gives another path once the variable
// changes.
TEST_F(WinRegistryTest, DefaultStoreLivesInTheUserFolder) {
    TempDir home("win-registry-home");
    m_environment.set("CADHOST_HOME", home.path().c_str());
    m_environment.set("CADHOST_REGISTRY", nullptr);
    ASSERT_EQ(write(kVistagKey, "AskAutoLoad", "No"), ERROR_SUCCESS);
    EXPECT_TRUE(std::filesystem::exists(home / "registry"));
    EXPECT_EQ(win::RegistryStore::machine().file(), home / "registry");
    // A relative redirection stays inside the user folder, whatever the current folder.
    m_environment.set("CADHOST_REGISTRY", "machine.reg");
    EXPECT_EQ(win::RegistryStore::machine().file(), home / "machine.reg");
}

// Every write replaces the whole file, so two processes that read the same old state would drop
// each other's values if they did not take turns. Six processes write twenty values each, and all
// 120 must be there at the end.
TEST_F(WinRegistryTest, ProcessesWritingAtOnceLoseNoValue) {
    constexpr int kWriters = 6;
    constexpr int kValuesEach = 20;
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<pid_t> children;
    for (int writer = 0; writer < kWriters; ++writer) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Reading the gate ends only when no process holds its write end any more. A child
            // that kept its own copy would wait for itself and never start.
            close(gate[1]);
            char go;
            // Every writer starts when the parent closes the gate.
            (void)!::read(gate[0], &go, 1);
            int failures = 0;
            for (int i = 0; i < kValuesEach; ++i) {
                std::string name = "W" + std::to_string(writer) + "V" + std::to_string(i);
                // Odd writers use one key and even writers the other, so processes compete within
                // a key as well as across keys. Each failed write adds 1, and the sum decides the
                // exit code.
                failures += write(writer % 2 ? kVistagKey : "SOFTWARE\\QELT, Inc.\\QeltLdr",
                                  name.c_str(), name + "-value") != ERROR_SUCCESS;
            }
            // Leaves without running destructors or exit handlers. Returning instead would destroy
            // the child's copy of the fixture with its temporary folder and carry on with the test
            // run in the child.
            _exit(failures == 0 ? 0 : 1);
        }
        children.push_back(child);
    }
    close(gate[0]);
    // The last write end closes here, and the children waiting in read() all start together.
    close(gate[1]);
    for (pid_t child : children) {
        int status = 0;
        // All children have to finish before the store is counted, or values still being written
        // would look lost.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    int found = 0;
    for (int writer = 0; writer < kWriters; ++writer)
        for (int i = 0; i < kValuesEach; ++i) {
            std::string name = "W" + std::to_string(writer) + "V" + std::to_string(i);
            std::string value;
            if (read(writer % 2 ? kVistagKey : "SOFTWARE\\QELT, Inc.\\QeltLdr", name.c_str(),
                     value) == ERROR_SUCCESS &&
                value == name + "-value")
                ++found;
        }
    EXPECT_EQ(found, kWriters * kValuesEach);
    EXPECT_EQ(entries(), (std::vector<std::string>{"registry", "registry.lock"}));
}

} // namespace
