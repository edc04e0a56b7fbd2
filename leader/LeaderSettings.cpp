// The leader plug-in's registry values.
#include "leader/LeaderSettings.h"

#include "leader/LeaderState.h"

#include "host/windows.h"

namespace brqldr {

namespace {

/// The settings key, opened (or made) for as long as the object lives.
class SettingsKey {
public:
    // The key is made if it is missing, so a first run already has somewhere to write. When that
    // fails, for instance without rights to HKEY_LOCAL_MACHINE, m_key is null, and read and write
    // then do nothing.
    SettingsKey() {
        if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, kSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                           KEY_ALL_ACCESS, nullptr, &m_key, nullptr) != ERROR_SUCCESS)
            m_key = nullptr;
    }
    ~SettingsKey() {
        if (m_key != nullptr)
            RegCloseKey(m_key);
    }
    // The object owns the handle; a copy would close it a second time.
    SettingsKey(const SettingsKey&) = delete;
    SettingsKey& operator=(const SettingsKey&) = delete;

    bool isOpen() const { return m_key != nullptr; }

    /// Reads a string of at most 254 bytes; false leaves `value` alone.
    bool read(const char* name, std::string& value) const {
        if (m_key == nullptr)
            return false;
        BYTE buffer[255] = {};
        DWORD size = 254;
        DWORD type = REG_NONE;
        // A value longer than the buffer makes the query fail, so a stored text of 300 bytes reads
        // as if it were absent.
        if (RegQueryValueEx(m_key, name, nullptr, &type, buffer, &size) != ERROR_SUCCESS)
            return false;
        std::string text(reinterpret_cast<const char*>(buffer), size);
        // The reported size counts any terminating nulls stored with the text. Left in, they would
        // defeat isNo, which wants exactly two characters.
        while (!text.empty() && text.back() == '\0')
            text.pop_back();
        value = text;
        return true;
    }

    void write(const char* name, const std::string& value) const {
        if (m_key == nullptr)
            return;
        RegSetValueEx(m_key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.data()),
                      static_cast<DWORD>(value.size()));
    }

private:
    HKEY m_key = nullptr;
};

bool isBlank(const std::string& text) {
    return text.find_first_not_of(" \t") == std::string::npos;
}

bool isNo(const std::string& text) {
    return text.size() == 2 && (text[0] == 'N' || text[0] == 'n') &&
           (text[1] == 'O' || text[1] == 'o');
}

} // namespace

void ReadLeaderSettings() {
    LeaderState& state = leaderState();
    SettingsKey key;
    // Stays in place when the value cannot be read, so IncludeLeader then becomes true whatever it
    // was before.
    std::string include = "Yes";
    if (key.isOpen())
        key.read("Include Leader", include);
    state.IncludeLeader = !isNo(include);
    key.read("Category", state.LastCategory);
    key.read("Description", state.LastDescription);
}

void WriteLeaderSettings() {
    const LeaderState& state = leaderState();
    SettingsKey key;
    key.write("Include Leader", state.IncludeLeader ? "Yes" : "No");
    // Skipping a blank keeps the category that an earlier session stored.
    if (!isBlank(state.LastCategory))
        key.write("Category", state.LastCategory);
    if (!isBlank(state.LastDescription))
        key.write("Description", state.LastDescription);
}

std::string ReadDataPath() {
    std::string path;
    // The temporary key is closed at the end of this statement. A failed read leaves the path
    // empty, which makes the loader search for the database.
    SettingsKey().read("DataPath", path);
    return path;
}

void WriteDataPath(const std::string& path) {
    SettingsKey().write("DataPath", path);
}

} // namespace brqldr
