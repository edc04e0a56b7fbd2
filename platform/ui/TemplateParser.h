// Reading dialog templates from the text format of resources/dialogs/README.md.
// Every mistake is reported with its file, line and what is wrong; a dialog
// with a mistake is not handed out at all.
#pragma once

#include "platform/ui/Template.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

struct TemplateError {
    std::string file;
    int line = 0;
    std::string message;
    /// "file:line: message".
    std::string text() const;
};

struct ParsedTemplates {
    std::vector<DialogTemplate> dialogs; ///< the dialogs without mistakes, in file order
    std::vector<TemplateError> errors;   ///< every mistake found, in file order
    bool ok() const { return errors.empty(); }
};

/// Parses the text of one template file. `fileName` names it in errors and in
/// DialogTemplate::file; `module` is stored in each dialog. Checks: known
/// keywords and control kinds, styles that apply to the kind, numbers where
/// numbers belong, closed strings and blocks, unique control ids within a
/// dialog (kStaticId excepted), unique dialog ids within the file, a positive
/// dialog size, and every control inside its dialog (for drop-downs only the
/// closed field, the first 14 dialog units, must be inside: the list may drop
/// below the dialog).
ParsedTemplates parseTemplates(std::string_view source, std::string_view fileName,
                               std::string_view module);

/// Reads and parses a file; an unreadable file is one error on line 0.
ParsedTemplates parseTemplateFile(const std::filesystem::path& file, std::string_view module);

} // namespace ui
