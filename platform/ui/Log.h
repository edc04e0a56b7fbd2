// Where the dialog layer reports programming errors and broken resources
// that it survives: standard error by default, or a sink the program (or a
// test) installs.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace ui {

using LogSink = std::function<void(std::string_view message)>;

/// Installs a sink for error messages; returns the previous one. An empty
/// sink restores standard error.
LogSink setLogSink(LogSink sink);
/// Reports an error message (one line, without a line break).
void logError(std::string_view message);

/// What a lookup of a control id that a dialog does not have does.
enum class LookupFailure {
    Assert, ///< fails an assertion: the default in debug builds
    Log,    ///< logs an error and lets a stand-in control absorb the calls: the default in release
            ///< builds
};
LookupFailure lookupFailurePolicy();
/// Returns the previous policy.
LookupFailure setLookupFailurePolicy(LookupFailure policy);

} // namespace ui
