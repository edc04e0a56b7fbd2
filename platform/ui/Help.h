// Help files: HTML files that keep their ".hlp" names, opened at their
// contents page in the backend's help viewer.
#pragma once

#include <filesystem>

namespace ui {

class Window;

enum class HelpCommand {
    Contents, ///< the contents and index page: the file itself
};

enum class HelpResult { Shown, Failed };

/// Opens the help file over `owner`. Failed when the file does not exist or
/// cannot be read, or there is no backend; the failure is logged.
HelpResult showHelp(Window* owner, const std::filesystem::path& file,
                    HelpCommand command = HelpCommand::Contents);

} // namespace ui
