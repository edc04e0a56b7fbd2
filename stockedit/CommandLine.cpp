// Cutting the database paths from the command line.
#include "stockedit/CommandLine.h"

#include "platform/base/Ascii.h"

#include <algorithm>

namespace stockedit {

namespace {

// Turns the program's arguments into two database paths. joinArguments() drops the leading options
// and builds one text, and parseCommandLine() strips the quotes from such a text and cuts it after
// the first ".mdb". A missing path comes back as an error text in the result, not as an exception.
std::string_view trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

/// The first ".mdb" without regard to case, or npos.
std::size_t findExtension(std::string_view text) {
    constexpr std::string_view ext = ".mdb";
    auto it = std::search(text.begin(), text.end(), ext.begin(), ext.end(),
                          [](char a, char b) { return base::toLowerAscii(a) == b; });
    return it == text.end() ? std::string_view::npos
                            : static_cast<std::size_t>(it - text.begin());
}

} // namespace

CommandLine parseCommandLine(std::string_view text) {
    std::string unquoted;
    unquoted.reserve(text.size());
    for (char c : text)
        if (c != '"')
            unquoted += c;
    std::string_view rest = unquoted;
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);

    CommandLine out;
    std::size_t ext = findExtension(rest);
    if (ext != std::string_view::npos) {
        // For "a.mdb b.mdb" the extension is found at 1, so the master takes 5 characters and the
        // user path starts at 6.
        out.master = std::string(rest.substr(0, ext + 4));
        // The extension and the one character that separates the paths.
        if (ext + 5 < rest.size())
            out.user = std::string(trim(rest.substr(ext + 5)));
    }
    // The master is checked first, so an empty command line reports only the master.
    if (out.master.empty())
        out.error = "Invalid Master Database Argument\n";
    else if (out.user.empty())
        out.error = "Invalid User Database Argument\n";
    return out;
}

std::string joinArguments(const std::vector<std::string>& arguments) {
    std::size_t first = 0;
    while (first < arguments.size()) {
        const std::string& a = arguments[first];
        // A "--ui" that comes last has no value to skip and stays in the text, as does one after
        // the first ordinary argument.
        if (a == "--ui" && first + 1 < arguments.size())
            first += 2;
        else if (a.rfind("--ui=", 0) == 0)
            first += 1;
        else
            break;
    }
    std::string joined;
    for (std::size_t i = first; i < arguments.size(); ++i) {
        if (i > first)
            joined += ' ';
        joined += arguments[i];
    }
    return joined;
}

} // namespace stockedit
