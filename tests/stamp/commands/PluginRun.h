// cadhost run with the real plug-in: a script (-b, the command-line flows)
// or piped standard input (typed, so CMDDIA 1 brings up the dialogs), in
// the test's own CADHOST_HOME, with the command line captured.
#pragma once

#include "tests/support/TempDir.h"

#include "platform/win/UserFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace vistag_test {

struct HostRun {
    int status = -1;
    std::string out;
};

/// The plug-in loaded and the automatic-load question answered No: the
/// start of every run that is not about that question.
inline const std::string kLoad = "(arxload \"vistag13\")\nDLG CLICK 2\n";

enum class Input { Script, Piped };

/// Runs cadhost on the input and returns its exit status and standard
/// output (standard error follows it).
inline HostRun cadhost(const std::string& input, Input kind = Input::Script,
                       const std::string& extraArgs = "") {
    testing_support::TempDir dir("vistag");
    const std::filesystem::path in = dir / "in.scr";
    testing_support::writeFile(in, input);
    const std::string host = (testing_support::binaryDir() / "bin" / "cadhost").string();
    std::string cmd = "'" + host + "' --ui text " + extraArgs + " ";
    cmd += kind == Input::Script ? "-b '" + in.string() + "' </dev/null"
                                 : std::string("<'") + in.string() + "'";
    cmd += " >'" + (dir / "out").string() + "' 2>&1";
    int rc = std::system(cmd.c_str());
    HostRun run;
    run.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    run.out = testing_support::readFile(dir / "out");
    // Standard error follows the command line, so a sanitizer's report
    // fails the test that caused it.
    EXPECT_EQ(run.out.find("Sanitizer"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("runtime error:"), std::string::npos) << run.out;
    return run;
}

/// How often `needle` occurs in `text`.
inline int count(const std::string& text, const std::string& needle) {
    int n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos;
         at = text.find(needle, at + needle.size()))
        ++n;
    return n;
}

/// The text between the first `from` and the next `to` after it.
inline std::string between(const std::string& text, const std::string& from,
                           const std::string& to) {
    std::size_t start = text.find(from);
    if (start == std::string::npos)
        return {};
    start += from.size();
    std::size_t end = text.find(to, start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

inline std::filesystem::path home() {
    return win::cadhostHome();
}

} // namespace vistag_test
