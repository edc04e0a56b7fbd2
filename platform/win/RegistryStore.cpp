// The hive file: parsing, writing and the locked read-modify-write.
//
// File format (text, one record per line, fields separated by one TAB):
//
//   | line                               | meaning                                  |
//   |------------------------------------|------------------------------------------|
//   | cadhost registry 1                 | first line: format name and version      |
//   | key  TAB path                      | a key; path without the hive name        |
//   | value TAB name TAB type TAB data   | a value of the key on the line above     |
//
// - path, name and data are bytes with every byte below 0x20, 0x7F and '%'
//   written as '%' and two upper-case hex digits, so a value may hold TABs,
//   line breaks or NULs and a line always stays one record.
// - type is the Win32 type number in decimal (1 REG_SZ, 3 REG_BINARY, ...).
// - Keys are written in case-insensitive order, each followed by its values
//   in case-insensitive order of name; a key's parents are listed too.
// - An empty file is an empty hive. Anything else that does not follow the
//   table makes the store Damaged.
#include "platform/win/RegistryStore.h"

#include "platform/base/AtomicFile.h"
#include "platform/win/SettingsReport.h"
#include "platform/win/UserFolders.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

namespace win {

namespace {

// Compared with the first line as a whole, so a different version number or a trailing carriage
// return makes a file that is not empty Damaged. parse and serialize share this constant, which
// keeps what is written readable.
constexpr std::string_view kHeader = "cadhost registry 1";
// Both limits count bytes of the plain name, before encode lengthens it. The key limit holds for
// one component, not for the whole path: 255 bytes pass, 256 do not.
constexpr std::size_t kMaxKeyComponent = 255;
constexpr std::size_t kMaxValueName = 16383;

// Folds ASCII letters only and ignores the locale, so the order of keys is the same in every
// process and the bytes of a UTF-8 sequence are left alone.
unsigned char lower(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Map order for keys and value names. Names that differ only in letter case are equivalent, so
// they share one entry. Bytes compare as unsigned, and when one name begins the other the shorter
// comes first, which puts "SOFTWARE" ahead of "SOFTWARE\QELT" and so a parent ahead of its
// children.
struct CaselessLess {
    bool operator()(const std::string& a, const std::string& b) const {
        std::size_t n = std::min(a.size(), b.size());
        for (std::size_t i = 0; i < n; ++i) {
            unsigned char x = lower(static_cast<unsigned char>(a[i]));
            unsigned char y = lower(static_cast<unsigned char>(b[i]));
            if (x != y)
                return x < y;
        }
        return a.size() < b.size();
    }
};

/// The canonical form of a key path: components joined by single
/// backslashes. Null when a component is too long.
std::optional<std::string> normalizeKeyPath(std::string_view path) {
    // "\SOFTWARE\\QELT\" becomes "SOFTWARE\QELT". A path of nothing but backslashes gives an empty
    // string, not null, so callers must test for the root themselves.
    std::string result;
    while (!path.empty()) {
        std::size_t cut = path.find('\\');
        std::string_view component = path.substr(0, cut);
        path = cut == std::string_view::npos ? std::string_view() : path.substr(cut + 1);
        if (component.empty())
            continue;
        if (component.size() > kMaxKeyComponent)
            return std::nullopt;
        if (!result.empty())
            result += '\\';
        result += component;
    }
    return result;
}

// Escaping '%' itself is what makes decode an exact inverse: "50%" followed by a TAB becomes
// "50%25%09", and the result holds no TAB or line break that could split a record.
std::string encode(std::string_view bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the test below 0x20;
        // as unsigned they go through unescaped.
        unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f || c == '%') {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xf];
        } else {
            out += ch;
        }
    }
    return out;
}

// Takes lower-case digits too, though encode writes upper case, so a store edited by hand still
// reads. -1 marks any other character.
int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Null when a '%' is not followed by two hex digits; parse then rejects the whole file rather than
// guess at the bytes.
std::optional<std::string> decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must lie inside the text: "%41" has size 3 and passes at i = 0, "%4" has
        // size 2 and fails.
        if (i + 2 >= text.size())
            return std::nullopt;
        int high = hexDigit(text[i + 1]);
        int low = hexDigit(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

// Empty fields are kept, so the field count is the number of TABs plus one. A value with an empty
// name, "value", TAB, TAB, "1", TAB, "abc", still gives four fields. The views point into the
// caller's text and must not outlive it.
std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        std::size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos)
            return fields;
        line.remove_prefix(tab + 1);
    }
}

} // namespace

// The whole store in memory for the length of one call. load fills it through parse, the public
// methods look up or change its keys, and modify turns it back into text with serialize. Paths
// given to addKey and find must already be normalized, since the map compares them byte for byte
// apart from letter case.
class RegistryStore::Hive {
public:
    // path is the spelling written to the file; it can differ in letter case from the map key that
    // leads here.
    struct Key {
        std::string path;
        std::map<std::string, RegistryValue, CaselessLess> values;
    };

    /// Adds the key and its parents; true when the key itself was new. A key
    /// that exists keeps its spelling, and a new key below it is spelled
    /// with it ("SOFTWARE\\QELT, Inc." stays so when "software\\qelt,
    /// inc.\\Vistag" is created).
    bool addKey(const std::string& path) {
        // Parents are always present with their key, so a key that exists
        // needs no walk.
        if (m_keys.count(path))
            return false;
        bool added = false;
        std::string spelled;
        std::size_t cut = 0;
        // Each pass handles one prefix of the path, parents first. With "SOFTWARE" present, adding
        // "software\qelt" first finds "software" and takes over the spelling "SOFTWARE", then
        // inserts the prefix "software\qelt" with the path "SOFTWARE\qelt".
        do {
            std::size_t begin = cut;
            cut = path.find('\\', cut);
            std::string prefix = path.substr(0, cut);
            std::string component =
                path.substr(begin, cut == std::string::npos ? cut : cut - begin);
            std::string candidate = spelled.empty() ? component : spelled + '\\' + component;
            auto [it, inserted] = m_keys.try_emplace(prefix, Key{candidate, {}});
            // Overwritten on each pass, so the result speaks for the last prefix, the key itself,
            // and not for parents created on the way.
            added = inserted;
            spelled = it->second.path;
            if (cut != std::string::npos)
                ++cut;
        } while (cut != std::string::npos);
        return added;
    }

    // The pointer stays valid while other keys are added, because a std::map does not move its
    // elements; it ends with the hive.
    Key* find(const std::string& path) {
        auto it = m_keys.find(path);
        return it == m_keys.end() ? nullptr : &it->second;
    }

    /// Parses the file content; on failure sets the line number and reason.
    bool parse(std::string_view text, std::size_t& badLine, std::string& reason) {
        if (text.empty())
            return true;
        Key* current = nullptr;
        std::size_t number = 0;
        while (!text.empty()) {
            std::size_t end = text.find('\n');
            std::string_view line = text.substr(0, end);
            text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
            ++number;
            // Set before the line is checked, so on failure it names the offending line, counted
            // from 1. After a failure the hive may hold the records read so far, and the caller
            // must discard it.
            badLine = number;
            if (number == 1) {
                if (line != kHeader) {
                    reason = "it does not start with \"" + std::string(kHeader) + "\"";
                    return false;
                }
                continue;
            }
            // A blank line gives a single empty field and is refused as neither record. A missing
            // line break after the last record is accepted.
            auto fields = splitFields(line);
            if (fields[0] == "key" && fields.size() == 2) {
                auto path = decode(fields[1]);
                auto normal = path ? normalizeKeyPath(*path) : std::nullopt;
                if (!normal || normal->empty()) {
                    reason = "a key line has a bad path";
                    return false;
                }
                // Parents need not have lines of their own, and a repeated key line adds nothing
                // but makes that key current again for the values below it.
                addKey(*normal);
                current = find(*normal);
            } else if (fields[0] == "value" && fields.size() == 4) {
                auto name = decode(fields[1]);
                auto data = decode(fields[3]);
                char* typeEnd = nullptr;
                // strtoul needs a terminated string, which a view into the middle of the line is
                // not. Text left over at typeEnd, as in "1x", makes the line malformed.
                std::string typeText(fields[2]);
                unsigned long type = std::strtoul(typeText.c_str(), &typeEnd, 10);
                if (!current || !name || !data || typeText.empty() || *typeEnd ||
                    type > 0xffffffffu) {
                    reason = current ? "a value line is malformed" : "a value comes before any key";
                    return false;
                }
                RegistryValue value{*name, static_cast<std::uint32_t>(type), std::move(*data)};
                // When a name occurs twice under one key, the later line wins.
                current->values.insert_or_assign(*name, std::move(value));
            } else {
                reason = "the line is not a key or value record";
                return false;
            }
        }
        return true;
    }

    // Writes the stored spellings, not the map keys. Map order puts parents before children and
    // each value below its own key, as parse requires. A hive without keys gives just the header
    // line.
    std::string serialize() const {
        std::string out(kHeader);
        out += '\n';
        for (const auto& [path, key] : m_keys) {
            out += "key\t" + encode(key.path) + '\n';
            for (const auto& [name, value] : key.values)
                out += "value\t" + encode(value.name) + '\t' + std::to_string(value.type) + '\t' +
                       encode(value.data) + '\n';
        }
        return out;
    }

private:
    // Holds every parent of each key it holds; addKey relies on this to return early.
    std::map<std::string, Key, CaselessLess> m_keys;
};

RegistryStore::RegistryStore(std::filesystem::path file) : m_file(std::move(file)) {}

// The environment is read each time, so stores made before and after a change of the variable may
// name different files.
RegistryStore RegistryStore::machine() {
    const char* redirected = std::getenv("CADHOST_REGISTRY");
    if (redirected && *redirected) {
        std::filesystem::path file(redirected);
        return RegistryStore(file.is_absolute() ? file : cadhostHome() / file);
    }
    return RegistryStore(cadhostHome() / "registry");
}

std::filesystem::path RegistryStore::lockFile() const {
    // Appends to the full file name instead of replacing an extension: "registry" gives
    // "registry.lock".
    std::filesystem::path lock = m_file;
    lock += ".lock";
    return lock;
}

// Expects an empty hive. On any status but Ok its content must not be used, let alone written
// back. The method is const for the readers, which is why m_error is mutable.
StoreStatus RegistryStore::load(Hive& hive) const {
    std::string content;
    if (std::error_code error = base::readFileContent(m_file, content)) {
        // A store that was never written counts as an empty hive, so reads end in NotFound and the
        // first write creates the file.
        if (error == std::errc::no_such_file_or_directory)
            return StoreStatus::Ok;
        m_error = error;
        reportSettingsProblem(m_file.string() + "\nread:" + std::to_string(error.value()),
                              "Settings cannot be read from " + m_file.string() + ": " +
                                  error.message() + ".");
        return StoreStatus::IoError;
    }
    std::size_t badLine = 0;
    std::string reason;
    if (!hive.parse(content, badLine, reason)) {
        reportSettingsProblem(m_file.string() + "\ndamaged",
                              "The registry store " + m_file.string() + " is damaged at line " +
                                  std::to_string(badLine) + " (" + reason +
                                  "); it is left as it is and no setting is read from or "
                                  "written to it.");
        return StoreStatus::Damaged;
    }
    return StoreStatus::Ok;
}

// Runs change on a freshly loaded hive and writes the file only if change sets changed. The status
// of change is returned either way, except that a failed write turns it into IoError.
template <class Change>
StoreStatus RegistryStore::modify(Change change) {
    // Taken before the load and held until the return, after the replace. Loading first would let
    // another process write in between, and its values would be lost.
    base::FileLock lock(lockFile());
    if (lock.error()) {
        m_error = lock.error();
        reportUnsavedSettings(m_file, m_error);
        return StoreStatus::IoError;
    }
    Hive hive;
    // Leaving here on Damaged or IoError keeps a file that could not be understood from being
    // overwritten.
    if (StoreStatus status = load(hive); status != StoreStatus::Ok)
        return status;
    bool changed = false;
    StoreStatus status = change(hive, changed);
    if (changed) {
        if (std::error_code error = base::replaceFileContent(m_file, hive.serialize())) {
            m_error = error;
            reportUnsavedSettings(m_file, error);
            return StoreStatus::IoError;
        }
    }
    return status;
}

StoreStatus RegistryStore::keyExists(std::string_view keyPath) const {
    auto path = normalizeKeyPath(keyPath);
    if (!path)
        return StoreStatus::InvalidName;
    Hive hive;
    if (StoreStatus status = load(hive); status != StoreStatus::Ok)
        return status;
    // The empty path stands for the root of the hive, which exists whenever the store can be
    // loaded, even from a missing file.
    return path->empty() || hive.find(*path) ? StoreStatus::Ok : StoreStatus::NotFound;
}

StoreStatus RegistryStore::createKey(std::string_view keyPath, KeyDisposition* disposition) {
    auto path = normalizeKeyPath(keyPath);
    if (!path)
        return StoreStatus::InvalidName;
    // The root cannot be created, but keyExists still loads the store, so a damaged or unreadable
    // one is reported.
    if (path->empty()) {
        if (disposition)
            *disposition = KeyDisposition::Existing;
        return keyExists(*path);
    }
    return modify([&](Hive& hive, bool& changed) {
        // An existing key leaves changed false and the file untouched. The disposition is set
        // before the file is written, so it counts only when the call returns Ok.
        changed = hive.addKey(*path);
        if (disposition)
            *disposition = changed ? KeyDisposition::Created : KeyDisposition::Existing;
        return StoreStatus::Ok;
    });
}

StoreStatus RegistryStore::readValue(std::string_view keyPath, std::string_view valueName,
                                     RegistryValue& value) const {
    auto path = normalizeKeyPath(keyPath);
    // The root holds no values, hence the refusal of an empty path. An empty value name is
    // accepted.
    if (!path || path->empty() || valueName.size() > kMaxValueName)
        return StoreStatus::InvalidName;
    Hive hive;
    if (StoreStatus status = load(hive); status != StoreStatus::Ok)
        return status;
    Hive::Key* key = hive.find(*path);
    if (!key)
        return StoreStatus::NotFound;
    auto it = key->values.find(std::string(valueName));
    if (it == key->values.end())
        return StoreStatus::NotFound;
    // Reached only on success; on any other status the caller's value keeps what it held. The copy
    // is needed because the hive ends with this call.
    value = it->second;
    return StoreStatus::Ok;
}

StoreStatus RegistryStore::writeValue(std::string_view keyPath, std::string_view valueName,
                                      std::uint32_t type, std::string_view data) {
    auto path = normalizeKeyPath(keyPath);
    if (!path || path->empty() || valueName.size() > kMaxValueName)
        return StoreStatus::InvalidName;
    return modify([&](Hive& hive, bool& changed) {
        // The result can be ignored: a key just created has no values, so the lookup below misses
        // and sets changed anyway.
        hive.addKey(*path);
        Hive::Key* key = hive.find(*path);
        std::string name(valueName);
        auto it = key->values.find(name);
        if (it == key->values.end()) {
            key->values.emplace(name, RegistryValue{name, type, std::string(data)});
            changed = true;
        } else if (it->second.type != type || it->second.data != data) {
            // The name is left alone, so the first spelling survives. Writing the same type and
            // bytes again skips the replace, even if the name comes in another letter case.
            it->second.type = type;
            it->second.data = std::string(data);
            changed = true;
        }
        return StoreStatus::Ok;
    });
}

StoreStatus RegistryStore::deleteValue(std::string_view keyPath, std::string_view valueName) {
    auto path = normalizeKeyPath(keyPath);
    if (!path || path->empty() || valueName.size() > kMaxValueName)
        return StoreStatus::InvalidName;
    return modify([&](Hive& hive, bool& changed) {
        // A missing key and a missing value both give NotFound with changed still false, so
        // nothing is written. The key stays when its last value goes.
        Hive::Key* key = hive.find(*path);
        if (!key || key->values.erase(std::string(valueName)) == 0)
            return StoreStatus::NotFound;
        changed = true;
        return StoreStatus::Ok;
    });
}

} // namespace win
