// The file-open dialog.
#include "platform/ui/FileDialog.h"

#include "platform/ui/Backend.h"
#include "platform/ui/Log.h"

#include <system_error>

namespace ui {

namespace fs = std::filesystem;

// Splits filter strings into name and pattern pairs, turns a name the user gave into a full path
// or a refusal, and passes the dialog request to the current backend. Failures come back as return
// values: false, an empty path with a reason, or a Failed outcome.
bool parseFilterPairs(std::string_view pairs, std::vector<FileFilter>& filters) {
    filters.clear();
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The loop stops once start reaches the end, so a closing '|' adds no part: "a|b|" gives two
    // parts, while "a||" gives "a" and an empty pattern, which is refused below.
    while (start < pairs.size()) {
        std::size_t bar = pairs.find('|', start);
        if (bar == std::string_view::npos) {
            parts.emplace_back(pairs.substr(start));
            break;
        }
        parts.emplace_back(pairs.substr(start, bar - start));
        start = bar + 1;
    }
    if (parts.size() % 2 != 0)
        return false;
    for (std::size_t i = 0; i < parts.size(); i += 2) {
        if (parts[i + 1].empty()) {
            // Drops the pairs already added, so a failure never leaves a partial list.
            filters.clear();
            return false;
        }
        filters.push_back({parts[i], parts[i + 1]});
    }
    return true;
}

std::string resolveFileChoice(const FileDialogRequest& request, std::string_view chosen,
                              std::string& refusal) {
    refusal.clear();
    if (chosen.empty()) {
        refusal = "no file name given";
        return {};
    }
    fs::path path{std::string(chosen)};
    std::error_code ec;
    if (path.is_relative())
        path = fs::current_path(ec) / path;
    // Must come before the file name test: "/a/b/.." becomes "/a/", which has no file name and so
    // gets no extension.
    path = path.lexically_normal();
    if (path.has_filename() && !path.has_extension() && !request.defaultExtension.empty())
        path += "." + request.defaultExtension;
    // With ec passed, a failed file check counts as not found instead of throwing; a folder is
    // refused too.
    if (request.flags.has(FileDialogFlag::FileMustExist) && !fs::is_regular_file(path, ec)) {
        refusal = "file not found: " + path.string();
        return {};
    }
    return path.string();
}

FileDialogResult openFileDialog(Window* owner, const FileDialogRequest& request) {
    Backend* b = backend();
    if (!b) {
        logError("file dialog without a backend: " + request.title);
        return {FileDialogOutcome::Failed, {}};
    }
    return b->openFile(owner, request);
}

} // namespace ui
