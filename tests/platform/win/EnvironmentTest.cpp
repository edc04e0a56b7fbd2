// Environment variables with the Win32 buffer protocol, the logon name and
// the host's per-user folder.
#include "platform/win/Environment.h"
#include "platform/win/UserFolders.h"

#include "tests/platform/win/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

using testing_support::ScopedEnvironment;
using testing_support::TempDir;

namespace {

/// The two-step read the stamps make: room for 512, then exactly the size
/// reported when the value was longer.
std::string readTwice(const char* name, DWORD* firstResult = nullptr) {
    std::vector<char> buffer(512, 'x');
    // A value that fits gives its length without the terminator; one that does not gives the size
    // needed with it. A result below 512 therefore means the whole value was read.
    DWORD result = GetEnvironmentVariable(name, buffer.data(), 512);
    if (firstResult)
        *firstResult = result;
    // Zero also ends here and gives an empty string, for an unset variable as well as an empty
    // one.
    if (result < 512)
        return std::string(buffer.data(), result);
    // The reported size already includes the terminator, so no extra byte is added. For 512
    // characters the first call gives 513, and the second fills 513 bytes and returns 512.
    buffer.assign(result, 'x');
    DWORD second = GetEnvironmentVariable(name, buffer.data(), result);
    EXPECT_EQ(second, result - 1);
    return std::string(buffer.data(), second);
}

TEST(WinEnvironmentTest, BufferProtocolReportsTheSizeNeeded) {
    ScopedEnvironment environment;
    struct Case {
        std::size_t length;
        DWORD firstResult;
    };
    // A length of 511 fits beside its terminator in 512; 512 does not.
    const Case cases[] = {{0, 0}, {5, 5}, {511, 511}, {512, 513}, {700, 701}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::string value;
        // Cycling through the alphabet makes a shifted or cut copy differ from the original, which
        // a run of one letter might hide.
        for (std::size_t i = 0; i < c.length; ++i)
            value += static_cast<char>('a' + i % 26);
        environment.set("QELT_STAMP_USER", value.c_str());
        DWORD first = 0;
        EXPECT_EQ(readTwice("QELT_STAMP_USER", &first), value);
        EXPECT_EQ(first, c.firstResult);
    }
    char small[4] = {'x', 'x', 'x', 'x'};
    // The variable still holds the 700 characters of the last case, hence 701 with the terminator.
    EXPECT_EQ(GetEnvironmentVariable("QELT_STAMP_USER", small, sizeof small), 701u);
    EXPECT_EQ(small[0], '\0') << "a refused read leaves only an empty string";
    // A null buffer of size 0 is a plain query for the size needed.
    EXPECT_EQ(GetEnvironmentVariable("QELT_STAMP_USER", nullptr, 0), 701u);
}

TEST(WinEnvironmentTest, MissingAndEmptyVariablesAreToldApart) {
    ScopedEnvironment environment;
    environment.set("QELT_UNSET_VARIABLE", nullptr);
    environment.set("QELT_EMPTY_VARIABLE", "");
    char buffer[16];
    // Cleared first, so the error checked below must come from the failed read.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetEnvironmentVariable("QELT_UNSET_VARIABLE", buffer, sizeof buffer), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
    // Both reads return 0, so only the last error tells them apart. It still holds
    // ERROR_ENVVAR_NOT_FOUND from the read above, so the success expected next shows that this
    // call resets it.
    EXPECT_EQ(GetEnvironmentVariable("QELT_EMPTY_VARIABLE", buffer, sizeof buffer), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_STREQ(buffer, "");
}

TEST(WinEnvironmentTest, NamesFallBackToAnotherLetterCase) {
    ScopedEnvironment environment;
    environment.set("QELT_Drafter", "mixed");
    // Removes another spelling that the fallback could pick instead of the mixed-case one.
    environment.set("qelt_drafter", nullptr);
    char buffer[16];
    EXPECT_EQ(GetEnvironmentVariable("QELT_DRAFTER", buffer, sizeof buffer), 5u);
    EXPECT_STREQ(buffer, "mixed");
    // Both spellings now exist, and the exact one must win over the fallback.
    environment.set("QELT_DRAFTER", "exact");
    EXPECT_EQ(GetEnvironmentVariable("QELT_DRAFTER", buffer, sizeof buffer), 5u);
    EXPECT_STREQ(buffer, "exact");
}

TEST(WinEnvironmentTest, SetsAndRemovesVariables) {
    ScopedEnvironment environment;
    environment.set("QELT_SET_BY_TEST", nullptr);
    EXPECT_TRUE(SetEnvironmentVariable("QELT_SET_BY_TEST", "value"));
    // Read back through the C library, which shows that the change reached the real process
    // environment.
    EXPECT_STREQ(std::getenv("QELT_SET_BY_TEST"), "value");
    // A null value removes the variable instead of setting it empty.
    EXPECT_TRUE(SetEnvironmentVariable("QELT_SET_BY_TEST", nullptr));
    EXPECT_EQ(std::getenv("QELT_SET_BY_TEST"), nullptr);
    // An equals sign separates name from value in the environment, so it cannot be part of a name.
    EXPECT_FALSE(SetEnvironmentVariable("QELT=SET", "value"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(SetEnvironmentVariable("", "value"));
}

TEST(WinEnvironmentTest, UserNameIsThePasswordEntryOfTheProcessUser) {
    const passwd* entry = getpwuid(geteuid());
    ASSERT_NE(entry, nullptr);
    const std::string expected = entry->pw_name;
    EXPECT_EQ(win::logonUserName(), expected);

    char buffer[UNLEN + 1];
    // Goes in as the buffer's capacity and comes back as the size used, terminator included.
    DWORD size = sizeof buffer;
    ASSERT_TRUE(GetUserName(buffer, &size));
    EXPECT_STREQ(buffer, expected.c_str());
    EXPECT_EQ(size, expected.size() + 1) << "the size counts the terminator";

    char small[2] = {'x', 'x'};
    // A size equal to the name's length is one short, as the terminator has no room. The call must
    // fail, report the full size and leave the buffer untouched.
    size = static_cast<DWORD>(expected.size());
    EXPECT_FALSE(GetUserName(small, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(size, expected.size() + 1);
    EXPECT_EQ(small[0], 'x');
}

TEST(WinEnvironmentTest, UserFolderFollowsTheEnvironment) {
    TempDir root("win-home");
    ScopedEnvironment environment;
    environment.set("HOME", (root / "home").c_str());

    // All three settings are present at first and are then taken away one by one, so each step
    // shows which comes next: CADHOST_HOME, XDG_CONFIG_HOME, then HOME.
    environment.set("CADHOST_HOME", (root / "explicit" / "nested").c_str());
    environment.set("XDG_CONFIG_HOME", (root / "xdg").c_str());
    // An explicit folder is used as it stands, with no cadhost appended, and its missing parents
    // are created too.
    EXPECT_EQ(win::cadhostHome(), root / "explicit" / "nested");
    EXPECT_TRUE(std::filesystem::is_directory(root / "explicit" / "nested"));

    // An empty value counts as unset, so the XDG folder takes over, with cadhost added below it.
    environment.set("CADHOST_HOME", "");
    EXPECT_EQ(win::cadhostHome(), root / "xdg" / "cadhost");

    // A relative XDG folder is not a valid setting and is passed over.
    environment.set("XDG_CONFIG_HOME", "relative/config");
    EXPECT_EQ(win::cadhostHome(), root / "home" / ".config" / "cadhost");
    environment.set("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(win::cadhostHome(), root / "home" / ".config" / "cadhost");
    EXPECT_TRUE(std::filesystem::is_directory(root / "home" / ".config" / "cadhost"));
    // Being passed over also means that nothing was created under the relative path.
    EXPECT_FALSE(std::filesystem::exists("relative")) << "created a folder in the current folder";
}

} // namespace
