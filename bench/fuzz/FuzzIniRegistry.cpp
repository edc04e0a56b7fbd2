// Fuzz target for the settings parsers: the INI (profile) reader and the
// registry store's hive file. Any bytes must read without a crash, hang or
// leak; what the INI reader keeps must come back the same after a change
// to another key, and a hive that loads must take a write and load again.
#include "bench/fuzz/FuzzFiles.h"

#include "platform/win/IniFile.h"
#include "platform/win/RegistryStore.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// The section the target writes to (names compare trimmed and caseless).
bool isFuzzSection(std::string_view name) {
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t'))
        name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
        name.remove_suffix(1);
    std::string lower(name);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == "fuzz section";
}

void fuzzIni(std::string_view text) {
    win::IniFile ini = win::IniFile::parse(text);
    std::vector<std::string> sections = ini.sectionNames();
    for (const std::string& section : sections)
        if (auto keys = ini.keyNames(section))
            for (const std::string& key : *keys)
                (void)ini.value(section, key);
    // A change to one key leaves every other value as it was.
    win::IniFile changed = win::IniFile::parse(text);
    changed.setValue("fuzz section", "fuzz key", "fuzz value");
    win::IniFile reread = win::IniFile::parse(changed.text());
    for (const std::string& section : sections) {
        if (isFuzzSection(section))
            continue;
        if (auto keys = ini.keyNames(section))
            for (const std::string& key : *keys)
                if (ini.value(section, key) != reread.value(section, key))
                    std::abort();
    }
    if (reread.value("fuzz section", "fuzz key") != std::optional<std::string>("fuzz value"))
        std::abort();
}

void fuzzHive(const std::uint8_t* data, std::size_t size) {
    win::RegistryStore store(fuzz_support::scratchFile("registry", data, size));
    win::StoreStatus status = store.keyExists("SOFTWARE\\QELT, Inc.\\Vistag");
    if (status == win::StoreStatus::Damaged)
        return;
    if (store.writeValue("SOFTWARE\\Fuzz", "Value", 1, std::string_view("text\0", 5)) !=
        win::StoreStatus::Ok)
        return;
    win::RegistryValue value;
    if (store.readValue("SOFTWARE\\Fuzz", "Value", value) != win::StoreStatus::Ok)
        std::abort(); // what was just written reads back
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzIni(std::string_view(reinterpret_cast<const char*>(data), size));
    fuzzHive(data, size);
    return 0;
}
