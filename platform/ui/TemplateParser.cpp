// Parser of the dialog template format (resources/dialogs/README.md).
//
// The format is read line by line. A line is split into tokens: words (runs
// of characters other than blanks, commas, '"' and a leading '#') and
// strings ("..." with backslash escapes). States:
//   Outside  -- expects DIALOG <id>
//   Header   -- expects CAPTION, SIZE, FONT, STYLE or BEGIN
//   Body     -- expects a control line or END
// A mistake is recorded with its line; the dialog it is in is dropped at its
// END, so that a broken dialog is never handed out.
#include "platform/ui/TemplateParser.h"

#include "platform/base/Ascii.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace ui {

// Turns the text of a dialog template file into dialog objects and a list of mistakes.
// parseTemplateFile loads the text, parseTemplates cuts it into lines, and one Parser takes them
// in order until finish hands over the result. Each line is split into tokens, then goes to the
// handler of the current state; the handlers fill a shared dialog and share a flag that marks it
// broken. A mistake does not stop the parse, so one run can report several, in the form
// "file:line: message".
std::string TemplateError::text() const {
    return file + ":" + std::to_string(line) + ": " + message;
}

namespace {

// The type is kept because quoting matters: "10" in quotes is text and is refused where a number
// is expected.
struct Token {
    enum class Type { Word, String } type;
    std::string text;
};

/// Splits a line into tokens; returns an error message for a malformed
/// string.
std::optional<std::string> tokenize(std::string_view line, std::vector<Token>& tokens) {
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        // A comma counts as a blank, so "1,,2" gives two tokens and no empty one between them. The
        // carriage return is skipped because lines are cut at the line feed alone, which leaves it
        // at the end of CRLF lines.
        if (c == ' ' || c == '\t' || c == ',' || c == '\r') {
            ++i;
            continue;
        }
        // Reached only where a token would start: a '#' inside a word, as in a#b, belongs to the
        // word, and inside a string it is plain text.
        if (c == '#')
            break;
        if (c == '"') {
            std::string text;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i];
                if (d == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                if (d == '\\') {
                    // The escape needs a second character; without this test, line[i + 1] would
                    // read past the view.
                    if (i + 1 >= line.size())
                        return "a backslash ends the line inside a string";
                    char e = line[i + 1];
                    switch (e) {
                    case '"':
                        text += '"';
                        break;
                    case '\\':
                        text += '\\';
                        break;
                    case 'n':
                        text += '\n';
                        break;
                    case 'r':
                        text += '\r';
                        break;
                    case 't':
                        text += '\t';
                        break;
                    default:
                        return std::string("unknown escape \\") + e + " in a string";
                    }
                    i += 2;
                    continue;
                }
                text += d;
                ++i;
            }
            // A string must close on the line it starts on, since each line is tokenized by
            // itself.
            if (!closed)
                return "unterminated string";
            tokens.push_back({Token::Type::String, std::move(text)});
            continue;
        }
        // The character here is no delimiter, so the word has at least one character and the outer
        // loop moves on. A quote ends the word without being consumed: LTEXT"Name" gives a word
        // and a string.
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != ',' &&
               line[i] != '"' && line[i] != '\r')
            ++i;
        tokens.push_back({Token::Type::Word, std::string(line.substr(start, i - start))});
    }
    return std::nullopt;
}

std::optional<int> toInt(const Token& t) {
    if (t.type != Token::Type::Word)
        return std::nullopt;
    int value = 0;
    const char* first = t.text.data();
    const char* last = first + t.text.size();
    auto [ptr, ec] = std::from_chars(first, last, value);
    // The whole token must be the number: "12a" stops early and is refused. So are values beyond
    // the range of int, and a leading plus sign, which from_chars does not take; "-1" is fine.
    if (ec != std::errc() || ptr != last)
        return std::nullopt;
    return value;
}

std::optional<double> toNumber(const Token& t) {
    if (t.type != Token::Type::Word)
        return std::nullopt;
    std::istringstream in(t.text);
    // Keeps the point as the decimal separator, so "8.5" reads the same under any user locale.
    in.imbue(std::locale::classic());
    double value = 0;
    in >> value;
    // Reading up to the end sets eofbit but not failbit, so a plain number passes the first test
    // and peek then reports the end. Leftover characters, as in "8.5z", are refused.
    if (!in || in.peek() != std::char_traits<char>::eof())
        return std::nullopt;
    return value;
}

std::string describe(const Token& t) {
    return t.type == Token::Type::String ? "\"" + t.text + "\"" : "'" + t.text + "'";
}

// The implied styles let several keywords share one kind: CTEXT is a StaticText that starts with
// AlignCenter.
struct KindWord {
    std::string_view word;
    ControlKind kind;
    ControlStyles implied;
};

// Must agree with kindKeyword, which maps back from kind to word for error messages. A new kind
// needs an entry here, there, and in stylesFor if it takes styles of its own.
constexpr KindWord kKinds[] = {
    {"PUSHBUTTON", ControlKind::PushButton, {}},
    {"DEFPUSHBUTTON", ControlKind::DefPushButton, {}},
    {"CHECKBOX", ControlKind::CheckBox, {}},
    {"RADIOBUTTON", ControlKind::RadioButton, {}},
    {"GROUPBOX", ControlKind::GroupBox, {}},
    {"LTEXT", ControlKind::StaticText, {}},
    {"CTEXT", ControlKind::StaticText, ControlStyle::AlignCenter},
    {"RTEXT", ControlKind::StaticText, ControlStyle::AlignRight},
    {"EDITTEXT", ControlKind::Edit, {}},
    {"COMBOBOX", ControlKind::ComboDropDown, {}},
    {"DROPDOWNLIST", ControlKind::ComboDropDownList, {}},
    {"LISTBOX", ControlKind::ListBox, {}},
    {"LISTVIEW", ControlKind::ListView, {}},
    {"PICTURE", ControlKind::Picture, {}},
    {"CUSTOM", ControlKind::Custom, {}},
};

struct StyleWord {
    std::string_view word;
    ControlStyle style;
};

// Holds just the words that stand alone. LIMIT and CLASS take a value after them, so
// Parser::styles handles them before it searches this table.
constexpr StyleWord kStyles[] = {
    {"DISABLED", ControlStyle::Disabled},
    {"HIDDEN", ControlStyle::Hidden},
    {"SORTED", ControlStyle::Sorted},
    {"NOTIFY", ControlStyle::Notify},
    {"MULTILINE", ControlStyle::MultiLine},
    {"AUTOVSCROLL", ControlStyle::AutoVScroll},
    {"AUTOHSCROLL", ControlStyle::AutoHScroll},
    {"WANTRETURN", ControlStyle::WantReturn},
    {"SINGLESEL", ControlStyle::SingleSelection},
    {"FULLROWSELECT", ControlStyle::FullRowSelect},
    {"SHOWSELALWAYS", ControlStyle::ShowSelectionAlways},
    {"OWNERDRAW", ControlStyle::OwnerDrawn},
    {"TABSTOP", ControlStyle::TabStop},
    {"NOTABSTOP", ControlStyle::NoTabStop},
    {"GROUP", ControlStyle::Group},
    {"READONLY", ControlStyle::ReadOnly},
    {"BORDER", ControlStyle::Border},
    {"VSCROLL", ControlStyle::VScroll},
    {"HSCROLL", ControlStyle::HScroll},
    {"CENTER", ControlStyle::AlignCenter},
    {"RIGHT", ControlStyle::AlignRight},
    {"PASSWORD", ControlStyle::Password},
    {"NOHEADER", ControlStyle::NoHeader},
    {"NOSORTHEADER", ControlStyle::NoSortHeader},
};

/// The styles that apply to a kind besides the common ones.
ControlStyles stylesFor(ControlKind kind) {
    using S = ControlStyle;
    // An empty set does not forbid styles altogether: the caller adds kCommonStyles to whatever is
    // returned here.
    switch (kind) {
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
        return {S::OwnerDrawn};
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::GroupBox:
    case ControlKind::Picture:
    case ControlKind::Custom:
        return {};
    case ControlKind::StaticText:
        return {S::Notify, S::AlignCenter, S::AlignRight};
    case ControlKind::Edit:
        return {S::MultiLine, S::AutoVScroll, S::AutoHScroll, S::WantReturn, S::ReadOnly,
                S::Password,  S::AlignCenter, S::AlignRight,  S::VScroll,    S::HScroll};
    case ControlKind::ComboDropDown:
        return {S::Sorted, S::AutoHScroll, S::VScroll};
    case ControlKind::ComboDropDownList:
        return {S::Sorted, S::VScroll};
    case ControlKind::ListBox:
        return {S::Sorted, S::Notify, S::VScroll, S::HScroll};
    case ControlKind::ListView:
        return {S::SingleSelection, S::FullRowSelect, S::ShowSelectionAlways,
                S::OwnerDrawn,      S::NoHeader,      S::NoSortHeader,
                S::VScroll,         S::HScroll};
    }
    return {};
}

constexpr ControlStyles kCommonStyles{ControlStyle::Disabled, ControlStyle::Hidden,
                                      ControlStyle::TabStop,  ControlStyle::NoTabStop,
                                      ControlStyle::Group,    ControlStyle::Border};

struct DialogStyleWord {
    std::string_view word;
    DialogStyle style;
};

constexpr DialogStyleWord kDialogStyles[] = {
    {"MODALFRAME", DialogStyle::ModalFrame}, {"CAPTION", DialogStyle::Caption},
    {"SYSMENU", DialogStyle::SysMenu},       {"POPUP", DialogStyle::Popup},
    {"CENTER", DialogStyle::Centre},         {"MINIMIZEBOX", DialogStyle::MinimizeBox},
    {"TOOLWINDOW", DialogStyle::ToolWindow}, {"CLIENTEDGE", DialogStyle::ClientEdge},
    {"DLGFRAME", DialogStyle::DialogFrame},
};

/// Height of the closed field of a drop-down, in dialog units: the part
/// that must lie inside the dialog.
constexpr int kClosedComboHeight = 14;

// One Parser serves one file: call line for each line in order, then finish once. The ids of
// dialogs are remembered for the whole file, the keywords and control ids just for the current
// dialog.
class Parser {
public:
    Parser(std::string_view fileName, std::string_view module)
        : m_file(fileName), m_module(module) {}

    void line(int number, std::string_view text) {
        // Set before anything else, because error stamps each message with m_line.
        m_line = number;
        std::vector<Token> tokens;
        // A malformed line is dropped whole and leaves the state as it was, so a broken CAPTION
        // line is reported once and the header goes on.
        if (auto bad = tokenize(text, tokens)) {
            error(*bad);
            return;
        }
        // Blank lines and pure comments end here; the handlers read tokens[0] without checking.
        if (tokens.empty())
            return;
        switch (m_state) {
        case State::Outside:
            outside(tokens);
            break;
        case State::Header:
            header(tokens);
            break;
        case State::Body:
            body(tokens);
            break;
        }
    }

    ParsedTemplates finish(int lastLine) {
        m_line = lastLine;
        // A dialog reaches the result at its END line, so one still open here is reported and left
        // out. A file that stops after SIZE is said to miss BEGIN.
        if (m_state != State::Outside)
            error("the file ends inside dialog " + std::to_string(m_dialog.id) + " (missing " +
                  (m_state == State::Header ? "BEGIN" : "END") + ")");
        // Moves the result out, which is why the parser cannot be used again afterwards.
        return std::move(m_result);
    }

private:
    enum class State { Outside, Header, Body };

    void error(std::string message) {
        m_result.errors.push_back({m_file, m_line, std::move(message)});
        // Checked at END. Parsing goes on meanwhile, so the later lines of a broken dialog still
        // get their own messages. Set outside a dialog it has no effect, since the next DIALOG
        // line clears it.
        m_dialogBroken = true;
    }

    // Strings yield no keyword, so a quoted "END" does not close a dialog.
    std::string word(const Token& t) const {
        return t.type == Token::Type::Word ? base::upperAscii(t.text) : "";
    }

    void outside(const std::vector<Token>& tokens) {
        if (word(tokens[0]) != "DIALOG") {
            error("expected DIALOG <id>, found " + describe(tokens[0]));
            return;
        }
        m_dialog = DialogTemplate{};
        m_dialog.module = m_module;
        m_dialog.file = m_file;
        m_dialog.line = m_line;
        // Cleared before the checks below, so that a mistake on the DIALOG line itself still marks
        // the new dialog.
        m_dialogBroken = false;
        m_seen.clear();
        m_ids.clear();
        // The state changes even if the id turns out bad. Otherwise each following line of the
        // dialog would be reported as a missing DIALOG.
        m_state = State::Header;
        std::optional<int> id = tokens.size() >= 2 ? toInt(tokens[1]) : std::nullopt;
        if (!id) {
            error("DIALOG needs a numeric id");
            return;
        }
        if (tokens.size() > 2)
            error("unexpected " + describe(tokens[2]) + " after DIALOG " + std::to_string(*id));
        m_dialog.id = *id;
        auto [it, fresh] = m_dialogIds.emplace(*id, m_line);
        if (!fresh)
            error("dialog " + std::to_string(*id) + " is already defined on line " +
                  std::to_string(it->second));
    }

    bool once(const std::string& keyword) {
        // The keyword counts as seen even when its values prove wrong, so a bad SIZE line does not
        // also cause "has no SIZE" at BEGIN.
        if (!m_seen.insert(keyword).second) {
            error(keyword + " given twice in dialog " + std::to_string(m_dialog.id));
            return false;
        }
        return true;
    }

    void header(const std::vector<Token>& tokens) {
        std::string key = word(tokens[0]);
        auto arguments = [&](std::size_t n) {
            // n leaves out the keyword itself, hence the + 1: "FONT 8" has two tokens where three
            // are needed, and the message says it takes 2 values, found 1.
            if (tokens.size() != n + 1) {
                error(key + " takes " + std::to_string(n) + (n == 1 ? " value" : " values") +
                      ", found " + std::to_string(tokens.size() - 1));
                return false;
            }
            return true;
        };
        if (key == "CAPTION") {
            if (!once(key) || !arguments(1))
                return;
            if (tokens[1].type != Token::Type::String)
                error("CAPTION needs a string in double quotes");
            else
                m_dialog.caption = tokens[1].text;
        } else if (key == "SIZE") {
            if (!once(key) || !arguments(2))
                return;
            auto w = toInt(tokens[1]);
            auto h = toInt(tokens[2]);
            if (!w || !h)
                error("SIZE needs two whole numbers");
            else if (*w <= 0 || *h <= 0)
                error("the dialog size " + std::to_string(*w) + " x " + std::to_string(*h) +
                      " must be positive");
            else {
                // Stored only when both numbers are good; otherwise both stay 0, which tells
                // checkPlace to skip the bounds test.
                m_dialog.width = *w;
                m_dialog.height = *h;
            }
        } else if (key == "FONT") {
            if (!once(key) || !arguments(2))
                return;
            // Unlike the other numbers of the format, the point size may have a fraction.
            auto points = toNumber(tokens[1]);
            if (!points || *points <= 0)
                error("FONT needs a positive point size, found " + describe(tokens[1]));
            else if (tokens[2].type != Token::Type::String)
                error("FONT needs a face name in double quotes");
            else
                m_dialog.font = Font{tokens[2].text, *points, FontWeight::Normal};
        } else if (key == "STYLE") {
            if (!once(key))
                return;
            for (std::size_t i = 1; i < tokens.size(); ++i) {
                std::string w = word(tokens[i]);
                // The bar is optional between styles but must stand apart: "POPUP|CAPTION" is a
                // single word to the tokenizer and is reported as an unknown style.
                if (w == "|")
                    continue;
                auto it = std::find_if(std::begin(kDialogStyles), std::end(kDialogStyles),
                                       [&](const DialogStyleWord& d) { return d.word == w; });
                if (it == std::end(kDialogStyles))
                    error("unknown dialog style " + describe(tokens[i]));
                else
                    m_dialog.styles.set(it->style);
            }
        } else if (key == "BEGIN") {
            if (tokens.size() > 1)
                error("unexpected " + describe(tokens[1]) + " after BEGIN");
            if (!m_seen.count("SIZE"))
                error("dialog " + std::to_string(m_dialog.id) + " has no SIZE");
            // Entered even after a mistake in the header, so the controls are still checked and
            // END is recognised.
            m_state = State::Body;
        } else {
            error("unknown dialog line " + describe(tokens[0]) +
                  " (expected CAPTION, SIZE, FONT, STYLE or BEGIN)");
        }
    }

    void body(const std::vector<Token>& tokens) {
        std::string key = word(tokens[0]);
        if (key == "END") {
            if (tokens.size() > 1)
                error("unexpected " + describe(tokens[1]) + " after END");
            // The one place where a dialog is handed out. The moved-from m_dialog is replaced by
            // the next DIALOG line before it is filled again.
            if (!m_dialogBroken)
                m_result.dialogs.push_back(std::move(m_dialog));
            m_state = State::Outside;
            return;
        }
        auto kindIt = std::find_if(std::begin(kKinds), std::end(kKinds),
                                   [&](const KindWord& k) { return k.word == key; });
        if (kindIt == std::end(kKinds)) {
            error("unknown control kind " + describe(tokens[0]));
            return;
        }
        ControlTemplate control;
        control.kind = kindIt->kind;
        // Set before the style words are read, which then add to it.
        control.styles = kindIt->implied;
        control.line = m_line;
        const char* fields[] = {"id", "text", "x", "y", "width", "height"};
        // Keyword plus six fixed fields; style words start at index 7. The token count also picks
        // the missing field: LTEXT -1 "Name" 7 has 4 tokens, and fields[3] is "y".
        if (tokens.size() < 7) {
            error(key + " needs an id, a text and x y width height; the " +
                  fields[tokens.size() - 1] + " is missing");
            return;
        }
        auto id = toInt(tokens[1]);
        if (!id) {
            error("the control id must be a whole number, found " + describe(tokens[1]));
            return;
        }
        control.id = *id;
        if (tokens[2].type != Token::Type::String) {
            error("the text of control " + std::to_string(*id) +
                  " must be a string in double quotes, found " + describe(tokens[2]));
            return;
        }
        control.text = tokens[2].text;
        int place[4];
        // Two offsets run side by side: for i = 2 the value is tokens[5] and its name fields[4],
        // "width".
        for (int i = 0; i < 4; ++i) {
            auto v = toInt(tokens[3 + i]);
            if (!v) {
                error(std::string("the ") + fields[2 + i] + " of control " + std::to_string(*id) +
                      " must be a whole number, found " + describe(tokens[3 + i]));
                return;
            }
            place[i] = *v;
        }
        control.place = {place[0], place[1], place[2], place[3]};
        if (!styles(tokens, control))
            return;
        // Tested after all styles are read because they may come in any order, so WANTRETURN may
        // precede MULTILINE.
        if (control.has(ControlStyle::WantReturn) && !control.has(ControlStyle::MultiLine))
            error("WANTRETURN on control " + std::to_string(*id) + " needs MULTILINE");
        checkPlace(control);
        // Labels and frames share kStaticId, so that id is exempt from the duplicate check.
        if (control.id != kStaticId) {
            auto [it, fresh] = m_ids.emplace(control.id, m_line);
            if (!fresh)
                error("control id " + std::to_string(control.id) + " is already used on line " +
                      std::to_string(it->second) + " of dialog " + std::to_string(m_dialog.id));
        }
        // Added even after an error above, as END discards the whole dialog anyway. Appending
        // keeps the file's order, which is the tab order.
        m_dialog.controls.push_back(std::move(control));
    }

    bool styles(const std::vector<Token>& tokens, ControlTemplate& control) {
        ControlStyles allowed = stylesFor(control.kind) | kCommonStyles;
        std::string kind(kindKeyword(control.kind));
        // Collects failure instead of returning at once, so that every bad style on the line is
        // reported.
        bool ok = true;
        for (std::size_t i = 7; i < tokens.size(); ++i) {
            std::string w = word(tokens[i]);
            if (w == "LIMIT") {
                std::optional<int> n = i + 1 < tokens.size() ? toInt(tokens[i + 1]) : std::nullopt;
                if (control.kind != ControlKind::Edit) {
                    error("style LIMIT does not apply to " + kind);
                    ok = false;
                } else if (!n || *n <= 0) {
                    error("LIMIT needs a positive whole number of bytes");
                    ok = false;
                } else {
                    control.limit = *n;
                }
                // Skips the value even if it was refused, or it would be reported again as an
                // unknown style: "LIMIT 0 READONLY" gives one error and goes on with READONLY.
                // Stepping past the end is harmless, as the loop then stops.
                ++i;
                continue;
            }
            if (w == "CLASS") {
                if (control.kind != ControlKind::Custom) {
                    error("style CLASS does not apply to " + kind);
                    ok = false;
                } else if (i + 1 >= tokens.size() || tokens[i + 1].type != Token::Type::String) {
                    error("CLASS needs a class name in double quotes");
                    ok = false;
                } else {
                    control.className = tokens[i + 1].text;
                }
                // As with LIMIT, the name is skipped whether or not it was accepted.
                ++i;
                continue;
            }
            auto it = std::find_if(std::begin(kStyles), std::end(kStyles),
                                   [&](const StyleWord& s) { return s.word == w; });
            if (it == std::end(kStyles)) {
                error("unknown style " + describe(tokens[i]) + " on control " +
                      std::to_string(control.id));
                ok = false;
            } else if (!allowed.has(it->style)) {
                error("style " + std::string(it->word) + " does not apply to " + kind);
                ok = false;
            } else {
                control.styles.set(it->style);
            }
        }
        return ok;
    }

    void checkPlace(const ControlTemplate& c) {
        const DialogRect& p = c.place;
        std::string where = "control " + std::to_string(c.id) + " at " + std::to_string(p.x) + "," +
                            std::to_string(p.y) + " size " + std::to_string(p.width) + " x " +
                            std::to_string(p.height);
        // Zero is allowed for either side; just negative sizes are refused.
        if (p.width < 0 || p.height < 0) {
            error(where + " has a negative size");
            return;
        }
        if (m_dialog.width <= 0 || m_dialog.height <= 0)
            return; // the missing size was reported already
        bool combo =
            c.kind == ControlKind::ComboDropDown || c.kind == ControlKind::ComboDropDownList;
        // The drop-down list may hang over the bottom edge. In a dialog 100 high, a combo at y 80
        // with height 60 counts as 14 high and ends at 94, so it passes, while a list box of that
        // size is refused.
        int height = combo ? std::min(p.height, kClosedComboHeight) : p.height;
        // Touching the edge is allowed: x 10 with width 190 fits a dialog 200 wide.
        if (p.x < 0 || p.y < 0 || p.x + p.width > m_dialog.width || p.y + height > m_dialog.height)
            error(where + " lies outside the dialog (" + std::to_string(m_dialog.width) + " x " +
                  std::to_string(m_dialog.height) + ")");
    }

    std::string m_file;
    std::string m_module;
    int m_line = 0;
    State m_state = State::Outside;
    DialogTemplate m_dialog;
    bool m_dialogBroken = false;
    // Header keywords met so far in the current dialog, for the duplicate test and the check that
    // SIZE was given.
    std::set<std::string> m_seen;
    // Control id to the line that first used it, within the current dialog.
    std::map<int, int> m_ids;
    // Dialog id to its first line; not cleared between dialogs, so duplicates are found across the
    // whole file.
    std::map<int, int> m_dialogIds;
    ParsedTemplates m_result;
};

} // namespace

ParsedTemplates parseTemplates(std::string_view source, std::string_view fileName,
                               std::string_view module) {
    Parser parser(fileName, module);
    int number = 0;
    std::size_t start = 0;
    // A final line break ends the last line; it does not start another.
    while (start < source.size()) {
        std::size_t nl = source.find('\n', start);
        std::string_view text = source.substr(
            start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        // Counted before the call, so lines are numbered from 1, and after the loop it holds the
        // last line, where finish reports an unclosed dialog. Empty source gives 0 lines and an
        // empty result.
        ++number;
        parser.line(number, text);
        if (nl == std::string_view::npos)
            break;
        start = nl + 1;
    }
    return parser.finish(number);
}

ParsedTemplates parseTemplateFile(const std::filesystem::path& file, std::string_view module) {
    // Binary mode hands over the bytes unchanged on each platform; the tokenizer deals with
    // carriage returns.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        ParsedTemplates result;
        result.errors.push_back({file.string(), 0, "cannot read the template file"});
        return result;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // The text and the name are temporaries that live until this call returns. That is enough,
    // since the parser copies the names and the tokens into strings of its own.
    return parseTemplates(text.str(), file.string(), module);
}

} // namespace ui
