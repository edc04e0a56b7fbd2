// An initialisation file ("[section]" headers, "key=value" lines) held as its
// lines, so that a change rewrites only the line it concerns and every other
// line, comment and blank stays byte for byte as it was.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win {

/// Reading rules, those of the Windows profile functions:
/// - a line is a section header when it starts with "[" (after blanks); the
///   name runs to the first "]" (or the line's end) and is trimmed;
/// - a line starting with ";" is a comment; blank lines are ignored;
/// - inside a section any other line is a key: the name is the trimmed text
///   before the first "=", the value the trimmed text after it (a line
///   without "=" is a key with an empty value);
/// - lines before the first header belong to no section and are ignored;
/// - section and key names compare without regard to ASCII letter case;
///   where a name occurs twice, its first occurrence is the one read and
///   written;
/// - a value enclosed in a matching pair of double (or single) quotes is read
///   without them, which is how a value keeps leading or trailing blanks.
/// Line ends may be LF or CRLF (kept per line); a UTF-8 byte-order mark
/// before the first line is kept and skipped when reading.
class IniFile {
public:
    static IniFile parse(std::string_view text);
    /// The file's text with every change applied.
    std::string text() const;

    /// The value of a key with its quotes removed; null when the section or
    /// the key is missing.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    /// Section names in file order, each once, spelled as first written.
    std::vector<std::string> sectionNames() const;
    /// Key names of a section in file order, each once; null when the
    /// section is missing.
    std::optional<std::vector<std::string>> keyNames(std::string_view section) const;

    /// Rewrites an existing key's line as "key=value" (keeping the key's
    /// spelling), or adds the line after the section's last key, or appends
    /// the section with the key at the end of the file. The value is stored
    /// exactly as given. Names are trimmed. The caller checks the names and
    /// the value with the is...Writable functions first.
    void setValue(std::string_view section, std::string_view key, std::string_view value);
    /// Removes a key's line; false when there was none.
    bool removeKey(std::string_view section, std::string_view key);
    /// Removes a section's header and every line up to the next header,
    /// comments included; false when there was no such section.
    bool removeSection(std::string_view section);

    /// Whether a name or value can be written without changing the meaning
    /// of other lines: no line breaks; a section name without "]"; a key
    /// name that is not empty when trimmed, holds no "=" and does not start
    /// with "[" or ";".
    static bool isWritableSection(std::string_view name);
    static bool isWritableKey(std::string_view name);
    static bool isWritableValue(std::string_view value);

private:
    enum class Kind { Other, Blank, Comment, Section, Key };
    struct Line {
        std::string raw;    // the line without its end
        std::string ending; // "\n", "\r\n" or "" for a last line without one
        Kind kind = Kind::Other;
        std::string name;  // section or key name, trimmed
        std::string value; // key value, trimmed, quotes still on
    };
    struct Range {
        std::size_t header;
        std::size_t end; // one past the section's last line
    };

    static void classify(Line& line, bool first, bool inSection);
    std::optional<Range> findSection(std::string_view name) const;
    std::optional<std::size_t> findKey(const Range& range, std::string_view key) const;
    std::string defaultEnding() const;
    void insertLine(std::size_t at, std::string raw);

    std::vector<Line> m_lines;
};

} // namespace win
