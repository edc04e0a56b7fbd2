// Opening help files.
#include "platform/ui/Help.h"

#include "platform/base/CaselessPath.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Log.h"

namespace ui {

namespace fs = std::filesystem;

namespace {

/// The file itself, or else a file of its folder whose name differs only in
/// letter case: help files were named without regard to case where they
/// came from, and Linux file names are case-sensitive.
fs::path locate(const fs::path& file) {
    if (auto found = base::findCaseless(file.parent_path(), file.filename().string(),
                                        base::EntryKind::RegularFile))
        return *found;
    return {};
}

} // namespace

HelpResult showHelp(Window* owner, const fs::path& file, HelpCommand command) {
    fs::path found = locate(file);
    if (found.empty()) {
        logError("help file not found: " + file.string());
        return HelpResult::Failed;
    }
    Backend* b = backend();
    if (!b) {
        logError("help without a backend: " + found.string());
        return HelpResult::Failed;
    }
    return b->showHelp(owner, found, command);
}

} // namespace ui
