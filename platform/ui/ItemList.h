// The entries of a list box or combo box: texts with a number attached,
// optionally kept in the case-blind order of a sorted list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

enum class Match { IgnoreCase, CaseSensitive };
enum class Ordering { Unsorted, Sorted };

class ItemList {
public:
    explicit ItemList(Ordering ordering = Ordering::Unsorted) : m_ordering(ordering) {}

    int count() const { return static_cast<int>(m_items.size()); }
    /// Appends, or in a sorted list inserts after the entries that compare
    /// less or equal without regard to case. Returns the new index.
    int add(std::string_view text);
    /// Inserts at index (-1 or count(): at the end), even in a sorted list.
    /// Returns the index, -1 when index is out of range.
    int insert(int index, std::string_view text);
    bool remove(int index);
    void clear() { m_items.clear(); }
    /// The text of an entry; "" out of range.
    std::string text(int index) const;
    std::vector<std::string> texts() const;
    bool setData(int index, std::intptr_t data);
    std::intptr_t data(int index) const; ///< 0 out of range
    /// The first entry after `after` (-1: from the start) whose text equals
    /// `text` entirely, wrapping round; -1 when none.
    int findExact(std::string_view text, Match match = Match::IgnoreCase, int after = -1) const;

private:
    struct Item {
        std::string text;
        std::intptr_t data = 0;
    };
    Ordering m_ordering;
    std::vector<Item> m_items;
};

} // namespace ui
