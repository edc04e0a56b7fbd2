// Keyword lists and the abbreviation rules of the command line.
#include "platform/cad/ed/Keywords.h"

#include "platform/base/Ascii.h"

#include <cctype>

namespace cad::ed {

namespace {

// "LType" gives "LT" and "eXit" gives "X". A word without capitals gives itself, so it has no
// shorter form.
std::string capitalsOf(std::string_view word) {
    std::string caps;
    for (char c : word)
        if (std::isupper(static_cast<unsigned char>(c)))
            caps += c;
    return caps.empty() ? std::string(word) : caps;
}

// Index just past the last capital letter; 0 when there is none.
std::size_t capitalsEnd(std::string_view word) {
    // "LType" and "eXit" both give 2: the length an answer needs to cover all the capitals.
    std::size_t end = 0;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (std::isupper(static_cast<unsigned char>(word[i])))
            end = i + 1;
    return end;
}

} // namespace

// Splits the list at blanks and tabs into items of the form "local" or "local,global". List order
// is kept, and it decides between keywords that match equally well.
KeywordList::KeywordList(std::string_view list) {
    std::size_t i = 0;
    while (i < list.size()) {
        while (i < list.size() && (list[i] == ' ' || list[i] == '\t'))
            ++i;
        std::size_t start = i;
        while (i < list.size() && list[i] != ' ' && list[i] != '\t')
            ++i;
        // Nothing was read, which happens only after blanks at the end of the list.
        if (i == start)
            continue;
        std::string_view item = list.substr(start, i - start);
        Keyword keyword;
        std::size_t comma = item.find(',');
        keyword.local = std::string(item.substr(0, comma));
        // "Oui,Yes" gives local "Oui" and global "Yes"; without a comma both are the same word.
        keyword.global =
            comma == std::string_view::npos ? keyword.local : std::string(item.substr(comma + 1));
        if (keyword.local.empty())
            continue;
        keyword.abbreviation = capitalsOf(keyword.local);
        m_keywords.push_back(std::move(keyword));
    }
}

// Tries whole words, then abbreviations, then longer beginnings, each over the full list, and
// returns the local spelling whichever way the answer matched.
std::optional<std::string> KeywordList::match(std::string_view answer) const {
    if (answer.empty())
        return std::nullopt;
    // After "_" only global names count, in full or by their capitals. A lone "_" is compared like
    // any other answer.
    if (answer.front() == '_' && answer.size() > 1) {
        std::string_view global = answer.substr(1);
        for (const Keyword& k : m_keywords)
            if (base::equalsCaseless(global, k.global))
                return k.local;
        for (const Keyword& k : m_keywords)
            if (base::equalsCaseless(global, capitalsOf(k.global)))
                return k.local;
        return std::nullopt;
    }
    // Whole words go first so that a short keyword is not hidden: with "Add A", the answer "A"
    // gives "A", although it also abbreviates "Add".
    for (const Keyword& k : m_keywords)
        if (base::equalsCaseless(answer, k.local))
            return k.local;
    for (const Keyword& k : m_keywords)
        if (base::equalsCaseless(answer, k.abbreviation))
            return k.local;
    for (const Keyword& k : m_keywords) {
        // An answer must reach the last capital and be a beginning of the word: for "LType", "lty"
        // matches, "l" is too short and "ltx" differs. Words without capitals match only in full.
        std::size_t needed = capitalsEnd(k.local);
        if (needed == 0 || answer.size() < needed || answer.size() > k.local.size())
            continue;
        if (base::equalsCaseless(answer, std::string_view(k.local).substr(0, answer.size())))
            return k.local;
    }
    return std::nullopt;
}

// These are the same local spellings that match returns, in list order.
std::vector<std::string> KeywordList::spellings() const {
    std::vector<std::string> out;
    out.reserve(m_keywords.size());
    for (const Keyword& k : m_keywords)
        out.push_back(k.local);
    return out;
}

} // namespace cad::ed
