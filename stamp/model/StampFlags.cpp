// The two flags live here; nothing else writes them.
#include "stamp/model/StampFlags.h"

namespace vistag {
namespace {

bool g_busy = false;
bool g_trackingOff = false;

} // namespace

bool busyFlag() {
    return g_busy;
}

bool trackingOff() {
    return g_trackingOff;
}

void setTrackingOff(bool off) {
    g_trackingOff = off;
}

BusyScope::BusyScope() : m_previous(g_busy) {
    g_busy = true;
}

BusyScope::~BusyScope() {
    g_busy = m_previous;
}

TrackingOffScope::TrackingOffScope() : m_previous(g_trackingOff) {
    g_trackingOff = true;
}

TrackingOffScope::~TrackingOffScope() {
    g_trackingOff = m_previous;
}

} // namespace vistag
