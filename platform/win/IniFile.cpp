// Line-preserving parsing and editing of initialisation files.
#include "platform/win/IniFile.h"

#include "platform/base/Ascii.h"

namespace win {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Strips spaces and tabs only. The result is a view into the caller's text and lives no longer
// than that text; text of blanks alone gives an empty view.
std::string_view trim(std::string_view text) {
    std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos)
        return {};
    std::size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

std::string unquote(std::string_view value) {
    // At least two characters are needed, so a lone quote is not taken for both ends of a pair.
    // Only the outermost pair goes: "" in quotes-only form becomes empty, and a value whose first
    // and last quotes differ stays whole.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

bool hasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

} // namespace

// Derives kind, name and value from raw, which it leaves untouched. It must run again whenever raw
// changes, since lookups use the derived fields and text() uses raw.
void IniFile::classify(Line& line, bool first, bool inSection) {
    std::string_view text = line.raw;
    // The mark is skipped only in this view; it stays in raw and so is written back by text().
    if (first && text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());
    text = trim(text);
    line.name.clear();
    line.value.clear();
    // This test comes first because front() needs a non-empty view.
    if (text.empty()) {
        line.kind = Kind::Blank;
    } else if (text.front() == ';') {
        line.kind = Kind::Comment;
    } else if (text.front() == '[') {
        line.kind = Kind::Section;
        std::string_view inner = text.substr(1);
        // Without a "]" find gives npos and substr takes the rest of the line. "[ Main ] x" gives
        // the name "Main".
        line.name = std::string(trim(inner.substr(0, inner.find(']'))));
    } else if (inSection) {
        line.kind = Kind::Key;
        // Only the first "=" splits the line: "a = b = c" gives the name "a" and the value "b =
        // c".
        std::size_t equals = text.find('=');
        line.name = std::string(trim(text.substr(0, equals)));
        if (equals != std::string_view::npos)
            line.value = std::string(trim(text.substr(equals + 1)));
    } else {
        line.kind = Kind::Other;
    }
}

// Cuts the text into raw and ending without dropping a byte, so text() on an unchanged file
// returns exactly what was parsed.
IniFile IniFile::parse(std::string_view text) {
    IniFile file;
    bool inSection = false;
    while (!text.empty()) {
        Line line;
        std::size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            // A last line without its line break still ends at a "\r", as
            // every other line does: its value must not change when a line
            // is added after it.
            std::size_t rawEnd = text.back() == '\r' ? text.size() - 1 : text.size();
            line.raw = std::string(text.substr(0, rawEnd));
            line.ending = std::string(text.substr(rawEnd));
            text = {};
        } else {
            // For "a=1\r\n" end is 4 and rawEnd is 3, so raw is "a=1" and ending is "\r\n". The
            // test for end > 0 keeps an empty first line from reading before the text.
            std::size_t rawEnd = end > 0 && text[end - 1] == '\r' ? end - 1 : end;
            line.raw = std::string(text.substr(0, rawEnd));
            line.ending = std::string(text.substr(rawEnd, end + 1 - rawEnd));
            text.remove_prefix(end + 1);
        }
        // Must come before the push_back, because an empty m_lines is what marks the first line.
        classify(line, file.m_lines.empty(), inSection);
        // Once a header has been seen this stays true, as every later line belongs to some
        // section.
        inSection = inSection || line.kind == Kind::Section;
        file.m_lines.push_back(std::move(line));
    }
    return file;
}

std::string IniFile::text() const {
    std::string out;
    for (const Line& line : m_lines)
        out += line.raw + line.ending;
    return out;
}

// Returns line indexes, with end one past the last line: a header at 2 and the next header at 5
// give {2, 5}. Inserting or erasing lines makes an earlier range stale.
std::optional<IniFile::Range> IniFile::findSection(std::string_view name) const {
    std::string_view wanted = trim(name);
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind != Kind::Section || !base::equalsCaseless(m_lines[i].name, wanted))
            continue;
        std::size_t end = i + 1;
        while (end < m_lines.size() && m_lines[end].kind != Kind::Section)
            ++end;
        return Range{i, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> IniFile::findKey(const Range& range, std::string_view key) const {
    std::string_view wanted = trim(key);
    for (std::size_t i = range.header + 1; i < range.end; ++i)
        if (m_lines[i].kind == Kind::Key && base::equalsCaseless(m_lines[i].name, wanted))
            return i;
    return std::nullopt;
}

// An empty string and null differ here: "key=" gives an empty string, a missing key gives null.
std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
    auto range = findSection(section);
    if (!range)
        return std::nullopt;
    auto line = findKey(*range, key);
    if (!line)
        return std::nullopt;
    return unquote(m_lines[*line].value);
}

std::vector<std::string> IniFile::sectionNames() const {
    std::vector<std::string> names;
    for (const Line& line : m_lines) {
        if (line.kind != Kind::Section)
            continue;
        // Compared with the names already collected, which keeps file order and the first
        // spelling.
        bool seen = false;
        for (const std::string& name : names)
            seen = seen || base::equalsCaseless(name, line.name);
        if (!seen)
            names.push_back(line.name);
    }
    return names;
}

// Looks only into the first section of that name, the same one value() reads. A section without
// keys gives an empty list, not null.
std::optional<std::vector<std::string>> IniFile::keyNames(std::string_view section) const {
    auto range = findSection(section);
    if (!range)
        return std::nullopt;
    std::vector<std::string> names;
    for (std::size_t i = range->header + 1; i < range->end; ++i) {
        if (m_lines[i].kind != Kind::Key)
            continue;
        bool seen = false;
        for (const std::string& name : names)
            seen = seen || base::equalsCaseless(name, m_lines[i].name);
        if (!seen)
            names.push_back(m_lines[i].name);
    }
    return names;
}

std::string IniFile::defaultEnding() const {
    // Only a whole line break counts (a last line may end in a bare "\r").
    for (const Line& line : m_lines)
        if (!line.ending.empty() && line.ending.back() == '\n')
            return line.ending;
    return "\n";
}

void IniFile::insertLine(std::size_t at, std::string raw) {
    // Taken before the endings below are patched, so the choice rests on the lines as they were.
    std::string ending = defaultEnding();
    // A last line without its end would run into the new line.
    if (at == m_lines.size() && at > 0 && m_lines[at - 1].ending.empty())
        m_lines[at - 1].ending = ending;
    else if (at == m_lines.size() && at > 0 && m_lines[at - 1].ending == "\r")
        m_lines[at - 1].ending = "\r\n";
    Line line;
    line.raw = std::move(raw);
    line.ending = ending;
    // Passing true for inSection is right for both uses: a header is recognised by its "[" before
    // that flag matters, and a key is always placed after a header.
    classify(line, at == 0, true);
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

void IniFile::setValue(std::string_view section, std::string_view key, std::string_view value) {
    std::string keyName(trim(key));
    auto range = findSection(section);
    if (!range) {
        std::string header("[");
        header += trim(section);
        header += ']';
        // The header goes in first, and m_lines.size() is read again for the second call, so the
        // key lands right below it.
        insertLine(m_lines.size(), std::move(header));
        insertLine(m_lines.size(), keyName + "=" + std::string(value));
        return;
    }
    if (auto existing = findKey(*range, key)) {
        Line& line = m_lines[*existing];
        // Indentation and blanks around "=" are not kept: "  Key = 1" set to 2 becomes "Key=2".
        // The line's ending is left alone.
        line.raw = line.name + "=" + std::string(value);
        // Refreshes the stored value, which value() would otherwise still return in its old form.
        classify(line, *existing == 0, true);
        return;
    }
    // Starting at the header puts the first key of an empty section directly below it. With a
    // header at 2, keys at 3 and 4 and a blank at 5, the new line goes in at 5 and the blank moves
    // down.
    std::size_t after = range->header;
    for (std::size_t i = range->header + 1; i < range->end; ++i)
        if (m_lines[i].kind == Kind::Key)
            after = i;
    insertLine(after + 1, keyName + "=" + std::string(value));
}

bool IniFile::removeKey(std::string_view section, std::string_view key) {
    auto range = findSection(section);
    if (!range)
        return false;
    auto line = findKey(*range, key);
    if (!line)
        return false;
    // Only the first match goes; a later line with the same key name in this section is then the
    // one found.
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(*line));
    return true;
}

bool IniFile::removeSection(std::string_view section) {
    auto range = findSection(section);
    if (!range)
        return false;
    // The range is half-open, so the next section's header is kept.
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(range->header),
                  m_lines.begin() + static_cast<std::ptrdiff_t>(range->end));
    return true;
}

bool IniFile::isWritableSection(std::string_view name) {
    // A "]" would end the name early: "a]b" would be read back as "a".
    return !hasLineBreak(name) && name.find(']') == std::string_view::npos;
}

bool IniFile::isWritableKey(std::string_view name) {
    std::string_view trimmed = trim(name);
    // An "=" in the name would move the split: "a=b" with the value 1 would read back as key "a"
    // with the value "b=1". A leading "[" or ";" would turn the line into a header or a comment.
    // The trimmed text is tested for these because blanks before them do not hide them from
    // classify.
    return !trimmed.empty() && !hasLineBreak(name) && name.find('=') == std::string_view::npos &&
           trimmed.front() != '[' && trimmed.front() != ';';
}

bool IniFile::isWritableValue(std::string_view value) {
    // A line break would make the rest of the value a line of its own at the next parse.
    return !hasLineBreak(value);
}

} // namespace win
