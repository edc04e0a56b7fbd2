// The stamps' clock and the test's hold on it.
#include "stamp/model/Clock.h"

#include <optional>

namespace vistag {

namespace {
std::optional<std::time_t>& heldTime() {
    static std::optional<std::time_t> held;
    return held;
}
} // namespace

std::time_t Now() {
    return heldTime() ? *heldTime() : std::time(nullptr);
}

FixedClock::FixedClock(std::time_t at) {
    heldTime() = at;
}

FixedClock::~FixedClock() {
    heldTime().reset();
}

void FixedClock::advance(std::time_t seconds) {
    *heldTime() += seconds;
}

} // namespace vistag
