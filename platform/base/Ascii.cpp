// ASCII-only letter case, independent of the process's locale.
#include "platform/base/Ascii.h"

namespace base {

// Case is folded byte by byte through the header's helpers, so a result keeps its input's length;
// the two comparisons fold as they go and build no copies.
std::string lowerAscii(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        c = toLowerAscii(c);
    return result;
}

std::string upperAscii(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        c = toUpperAscii(c);
    return result;
}

bool equalsCaseless(std::string_view a, std::string_view b) {
    // Folding never changes a length, so this also keeps b[i] in range below.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (toLowerAscii(a[i]) != toLowerAscii(b[i]))
            return false;
    return true;
}

int compareCaseless(std::string_view a, std::string_view b) {
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Where char is signed, bytes from 0x80 up would otherwise sort before ASCII.
        auto x = static_cast<unsigned char>(toLowerAscii(a[i]));
        auto y = static_cast<unsigned char>(toLowerAscii(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    // The shared part matched, so the shorter sorts first: "ab" against "ABC" gives -1.
    return a.size() < b.size() ? -1 : 1;
}

} // namespace base
