// One block of raw memory for many small things made at once (the stubs of
// a drawing being read, its handle index). A large block is mapped straight
// from the system and asked for in huge pages: touching a million objects'
// worth of fresh memory page by page costs a fault every 4 KiB, which made
// the stubs of a file alone a fifth of the time it took to read.
#pragma once

#include <cstddef>
#include <new>
#include <sys/mman.h>
#include <utility>

namespace cad {

/// What a new block holds: zeros (a table whose empty slots are null), or
/// whatever the memory held, for things each made in place before use (the
/// stubs: zeroing the first chunk of every database, 128 KiB, cost more than
/// reading a small drawing's objects into it).
enum class BulkFill { kZeros, kUnset };

class BulkMemory {
public:
    BulkMemory() = default;
    /// At least `bytes` bytes, all zero unless kUnset is asked for (a large
    /// block is zero either way: fresh pages); throws std::bad_alloc when
    /// there is no memory.
    explicit BulkMemory(std::size_t bytes, BulkFill fill = BulkFill::kZeros) : m_size(bytes) {
        if (bytes >= kMapFrom) {
            m_size = (bytes + kHugePage - 1) / kHugePage * kHugePage;
            void* p =
                ::mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED)
                throw std::bad_alloc();
            // Advice only: without huge pages the block works the same.
            (void)::madvise(p, m_size, MADV_HUGEPAGE);
            m_data = p;
            m_mapped = true;
        } else if (bytes > 0) {
            m_data = ::operator new(bytes);
            if (fill == BulkFill::kZeros)
                __builtin_memset(m_data, 0, bytes);
        }
    }
    ~BulkMemory() { release(); }
    BulkMemory(BulkMemory&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
          m_mapped(std::exchange(other.m_mapped, false)) {}
    BulkMemory& operator=(BulkMemory&& other) noexcept {
        if (this != &other) {
            release();
            m_data = std::exchange(other.m_data, nullptr);
            m_size = std::exchange(other.m_size, 0);
            m_mapped = std::exchange(other.m_mapped, false);
        }
        return *this;
    }
    BulkMemory(const BulkMemory&) = delete;
    BulkMemory& operator=(const BulkMemory&) = delete;

    void* data() const { return m_data; }
    std::size_t size() const { return m_size; }

private:
    /// Blocks from this size on are mapped.
    static constexpr std::size_t kMapFrom = std::size_t{1} << 21;
    static constexpr std::size_t kHugePage = std::size_t{1} << 21;

    void release() {
        if (m_data == nullptr)
            return;
        if (m_mapped)
            ::munmap(m_data, m_size);
        else
            ::operator delete(m_data);
        m_data = nullptr;
    }

    void* m_data = nullptr;
    std::size_t m_size = 0;
    bool m_mapped = false;
};

} // namespace cad
