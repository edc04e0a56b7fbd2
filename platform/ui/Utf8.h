// Character boundaries in UTF-8 text, for limits and caret moves that count
// bytes but must not split a character. Internal to the ui library.
#pragma once

#include <string_view>

namespace ui::utf8 {

inline bool isContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

/// The longest prefix of at most maxBytes bytes that ends on a character
/// boundary.
inline int cut(std::string_view text, int maxBytes) {
    if (maxBytes >= static_cast<int>(text.size()))
        return static_cast<int>(text.size());
    int n = maxBytes < 0 ? 0 : maxBytes;
    while (n > 0 && isContinuation(text[static_cast<std::size_t>(n)]))
        --n;
    return n;
}

/// Start of the character before position pos ("\r\n" counts as one).
inline int previous(std::string_view text, int pos) {
    if (pos <= 0)
        return 0;
    int p = pos - 1;
    while (p > 0 && isContinuation(text[static_cast<std::size_t>(p)]))
        --p;
    if (p > 0 && text[static_cast<std::size_t>(p)] == '\n' &&
        text[static_cast<std::size_t>(p - 1)] == '\r')
        --p;
    return p;
}

/// End of the character at position pos ("\r\n" counts as one).
inline int next(std::string_view text, int pos) {
    int size = static_cast<int>(text.size());
    if (pos >= size)
        return size;
    if (text[static_cast<std::size_t>(pos)] == '\r' && pos + 1 < size &&
        text[static_cast<std::size_t>(pos + 1)] == '\n')
        return pos + 2;
    int p = pos + 1;
    while (p < size && isContinuation(text[static_cast<std::size_t>(p)]))
        ++p;
    return p;
}

inline int characterCount(std::string_view text) {
    int n = 0;
    for (char c : text)
        if (!isContinuation(c))
            ++n;
    return n;
}

} // namespace ui::utf8
