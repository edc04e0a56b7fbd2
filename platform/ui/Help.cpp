// Opening help files.
#include "platform/ui/Help.h"

#include "platform/ui/Backend.h"
#include "platform/ui/Log.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace ui {

namespace fs = std::filesystem;

namespace {

bool equalIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

/// The file itself, or else a file of its folder whose name differs only in
/// letter case: help files were named without regard to case where they
/// came from, and Linux file names are case-sensitive.
fs::path locate(const fs::path& file) {
    std::error_code ec;
    if (fs::is_regular_file(file, ec))
        return file;
    fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    std::string name = file.filename().string();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (equalIgnoringCase(it->path().filename().string(), name) && it->is_regular_file(ec))
            return it->path();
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
