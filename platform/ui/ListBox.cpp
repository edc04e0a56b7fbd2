// List boxes.
#include "platform/ui/ListBox.h"

#include "platform/ui/Backend.h"

#include <algorithm>

namespace ui {

// Adds a selection and a scroll position to a list of entries and keeps both in step as entries
// come and go. Program calls change the state and report it only through changed(); user input
// goes through choose(), which may also notify the dialog. The sort style is read from the stored
// definition because the parameter has already been moved from.
ListBox::ListBox(ControlTemplate definition)
    : Control(std::move(definition)),
      m_items(this->definition().has(ControlStyle::Sorted) ? Ordering::Sorted
                                                           : Ordering::Unsorted) {}

bool ListBox::accepts(ControlKind kind) const {
    return kind == ControlKind::ListBox;
}

int ListBox::addString(std::string_view text) {
    int index = m_items.add(text);
    // Keeps the same entry selected: with entry 2 selected, an insertion at 1 moves the selection
    // to 3. No selection (-1) is below every index and stays.
    if (m_selection >= index)
        ++m_selection;
    changed(Change::Items);
    return index;
}

int ListBox::insertString(int index, std::string_view text) {
    int at = m_items.insert(index, text);
    if (at >= 0) {
        if (m_selection >= at)
            ++m_selection;
        changed(Change::Items);
    }
    return at;
}

bool ListBox::deleteString(int index) {
    if (!m_items.remove(index))
        return false;
    if (m_selection == index)
        m_selection = -1;
    else if (m_selection > index)
        --m_selection;
    // The inner max keeps the upper bound at 0 when the last entry has gone, since clamp needs a
    // range that is not reversed.
    m_topIndex = std::clamp(m_topIndex, 0, std::max(0, count() - 1));
    changed(Change::Items);
    changed(Change::Selection);
    return true;
}

void ListBox::resetContent() {
    m_items.clear();
    m_selection = -1;
    m_topIndex = 0;
    changed(Change::Items);
    changed(Change::Selection);
}

bool ListBox::setCurrentSelection(int index) {
    bool valid = index >= 0 && index < count();
    // An invalid index clears the selection, yet only -1 counts as a successful clear.
    m_selection = valid ? index : -1;
    if (valid)
        scrollIntoView(index);
    changed(Change::Selection);
    return valid || index == -1;
}

std::string ListBox::selectedText() const {
    return m_items.text(m_selection);
}

void ListBox::choose(int index) {
    if (!isUsable() || index < 0 || index >= count())
        return;
    m_selection = index;
    scrollIntoView(index);
    changed(Change::Selection);
    if (has(ControlStyle::Notify))
        notify(Event::SelectionChanged, index);
}

void ListBox::doubleClick(int index) {
    if (!isUsable() || index < 0 || index >= count())
        return;
    // Selecting first means that SelectionChanged reaches the dialog before DoubleClicked.
    choose(index);
    if (has(ControlStyle::Notify))
        notify(Event::DoubleClicked, index);
}

KeyResult ListBox::onKey(const KeyEvent& key) {
    if (count() == 0)
        return key.key == Key::Up || key.key == Key::Down ? KeyResult::Handled : KeyResult::Default;
    int next = m_selection;
    switch (key.key) {
    case Key::Up:
        next = m_selection < 0 ? 0 : m_selection - 1;
        break;
    case Key::Down:
        // With nothing selected (-1), Down arrives at entry 0; Up needs its own case above.
        next = m_selection + 1;
        break;
    case Key::Home:
        next = 0;
        break;
    case Key::End:
        next = count() - 1;
        break;
    default:
        return KeyResult::Default;
    }
    next = std::clamp(next, 0, count() - 1);
    // At either end the clamped index equals the selection, so the key is consumed without a
    // notification.
    if (next != m_selection)
        choose(next);
    return KeyResult::Handled;
}

void ListBox::scrollIntoView(int index) {
    int itemHeight = std::max(1, fontMetrics(font()).height);
    // Counts whole entries only, and at least one, so a very low box still scrolls. With 5 visible
    // and top 0, entry 7 moves the top to 3, showing 3 to 7.
    int visible = std::max(1, clientRect().height() / itemHeight);
    if (index < m_topIndex)
        m_topIndex = index;
    else if (index >= m_topIndex + visible)
        m_topIndex = index - visible + 1;
}

} // namespace ui
