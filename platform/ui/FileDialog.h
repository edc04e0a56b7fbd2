// The file-open dialog: a title, filters, a default extension and flags; it
// ends with a chosen path, Cancel, or a failure.
#pragma once

#include "platform/ui/Flags.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class Window;

struct FileFilter {
    std::string name;    ///< what the user reads ("BRQ3.mdb")
    std::string pattern; ///< patterns separated by ';' ("*.mdb;*.MDB", or a plain file name)
    friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

enum class FileDialogFlag : std::uint8_t {
    FileMustExist = 1, ///< only an existing file ends the dialog with Ok
    NoChangeDir = 2,   ///< the current folder stays; this layer never changes it anyway
};
using FileDialogFlags = Flags<FileDialogFlag>;

struct FileDialogRequest {
    std::string title;
    std::string defaultExtension; ///< appended (after a '.') to a chosen name that has none
    std::string initialFile;
    std::vector<FileFilter> filters;
    FileDialogFlags flags;
};

enum class FileDialogOutcome { Ok, Cancel, Failed };

struct FileDialogResult {
    FileDialogOutcome outcome = FileDialogOutcome::Cancel;
    std::string path; ///< with Ok: the chosen file, absolute (resolveFileChoice)
};

/// Parses a filter string of name and pattern pairs separated by '|', with
/// an optional '|' at the end ("BRQ3.mdb|BRQ3.mdb|BrqLdr.mdb|BrqLdr.mdb|").
/// Returns false (and no filters) when a name has no pattern.
bool parseFilterPairs(std::string_view pairs, std::vector<FileFilter>& filters);

/// What a backend does with the name the user typed or picked: makes a
/// relative name absolute (against the current folder), adds the default
/// extension to a name that has none, and with FileMustExist refuses a file
/// that does not exist. Returns the path, or "" with the reason in `refusal`
/// ("file not found: ..."), after which the backend asks again.
std::string resolveFileChoice(const FileDialogRequest& request, std::string_view chosen,
                              std::string& refusal);

/// Shows the dialog owned by `owner`. Failed: no backend, or a backend that
/// cannot show the dialog.
FileDialogResult openFileDialog(Window* owner, const FileDialogRequest& request);

} // namespace ui
