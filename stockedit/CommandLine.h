// The two database paths of the stock editor's command line. The program's
// arguments arrive one by one; joined with single blanks they are the text
// after the program's path, from which the paths are cut as they always
// were: quotes removed, the first ".mdb" ends the master path, the rest
// (trimmed) is the user path. So paths with blanks work quoted or not, but
// a path cannot hold a double quote, and the master path cannot hold ".mdb"
// before its end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace stockedit {

struct CommandLine {
    std::string master;
    std::string user;
    /// "Invalid Master Database Argument\n" or "Invalid User Database
    /// Argument\n" when a path is missing; "" when both are there.
    std::string error;
};

/// Cuts the paths from the text after the program's path.
CommandLine parseCommandLine(std::string_view text);

/// The program's arguments without the leading dialog-backend options
/// ("--ui text", "--ui=qt"), joined with single blanks.
std::string joinArguments(const std::vector<std::string>& arguments);

} // namespace stockedit
