// Drop-down combo boxes: a list of entries with a current selection, shown
// in a field that opens a list; the typeable kind also has editable text.
#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/ItemList.h"

namespace ui {

class ComboBox : public Control {
public:
    explicit ComboBox(ControlTemplate definition);
    bool accepts(ControlKind kind) const override;

    /// A list-only drop-down: the text is always the selected entry's.
    bool isDropDownList() const { return kind() == ControlKind::ComboDropDownList; }

    int count() const { return m_items.count(); }
    /// Adds an entry (sorted in a Sorted combo); returns its index.
    int addString(std::string_view text);
    /// Inserts at index (-1: at the end); returns the index or -1.
    int insertString(int index, std::string_view text);
    /// Removes an entry; the selection is cleared when it was that entry.
    bool deleteString(int index);
    /// Removes every entry and clears the selection (a typeable combo keeps
    /// its text).
    void resetContent();
    std::string itemText(int index) const { return m_items.text(index); }
    std::vector<std::string> items() const { return m_items.texts(); }
    bool setItemData(int index, std::intptr_t data) { return m_items.setData(index, data); }
    std::intptr_t itemData(int index) const { return m_items.data(index); }
    int findExact(std::string_view text, Match match = Match::IgnoreCase, int after = -1) const {
        return m_items.findExact(text, match, after);
    }

    /// -1 when nothing is selected.
    int currentSelection() const { return m_selection; }
    /// Selects as the program does (nothing is reported): the text becomes
    /// the entry's. -1 clears the selection; an index out of range clears it
    /// too and returns false.
    bool setCurrentSelection(int index);
    /// The selected entry's text, "" when none.
    std::string selectedText() const;

    /// Height of the field and its open list together, in pixels: the
    /// template's height at first.
    int dropDownHeight() const { return m_dropDownHeight; }
    void setDropDownHeight(int pixels);
    /// Height of one list entry in pixels.
    int itemHeight() const { return m_itemHeight; }
    void setItemHeight(int pixels);
    /// The closed field's height is rect().height(); this sets it.
    void setFieldHeight(int pixels);

    bool isDroppedDown() const { return m_droppedDown; }
    /// Opens or closes the list, reporting DropDown or CloseUp.
    void showDropDown(bool open);

    /// Chooses an entry as the user does from the list: selects it and
    /// reports SelectionEndOk, CloseUp (if the list was open), then
    /// SelectionChanged. Does nothing when the combo is not usable or the
    /// index out of range.
    void choose(int index);
    /// Types text into a typeable combo (replacing it; TextChanged). The
    /// selection becomes -1 unless the text equals an entry exactly.
    void typeText(std::string_view text);
    /// Closes the open list without a confirmed choice: SelectionEndCancel,
    /// then CloseUp.
    void cancelDropDown();

    /// Up and Down move the selection (SelectionChanged); F4 and Alt+Down
    /// open or close the list; with the list open Enter confirms and
    /// Escape cancels. Other keys return Default.
    KeyResult onKey(const KeyEvent& key) override;

protected:
    void textSet() override;

private:
    ItemList m_items;
    int m_selection = -1;
    int m_dropDownHeight = 0;
    int m_itemHeight = 0;
    bool m_droppedDown = false;
};

} // namespace ui
