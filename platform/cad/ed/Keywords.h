// The keyword list of an input request: keywords separated by blanks, the
// capital letters of each marking the abbreviation the user may type, and the
// answer handed back spelled exactly as listed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cad::ed {

/// One keyword as listed ("eXit", "ModBy", "MB"). A "local,global" pair
/// written with a comma is accepted too; the local spelling is what the user
/// types and what comes back, the global one is what "_NAME" input matches.
struct Keyword {
    std::string local;
    std::string global;
    /// The capital letters of the local spelling, in order ("X" for "eXit",
    /// "MB" for "ModBy"); the whole keyword when it has no capitals (digits,
    /// lower-case words), so such a keyword must be typed in full.
    std::string abbreviation;
};

class KeywordList {
public:
    KeywordList() = default;
    /// Splits the list at blanks; empty items are skipped.
    explicit KeywordList(std::string_view list);

    bool empty() const { return m_keywords.empty(); }
    const std::vector<Keyword>& keywords() const { return m_keywords; }
    /// The local spellings in list order (what choosing a keyword answers).
    std::vector<std::string> spellings() const;

    /// The keyword an answer names, spelled as listed, or nullopt. Letter case
    /// of the answer does not matter. In order of preference:
    ///  1. the answer is a whole keyword (so a separate short keyword such as
    ///     "MB" wins over the abbreviation of "ModBy");
    ///  2. the answer is a keyword's abbreviation ("X" for "eXit", "DS" for
    ///     "DateSeparator");
    ///  3. the answer is a beginning of a keyword that covers all of its
    ///     capitals ("EXI" for "eXit", "MODB" for "ModBy"; "M" names neither
    ///     "ModBy" nor "ModTime").
    /// Within one rule the first keyword in list order wins. An answer
    /// starting with "_" is matched against the global spellings only.
    std::optional<std::string> match(std::string_view answer) const;

private:
    std::vector<Keyword> m_keywords;
};

} // namespace cad::ed
