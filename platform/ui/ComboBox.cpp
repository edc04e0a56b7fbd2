// Drop-down combo boxes.
#include "platform/ui/ComboBox.h"

#include <algorithm>

namespace ui {

// The parameter hides the method of the same name and has already been moved from, so the Sorted
// style is read through this->definition(), the copy that Control now holds.
ComboBox::ComboBox(ControlTemplate definition)
    : Control(std::move(definition)),
      m_items(this->definition().has(ControlStyle::Sorted) ? Ordering::Sorted
                                                           : Ordering::Unsorted) {
    // A drop-down list shows its selection, and there is none yet.
    if (isDropDownList())
        storeText({});
}

bool ComboBox::accepts(ControlKind kind) const {
    return kind == ControlKind::ComboDropDown || kind == ControlKind::ComboDropDownList;
}

// Entries at or after the new one move down, and the selection must follow its entry: with entry 2
// selected, a new entry landing at 1 makes the selection 3. With no selection, -1 stays below a
// valid index.
int ComboBox::addString(std::string_view text) {
    int index = m_items.add(text);
    if (m_selection >= index)
        ++m_selection;
    changed(Change::Items);
    return index;
}

int ComboBox::insertString(int index, std::string_view text) {
    int at = m_items.insert(index, text);
    if (at >= 0) {
        if (m_selection >= at)
            ++m_selection;
        changed(Change::Items);
    }
    return at;
}

bool ComboBox::deleteString(int index) {
    if (!m_items.remove(index))
        return false;
    // Losing the selected entry empties the text of a drop-down list, while a typeable combo keeps
    // what its field shows. Losing an earlier entry shifts the selection: 3 becomes 2 after entry
    // 1 is deleted, still the same entry.
    if (m_selection == index) {
        m_selection = -1;
        if (isDropDownList())
            storeText({});
        changed(Change::Text);
    } else if (m_selection > index) {
        --m_selection;
    }
    changed(Change::Items);
    changed(Change::Selection);
    return true;
}

void ComboBox::resetContent() {
    m_items.clear();
    m_selection = -1;
    if (isDropDownList())
        storeText({});
    changed(Change::Items);
    changed(Change::Selection);
    changed(Change::Text);
}

// Both -1 and a bad index clear the selection and empty the text, in a typeable combo too; the
// return value alone tells them apart, true for -1 and false for the bad index.
bool ComboBox::setCurrentSelection(int index) {
    bool valid = index >= 0 && index < count();
    m_selection = valid ? index : -1;
    storeText(valid ? m_items.text(index) : std::string());
    changed(Change::Selection);
    changed(Change::Text);
    return valid || index == -1;
}

std::string ComboBox::selectedText() const {
    return m_items.text(m_selection);
}

void ComboBox::setDropDownHeight(int pixels) {
    if (m_dropDownHeight == pixels)
        return;
    m_dropDownHeight = pixels;
    changed(Change::Geometry);
}

void ComboBox::setItemHeight(int pixels) {
    if (m_itemHeight == pixels)
        return;
    m_itemHeight = pixels;
    changed(Change::Geometry);
}

// Goes through setRect, so an unchanged height reports nothing; the top edge stays and the bottom
// moves.
void ComboBox::setFieldHeight(int pixels) {
    Rect r = rect();
    r.bottom = r.top + pixels;
    setRect(r);
}

void ComboBox::showDropDown(bool open) {
    if (m_droppedDown == open)
        return;
    // Stored before the reports, so a handler of DropDown or CloseUp that asks for the same state
    // again returns at once and causes no second report.
    m_droppedDown = open;
    changed(Change::DropDown);
    notify(open ? Event::DropDown : Event::CloseUp);
}

void ComboBox::choose(int index) {
    if (!isUsable() || index < 0 || index >= count())
        return;
    // Selection and text are stored before the first notification, so handlers already read the
    // new choice. A handler may also have the parent remove this combo; Dialog::retire then keeps
    // it alive while the remaining lines run.
    m_selection = index;
    storeText(m_items.text(index));
    changed(Change::Selection);
    changed(Change::Text);
    notify(Event::SelectionEndOk);
    showDropDown(false);
    notify(Event::SelectionChanged);
}

void ComboBox::typeText(std::string_view text) {
    if (isDropDownList() || !isUsable())
        return;
    storeText(text);
    // The match respects case, so typing "red" when the entry is "Red" leaves the selection at -1.
    m_selection = m_items.findExact(text, Match::CaseSensitive);
    changed(Change::Text);
    changed(Change::Selection);
    notify(Event::TextChanged);
}

void ComboBox::cancelDropDown() {
    if (!m_droppedDown)
        return;
    notify(Event::SelectionEndCancel);
    showDropDown(false);
}

KeyResult ComboBox::onKey(const KeyEvent& key) {
    bool alt = key.modifiers.has(Modifier::Alt);
    switch (key.key) {
    case Key::Up:
    case Key::Down:
        if (alt) {
            showDropDown(!m_droppedDown);
            return KeyResult::Handled;
        }
        if (count() > 0) {
            // With nothing selected both arrows go to entry 0. Otherwise the step is clamped: with
            // 3 entries and 2 selected, Down gives 3, clamped back to 2, and nothing is reported
            // because nothing moved.
            int next = m_selection < 0 ? 0 : m_selection + (key.key == Key::Down ? 1 : -1);
            next = std::clamp(next, 0, count() - 1);
            if (next != m_selection) {
                m_selection = next;
                storeText(m_items.text(next));
                changed(Change::Selection);
                changed(Change::Text);
                notify(Event::SelectionChanged);
            }
        }
        return KeyResult::Handled;
    case Key::Enter:
        // A closed list returns Default, which lets Dialog::deliverKey press the default button;
        // an open list keeps the key for itself.
        if (!m_droppedDown)
            return KeyResult::Default;
        notify(Event::SelectionEndOk);
        showDropDown(false);
        return KeyResult::Handled;
    case Key::Escape:
        if (!m_droppedDown)
            return KeyResult::Default;
        cancelDropDown();
        return KeyResult::Handled;
    case Key::Character:
    case Key::Space:
    case Key::Backspace:
        if (isDropDownList())
            return KeyResult::Handled;
        if (key.key == Key::Backspace) {
            std::string t = text();
            if (!t.empty())
                t.pop_back();
            typeText(t);
        } else {
            typeText(text() + (key.key == Key::Space ? std::string(" ") : key.text));
        }
        return KeyResult::Handled;
    default:
        return KeyResult::Default;
    }
}

void ComboBox::textSet() {
    if (!isDropDownList())
        return;
    // Control::setText has already stored the raw text, so it is either replaced by the matching
    // entry's own spelling or put back to the selected entry's text. Text is therefore reported a
    // second time.
    int match = m_items.findExact(text(), Match::IgnoreCase);
    if (match >= 0) {
        m_selection = match;
        storeText(m_items.text(match));
    } else {
        storeText(m_items.text(m_selection));
    }
    changed(Change::Selection);
    changed(Change::Text);
}

} // namespace ui
