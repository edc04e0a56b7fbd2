// The local-machine hive of the registry, kept in one text file per user.
// Every change is a read-modify-write of the whole file under an exclusive
// lock, finished by an atomic replace, so two processes writing at once lose
// no value and a crash never leaves a half-written store.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace win {

/// Outcome of a store operation; the facade turns it into a Win32 code.
enum class StoreStatus {
    Ok,
    /// The key or value does not exist.
    NotFound,
    /// A key name component longer than 255 bytes, an empty key path, or a
    /// value name longer than 16383 bytes.
    InvalidName,
    /// The file does not hold a store of this format. Nothing is written to
    /// it, so a store damaged by hand is never made worse; a message naming
    /// the file and line goes to standard error.
    Damaged,
    /// The file or its lock could not be read or written (errorCode says why).
    IoError,
};

/// One value of a key: its name as first written, its Win32 type number and
/// its bytes. String values are kept without a terminator.
struct RegistryValue {
    std::string name;
    std::uint32_t type = 0;
    std::string data;
};

/// Whether a key existed before createKey.
enum class KeyDisposition { Created, Existing };

/// A hive file. Key paths are backslash-separated ("SOFTWARE\\QELT,
/// Inc.\\Vistag"); empty components (doubled, leading or trailing
/// backslashes) are ignored. Key and value names compare without regard to
/// ASCII letter case and keep the spelling of their first writing. Creating
/// a key creates its parents. Each call reads the file afresh, so a change by
/// another process is seen at once; readers take no lock because writers
/// only ever rename a complete file into place.
class RegistryStore {
public:
    explicit RegistryStore(std::filesystem::path file);

    /// The store of this user: the file named by $CADHOST_REGISTRY when set
    /// and not empty (a relative name is taken inside cadhostHome()), else
    /// "registry" in cadhostHome(). Decided at each call.
    static RegistryStore machine();

    const std::filesystem::path& file() const { return m_file; }
    /// The lock file beside the store ("<store>.lock"), kept between writes.
    std::filesystem::path lockFile() const;

    StoreStatus keyExists(std::string_view keyPath) const;
    StoreStatus createKey(std::string_view keyPath, KeyDisposition* disposition = nullptr);
    /// Fills value (name, type, bytes) from the store.
    StoreStatus readValue(std::string_view keyPath, std::string_view valueName,
                          RegistryValue& value) const;
    /// Creates the key (and parents) when it is missing, so a handle whose key
    /// was removed with the store file writes its value back.
    StoreStatus writeValue(std::string_view keyPath, std::string_view valueName, std::uint32_t type,
                           std::string_view data);
    StoreStatus deleteValue(std::string_view keyPath, std::string_view valueName);

    /// The errno-category reason of the last IoError.
    const std::error_code& errorCode() const { return m_error; }

private:
    class Hive;
    StoreStatus load(Hive& hive) const;
    template <class Change>
    StoreStatus modify(Change change);

    std::filesystem::path m_file;
    mutable std::error_code m_error;
};

} // namespace win
