// A file's bytes mapped for reading, safe against the file being cut short
// meanwhile. Another program that truncates a drawing while it is mapped
// would stop this process at the next read past the new end (SIGBUS);
// while a MappedFile lives, such a read finds zero bytes instead, and
// cutShort() tells the reader, which then refuses what it read.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cad::persist {

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    /// Maps the first `size` bytes of the open file fd (size > 0) for
    /// reading; false (errno set) when it cannot be mapped.
    bool map(int fd, std::size_t size);
    const std::uint8_t* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    /// Whether a read found the file shorter than when it was mapped.
    bool cutShort() const;

private:
    std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    /// The slot of the mapping among those the fault handler knows; -1 when
    /// all were taken (then a cut still stops the process, as before).
    int m_slot = -1;
};

} // namespace cad::persist
