// Edit controls: single- or multi-line text with a selection, a caret, a
// length limit on what the user types, and scrolling of the caret into view.
// Positions are byte offsets into the UTF-8 text; a line break typed by the
// user is "\r\n", the form the program's own texts use.
#pragma once

#include "platform/ui/Control.h"

#include <string_view>

namespace ui {

struct TextRange {
    int start = 0;
    int end = 0;
    friend bool operator==(TextRange, TextRange) = default;
};

class Edit : public Control {
public:
    /// The line break a multi-line edit inserts for Enter.
    static constexpr std::string_view kLineBreak = "\r\n";

    explicit Edit(ControlTemplate definition);
    bool accepts(ControlKind kind) const override;

    bool isMultiLine() const { return has(ControlStyle::MultiLine); }
    bool isReadOnly() const { return has(ControlStyle::ReadOnly); }
    void setReadOnly(bool readOnly) { setStyle(ControlStyle::ReadOnly, readOnly); }

    /// Most bytes the user may type; 0 = no limit. The program's setText is
    /// not limited.
    int limit() const { return m_limit; }
    void setLimit(int bytes);

    /// Replaces the whole text as typed by the user: cut at the limit (at a
    /// character boundary), caret after the last character, TextChanged.
    /// Does nothing when the edit is read-only.
    void typeText(std::string_view text);
    /// Replaces the selection as typed (the limit applies); the caret ends up
    /// after the inserted text; reports TextChanged.
    void replaceSelection(std::string_view text);

    TextRange selection() const { return m_selection; }
    /// Selects [start, end). end -1 means the end of the text; start -1
    /// removes the selection and leaves the caret where it is. Positions are
    /// clamped to the text; start > end are swapped.
    void setSelection(int start, int end);
    /// The caret sits at the end of the selection.
    int caret() const { return m_selection.end; }
    void setCaret(int position) { setSelection(position, position); }

    /// Scrolls so the caret's line is visible (multi-line edits).
    void scrollCaret();
    int firstVisibleLine() const { return m_firstVisibleLine; }
    /// Whole lines that fit the client area (at least 1).
    int visibleLineCount() const;

    /// Lines split at "\r\n" or "\n"; a single-line edit has one.
    int lineCount() const;
    std::string line(int index) const;
    int lineFromPosition(int position) const;

    /// Enter in a multi-line edit with WantReturn inserts kLineBreak;
    /// printable text, Backspace and Delete edit; Left, Right, Home and End
    /// move the caret. Tab, Escape, F1 and other Enters return Default.
    KeyResult onKey(const KeyEvent& key) override;

protected:
    void textSet() override;

private:
    int m_limit = 0;
    TextRange m_selection;
    int m_firstVisibleLine = 0;
};

} // namespace ui
