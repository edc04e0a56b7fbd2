// Error reporting of the dialog layer.
#include "platform/ui/Log.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace ui {

namespace {

// A local static is built on first use, so an error can be reported even while another file's
// static objects are still being constructed.
std::mutex& logMutex() {
    static std::mutex mutex;
    return mutex;
}

LogSink& sinkSlot() {
    static LogSink sink;
    return sink;
}

LookupFailure& policySlot() {
#ifdef NDEBUG
    static LookupFailure policy = LookupFailure::Log;
#else
    static LookupFailure policy = LookupFailure::Assert;
#endif
    return policy;
}

} // namespace

LogSink setLogSink(LogSink sink) {
    std::lock_guard lock(logMutex());
    LogSink previous = std::move(sinkSlot());
    sinkSlot() = std::move(sink);
    return previous;
}

void logError(std::string_view message) {
    LogSink sink;
    {
        // The lock covers only the copy. The sink runs after it is released, so a sink may itself
        // call logError or setLogSink without deadlocking on this non-recursive mutex.
        std::lock_guard lock(logMutex());
        sink = sinkSlot();
    }
    if (sink) {
        sink(message);
        return;
    }
    std::string line = "ui: " + std::string(message) + "\n";
    std::fputs(line.c_str(), stderr);
}

LookupFailure lookupFailurePolicy() {
    return policySlot();
}

LookupFailure setLookupFailurePolicy(LookupFailure policy) {
    LookupFailure previous = policySlot();
    policySlot() = policy;
    return previous;
}

} // namespace ui
