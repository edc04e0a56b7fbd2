// Profile-string functions over win::IniFile.
#include "platform/win/Profile.h"

#include "platform/base/AtomicFile.h"
#include "platform/base/CaselessPath.h"
#include "platform/win/IniFile.h"
#include "platform/win/SettingsReport.h"
#include "platform/win/SystemError.h"
#include "platform/win/UserFolders.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

/// A name without a full path means the per-user folder, as Windows meant
/// its own folder; the current folder is never searched.
std::optional<std::filesystem::path> profilePath(LPCSTR fileName) {
    if (!fileName || !*fileName)
        return std::nullopt;
    std::filesystem::path path(fileName);
    if (!path.is_absolute())
        path = win::cadhostHome() / path;
    return base::resolveCaseless(path);
}

/// The lock file of a profile file: hidden beside it, and never removed (see
/// base::FileLock).
std::filesystem::path lockFile(const std::filesystem::path& path) {
    return path.parent_path() / ("." + path.filename().string() + ".lock");
}

/// Reads the file; a missing file is an empty one. Null on a read failure.
std::optional<win::IniFile> load(const std::filesystem::path& path, std::error_code& error) {
    std::string content;
    error = base::readFileContent(path, content);
    if (error == std::errc::no_such_file_or_directory) {
        error.clear();
        content.clear();
    }
    if (error)
        return std::nullopt;
    return win::IniFile::parse(content);
}

DWORD copyText(std::string_view text, LPSTR buffer, DWORD size) {
    std::size_t count = std::min<std::size_t>(text.size(), size - 1);
    if (count > 0)
        std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return static_cast<DWORD>(count);
}

DWORD copyList(const std::vector<std::string>& names, LPSTR buffer, DWORD size) {
    std::string joined;
    for (const std::string& name : names) {
        joined += name;
        joined += '\0';
    }
    if (joined.empty())
        joined += '\0';
    if (joined.size() + 1 <= size) {
        std::memcpy(buffer, joined.data(), joined.size());
        buffer[joined.size()] = '\0';
        return static_cast<DWORD>(names.empty() ? 0 : joined.size());
    }
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, joined.data(), size - 2);
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

std::string_view withoutTrailingBlanks(LPCSTR text) {
    std::string_view view = text ? text : "";
    std::size_t end = view.find_last_not_of(" \t");
    return end == std::string_view::npos ? std::string_view() : view.substr(0, end + 1);
}

BOOL fail(DWORD code) {
    SetLastError(code);
    return FALSE;
}

} // namespace

DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                              DWORD size, LPCSTR fileName) {
    if (!buffer || size == 0)
        return 0;
    std::optional<win::IniFile> file;
    if (auto path = profilePath(fileName)) {
        std::error_code error;
        file = load(*path, error);
        if (error)
            SetLastError(win::win32ErrorFrom(error));
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);
    }
    if (!section)
        return copyList(file ? file->sectionNames() : std::vector<std::string>(), buffer, size);
    if (!key) {
        auto names = file ? file->keyNames(section) : std::nullopt;
        return copyList(names ? *names : std::vector<std::string>(), buffer, size);
    }
    auto value = file ? file->value(section, key) : std::nullopt;
    if (!value) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return copyText(withoutTrailingBlanks(defaultValue), buffer, size);
    }
    return copyText(*value, buffer, size);
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
    if (!section || !key)
        return static_cast<UINT>(defaultValue);
    auto path = profilePath(fileName);
    std::error_code error;
    auto file = path ? load(*path, error) : std::nullopt;
    auto value = file ? file->value(section, key) : std::nullopt;
    if (!value)
        return static_cast<UINT>(defaultValue);
    std::string_view text = *value;
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    // Unsigned arithmetic wraps instead of overflowing on absurd digit runs.
    UINT number = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        number = number * 10u + static_cast<UINT>(c - '0');
    }
    return negative ? 0u - number : number;
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
    // Writes reach the disk at once, so the Windows request to flush the
    // cache (all arguments null) has nothing to do.
    if (!section && !key && !value)
        return TRUE;
    if (!section || !win::IniFile::isWritableSection(section) ||
        (key && !win::IniFile::isWritableKey(key)) ||
        (key && value && !win::IniFile::isWritableValue(value)))
        return fail(ERROR_INVALID_PARAMETER);
    auto path = profilePath(fileName);
    if (!path)
        return fail(ERROR_INVALID_PARAMETER);
    // Read, change and replace under one lock between processes, as the
    // registry store does: without it two programs writing the same file
    // at once each replace the other's values with what they read before.
    auto failWith = [&](const std::error_code& error) {
        win::reportUnsavedSettings(*path, error);
        return fail(error == std::errc::no_such_file_or_directory ? ERROR_PATH_NOT_FOUND
                                                                  : win::win32ErrorFrom(error));
    };
    base::FileLock lock(lockFile(*path));
    if (lock.error())
        return failWith(lock.error());
    std::error_code error;
    auto file = load(*path, error);
    if (!file)
        return failWith(error);
    std::string before = file->text();
    if (!key)
        file->removeSection(section);
    else if (!value)
        file->removeKey(section, key);
    else
        file->setValue(section, key, value);
    std::string after = file->text();
    std::error_code status;
    bool exists = std::filesystem::exists(*path, status);
    if (after == before && exists)
        return TRUE;
    if (!exists && after.empty())
        return TRUE;
    if (std::error_code writeError = base::replaceFileContent(*path, after))
        return failWith(writeError);
    return TRUE;
}
