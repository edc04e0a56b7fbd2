// One message per cause, to the installed reporter or standard error.
#include "platform/win/SettingsReport.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <utility>

namespace win {

namespace {

// The mutex guards both other members. Causes are added to the set and not removed, so each is
// silenced for the rest of the process.
struct State {
    std::mutex mutex;
    SettingsReporter reporter;
    std::set<std::string, std::less<>> said;
};

// Never deleted, so reports made while static objects are being destroyed still find a live mutex.
State& state() {
    static State* instance = new State;
    return *instance;
}

} // namespace

// Scopes must end in reverse order of their creation, because each one puts back the reporter it
// found.
ScopedSettingsReporter::ScopedSettingsReporter(SettingsReporter reporter) {
    std::lock_guard lock(state().mutex);
    m_previous = std::exchange(state().reporter, std::move(reporter));
}

ScopedSettingsReporter::~ScopedSettingsReporter() {
    std::lock_guard lock(state().mutex);
    state().reporter = std::move(m_previous);
}

void reportSettingsProblem(std::string_view cause, std::string_view message) {
    SettingsReporter reporter;
    {
        std::lock_guard lock(state().mutex);
        // The cause is recorded under the lock before the message goes out, so of two threads
        // reporting it together only one speaks.
        if (!state().said.emplace(cause).second)
            return;
        reporter = state().reporter;
    }
    // Called outside the lock: a reporter may itself read settings.
    if (reporter)
        reporter(message);
    else
        std::fprintf(stderr, "cadhost: %.*s\n", static_cast<int>(message.size()), message.data());
}

void reportUnsavedSettings(const std::filesystem::path& file, const std::error_code& error) {
    // The category is part of the key because equal numbers in different categories are different
    // errors. A full disk on Linux gives the path, a line break, then "system:28".
    std::string cause = file.string();
    cause += '\n';
    cause += error.category().name();
    cause += ':';
    cause += std::to_string(error.value());
    reportSettingsProblem(cause, "Settings cannot be saved to " + file.string() + ": " +
                                     error.message() + ".");
}

} // namespace win
