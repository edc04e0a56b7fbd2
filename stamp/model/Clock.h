// The time the stamps record and compare: the system's clock, unless a test
// holds it still, so a check that two events fall in one second cannot be
// spoilt by the second ending between them.
#pragma once

#include <ctime>

namespace vistag {

/// Now, in seconds since the epoch: std::time(nullptr), or the time a
/// FixedClock holds.
std::time_t Now();

/// While it lives, Now() answers its time instead of the system's. One at a
/// time (tests); the clock runs again when it is destroyed.
class [[nodiscard]] FixedClock {
public:
    explicit FixedClock(std::time_t at);
    ~FixedClock();
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

    /// Moves the held time on (or back, for a negative count).
    void advance(std::time_t seconds);
};

} // namespace vistag
