// Edit controls.
#include "platform/ui/Edit.h"

#include "platform/ui/Backend.h"
#include "platform/ui/Utf8.h"

#include <algorithm>

namespace ui {

namespace {

/// Start offsets of the lines of a text.
std::vector<int> lineStarts(std::string_view text) {
    // The leading 0 gives even an empty text one line, and a final "\n" adds an empty last line.
    // "a\r\nb" gives {0, 3}.
    std::vector<int> starts{0};
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n')
            starts.push_back(static_cast<int>(i + 1));
    return starts;
}

} // namespace

// The parameter has been moved into Control by the time m_limit is set, so the limit is read from
// the stored definition through this->.
Edit::Edit(ControlTemplate definition)
    : Control(std::move(definition)), m_limit(this->definition().limit) {}

bool Edit::accepts(ControlKind kind) const {
    return kind == ControlKind::Edit;
}

void Edit::setLimit(int bytes) {
    m_limit = std::max(0, bytes);
}

void Edit::typeText(std::string_view typed) {
    if (isReadOnly())
        return;
    int keep = m_limit > 0 ? utf8::cut(typed, m_limit) : static_cast<int>(typed.size());
    storeText(typed.substr(0, static_cast<std::size_t>(keep)));
    changed(Change::Text);
    // keep is the byte length of the text just stored, so this puts the caret at its end.
    m_selection = {keep, keep};
    changed(Change::EditSelection);
    notify(Event::TextChanged);
}

void Edit::replaceSelection(std::string_view inserted) {
    const std::string& old = text();
    // Both ends are forced into the current text, and end to at least start, so the substr calls
    // below stay in range.
    int start = std::clamp(m_selection.start, 0, static_cast<int>(old.size()));
    int end = std::clamp(m_selection.end, start, static_cast<int>(old.size()));
    // The limit counts what is left once the selection is gone: limit 10, 9 bytes of text and 3
    // selected leave 6, so 4 may be inserted. Text the program set beyond the limit gives room 0,
    // not a negative number.
    int remaining = static_cast<int>(old.size()) - (end - start);
    int room = m_limit > 0 ? std::max(0, m_limit - remaining) : static_cast<int>(inserted.size());
    int keep = utf8::cut(inserted, room);
    // With nothing to insert and nothing selected there is no change to report. An empty insertion
    // over a selection goes on and deletes it, which is how Backspace and Delete work.
    if (keep == 0 && start == end)
        return;
    // The result is built in a separate string because old refers to the control's own text.
    std::string updated = old.substr(0, static_cast<std::size_t>(start));
    updated.append(inserted.substr(0, static_cast<std::size_t>(keep)));
    updated.append(old.substr(static_cast<std::size_t>(end)));
    storeText(updated);
    changed(Change::Text);
    m_selection = {start + keep, start + keep};
    changed(Change::EditSelection);
    notify(Event::TextChanged);
}

void Edit::setSelection(int start, int end) {
    int size = static_cast<int>(text().size());
    if (start == -1) {
        m_selection = {m_selection.end, m_selection.end};
    } else {
        // Any negative end means the end of the text, whereas a negative start other than -1 is
        // clamped to 0.
        if (end < 0)
            end = size;
        start = std::clamp(start, 0, size);
        end = std::clamp(end, 0, size);
        if (start > end)
            std::swap(start, end);
        m_selection = {start, end};
    }
    changed(Change::EditSelection);
}

void Edit::scrollCaret() {
    int line = lineFromPosition(caret());
    int visible = visibleLineCount();
    if (line < m_firstVisibleLine)
        m_firstVisibleLine = line;
    else if (line >= m_firstVisibleLine + visible)
        m_firstVisibleLine = line - visible + 1;
    changed(Change::ScrollCaret);
}

int Edit::visibleLineCount() const {
    if (!isMultiLine())
        return 1;
    // A font height of 0 would otherwise divide by zero below.
    int lineHeight = std::max(1, fontMetrics(font()).height);
    return std::max(1, clientRect().height() / lineHeight);
}

int Edit::lineCount() const {
    if (!isMultiLine())
        return 1;
    return static_cast<int>(lineStarts(text()).size());
}

std::string Edit::line(int index) const {
    const std::string& t = text();
    if (!isMultiLine())
        return index == 0 ? t : std::string();
    std::vector<int> starts = lineStarts(t);
    if (index < 0 || index >= static_cast<int>(starts.size()))
        return {};
    std::size_t from = static_cast<std::size_t>(starts[static_cast<std::size_t>(index)]);
    // A line ends at the "\n" just before the next start; the "\r" of a "\r\n" is dropped
    // afterwards.
    std::size_t to = index + 1 < static_cast<int>(starts.size())
                         ? static_cast<std::size_t>(starts[static_cast<std::size_t>(index) + 1] - 1)
                         : t.size();
    if (to > from && t[to - 1] == '\r')
        --to;
    return t.substr(from, to - from);
}

int Edit::lineFromPosition(int position) const {
    if (!isMultiLine())
        return 0;
    std::vector<int> starts = lineStarts(text());
    auto it = std::upper_bound(starts.begin(), starts.end(), position);
    return static_cast<int>(it - starts.begin()) - 1;
}

KeyResult Edit::onKey(const KeyEvent& key) {
    const std::string& t = text();
    int size = static_cast<int>(t.size());
    switch (key.key) {
    case Key::Enter:
        if (isMultiLine() && has(ControlStyle::WantReturn)) {
            if (!isReadOnly())
                replaceSelection(kLineBreak);
            // Enter is used up even when the edit is read-only, so it does not fall through to the
            // Default result.
            return KeyResult::Handled;
        }
        return KeyResult::Default;
    case Key::Character:
    case Key::Space:
        if (!isReadOnly())
            replaceSelection(key.key == Key::Space ? std::string_view(" ")
                                                   : std::string_view(key.text));
        return KeyResult::Handled;
    case Key::Backspace:
        if (!isReadOnly()) {
            // Without a selection, the character before the caret is selected first, so one
            // replaceSelection call serves both cases. Delete does the same with the character
            // after it.
            if (m_selection.start == m_selection.end)
                m_selection.start = utf8::previous(t, m_selection.start);
            replaceSelection({});
        }
        return KeyResult::Handled;
    case Key::Delete:
        if (!isReadOnly()) {
            if (m_selection.start == m_selection.end)
                m_selection.end = utf8::next(t, m_selection.end);
            replaceSelection({});
        }
        return KeyResult::Handled;
    case Key::Left:
        setCaret(utf8::previous(t, caret()));
        return KeyResult::Handled;
    case Key::Right:
        setCaret(utf8::next(t, caret()));
        return KeyResult::Handled;
    case Key::Home: {
        int line = lineFromPosition(caret());
        setCaret(isMultiLine() ? lineStarts(t)[static_cast<std::size_t>(line)] : 0);
        return KeyResult::Handled;
    }
    case Key::End: {
        if (!isMultiLine()) {
            setCaret(size);
        } else {
            std::vector<int> starts = lineStarts(t);
            int line = lineFromPosition(caret());
            int end = line + 1 < static_cast<int>(starts.size())
                          ? starts[static_cast<std::size_t>(line) + 1] - 1
                          : size;
            // The caret stops before the "\r" of a line break: in "ab\r\ncd" the "\n" is at 3, so
            // End on the first line goes to 2. Requiring end to lie beyond the line's start keeps
            // the caret from slipping back into the previous line.
            if (end > 0 && end <= size && end > starts[static_cast<std::size_t>(line)] &&
                t[static_cast<std::size_t>(end) - 1] == '\r')
                --end;
            setCaret(end);
        }
        return KeyResult::Handled;
    }
    default:
        return KeyResult::Default;
    }
}

// Offsets into the former text mean nothing in the new one, so caret and scroll position go back
// to the start. A caller that wants the caret elsewhere must set it after the text, as
// EditableList::openEdit does.
void Edit::textSet() {
    m_selection = {0, 0};
    m_firstVisibleLine = 0;
    changed(Change::EditSelection);
    notify(Event::TextChanged);
}

} // namespace ui
