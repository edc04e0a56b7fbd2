// The guard is a SIGBUS handler installed once, beside whatever handler was
// there: a fault inside a registered mapping maps zero pages over the rest
// of it (so the read goes on and finds zeros) and marks the mapping cut; any
// other fault goes to the handler before, or ends the process as it would
// have. Registration is a small table of atomics the handler reads without
// locks.
#include "platform/cad/db/persist/MappedFile.h"

#include <atomic>
#include <csignal>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace cad::persist {

namespace {

struct Slot {
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};
    std::atomic<bool> cut{false};
    std::atomic<bool> taken{false};
};

constexpr int kSlots = 32;
Slot s_slots[kSlots];
struct sigaction s_previous {};
std::uintptr_t s_pageSize = 4096;

void onBusError(int signal, siginfo_t* info, void* context) {
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (Slot& slot : s_slots) {
        const std::uintptr_t begin = slot.begin.load(std::memory_order_acquire);
        const std::uintptr_t end = slot.end.load(std::memory_order_acquire);
        if (begin == 0 || address < begin || address >= end)
            continue;
        const std::uintptr_t from = address & ~(s_pageSize - 1);
        void* zeros = ::mmap(reinterpret_cast<void*>(from), end - from, PROT_READ,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (zeros != MAP_FAILED) {
            slot.cut.store(true, std::memory_order_release);
            return;
        }
        break;
    }
    // Not a mapping of ours: what would have happened without this handler.
    if ((s_previous.sa_flags & SA_SIGINFO) != 0 && s_previous.sa_sigaction != nullptr) {
        s_previous.sa_sigaction(signal, info, context);
        return;
    }
    if (s_previous.sa_handler != SIG_DFL && s_previous.sa_handler != SIG_IGN &&
        s_previous.sa_handler != nullptr) {
        s_previous.sa_handler(signal);
        return;
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void installHandler() {
    static std::once_flag once;
    std::call_once(once, [] {
        s_pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        struct sigaction action {};
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &s_previous);
    });
}

} // namespace

bool MappedFile::map(int fd, std::size_t size) {
    installHandler();
    void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED)
        return false;
    m_data = static_cast<std::uint8_t*>(p);
    m_size = size;
    for (int i = 0; i < kSlots; ++i) {
        bool expected = false;
        if (s_slots[i].taken.compare_exchange_strong(expected, true)) {
            s_slots[i].cut.store(false);
            s_slots[i].end.store(reinterpret_cast<std::uintptr_t>(m_data) + size);
            s_slots[i].begin.store(reinterpret_cast<std::uintptr_t>(m_data),
                                   std::memory_order_release);
            m_slot = i;
            break;
        }
    }
    return true;
}

bool MappedFile::cutShort() const {
    return m_slot >= 0 && s_slots[m_slot].cut.load(std::memory_order_acquire);
}

MappedFile::~MappedFile() {
    if (m_slot >= 0) {
        s_slots[m_slot].begin.store(0, std::memory_order_release);
        s_slots[m_slot].end.store(0);
        s_slots[m_slot].taken.store(false, std::memory_order_release);
    }
    if (m_data != nullptr)
        ::munmap(m_data, m_size);
}

} // namespace cad::persist
