// BRQLDR runs on the plate that leader_drawing builds: cadhost with the real
// brqldr13.arx in the test's own folder, on copies of the sample databases,
// with the user database set to the BRQ3CUST.MDB beside the master.
#pragma once

#include "tests/leader/LeaderRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace leader_test {

class PlateRun : public ::testing::Test {
protected:
    PlateRun() {
        namespace fs = std::filesystem;
        for (const char* file : {"BRQ3.MDB", "BRQ3CUST.MDB"})
            fs::copy_file(sampleData(file), dir / file);
        writeSetting("DataPath", (dir / "BRQ3CUST.MDB").string());
        const std::string build =
            "'" + (testing_support::binaryDir() / "bin" / "leader_drawing").string() + "' '" +
            drawing().string() + "' >/dev/null";
        EXPECT_EQ(std::system(build.c_str()), 0);
    }

    std::filesystem::path drawing() const { return dir / "plate.dwg"; }

    /// Runs the script, after loading the plug-in, on the plate.
    HostRun run(const std::string& script) {
        const std::filesystem::path in = dir / "in.scr";
        testing_support::writeFile(in, kLoad + script);
        const std::string host = (testing_support::binaryDir() / "bin" / "cadhost").string();
        const std::string cmd = "cd '" + dir.path().string() + "' && '" + host + "' --ui text -b '" +
                                in.string() + "' '" + drawing().string() + "' </dev/null >'" +
                                (dir / "out").string() + "' 2>&1";
        const int rc = std::system(cmd.c_str());
        HostRun result;
        result.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        result.out = testing_support::readFile(dir / "out");
        EXPECT_EQ(result.out.find("Sanitizer"), std::string::npos) << result.out;
        EXPECT_EQ(result.out.find("runtime error:"), std::string::npos) << result.out;
        return result;
    }

    testing_support::TempDir dir{"plate"};
};

} // namespace leader_test
