// Test entry point: gives every test a fresh per-user folder (CADHOST_HOME)
// of its own, so no test reads or writes a real user's settings, registry or
// support files, and no test sees what an earlier one in the same process
// saved. A listener, not main(), does it, because gtest runs a whole program's
// tests in one process when the program is run by hand or by `./run test`'s
// whole-program pass.
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

namespace {

class FreshHomePerTest : public testing::EmptyTestEventListener {
public:
    explicit FreshHomePerTest(std::string processHome) : m_processHome(std::move(processHome)) {}

    void OnTestStart(const testing::TestInfo&) override {
        m_home = std::make_unique<testing_support::TempDir>("cadhost-home");
        setenv("CADHOST_HOME", m_home->path().c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
    }
    void OnTestEnd(const testing::TestInfo&) override {
        // Back to the process's folder for suite-level fixtures, never to
        // the real home (a test may have pointed the variable elsewhere).
        setenv("CADHOST_HOME", m_processHome.c_str(), 1);
        m_home.reset();
    }

private:
    std::string m_processHome;
    std::unique_ptr<testing_support::TempDir> m_home;
};

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    // Suite-level fixtures (SetUpTestSuite) and global environments run
    // outside any test: they get a home of their own too, for the process.
    testing_support::TempDir processHome("cadhost-home");
    setenv("CADHOST_HOME", processHome.path().c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    testing::UnitTest::GetInstance()->listeners().Append(new FreshHomePerTest(processHome.path()));
    return RUN_ALL_TESTS();
}
