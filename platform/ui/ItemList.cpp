// Entries of list and combo boxes.
#include "platform/ui/ItemList.h"

#include "platform/base/Ascii.h"

#include <algorithm>
#include <cctype>

namespace ui {

namespace {} // namespace

// Keeps texts and their attached numbers together in one vector and addresses them by position, so
// an insertion or removal shifts the index of the entries behind it. Only this method applies the
// sorted order; positional insertion bypasses it. Calls with a bad index change nothing and answer
// false, -1, 0 or an empty text.
int ItemList::add(std::string_view text) {
    if (m_ordering == Ordering::Unsorted) {
        m_items.push_back({std::string(text), 0});
        return count() - 1;
    }
    // The binary search relies on the entries already being in case-blind order. Adding "b" to
    // "a", "B", "c" gives index 2, behind its equal.
    auto at = std::upper_bound(m_items.begin(), m_items.end(), text,
                               [](std::string_view t, const Item& item) {
                                   return base::compareCaseless(t, item.text) < 0;
                               });
    // Taken before the insertion, which may reallocate the vector and invalidate the iterator.
    int index = static_cast<int>(at - m_items.begin());
    m_items.insert(at, {std::string(text), 0});
    return index;
}

int ItemList::insert(int index, std::string_view text) {
    if (index == -1)
        index = count();
    if (index < 0 || index > count())
        return -1;
    m_items.insert(m_items.begin() + index, {std::string(text), 0});
    return index;
}

bool ItemList::remove(int index) {
    if (index < 0 || index >= count())
        return false;
    m_items.erase(m_items.begin() + index);
    return true;
}

std::string ItemList::text(int index) const {
    if (index < 0 || index >= count())
        return {};
    return m_items[static_cast<std::size_t>(index)].text;
}

std::vector<std::string> ItemList::texts() const {
    std::vector<std::string> out;
    out.reserve(m_items.size());
    for (const Item& item : m_items)
        out.push_back(item.text);
    return out;
}

bool ItemList::setData(int index, std::intptr_t data) {
    if (index < 0 || index >= count())
        return false;
    m_items[static_cast<std::size_t>(index)].data = data;
    return true;
}

std::intptr_t ItemList::data(int index) const {
    if (index < 0 || index >= count())
        return 0;
    return m_items[static_cast<std::size_t>(index)].data;
}

int ItemList::findExact(std::string_view text, Match match, int after) const {
    int n = count();
    if (n == 0)
        return -1;
    // An `after` outside the list starts at 0; the last index gives n, which the modulo below
    // turns into 0.
    int start = (after < -1 || after >= n) ? 0 : after + 1;
    // Takes n steps, so the entry at `after` is tried last: with n = 3 and after = 1 the order is
    // 2, 0, 1.
    for (int k = 0; k < n; ++k) {
        int i = (start + k) % n;
        const std::string& t = m_items[static_cast<std::size_t>(i)].text;
        bool equal =
            match == Match::CaseSensitive ? t == text : base::compareCaseless(t, text) == 0;
        if (equal)
            return i;
    }
    return -1;
}

} // namespace ui
