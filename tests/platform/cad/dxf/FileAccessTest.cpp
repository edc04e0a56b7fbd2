// Reading whole files mapped: the content as it is, and a clear refusal of
// what cannot be read.
#include "platform/cad/dxf/MappedFile.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace cad::dxf;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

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

// Another program cutting the file short while it is mapped must not stop
// the host: the bytes past the cut read as zeros and the cut is told.
TEST(MappedFile, AFileCutShortWhileMappedReadsZerosAndSaysSo) {
    TempDir dir;
    const std::string content(3 * 65536, 'x');
    writeFile(dir / "cut.dxf", content);
    std::string error;
    MappedFile file;
    ASSERT_TRUE(file.open(dir / "cut.dxf", error)) << error;
    EXPECT_FALSE(file.cutShort());
    ASSERT_EQ(::truncate((dir / "cut.dxf").c_str(), 100), 0);
    const std::string_view bytes = file.bytes();
    ASSERT_EQ(bytes.size(), content.size());
    EXPECT_EQ(bytes.substr(0, 100), content.substr(0, 100));
    EXPECT_EQ(bytes.back(), '\0');
    EXPECT_TRUE(file.cutShort());
}
