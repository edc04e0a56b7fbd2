// Settings that cannot be kept (a full disk, a read-only settings file, an
// unwritable home, a damaged registry store) are said to the user, once per
// cause: a program that writes a hundred values to a full disk hears of it
// once, not a hundred times, and never not at all. The host installs the
// reporter that writes to its command line; this library cannot know where
// the user looks.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace win {

/// Receives one message, a sentence without a line break.
using SettingsReporter = std::function<void(std::string_view message)>;

/// Installs the reporter until destroyed, then restores the previous one.
/// With none installed, messages go to standard error.
class [[nodiscard]] ScopedSettingsReporter {
public:
    explicit ScopedSettingsReporter(SettingsReporter reporter);
    ~ScopedSettingsReporter();
    ScopedSettingsReporter(const ScopedSettingsReporter&) = delete;
    ScopedSettingsReporter& operator=(const ScopedSettingsReporter&) = delete;

private:
    SettingsReporter m_previous;
};

/// Says that settings cannot be written to the file:
/// "Settings cannot be saved to FILE: REASON." The first time for a file
/// and an error only; the same failure again says nothing.
void reportUnsavedSettings(const std::filesystem::path& file, const std::error_code& error);

/// Says the message once for a cause; `cause` names it (a file and what is
/// wrong with it). For causes that are not a system error.
void reportSettingsProblem(std::string_view cause, std::string_view message);

} // namespace win
