// Quoting and checking of SQL names.
#include "platform/jet/Identifier.h"

#include "platform/base/Ascii.h"

#include <cctype>

namespace jet {

// Quotes names for SQL, compares them without regard to ASCII case, and says why a new name is
// refused. A double quote inside a name is doubled, so a"b becomes "a""b" and cannot end the
// identifier early.
std::string quoteIdentifier(std::string_view name) {
    std::string quoted = "\"";
    for (char c : name) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    quoted += '"';
    return quoted;
}

bool sameName(std::string_view a, std::string_view b) {
    return base::equalsCaseless(a, b);
}

static bool startsWithName(std::string_view name, std::string_view prefix) {
    return name.size() >= prefix.size() && sameName(name.substr(0, prefix.size()), prefix);
}

// The checks run in order and the first that fails gives the reason. An empty result means the
// name passed, and front() relies on the empty check coming first.
std::string invalidNameReason(std::string_view name) {
    if (name.empty())
        return "a name cannot be empty";
    if (name.size() > 64)
        return "a name is at most 64 bytes long";
    if (name.front() == ' ')
        return "a name cannot begin with a blank";
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return "a name cannot hold control characters";
        if (c == '.' || c == '!' || c == '`' || c == '[' || c == ']')
            return "a name cannot hold . ! ` [ or ]";
    }
    if (startsWithName(name, "sqlite_"))
        return "names beginning with sqlite_ belong to the engine";
    if (startsWithName(name, "_jet_"))
        return "names beginning with _jet_ belong to the database layer";
    return {};
}

} // namespace jet
