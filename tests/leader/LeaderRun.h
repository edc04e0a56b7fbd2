// cadhost run with the real leader plug-in from the build, in the test's
// own CADHOST_HOME, with the command line captured; the registry values of
// the plug-in read and written as the host's store holds them.
#pragma once

#include "tests/support/TempDir.h"

#include "platform/win/UserFolders.h"
#include "platform/win/winreg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/wait.h>

namespace leader_test {

struct HostRun {
    int status = -1;
    std::string out;
};

inline const std::string kLoad = "(arxload \"brqldr13\")\n";
inline const std::string kBanner =
    "BRQ Enhanced Leader Program 1.3 Loaded!\nCommands: BRQLDR, BRQLDR_DATA.";

/// Runs cadhost on the script and returns its exit status and standard
/// output (standard error follows it).
inline HostRun cadhost(const std::string& script) {
    testing_support::TempDir dir("leader");
    const std::filesystem::path in = dir / "in.scr";
    testing_support::writeFile(in, script);
    const std::string host = (testing_support::binaryDir() / "bin" / "cadhost").string();
    std::string cmd = "'" + host + "' --ui text -b '" + in.string() + "' </dev/null >'" +
                      (dir / "out").string() + "' 2>&1";
    int rc = std::system(cmd.c_str());
    HostRun run;
    run.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    run.out = testing_support::readFile(dir / "out");
    EXPECT_EQ(run.out.find("Sanitizer"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("runtime error:"), std::string::npos) << run.out;
    return run;
}

inline std::filesystem::path home() {
    return win::cadhostHome();
}

/// The sample databases of the build.
inline std::filesystem::path sampleData(const std::string& name) {
    return testing_support::binaryDir() / "data" / name;
}

inline constexpr const char* kKey = "SOFTWARE\\QELT, Inc.\\QeltLdr";

/// A value under the plug-in's key; none when it or the key is missing.
inline std::optional<std::string> readSetting(const char* name) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    char buffer[1024] = {};
    DWORD size = sizeof buffer - 1;
    LONG rc = RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS)
        return std::nullopt;
    return std::string(buffer);
}

inline void writeSetting(const char* name, const std::string& value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.data()),
                  static_cast<DWORD>(value.size()));
    RegCloseKey(key);
}

/// How often `needle` occurs in `text`.
inline int count(const std::string& text, const std::string& needle) {
    int n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos;
         at = text.find(needle, at + needle.size()))
        ++n;
    return n;
}

} // namespace leader_test
