// The plot-stamp plug-in's two process-wide guards and the scope objects
// that set them and put back what they were on every way out.
//
// BusyFlag: the plug-in itself is changing the stamp dictionary or stamp
// texts, so its reactors ignore what they hear. TrackingOff: modification
// tracking and command handling are suspended; also the re-entrancy guard of
// the reactors' handlers.
#pragma once

namespace vistag {

bool busyFlag();
bool trackingOff();

/// Sets TrackingOff without a scope, for the states that outlive one
/// notification (NEW until its end, a start-up LISP expression).
void setTrackingOff(bool off);

/// Sets a flag for its lifetime and restores the value it had before.
class [[nodiscard]] BusyScope {
public:
    BusyScope();
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool m_previous;
};

class [[nodiscard]] TrackingOffScope {
public:
    TrackingOffScope();
    ~TrackingOffScope();
    TrackingOffScope(const TrackingOffScope&) = delete;
    TrackingOffScope& operator=(const TrackingOffScope&) = delete;

private:
    bool m_previous;
};

} // namespace vistag
