// Every test starts in an empty per-user folder of its own, also when the
// whole program runs in one process: the first case leaves a file behind,
// the second must not see it (gtest runs them in the order written).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::filesystem::path home() {
    const char* value = std::getenv("CADHOST_HOME");
    return value ? std::filesystem::path(value) : std::filesystem::path();
}

std::string& firstHome() {
    static std::string path;
    return path;
}

TEST(FreshHome, AFirstTestLeavesSettingsBehind) {
    ASSERT_FALSE(home().empty());
    ASSERT_TRUE(std::filesystem::is_directory(home()));
    firstHome() = home();
    std::ofstream(home() / "left-behind.ini") << "[Stamp]\nHeight=2\n";
    EXPECT_TRUE(std::filesystem::exists(home() / "left-behind.ini"));
}

TEST(FreshHome, TheNextTestStartsInAnEmptyFolderOfItsOwn) {
    ASSERT_FALSE(home().empty());
    EXPECT_NE(home().string(), firstHome());
    EXPECT_TRUE(std::filesystem::is_directory(home()));
    EXPECT_TRUE(std::filesystem::is_empty(home()));
    if (!firstHome().empty()) {
        EXPECT_FALSE(std::filesystem::exists(firstHome())) << "the first test's folder is removed";
    }
}

} // namespace
