// Parser of "DLG ..." action lines.
#include "platform/ui/text/ActionParser.h"

#include "platform/base/Ascii.h"

#include "platform/ui/DialogResult.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

namespace ui::text {

namespace {

// Turns one action line into an Action, or into a message saying why it can't. The line is
// consumed from the left: nextWord cuts a word off a shared view, so the order of calls is the
// order of the words. parseDialogAction reads the verb, settles the verbs that take no control id,
// then reads the id and branches on the verb for its arguments. Text and paths are copied into
// strings, so the Action doesn't hold views into the line.
std::string_view trimLeft(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    return s;
}

/// Splits off the first blank-separated word.
std::string_view nextWord(std::string_view& rest) {
    rest = trimLeft(rest);
    std::size_t end = 0;
    while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t')
        ++end;
    std::string_view word = rest.substr(0, end);
    // The blank that ended the word stays in `rest`; SET relies on this to drop just that one and
    // keep further leading blanks of its text.
    rest.remove_prefix(end);
    return word;
}

// Accepts nothing but a whole decimal number: from_chars takes a leading minus but no plus or
// blanks, reports values out of range, and the end-pointer test rejects leftovers. "-1" parses,
// while "+1", "12a" and an empty word give nullopt.
std::optional<int> toInt(std::string_view s) {
    int value = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || ptr != s.data() + s.size() || s.empty())
        return std::nullopt;
    return value;
}

ParsedAction fail(std::string why) {
    return {std::nullopt, std::move(why)};
}

std::optional<KeyEvent> parseKey(std::string_view word) {
    std::string name = base::upperAscii(word);
    KeyEvent key;
    // Strips modifier prefixes in any order until none is left: "ctrl+shift+tab" sets Control,
    // then Shift, and leaves "TAB" for the table. A bare "SHIFT+" leaves an empty name, which
    // matches nothing and ends in nullopt.
    while (true) {
        if (name.rfind("SHIFT+", 0) == 0) {
            key.modifiers.set(Modifier::Shift);
            name.erase(0, 6);
        } else if (name.rfind("CTRL+", 0) == 0) {
            key.modifiers.set(Modifier::Control);
            name.erase(0, 5);
        } else if (name.rfind("ALT+", 0) == 0) {
            key.modifiers.set(Modifier::Alt);
            name.erase(0, 4);
        } else {
            break;
        }
    }
    struct Named {
        const char* name;
        Key key;
    };
    static const Named names[] = {
        {"TAB", Key::Tab},     {"ENTER", Key::Enter},         {"RETURN", Key::Enter},
        {"ESC", Key::Escape},  {"ESCAPE", Key::Escape},       {"F1", Key::F1},
        {"UP", Key::Up},       {"DOWN", Key::Down},           {"LEFT", Key::Left},
        {"RIGHT", Key::Right}, {"HOME", Key::Home},           {"END", Key::End},
        {"PGUP", Key::PageUp}, {"PGDN", Key::PageDown},       {"DELETE", Key::Delete},
        {"DEL", Key::Delete},  {"BACKSPACE", Key::Backspace}, {"SPACE", Key::Space},
    };
    for (const Named& n : names)
        if (name == n.name) {
            key.key = n.key;
            return key;
        }
    // F4 opens a drop-down as Alt+Down does.
    if (name == "F4") {
        key.key = Key::Down;
        // Alt joins the modifiers already parsed, so SHIFT+F4 becomes Shift+Alt+Down.
        key.modifiers.set(Modifier::Alt);
        return key;
    }
    return std::nullopt;
}

} // namespace

bool isDialogLine(std::string_view line) {
    line = trimLeft(line);
    if (line.size() < 3 || base::upperAscii(line.substr(0, 3)) != "DLG")
        return false;
    // The word must end here, so "DLGX" is no dialog line. The size is tested first because a bare
    // "DLG" has no line[3].
    return line.size() == 3 || line[3] == ' ' || line[3] == '\t';
}

ParsedAction parseDialogAction(std::string_view line) {
    std::string_view rest = trimLeft(line);
    nextWord(rest); // DLG
    std::string verb = base::upperAscii(nextWord(rest));
    if (verb.empty())
        return fail("DLG needs an action (SHOW, SET, CHECK, CLICK, SELECT, DBLCLICK, KEY, YES, NO, "
                    "OK, CANCEL, FILE)");

    if (verb == "SHOW" || verb == "CLOSE" || verb == "YES" || verb == "NO" || verb == "OK" ||
        verb == "CANCEL" || verb == "RETRY") {
        if (!trimLeft(rest).empty())
            return fail("DLG " + verb + " takes nothing after it");
        Action a;
        if (verb == "SHOW")
            a.kind = ActionKind::Show;
        else if (verb == "CLOSE")
            a = Action::close();
        else
            a = Action::answerWith(verb == "YES"     ? kIdYes
                                   : verb == "NO"    ? kIdNo
                                   : verb == "OK"    ? kIdOk
                                   : verb == "RETRY" ? kIdRetry
                                                     : kIdCancel);
        return {a, {}};
    }
    if (verb == "FILE") {
        // The path is all that remains of the line, so inner and trailing blanks belong to it.
        std::string_view path = trimLeft(rest);
        if (path.empty())
            return fail("DLG FILE needs a path");
        return {Action::file(std::string(path)), {}};
    }

    // An unknown action is named as such, whatever follows it.
    static constexpr std::string_view kWithId[] = {"SET",   "CHECK", "CLICK", "CLICKAT", "SELECT",
                                                   "DBLCLICK", "KEY", "CARET", "FOCUS"};
    // A new verb that takes an id needs an entry in kWithId as well as a branch below; one listed
    // without a branch ends at the last return.
    if (std::find(std::begin(kWithId), std::end(kWithId), verb) == std::end(kWithId))
        return fail("unknown dialog action '" + verb + "'");

    std::string_view idWord = nextWord(rest);
    std::optional<int> id = toInt(idWord);
    if (!id)
        return fail("DLG " + verb + " needs a control id, found '" + std::string(idWord) + "'");

    if (verb == "SET") {
        // The text is the rest of the line after the one blank that ends the id.
        std::string_view text = rest;
        if (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix(1);
        return {Action::setText(*id, std::string(text)), {}};
    }
    if (verb == "CHECK") {
        std::string state = base::upperAscii(nextWord(rest));
        if (state != "ON" && state != "OFF")
            return fail("DLG CHECK needs ON or OFF");
        return {Action::check(*id, state == "ON"), {}};
    }
    if (verb == "CLICK") {
        std::string_view rowWord = nextWord(rest);
        if (rowWord.empty())
            return {Action::click(*id), {}};
        if (base::upperAscii(rowWord) == "HEADER") {
            std::optional<int> column = toInt(nextWord(rest));
            if (!column || !trimLeft(rest).empty())
                return fail("DLG CLICK <id> HEADER takes a column as a whole number");
            return {Action::clickHeader(*id, *column), {}};
        }
        std::optional<int> row = toInt(rowWord);
        std::string_view columnWord = nextWord(rest);
        // A lone row means column 0, so "CLICK 5 3" gives row 3, column 0 of control 5. A column
        // word that isn't a number gives nullopt and is refused below.
        std::optional<int> column = columnWord.empty() ? std::optional<int>(0) : toInt(columnWord);
        if (!row || !column)
            return fail("DLG CLICK takes a row and a column as whole numbers");
        return {Action::clickCell(*id, *row, *column), {}};
    }
    if (verb == "CLICKAT") {
        // Each nextWord call moves `rest`, so x and y need separate statements in this order.
        std::optional<int> x = toInt(nextWord(rest));
        std::optional<int> y = toInt(nextWord(rest));
        if (!x || !y || !trimLeft(rest).empty())
            return fail("DLG CLICKAT takes a pixel x and y as whole numbers");
        return {Action::clickAt(*id, {*x, *y}), {}};
    }
    if (verb == "SELECT" || verb == "DBLCLICK") {
        std::string_view what = trimLeft(rest);
        if (what.empty())
            return fail("DLG " + verb + " needs an index or a \"text\"");
        if (what.front() == '"') {
            if (verb == "DBLCLICK")
                return fail("DLG DBLCLICK needs an index");
            // Searching from the right keeps quotes inside the text: "a"b" gives a"b. Position 0
            // means the opening quote is the only one. For "Plot" the closing quote is at 5, so 4
            // characters are taken from position 1.
            std::size_t close = what.rfind('"');
            if (close == 0)
                return fail("unterminated \"text\" in DLG SELECT");
            return {Action::selectText(*id, std::string(what.substr(1, close - 1))), {}};
        }
        std::optional<int> index = toInt(nextWord(rest));
        if (!index)
            return fail("DLG " + verb + " needs an index or a \"text\"");
        return {verb == "SELECT" ? Action::select(*id, *index) : Action::doubleClick(*id, *index),
                {}};
    }
    if (verb == "KEY") {
        std::string_view word = nextWord(rest);
        std::optional<KeyEvent> key = parseKey(word);
        if (!key)
            return fail("unknown key '" + std::string(word) + "'");
        return {Action::keyPress(*id, *key), {}};
    }
    if (verb == "CARET") {
        std::optional<int> start = toInt(nextWord(rest));
        std::string_view endWord = nextWord(rest);
        // Without an end word the end copies the start, so "CARET 5 3" gives the empty range 3 to
        // 3. A bad start then leaves both unset and fails below.
        std::optional<int> end = endWord.empty() ? start : toInt(endWord);
        if (!start || !end)
            return fail("DLG CARET needs a position, or a start and an end");
        return {Action::setSelection(*id, *start, *end), {}};
    }
    if (verb == "FOCUS")
        return {Action::focus(*id), {}};
    return fail("unknown dialog action '" + verb + "'");
}

} // namespace ui::text
