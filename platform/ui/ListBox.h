// Single-selection list boxes. With the Notify style they report selection
// changes and double clicks to the dialog; without it they report nothing.
#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/ItemList.h"

namespace ui {

class ListBox : public Control {
public:
    explicit ListBox(ControlTemplate definition);
    bool accepts(ControlKind kind) const override;

    int count() const { return m_items.count(); }
    int addString(std::string_view text);
    int insertString(int index, std::string_view text);
    bool deleteString(int index);
    void resetContent();
    std::string itemText(int index) const { return m_items.text(index); }
    std::vector<std::string> items() const { return m_items.texts(); }
    bool setItemData(int index, std::intptr_t data) { return m_items.setData(index, data); }
    std::intptr_t itemData(int index) const { return m_items.data(index); }
    int findExact(std::string_view text, Match match = Match::IgnoreCase, int after = -1) const {
        return m_items.findExact(text, match, after);
    }

    int currentSelection() const { return m_selection; }
    /// Selects as the program does (nothing reported); -1 clears; out of
    /// range clears and returns false.
    bool setCurrentSelection(int index);
    std::string selectedText() const;
    /// First entry shown at the top.
    int topIndex() const { return m_topIndex; }

    /// Selects as the user does: SelectionChanged (with Notify).
    void choose(int index);
    /// Double-clicks an entry: choose(index), then DoubleClicked (with
    /// Notify).
    void doubleClick(int index);

    /// Up, Down, Home and End move the selection; others return Default.
    KeyResult onKey(const KeyEvent& key) override;

private:
    void scrollIntoView(int index);

    ItemList m_items;
    int m_selection = -1;
    int m_topIndex = 0;
};

} // namespace ui
