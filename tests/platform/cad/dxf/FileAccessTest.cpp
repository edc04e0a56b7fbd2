// Reading whole files mapped, and replacing files atomically: a failed or
// abandoned write leaves the old file as it was and no temporary behind.
#include "platform/cad/dxf/MappedFile.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace cad::dxf;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

std::size_t fileCount(const std::filesystem::path& dir) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) {
        ++n;
    }
    return n;
}

} // namespace

TEST(MappedFile, MapsContentAndRefusesWhatCannotBeRead) {
    TempDir dir;
    writeFile(dir / "a.dxf", "  0\nEOF\n");
    writeFile(dir / "empty.dxf", "");
    std::string error;
    MappedFile file;
    ASSERT_TRUE(file.open(dir / "a.dxf", error)) << error;
    EXPECT_EQ(file.bytes(), "  0\nEOF\n");
    ASSERT_TRUE(file.open(dir / "empty.dxf", error)) << error;
    EXPECT_TRUE(file.bytes().empty());

    EXPECT_FALSE(file.open(dir / "missing.dxf", error));
    EXPECT_NE(error.find("missing.dxf"), std::string::npos) << error;
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    EXPECT_FALSE(file.open(dir.path(), error));
    EXPECT_NE(error.find("Is a directory"), std::string::npos) << error;
}

TEST(MappedFile, ReleasedBytesReadTheSameAgain) {
    TempDir dir;
    std::string content;
    for (int i = 0; i < 100000; ++i) {
        content += std::to_string(i) + "\n";
    }
    writeFile(dir / "big.dxf", content);
    std::string error;
    MappedFile file;
    ASSERT_TRUE(file.open(dir / "big.dxf", error)) << error;
    file.releaseBefore(content.size() / 2);
    file.releaseBefore(content.size() * 2);
    EXPECT_EQ(file.bytes(), content);
}

TEST(AtomicFileWriter, ReplacesOnlyOnCommit) {
    TempDir dir;
    writeFile(dir / "d.dxf", "old");
    std::string error;
    {
        AtomicFileWriter writer;
        ASSERT_TRUE(writer.open(dir / "d.dxf", error)) << error;
        ASSERT_TRUE(writer.write("new "));
        EXPECT_EQ(readFile(dir / "d.dxf"), "old");
        // Abandoned: the target keeps its content and the temporary goes.
    }
    EXPECT_EQ(readFile(dir / "d.dxf"), "old");
    EXPECT_EQ(fileCount(dir.path()), 1u);

    AtomicFileWriter writer;
    ASSERT_TRUE(writer.open(dir / "d.dxf", error)) << error;
    ASSERT_TRUE(writer.write("new "));
    ASSERT_TRUE(writer.write("content"));
    ASSERT_TRUE(writer.commit(error)) << error;
    EXPECT_EQ(readFile(dir / "d.dxf"), "new content");
    EXPECT_EQ(fileCount(dir.path()), 1u);
    struct stat st {};
    ASSERT_EQ(stat((dir / "d.dxf").c_str(), &st), 0);
    EXPECT_NE(st.st_mode & S_IRGRP, 0u) << "not left private like a temporary";
}

TEST(AtomicFileWriter, UnwritableFolderGivesTheSystemsReason) {
    TempDir dir;
    std::string error;
    AtomicFileWriter writer;
    EXPECT_FALSE(writer.open(dir / "no-such-folder" / "d.dxf", error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    EXPECT_NE(error.find("d.dxf"), std::string::npos) << error;
}
