// Test entry point: gives the process a fresh per-user folder (CADHOST_HOME)
// so no test reads or writes a real user's settings, registry or support
// files, and no two tests share them.
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    auto home = std::make_unique<testing_support::TempDir>("cadhost-home");
    setenv("CADHOST_HOME", home->path().c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    int result = RUN_ALL_TESTS();
    home.reset();
    return result;
}
