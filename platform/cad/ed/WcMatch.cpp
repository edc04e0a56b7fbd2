// Wildcard matching with backtracking over `*`; patterns are short (names and
// lines of a start-up list), so the simple recursion is enough.
#include "platform/cad/ed/WcMatch.h"

#include <cctype>
#include <vector>

namespace cad::ed {

namespace {

// Decides whether a whole text fits a wildcard pattern. wcMatch cuts the pattern at its top-level
// commas with alternatives, strips a leading '~' from each piece and has matchFrom walk text and
// piece together from index 0, with matchClass judging bracket classes. The first piece whose
// outcome differs from its negation flag settles the answer. The splitter and the class matcher
// must agree on where a class closes, or a comma listed in brackets would cut the pattern in two.
// Nothing is kept between calls, and the pieces are views into the caller's pattern.
bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}
bool isAlpha(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

// Matches one bracket class starting at pattern[p] == '['. Sets `end` to the
// index after the closing ']' and returns whether c is in the class; end is
// npos when the class is not closed.
bool matchClass(std::string_view pattern, std::size_t p, char c, std::size_t& end) {
    std::size_t i = p + 1;
    bool negate = false;
    if (i < pattern.size() && pattern[i] == '~') {
        negate = true;
        ++i;
    }
    bool found = false;
    bool first = true;
    // Only a ']' after the first listed place closes the class, so "[]a]" lists ']' and 'a'.
    while (i < pattern.size() && (pattern[i] != ']' || first)) {
        first = false;
        char lo = pattern[i];
        if (lo == '`' && i + 1 < pattern.size())
            lo = pattern[++i];
        char hi = lo;
        // For "[a-c]" lo is 'a', hi is 'c' and i skips to the 'c'. A hyphen just before the
        // closing bracket makes no range, so "[a-]" lists 'a' and '-'.
        if (i + 2 < pattern.size() && pattern[i + 1] == '-' && pattern[i + 2] != ']') {
            hi = pattern[i + 2];
            i += 2;
        }
        // Compared as unsigned, so characters above 127 sort after ASCII even where char is
        // signed.
        if (static_cast<unsigned char>(c) >= static_cast<unsigned char>(lo) &&
            static_cast<unsigned char>(c) <= static_cast<unsigned char>(hi))
            found = true;
        ++i;
    }
    if (i >= pattern.size()) {
        end = std::string_view::npos;
        return false;
    }
    end = i + 1;
    return found != negate;
}

bool matchFrom(std::string_view text, std::size_t t, std::string_view pattern, std::size_t p) {
    while (p < pattern.size()) {
        char pc = pattern[p];
        if (pc == '*') {
            while (p < pattern.size() && pattern[p] == '*')
                ++p;
            if (p == pattern.size())
                return true;
            // Tries the shortest run first: "*b" on "abcb" fails from the 'b' at 1, since text is
            // left over, and succeeds from the one at 3.
            for (std::size_t k = t; k <= text.size(); ++k)
                if (matchFrom(text, k, pattern, p))
                    return true;
            return false;
        }
        // Past this point each pattern element uses up exactly one text character, so a text that
        // has ended fails.
        if (t >= text.size())
            return false;
        char c = text[t];
        switch (pc) {
        case '#':
            if (!isDigit(c))
                return false;
            ++p;
            break;
        case '@':
            if (!isAlpha(c))
                return false;
            ++p;
            break;
        case '.':
            if (isDigit(c) || isAlpha(c))
                return false;
            ++p;
            break;
        case '?':
            ++p;
            break;
        case '[': {
            std::size_t end = 0;
            bool in = matchClass(pattern, p, c, end);
            if (end == std::string_view::npos || !in)
                return false;
            p = end;
            break;
        }
        case '`':
            if (p + 1 < pattern.size()) {
                if (c != pattern[p + 1])
                    return false;
                p += 2;
            } else {
                if (c != '`')
                    return false;
                ++p;
            }
            break;
        default:
            if (c != pc)
                return false;
            ++p;
        }
        ++t;
    }
    // The match covers the whole text: "ab" does not match "abc".
    return t == text.size();
}

// Splits at commas that are not escaped and not inside a bracket class.
std::vector<std::string_view> alternatives(std::string_view pattern) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    bool inClass = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c == '`') {
            ++i;
        } else if (inClass) {
            if (c == ']')
                inClass = false;
        } else if (c == '[') {
            inClass = true;
            // A ']' right after '[' or '[~' is a listed character.
            if (i + 1 < pattern.size() && pattern[i + 1] == '~')
                ++i;
            if (i + 1 < pattern.size() && pattern[i + 1] == ']')
                ++i;
        } else if (c == ',') {
            parts.push_back(pattern.substr(start, i - start));
            start = i + 1;
        }
    }
    // Runs without any comma too, so an empty pattern gives one empty piece, which matches only
    // empty text.
    parts.push_back(pattern.substr(start));
    return parts;
}

} // namespace

bool wcMatch(std::string_view text, std::string_view pattern) {
    for (std::string_view alt : alternatives(pattern)) {
        // The '~' negates its own alternative alone: "~a*,ab" accepts "b" and "ab" but not "ac".
        bool negate = !alt.empty() && alt.front() == '~';
        if (negate)
            alt.remove_prefix(1);
        if (matchFrom(text, 0, alt, 0) != negate)
            return true;
    }
    return false;
}

} // namespace cad::ed
