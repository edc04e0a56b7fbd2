// A mapped drawing cut short by another program while it is read: reads
// past the new end find zeros and the mapping says it was cut, instead of
// the process being stopped by SIGBUS; reads before the cut see the file.
#include "platform/cad/db/persist/MappedFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

using testing_support::TempDir;
using testing_support::writeFile;

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

TEST(MappedFile, AFileCutShortWhileMappedReadsZerosPastTheCutAndSaysSo) {
    TempDir dir("mapped-file");
    const auto path = dir / "drawing.dwg";
    std::string bytes(256 * 1024, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>('A' + i % 26);
    writeFile(path, bytes);

    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_GE(fd.get(), 0);
    cad::persist::MappedFile file;
    ASSERT_TRUE(file.map(fd.get(), bytes.size()));
    EXPECT_EQ(file.data()[100000], bytes[100000]);
    EXPECT_FALSE(file.cutShort());

    // Another program cuts the file in place.
    ASSERT_EQ(::truncate(path.c_str(), 5000), 0);
    const volatile std::uint8_t* data = file.data();
    EXPECT_EQ(data[4000], static_cast<std::uint8_t>(bytes[4000])) << "before the cut";
    EXPECT_EQ(data[200000], 0) << "past the cut";
    EXPECT_EQ(data[bytes.size() - 1], 0);
    EXPECT_TRUE(file.cutShort());

    // A mapping made afterwards starts whole.
    cad::persist::MappedFile again;
    ASSERT_TRUE(again.map(fd.get(), 5000));
    EXPECT_FALSE(again.cutShort());
    EXPECT_EQ(again.data()[4999], static_cast<std::uint8_t>(bytes[4999]));
}

} // namespace
