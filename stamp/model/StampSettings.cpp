// The settings file: where it is, its defaults, and the value forms.
#include "stamp/model/StampSettings.h"

#include "host/SupportFiles.h"
#include "host/aced.h"
#include "host/windows.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace vistag {

namespace {

std::filesystem::path g_path;

constexpr const char* kFileName = "Vistag.Ini";

struct Default {
    const char* section;
    const char* key;
    const char* value;
};

/// Written in this order when the file is created. The labels keep their
/// quotes in the file so that the trailing blank survives reading.
constexpr Default kDefaults[] = {
    {"Preferences", "StartUp", "TRUE"},
    {"DwgName", "Prefix", "\"DWG NAME: \""},
    {"DwgName", "Suffix", ""},
    {"DwgName", "IncludeExt", "TRUE"},
    {"DwgName", "IncludePath", "TRUE"},
    {"DwgName", "Offset", "0.5"},
    {"ModBy", "Prefix", "\"MOD. BY: \""},
    {"ModBy", "Suffix", ""},
    {"ModBy", "UserType", "FALSE"},
    {"ModBy", "EnvVar", ""},
    {"ModTime", "Prefix", "\"MOD. TIME: \""},
    {"ModTime", "Suffix", ""},
    {"ModTime", "DateFormat", "1"},
    {"ModTime", "TimeFormat", "1"},
    {"ModTime", "DateSep", "/"},
    {"PlotBy", "Prefix", "\"PLOT BY: \""},
    {"PlotBy", "Suffix", ""},
    {"PlotBy", "UserType", "FALSE"},
    {"PlotBy", "EnvVar", ""},
    {"PlotTime", "Prefix", "\"PLOT TIME: \""},
    {"PlotTime", "Suffix", ""},
    {"PlotTime", "DateFormat", "1"},
    {"PlotTime", "TimeFormat", "1"},
    {"PlotTime", "DateSep", "/"},
    {"ObjectSettings", "TextSize", ""},
    {"ObjectSettings", "Rotation", ""},
};

bool isNumberKey(const char* key) {
    return std::strcmp(key, "DateFormat") == 0 || std::strcmp(key, "TimeFormat") == 0;
}

bool isUserTypeKey(const char* key) {
    return std::strcmp(key, "UserType") == 0;
}

bool isRealKey(const char* key) {
    return std::strcmp(key, "Offset") == 0 || std::strcmp(key, "TextSize") == 0 ||
           std::strcmp(key, "Rotation") == 0;
}

// Whether the text begins with a number that is NaN or an infinity ("nan",
// "inf", "1e999"); a text that holds no number at all reads as 0 where it
// is used, which is harmless.
bool startsWithNonFinite(const std::string& text) {
    const char* start = text.c_str();
    char* end = nullptr;
    double v = std::strtod(start, &end);
    return end != start && !std::isfinite(v);
}

/// The stored text, or false when the key is absent.
bool readRaw(const char* section, const char* key, std::string& value) {
    if (g_path.empty())
        return false;
    char buffer[513] = {0};
    GetPrivateProfileString(section, key, "ERROR", buffer, sizeof buffer, g_path.c_str());
    if (std::strcmp(buffer, "ERROR") == 0)
        return false;
    // A NaN stored by an older version (or by hand) would place the next
    // stamp at NaN: it counts as missing.
    if (isRealKey(key) && startsWithNonFinite(buffer))
        return false;
    value = buffer;
    return true;
}

} // namespace

bool OpenSettings() {
    g_path.clear();
    char found[kMaxFindFilePath + 1] = {0};
    if (ads_findfile(kFileName, found) == RTNORM) {
        g_path = found;
        return true;
    }
    // Program folders are not writable here, so the file is made in the
    // host's per-user support folder, the first folder of its search path.
    const std::filesystem::path folder = UserSupportFolder();
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        ads_alert("Unable to create VISTAG.INI to allow proper operation of QELT Plot Stamp!");
        return false;
    }
    g_path = folder / kFileName;
    for (const Default& d : kDefaults)
        if (!WritePrivateProfileString(d.section, d.key, d.value, g_path.c_str()))
            return false;
    return true;
}

const std::filesystem::path& settingsPath() {
    return g_path;
}

void closeSettings() {
    g_path.clear();
}

std::optional<double> finiteNumber(const std::string& text) {
    std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::nullopt;
    std::size_t last = text.find_last_not_of(" \t");
    const std::string number = text.substr(first, last - first + 1);
    const char* start = number.c_str();
    char* end = nullptr;
    double v = std::strtod(start, &end);
    if (end != start + number.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

bool ReadSetting(const char* section, const char* key, std::string& value) {
    return readRaw(section, key, value);
}

bool ReadSetting(const char* section, const char* key, int& value) {
    std::string text;
    if (!readRaw(section, key, text))
        return false;
    if (isNumberKey(key))
        value = std::atoi(text.c_str());
    else if (isUserTypeKey(key))
        value = text == "TRUE" ? 1 : text == "FALSE" ? 0 : std::atoi(text.c_str());
    else
        value = text == "TRUE" ? 1 : 0;
    return true;
}

bool ReadSetting(const char* section, const char* key, double& value) {
    std::string text;
    if (!readRaw(section, key, text))
        return false;
    double v = std::atof(text.c_str());
    if (!std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool WriteSetting(const char* section, const char* key, const std::string& value) {
    if (g_path.empty() || (isRealKey(key) && startsWithNonFinite(value)))
        return false;
    return WritePrivateProfileString(section, key, value.c_str(), g_path.c_str()) != FALSE;
}

bool WriteSetting(const char* section, const char* key, int value) {
    if (isNumberKey(key) || isUserTypeKey(key))
        return WriteSetting(section, key, std::to_string(value));
    return WriteSetting(section, key, std::string(value != 0 ? "TRUE" : "FALSE"));
}

bool WriteSetting(const char* section, const char* key, double value) {
    if (!std::isfinite(value))
        return false;
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%f", value);
    return WriteSetting(section, key, std::string(buffer));
}

} // namespace vistag
