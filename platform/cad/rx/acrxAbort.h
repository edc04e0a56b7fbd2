// The host's last resort for a state a plug-in cannot recover from: print the
// message on standard error and abort the process.
#pragma once

/// Prints the printf-style message (and a line feed) to standard error and
/// aborts. Never returns.
[[noreturn]] void acrx_abort(const char* format, ...) __attribute__((format(printf, 1, 2)));
