// Per-user folder and logon name from the environment and the password database.
#include "platform/win/UserFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace win {

namespace {

// Treats a variable that is set but empty like one that is unset. The pointer refers to the
// environment itself, so use it before the variable changes.
const char* nonEmptyEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

/// The password-database entry of the effective user, read with the
/// re-entrant call because plug-ins may ask from several threads.
bool passwordEntry(std::string* name, std::string* home) {
    // sysconf returns -1 when the system states no limit, and the buffer then starts at 16384
    // bytes.
    long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // ERANGE means the entry did not fit. From 16384 bytes the buffer doubles at most six times,
    // to 1048576; if that is still too small, found stays null and the lookup fails.
    while (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (!found)
        return false;
    // The entry's strings point into the local buffer, so they must be copied out before
    // returning. Callers pass null for the part they do not want.
    if (name && found->pw_name)
        *name = found->pw_name;
    if (home && found->pw_dir)
        *home = found->pw_dir;
    return true;
}

} // namespace

std::filesystem::path cadhostHome() {
    std::filesystem::path folder;
    if (const char* explicitHome = nonEmptyEnvironment("CADHOST_HOME")) {
        folder = std::filesystem::absolute(explicitHome);
    } else if (const char* xdg = nonEmptyEnvironment("XDG_CONFIG_HOME");
               xdg && std::filesystem::path(xdg).is_absolute()) {
        folder = std::filesystem::path(xdg) / "cadhost";
    } else {
        std::string home;
        if (const char* envHome = nonEmptyEnvironment("HOME"))
            home = envHome;
        else
            passwordEntry(nullptr, &home);
        // Without HOME and without a home folder in the database the result is "/.config/cadhost".
        folder = std::filesystem::path(home.empty() ? "/" : home) / ".config" / "cadhost";
    }
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

std::string logonUserName() {
    std::string name;
    // An entry with an empty name counts as no entry, which keeps the result from being empty.
    if (passwordEntry(&name, nullptr) && !name.empty())
        return name;
    if (const char* user = nonEmptyEnvironment("USER"))
        return user;
    return std::to_string(geteuid());
}

} // namespace win
